// The tree-list's selection and expansion: the focus, multiple selection and its cursor, drop marks, expanding and
// collapsing with their notices, check boxes toggled and the insert mark.
#include "host/treelist/tree_list_state.h"

#include <algorithm>

namespace tv {

using namespace treelist;

// Changes state and count without any notice; callers send those.
void CTreeListCtrl::State::SetSelected(TreeItem item, bool on) {
    TreeListItem* record = Item(item);
    // An item already in the wanted state is left alone. Otherwise the XOR would flip it the wrong
    // way and selectedCount would drift from the real number.
    if (record == nullptr || ((record->state & TVIS_SELECTED) != 0) == on) return;
    record->state ^= TVIS_SELECTED;
    selectedCount += on ? 1 : -1;
    model->ChangedRow(item);
}

// The records hold the true selection. This rebuilds Qt's selection model from them, so it has to
// run after a change of state, focus or focus column.
void CTreeListCtrl::State::SyncSelection() {
    QItemSelection selection;
    // Stays at 0 or above even when there are no columns yet.
    const int last = std::max(1, static_cast<int>(columns.size())) - 1;
    // Item numbers index the table and 0 means no item, so the scan begins at 1.
    for (TreeItem item = 1; item < table.size(); ++item) {
        const TreeListItem* record = table[item].get();
        if (record == nullptr || !(record->state & TVIS_SELECTED)) continue;
        if (exStyle & TLCS_WHOLEROWMARK) {
            selection.select(model->IndexOf(item, 0), model->IndexOf(item, last));
        } else {
            // With a cell cursor the focused item is marked in its focus column; other selected
            // items are marked in column 0.
            const int column = (exStyle & TLCS_CELLCURSOR) && item == focus ? focusColumn : 0;
            const QModelIndex index = model->IndexOf(item, column);
            selection.select(index, index);
        }
    }
    if (QItemSelectionModel* model_ = q.selectionModel()) {
        model_->select(selection, QItemSelectionModel::ClearAndSelect);
        // NoUpdate moves the current index without touching the selection set just before.
        model_->setCurrentIndex(focus != 0 ? model->IndexOf(focus, focusColumn) : QModelIndex(),
                                QItemSelectionModel::NoUpdate);
    }
    q.viewport()->update();
}

// Moves the focus, with notices before and after. With multiple selection, 0x8000 lets go of the
// other items; 0x4000 leaves the new item unselected; the low two bits go to ToggleSelection as
// the cause. True also covers a focus already in place.
bool CTreeListCtrl::State::Select(TreeItem item, int column, std::uint32_t flags) {
    // Column 0 is accepted even when no columns exist.
    if ((column != 0 && column >= static_cast<int>(columns.size())) || column < 0) return false;
    if (item != 0 && !Valid(item)) return false;
    const bool multi = (exStyle & TLCS_MULTIPICK) != 0;
    // Nothing to do if the cell already has the focus, unless several items are selected and may
    // have to be let go.
    if (item == focus && column == focusColumn && !(multi && selectedCount > 1)) return true;
    if (multi && (flags & 0x8000) && selectedCount > 0) {
        // Every other selected item is let go, each with its own pair of notices.
        for (TreeItem other = 1; other < table.size(); ++other) {
            // The old focus is skipped because the main pair of notices below covers it, and the
            // new item because it is to end up selected.
            if (other == item || other == focus || !Valid(other) || !(Item(other)->state & TVIS_SELECTED)) continue;
            ToggleSelection(other, flags & 3);
        }
    }
    // The focus was picked again, so letting go of the others was the whole change and no further
    // notice is due.
    if (item == focus && column == focusColumn) {
        SyncSelection();
        return true;
    }
    const TreeItem oldFocus = focus;
    const int oldColumn = focusColumn;
    TreeListNotice notice = NoticeOf(item, column);
    // Handlers see the action without the two control bits: 0x8001 arrives as 1.
    notice.action = flags & ~0xC000u;
    // The old item is named only when it loses its selection, the same test that guards the
    // deselection below.
    if (!multi || (flags & 0x8000)) {
        notice.oldItem = oldFocus;
        notice.oldColumn = oldColumn;
        if (const TreeListItem* old = Item(oldFocus)) {
            notice.oldState = old->state;
            notice.oldParam = old->lParam;
        }
    }
    notice.mask = TLCIF_COLUMN | TVIF_PARAM | TVIF_STATE | TVIF_HANDLE;
    emit q.selectionChanging(notice);
    // A refusal leaves the focus as it was, though items let go in the loop above stay unselected.
    if (notice.result != 0) return false;
    // A handler may have deleted the item, and the old focus is checked again for the same reason.
    if (item != 0 && !Valid(item)) return false;
    if (Valid(oldFocus)) {
        if (!multi || (flags & 0x8000)) SetSelected(oldFocus, false);
        Item(oldFocus)->state &= ~TVIS_FOCUSED;
        model->ChangedRow(oldFocus);
    }
    focus = 0;
    if (item != 0) {
        SetSelected(item, !(flags & 0x4000));
        focus = item;
        focusColumn = column;
    } else {
        focusColumn = 0;
    }
    // The anchor follows the focus until two or more items are selected, then stays where it was.
    if (selectedCount < 2) anchor = focus;
    SyncSelection();
    // The notice is used again, so the state is read afresh and the handler's earlier result
    // cleared.
    notice.state = Valid(item) ? Item(item)->state : 0;
    notice.result = 0;
    emit q.selectionChanged(notice);
    if ((style & TVS_SINGLEEXPAND) && Valid(item)) {
        TreeListNotice single = notice;
        emit q.singleExpand(single);
        // The handler can hold back either half: bit 1 keeps the old branch open, bit 2 stops the
        // new one from opening.
        const bool keepOld = (single.result & 1) != 0, keepNew = (single.result & 2) != 0;
        // The old branch collapses to the common ancestor; the new one opens.
        std::vector<TreeItem> newChain;
        for (TreeItem at = item; at != 0; at = Item(at)->parent)
            newChain.push_back(at);
        if (!keepOld && Valid(oldFocus)) {
            for (TreeItem at = oldFocus; at != 0 && Valid(at); at = Item(at)->parent) {
                // Moving from C in A > B > C to D under A collapses C and B and stops at A, which
                // is in the new chain. So no ancestor of the new focus is closed.
                if (std::find(newChain.begin(), newChain.end(), at) != newChain.end()) break;
                if (Item(at)->state & TVIS_EXPANDED) ExpandOne(at, 1, false);
            }
        }
        if (!keepNew)
            for (TreeItem at : newChain)
                if (Valid(at) && !(Item(at)->state & TVIS_EXPANDED) && HasChildren(at)) ExpandOne(at, 2, false);
    }
    // Done last, as the expanding and collapsing above changes the rows.
    if ((style & TVS_SHOWSELALWAYS) && Valid(focus)) q.EnsureVisible(focus, focusColumn);
    return true;
}

void CTreeListCtrl::State::ToggleSelection(TreeItem item, std::uint32_t cause) {
    // The focus is left out; its selection changes through Select, which moves the focus with it.
    if (!Valid(item) || item == focus) return;
    TreeListNotice notice = NoticeOf(item, 0);
    notice.action = cause;
    notice.mask = TLCIF_COLUMN | TVIF_PARAM | TVIF_STATE | TVIF_HANDLE;
    emit q.selectionChanging(notice);
    // The handler may refuse, or may have deleted the item.
    if (notice.result != 0 || !Valid(item)) return;
    SetSelected(item, !(Item(item)->state & TVIS_SELECTED));
    notice.state = Item(item)->state;
    notice.result = 0;
    emit q.selectionChanged(notice);
    // The view is brought in line after selectionChanged, so handlers of that notice run while it
    // still shows the former selection.
    SyncSelection();
}

// Column 0 with 0x8000 makes this the one selected item even under multiple selection. Item 0
// takes the focus away.
bool CTreeListCtrl::SelectItem(TreeItem item) {
    return d_->Select(item, 0, 0x8000);
}

// The column counts only with a cell cursor; otherwise the pick falls on column 0.
bool CTreeListCtrl::PickCell(TreeItem item, int column) {
    return d_->Select(item, (d_->exStyle & TLCS_CELLCURSOR) ? column : 0, 0x8000);
}

bool CTreeListCtrl::SelectDropTarget(TreeItem item) {
    return MarkDropCell(item, 0);
}

bool CTreeListCtrl::MarkDropCell(TreeItem item, int column) {
    State& s = *d_;
    if (!(s.exStyle & TLCS_CELLCURSOR)) column = 0;
    // Column 0 keeps its mark in the item's record and state, other columns in their cell.
    const auto mark = [&](TreeItem at, int col, bool on) {
        if (!s.Valid(at)) return;
        if (col == 0) {
            s.Item(at)->dropHighlight = on;
            if (on)
                s.Item(at)->state |= TVIS_DROPHILITED;
            else
                s.Item(at)->state &= ~TVIS_DROPHILITED;
        } else if (TreeListCell* cell = s.Cell(at, col, on)) {
            cell->dropHighlight = on;
        }
        s.model->ChangedCell(at, col);
    };
    // There is one drop mark at a time, and the old one goes before the new target is tested. A
    // bad target therefore clears the mark too and returns false, while item 0 clears it and
    // returns true.
    mark(s.dropItem, s.dropColumn, false);
    const bool bad = item != 0 && (!s.Valid(item) || (column != 0 && column >= ColumnCount()));
    if (item == 0 || bad) {
        s.dropItem = 0;
        s.dropColumn = 0;
        return !bad;
    }
    s.dropItem = item;
    s.dropColumn = column;
    mark(item, column, true);
    return true;
}

bool CTreeListCtrl::PlaceCursor(TreeItem item, int column) {
    State& s = *d_;
    // -1 stands for the present place, for item and column alike: the cursor if there is one,
    // otherwise the focus.
    if (item == static_cast<TreeItem>(-1)) item = s.cursorItem != 0 ? s.cursorItem : s.focus;
    if (column == -1) column = s.cursorItem != 0 ? s.cursorColumn : s.focusColumn;
    // Without multiple selection there is no separate cursor, so placing it means selecting.
    if (!(s.exStyle & TLCS_MULTIPICK)) return s.Select(item, (s.exStyle & TLCS_CELLCURSOR) ? column : 0, 0x8000);
    if (s.Valid(s.cursorItem)) {
        s.Item(s.cursorItem)->cursor = false;
        s.model->ChangedRow(s.cursorItem);
    }
    if (item == 0) {
        s.cursorItem = 0;
        return true;
    }
    if (!s.Valid(item)) return false;
    s.cursorItem = item;
    s.cursorColumn = (s.exStyle & TLCS_CELLCURSOR) ? column : 0;
    s.Item(item)->cursor = true;
    // The cursor takes the focus along only onto a selected item; on others it moves alone and the
    // focus stays behind.
    if (s.Item(item)->state & TVIS_SELECTED) {
        s.focus = item;
        s.focusColumn = s.cursorColumn;
    }
    s.SyncSelection();
    return true;
}

// Covers `first` and the siblings after it, not just one branch; `recursive` adds their
// descendants, collapsed or not.
bool CTreeListCtrl::SelectBranch(TreeItem first, bool recursive, bool select) {
    State& s = *d_;
    if (!(s.exStyle & TLCS_MULTIPICK)) return false;
    if (first == TVI_ROOT) first = GetRootItem();
    // The items are gathered before any is toggled, since the notices let handlers change the tree
    // during the work.
    std::vector<TreeItem> work;
    for (TreeItem at = first; s.Valid(at); at = GetNextItem(at, Next::NextSibling)) {
        work.push_back(at);
        if (recursive) {
            for (TreeItem inner = GetChildItem(at); inner != 0; inner = GetNextItem(inner, Next::NextInTree)) {
                // Stop when the walk leaves the branch of `at`.
                TreeItem up = inner;
                // NextInTree is called without a stop here and runs on into later branches.
                // Climbing from the found item shows whether `at` is still above it.
                while (up != 0 && up != at)
                    up = s.Item(up)->parent;
                if (up != at) break;
                work.push_back(inner);
            }
        }
    }
    // ToggleSelection flips, so items already in the wanted state must be passed over. Deleted
    // items and the focus are skipped as well.
    for (TreeItem at : work)
        if (s.Valid(at) && at != s.focus && ((s.Item(at)->state & TVIS_SELECTED) != 0) != select)
            s.ToggleSelection(at, 0);
    return true;
}

// ---- Expansion -------------------------------------------------------------------------------------------------

void CTreeListCtrl::State::SyncExpansion(TreeItem item) {
    const TreeListItem* record = Item(item);
    if (record == nullptr) return;
    const QModelIndex index = model->IndexOf(item);
    const bool open = (record->state & TVIS_EXPANDED) != 0;
    // The view is told only when it differs from the record.
    if (q.isExpanded(index) != open) q.setExpanded(index, open);
}

// action 0 toggles, 1 collapses, 2 expands.
bool CTreeListCtrl::State::ExpandOne(TreeItem item, int action, bool partial) {
    // A true result means the change was carried out; false means an unknown item, a refusal, or
    // an item deleted by the handler.
    TreeListItem* record = Item(item);
    if (record == nullptr) return false;
    const bool expanded = (record->state & TVIS_EXPANDED) != 0;
    // A partly expanded item doesn't close when toggled but opens fully; the next toggle closes
    // it.
    if (action == 0) action = expanded && !(record->state & TVIS_EXPANDPARTIAL) ? 1 : 2;
    TreeListNotice notice = NoticeOf(item, 0);
    notice.action = static_cast<std::uint32_t>(action);
    notice.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    emit q.itemExpanding(notice);
    if (notice.result != 0) return false;
    // The handler may have deleted the item, so the pointer from before the notice can't be used
    // any more.
    record = Item(item);
    if (record == nullptr) return false;
    const std::uint32_t before = record->state;
    if (action == 2)
        record->state |= TVIS_EXPANDED;
    else
        record->state &= ~TVIS_EXPANDED;
    // The partial mark is dropped unless asked for again, so expanding a partly expanded item with
    // `partial` false makes it fully expanded.
    record->state &= ~TVIS_EXPANDPARTIAL;
    if (partial) record->state |= TVIS_EXPANDPARTIAL;
    // Going between partial and full leaves TVIS_EXPANDED as it was, so the rows needn't be
    // rebuilt.
    const bool changed = ((before ^ record->state) & TVIS_EXPANDED) != 0;
    if (changed) {
        RowsChanged();
        SyncExpansion(item);
    }
    model->ChangedRow(item);
    // A fresh notice carries the state after the change.
    TreeListNotice done = NoticeOf(item, 0);
    done.action = static_cast<std::uint32_t>(action);
    done.mask = notice.mask;
    emit q.itemExpanded(done);
    // Still true if the item is gone by now, because the expansion did take place.
    if (!Valid(item)) return true;
    // Set after the notice, so a handler of itemExpanded can tell the first expansion by the bit
    // being clear.
    if (action == 2) Item(item)->state |= TVIS_EXPANDEDONCE;
    // A focus that lost its row goes to its nearest shown ancestor.
    if (changed && Valid(focus) && RowOf(focus) < 0) {
        // With the focus on C in A > B > C, collapsing A leaves B without a row too, so the climb
        // ends at A.
        TreeItem at = Item(focus)->parent;
        while (at != 0 && RowOf(at) < 0)
            at = Item(at)->parent;
        if (at != 0) {
            // Under multiple selection only the focus moves: the other selected items, shown or hidden, stay
            // selected, and so does the item that had the focus.
            const bool multi = (exStyle & TLCS_MULTIPICK) != 0;
            const int column = focusColumn;
            if (!multi) SetSelected(focus, false);
            Item(focus)->state &= ~TVIS_FOCUSED;
            // With the focus already cleared, Select finds no old item to deselect or to name in
            // its notices.
            if (!multi) focus = 0;
            // Without 0x8000 Select keeps the rest of the selection. The bit 0x800000 passes
            // through to the notice's action and says that the ancestor was selected beforehand.
            const std::uint32_t already = (Item(at)->state & TVIS_SELECTED) ? 0x800000u : 0u;
            Select(at, column, multi ? already : 0x8000u);
        }
    }
    return true;
}

bool CTreeListCtrl::State::ExpandAction(TreeItem item, std::uint32_t action) {
    // Works on the parent instead; a top-level item has none, so the call fails.
    if (action & TLCE_ONPARENT) {
        if (!Valid(item) || Item(item)->parent == 0) return false;
        item = Item(item)->parent;
    }
    TreeListItem* record = Item(item);
    if (record == nullptr) return false;
    bool result = true;
    // The low four bits hold the kind of action, the rest are modifiers.
    const std::uint32_t kind = action & 0xF;
    const bool partial = (action & TVE_EXPANDPARTIAL) != 0;
    const bool expanded = (record->state & TVIS_EXPANDED) != 0;
    const bool isPartial = (record->state & TVIS_EXPANDPARTIAL) != 0;
    if (kind == TVE_COLLAPSE) {
        if (expanded) {
            // Collapsing a partly expanded item makes it fully expanded; a second collapse closes
            // it.
            result = ExpandOne(item, isPartial ? 2 : 1, false);
        } else {
            record->state &= ~TVIS_EXPANDPARTIAL;
        }
        // The children are deleted and the expanded-once mark cleared, so the next expansion looks
        // like a first one to handlers.
        if ((action & TVE_COLLAPSERESET) && Valid(item)) {
            Item(item)->state &= ~TVIS_EXPANDEDONCE;
            q.DeleteChildren(item);
        }
    } else if (kind == TVE_EXPAND) {
        // Three cases need work: collapsed opens, partial becomes full, and full becomes partial
        // unless TLCE_KEEPPARTIAL is set. In the others nothing is sent and the result is true.
        if (!expanded)
            result = ExpandOne(item, 2, partial);
        else if (isPartial && !partial)
            result = ExpandOne(item, 2, false);
        else if (partial && !isPartial && !(action & TLCE_KEEPPARTIAL))
            result = ExpandOne(item, 2, true);
    } else if (kind == TVE_TOGGLE) {
        result = ExpandOne(item, 0, false);
    } else {
        return false;
    }
    // TLCE_ONPARENT is removed or every step up would skip a level, and TLCE_WHOLEBRANCH or the
    // parent's other branches would follow.
    if ((action & TLCE_UPWARDS) && Valid(item) && Item(item)->parent != 0)
        result = ExpandAction(Item(item)->parent, action & ~TLCE_ONPARENT & ~TLCE_WHOLEBRANCH);
    // Iterates a copy, as handlers may add or delete children. TLCE_UPWARDS is removed so that a
    // child doesn't climb back to this item.
    if ((action & TLCE_WHOLEBRANCH) && Valid(item))
        for (TreeItem child : std::vector<TreeItem>(Item(item)->children))
            if (Valid(child)) result = ExpandAction(child, action & ~(TLCE_ONPARENT | TLCE_UPWARDS | 0x100u));
    return result;
}

bool CTreeListCtrl::Expand(TreeItem item, std::uint32_t action) {
    return d_->ExpandAction(item, action);
}

void CTreeListCtrl::State::ToggleCheck(TreeItem item, QPoint point) {
    TreeListItem* record = Item(item);
    if (record == nullptr) return;
    const bool fromZero = (exStyle & TLCS_CHECKFROMZERO) != 0;
    // The state image number sits in bits 12 to 15: a state of 0x2000 gives image 2, which is
    // checked. With TLCS_CHECKFROMZERO the lowest bit of the number decides instead.
    const auto checked = [&](const TreeListItem& r) {
        const std::uint32_t image = (r.state >> 12) & 0xF;
        return fromZero ? (image & 1) != 0 : image == 2;
    };
    TreeListNotice notice;
    if ((exStyle & TLCS_ONECHECK)) {
        // With TLCS_ONECHECK a second click on the checked item doesn't clear it.
        if (lastChecked == item && checked(*record)) return;
        if (lastChecked != 0 && lastChecked != item && Valid(lastChecked)) {
            TreeListItem* other = Item(lastChecked);
            // The previous item loses its check without a notice of its own; it travels in the old
            // fields of the one sent below.
            other->state = (other->state & ~TVIS_STATEIMAGEMASK) | StateImage(fromZero ? 0 : 1);
            model->ChangedRow(lastChecked);
            notice.oldItem = lastChecked;
            notice.oldState = other->state;
            notice.oldParam = other->lParam;
        }
    }
    // Counting from zero, the XOR flips between images 0 and 1. In the other scheme 2 becomes 1,
    // and 0 or 1 becomes 2.
    if (fromZero)
        record->state ^= StateImage(1);
    else
        record->state = (record->state & ~TVIS_STATEIMAGEMASK) | StateImage(checked(*record) ? 1 : 2);
    lastChecked = item;
    model->ChangedRow(item);
    notice.action = 0x10000;
    notice.item = item;
    notice.state = record->state;
    notice.lParam = record->lParam;
    notice.text = LabelOf(item);
    notice.point = point;
    // Sent last, when both items already have their new state.
    emit q.checkToggled(notice);
}

// The mark is a real item inserted among the siblings, and there is at most one. Item 0 just
// removes it.
TreeItem CTreeListCtrl::SetInsertMark(TreeItem item, bool after) {
    State& s = *d_;
    // The old mark goes first, or it would be counted in the position worked out below. If `item`
    // was that mark, it is no longer valid and the result is 0.
    if (s.Valid(s.insertMark)) {
        const TreeItem old = s.insertMark;
        // Cleared before the deletion, so that code run by DeleteItem doesn't find the dying item
        // as the mark.
        s.insertMark = 0;
        DeleteItem(old);
    }
    s.insertMark = 0;
    if (item == 0 || !s.Valid(item)) return 0;
    TreeInsert insert;
    // A top-level item has parent 0, which is passed on as TVI_ROOT.
    insert.parent = s.Item(item)->parent == 0 ? TVI_ROOT : s.Item(item)->parent;
    // For an item at index 3 the mark goes to 3, pushing the item down, or to 4 with `after`.
    const int at = s.Item(item)->indexInParent + (after ? 1 : 0);
    insert.insertAfter = TLCI_ATPOSITION(static_cast<std::uint32_t>(at));
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
    insert.item.text = QStringLiteral("");
    insert.item.image = I_IMAGENONE;
    insert.item.selectedImage = I_IMAGENONE;
    insert.item.children = 0;
    const TreeItem mark = InsertItem(insert);
    if (mark == 0) return 0;
    s.Item(mark)->insertMark = true;
    s.insertMark = mark;
    return mark;
}

}  // namespace tv
