// The item table of the tree-list and what works on it alone: inserting, deleting, reading and writing items and
// cells, and their colours and extra data.
#include "host/treelist/tree_list_state.h"

#include <QScrollBar>

#include <algorithm>

namespace tv {

using namespace treelist;

// Keeps the items of the tree-list in a handle-indexed table and changes them in step with the Qt
// item model. A handle is an index into that table, and 0 stands both for failure and for the
// invisible root. Inserting and deleting edit the table, the sibling lists and the counts between
// the model's begin and end calls. Writes to texts, states and colours go through SetItem or
// SetColour, which tell the model what to repaint. Many calls emit signals whose handlers may
// delete items, so handles are checked again afterwards. While a sorted insert compares siblings,
// inserting and deleting are refused.
CTreeListCtrl::State::State(CTreeListCtrl& owner) : q(owner) {}

// Brings indexInParent back in line with the position in the sibling list, from the first moved
// place to the end. IndexOf and Unlink use that number as the row without searching, so it has to
// follow each insertion or removal.
void CTreeListCtrl::State::Renumber(std::vector<TreeItem>& siblings, std::size_t from) {
    for (std::size_t i = from; i < siblings.size(); ++i)
        Item(siblings[i])->indexInParent = static_cast<int>(i);
}

// The table grows to capacity + 64 + capacity / 2; slot 0 stays unused.
bool CTreeListCtrl::State::Grow() {
    // From 0 the capacity becomes 64, then 64 + 64 + 32 = 160.
    const std::uint32_t grown = capacity + 64 + capacity / 2;
    // Handles must stay below 0xFFE00000, because InsertItem reads values from there on as
    // positions or special places and not as items.
    if (grown >= 0xFFE00000u) return false;
    // One entry more than the capacity, as slot 0 is unused and the handle equal to the capacity
    // must still be a valid index.
    table.resize(grown + 1);
    capacity = grown;
    return true;
}

// The first free slot after the last handle given out, wrapping to 1, so that freed handles come back late.
TreeItem CTreeListCtrl::State::Allocate() {
    // Grows only when the live items fill the table, so the scan below has a free slot to find. A
    // result of 0 means that no handle could be had.
    if (capacity < static_cast<std::uint32_t>(count) + 1 && !Grow()) return 0;
    TreeItem slot = lastAllocated;
    for (std::uint32_t tries = 0; tries < capacity; ++tries) {
        // With a capacity of 64 and 64 as the last handle given out, the search goes on at 1.
        slot = slot >= capacity ? 1 : slot + 1;
        if (table[slot] == nullptr) return lastAllocated = slot;
    }
    return 0;
}

// Finds the cell record of a column from 1 up; column 0 has none, as its data lies in the item
// itself. Cells are made on demand, so without create a null result can also mean that nothing was
// ever stored there. The item owns the cell.
TreeListCell* CTreeListCtrl::State::Cell(TreeItem item, int column, bool create) {
    TreeListItem* record = Item(item);
    if (record == nullptr || column < 1 || column >= static_cast<int>(columns.size())) return nullptr;
    if (record->cells.size() <= static_cast<std::size_t>(column)) {
        if (!create) return nullptr;
        // The list is sized for the present columns, but its entries stay null until each cell is
        // asked for.
        record->cells.resize(columns.size());
    }
    auto& cell = record->cells[column];
    if (cell == nullptr && create) {
        cell = std::make_unique<TreeListCell>();
        // A new cell starts with the focus and bold bits of its item, so that it matches the rest
        // of the row.
        cell->state = record->state & (TVIS_FOCUSED | TVIS_BOLD);
    }
    return cell.get();
}

// A callback text is not kept: getDispInfo is emitted on each call, and the handler answers by
// filling in the notice. Callers must expect foreign code to run here.
QString CTreeListCtrl::State::LabelOf(TreeItem item) {
    TreeListItem* record = Item(item);
    if (record == nullptr) return {};
    if (!record->textCallback) return record->text;
    TreeListNotice notice = NoticeOf(item, 0);
    notice.mask = TVIF_TEXT;
    emit q.getDispInfo(notice);
    return notice.text;
}

// Never creates a cell, so the model can call it for painting without filling the table with empty
// records.
QString CTreeListCtrl::State::CellText(TreeItem item, int column) {
    if (column == 0) return LabelOf(item);
    TreeListCell* cell = Cell(item, column, false);
    if (cell == nullptr) return QStringLiteral("");
    if (!cell->textCallback) return cell->text.isNull() ? QStringLiteral("") : cell->text;
    TreeListNotice notice = NoticeOf(item, column);
    notice.mask = TVIF_TEXT | TLCIF_COLUMN;
    emit q.getDispInfo(notice);
    return notice.text;
}

// The child mode outranks the real list: an item can claim children before it has any, or hide
// those it has.
bool CTreeListCtrl::State::HasChildren(TreeItem item) const {
    const TreeListItem* record = Item(item);
    if (record == nullptr) return false;
    switch (record->childMode) {
        case ChildMode::Has:
            return true;
        case ChildMode::None:
            return false;
        case ChildMode::Callback: {
            TreeListNotice notice = NoticeOf(item, 0);
            notice.mask = TVIF_CHILDREN;
            // The preset -1 shows whether a handler answered. Anything but 0 or 1 falls back to
            // the real child list.
            notice.result = -1;
            emit q.getDispInfo(notice);
            if (notice.result == 0 || notice.result == 1) return notice.result == 1;
            return !record->children.empty();
        }
        case ChildMode::FollowReal:
            break;
    }
    return !record->children.empty();
}

// Fills in what is known of the item; for an unknown handle only the item and column are set. The
// caller adds the mask and any preset result.
TreeListNotice CTreeListCtrl::State::NoticeOf(TreeItem item, int column) const {
    TreeListNotice notice;
    notice.item = item;
    notice.column = column;
    if (const TreeListItem* record = Item(item)) {
        notice.lParam = record->lParam;
        notice.state = record->state;
        // An existing cell reports a mixed state: the 0xE2 bits come from the item and the
        // kCellOwnMask bits from the cell. Without a cell the item's state stands unchanged.
        if (column > 0 && record->cells.size() > static_cast<std::size_t>(column) && record->cells[column])
            notice.state = (record->state & 0xE2) | (record->cells[column]->state & kCellOwnMask);
    }
    return notice;
}

// ---- Inserting -------------------------------------------------------------------------------------------------

TreeItem CTreeListCtrl::InsertItem(const QString& text, TreeItem parent, TreeItem insertAfter) {
    TreeInsert insert;
    insert.parent = parent;
    insert.insertAfter = insertAfter;
    insert.item.mask = TVIF_TEXT;
    insert.item.text = text;
    return InsertItem(insert);
}

// Works in three stages: it settles parent and handle, builds the record apart from the table,
// then finds the row and links the record in. The early returns come before anything visible has
// changed. The result is the new handle or 0.
TreeItem CTreeListCtrl::InsertItem(const TreeInsert& insert) {
    State& s = *d_;
    if (s.sorting) return 0;
    // Top-level items store parent 0, so TVI_ROOT is turned into 0 before any lookup.
    TreeItem parent = insert.parent == TVI_ROOT ? 0 : insert.parent;
    if (parent != 0 && !s.Valid(parent)) return 0;
    TreeItem after = insert.insertAfter;
    // Beside the parent: the new item becomes the parent's sibling.
    std::optional<std::size_t> position;
    if (after == TLCI_BEHINDPARENT || after == TLCI_AHEADOFPARENT) {
        if (parent == 0) {
            position = after == TLCI_BEHINDPARENT ? s.top.size() : 0;
        } else {
            const TreeListItem* p = s.Item(parent);
            // For a parent in row 3, TLCI_BEHINDPARENT gives row 4 and TLCI_AHEADOFPARENT row 3,
            // both in the list of the parent's own parent.
            position = static_cast<std::size_t>(p->indexInParent) + (after == TLCI_BEHINDPARENT ? 1 : 0);
            parent = p->parent;
        }
    }
    // Allocate does not mark the slot as used; it stays null until the record is moved in.
    const TreeItem handle = s.Allocate();
    if (handle == 0) return 0;
    auto record = std::make_unique<TreeListItem>();
    const TreeItemData& data = insert.item;
    if (data.mask & TVIF_STATE) {
        record->state = data.state & data.stateMask;
    } else if ((s.style & TVS_CHECKBOXES) && !(s.exStyle & TLCS_CHECKFROMZERO)) {
        // State image 1 is the unchecked box in the usual numbering, where 2 is checked. With
        // TLCS_CHECKFROMZERO unchecked is 0, so nothing needs setting.
        record->state = StateImage(1);
    }
    if (s.style & TVS_SINGLEEXPAND) record->state &= ~TVIS_EXPANDED;
    // Selection is held back until the item is in the model and then goes through Select. Setting
    // the bit here would bypass that, and Unlink would later lower selectedCount for an item that
    // was never counted.
    const bool select = (record->state & TVIS_SELECTED) != 0;
    record->state &= ~(TVIS_SELECTED | TVIS_FOCUSED);
    if (data.mask & TVIF_PARAM) record->lParam = data.lParam;
    if (data.mask & TVIF_IMAGE) {
        record->image = data.image;
        record->imageCallback = data.image == I_IMAGECALLBACK;
    }
    if (data.mask & TVIF_SELECTEDIMAGE) {
        record->selectedImage = data.selectedImage;
        record->selectedImageCallback = data.selectedImage == I_IMAGECALLBACK;
    } else if (data.mask & TVIF_IMAGE) {
        // Without a selected image of its own the item uses the normal one, since the model
        // switches to selectedImage as soon as the item is selected.
        record->selectedImage = data.image;
    }
    // Only 0, 1 and I_CHILDRENCALLBACK fix the answer; any other value lets the real children
    // decide.
    if (data.mask & TVIF_CHILDREN) {
        record->childMode = data.children == I_CHILDRENCALLBACK ? ChildMode::Callback
                            : data.children == 0                ? ChildMode::None
                            : data.children == 1                ? ChildMode::Has
                                                                : ChildMode::FollowReal;
    }
    if (data.mask & TVIF_TEXT) {
        record->textCallback = data.textCallback;
        if (!data.textCallback) record->text = data.text.isNull() ? QStringLiteral("") : data.text;
    } else {
        record->text = QStringLiteral("");
    }
    record->parent = parent;
    record->level = parent == 0 ? 0 : s.Item(parent)->level + 1;
    // Each item gets its own zeroed block. SetExtraSize refuses to change the size while items
    // exist, so the blocks stay equally long.
    record->extra.assign(static_cast<std::size_t>(s.extraSize), std::byte{0});
    std::vector<TreeItem>& siblings = s.ChildrenOf(parent);

    if (!position) {
        if (after == TVI_FIRST) {
            position = 0;
        } else if (after >= 0xFFE00000u && after < 0xFFF00000u) {
            // The value carries a row: 0xFFE00003 asks for row 3, and in a list of two siblings it
            // is cut to 2, the end.
            position = std::min<std::size_t>(after - 0xFFE00000u, siblings.size());
        } else if (after == TVI_SORT || after == TLCI_SORTEDBYCALLBACK) {
            // A binary search among the siblings; the new item goes before an equal one.
            const QString text = record->textCallback ? QString() : record->text;
            // LabelOf and compare can run the owner's code. This flag makes insert and delete
            // calls from there fail, which keeps the sibling reference and the search bounds
            // valid.
            s.sorting = true;
            // The siblings must already be in this order. Putting D among A, C, E looks at C (lo
            // becomes 2), then at E (hi becomes 2), and gives row 2.
            std::size_t lo = 0, hi = siblings.size();
            while (lo < hi) {
                const std::size_t mid = (lo + hi) / 2;
                const QString other = s.LabelOf(siblings[mid]);
                int c;
                // The existing item comes first in the comparison, so a negative result means that
                // the new one belongs further back. Without a compare function the order falls
                // back to text, ignoring case.
                if (after == TVI_SORT || !insert.compare)
                    c = QString::compare(other, text, Qt::CaseInsensitive);
                else
                    c = insert.compare(siblings[mid], other, text, s.Item(siblings[mid])->lParam, record->lParam);
                if (c == 0) {
                    // The search stops at the first equal item it meets. Among several equal ones
                    // that need not be the foremost.
                    lo = hi = mid;
                    break;
                }
                if (c < 0)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            s.sorting = false;
            position = std::min(lo, hi);
        } else if (after != TVI_LAST && after != TVI_ROOT && s.Valid(after) && s.Item(after)->parent == parent) {
            position = static_cast<std::size_t>(s.Item(after)->indexInParent) + 1;
        } else {
            // Also taken for TVI_LAST, for a handle that is not valid and for one that has another
            // parent: the item is appended.
            position = siblings.size();
        }
    }
    const int row = static_cast<int>(*position);
    const QModelIndex parentIndex = s.model->IndexOf(parent);
    // Qt wants the insertion announced before the data changes. Table, sibling list, row numbers
    // and count must all agree again before endInsertRows, as views then start to query the model.
    s.model->beginInsertRows(parentIndex, row, row);
    s.table[handle] = std::move(record);
    siblings.insert(siblings.begin() + row, handle);
    s.Renumber(siblings, *position);
    ++s.count;
    s.model->endInsertRows();
    s.RowsChanged();
    // The first child can change what HasChildren says of the parent, so its row is reported as
    // changed too.
    if (parent != 0) s.model->ChangedRow(parent);
    // Expansion and selection wait until here because a view cannot address the row before
    // endInsertRows.
    if (s.Item(handle)->state & TVIS_EXPANDED) s.SyncExpansion(handle);
    if (select) s.Select(handle, 0, 0);
    return handle;
}

// ---- Deleting --------------------------------------------------------------------------------------------------

bool CTreeListCtrl::DeleteItem(TreeItem item) {
    State& s = *d_;
    if (s.sorting) return false;
    // Both 0 and TVI_ROOT clear the whole control; the result is false if there was nothing to
    // clear.
    if (item == 0 || item == TVI_ROOT) {
        if (s.top.empty()) return false;
        if (s.editItem != 0) EndEditLabelNow(true);
        // Taking the last item each time leaves no later siblings to renumber. The list is read
        // afresh on each pass, as handlers may change it.
        while (!s.top.empty())
            if (!s.DeleteOne(s.top.back())) break;
        s.RowsChanged();
        return true;
    }
    if (!s.Valid(item)) return false;
    return s.DeleteOne(item);
}

// Leaves the item itself in place, and returns false if it has no children.
bool CTreeListCtrl::DeleteChildren(TreeItem item) {
    State& s = *d_;
    if (s.sorting) return false;
    if (item == TVI_ROOT || item == 0) return DeleteItem(TVI_ROOT);
    TreeListItem* record = s.Item(item);
    if (record == nullptr || record->children.empty()) return false;
    // The item is looked up again on each pass, because a handler called from DeleteOne may have
    // deleted it, which would leave the record pointer dangling.
    while (s.Valid(item) && !s.Item(item)->children.empty())
        if (!s.DeleteOne(s.Item(item)->children.back())) break;
    return true;
}

// Removes a whole subtree, children before their parent, so an owner hears of the leaves first.
// Each signal can run code that deletes this very item; that is why Valid is asked after each one,
// and an item already gone counts as success.
bool CTreeListCtrl::State::DeleteOne(TreeItem item) {
    // Children first, from the last to the first; the owner may delete items from its notices.
    while (Valid(item) && !Item(item)->children.empty())
        if (!DeleteOne(Item(item)->children.back())) return false;
    if (!Valid(item)) return true;
    if (editItem == item) EndEdit(0);
    if (focus == item) {
        TreeListNotice notice;
        notice.oldItem = item;
        notice.oldColumn = focusColumn;
        // The notice describes only the old side, with the selected bit taken out; nothing is
        // named as the new focus.
        notice.oldState = Item(item)->state & ~TVIS_SELECTED;
        notice.oldParam = Item(item)->lParam;
        // Cleared before the signal, so that a handler does not find the focus on an item about to
        // go.
        focus = 0;
        focusColumn = 0;
        emit q.selectionChanged(notice);
        if (!Valid(item)) return true;
    }
    {
        TreeListNotice notice;
        notice.oldItem = item;
        notice.oldState = Item(item)->state;
        notice.oldParam = Item(item)->lParam;
        notice.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
        // Sent while the record still exists, so handlers can still read the item and let go of
        // whatever lParam refers to.
        emit q.itemDeleted(notice);
        if (!Valid(item)) return true;
        // The owner may have added children meanwhile.
        while (Valid(item) && !Item(item)->children.empty())
            if (!DeleteOne(Item(item)->children.back())) return false;
        if (!Valid(item)) return true;
    }
    // Every remembered handle to the item is dropped. Allocate gives slots out again, so a
    // leftover handle would later point to an unrelated new item.
    if (dropItem == item) dropItem = 0;
    if (insertMark == item) insertMark = 0;
    if (lastChecked == item) lastChecked = 0;
    if (tipItem == item) HideTip();
    if (cursorItem == item) cursorItem = 0;
    if (anchor == item) anchor = 0;
    // Needed a second time, since a handler may have put the focus back on the item during the
    // signals above.
    if (focus == item) focus = 0;
    Unlink(item);
    return true;
}

// Takes one childless item out of list and table without telling the owner. DeleteOne must have
// removed the children first, or they would keep a parent handle that no longer exists.
void CTreeListCtrl::State::Unlink(TreeItem item) {
    TreeListItem* record = Item(item);
    const TreeItem parent = record->parent;
    std::vector<TreeItem>& siblings = ChildrenOf(parent);
    const int row = record->indexInParent;
    model->beginRemoveRows(model->IndexOf(parent), row, row);
    siblings.erase(siblings.begin() + row);
    Renumber(siblings, static_cast<std::size_t>(row));
    // Must happen before the reset below, which frees the record and makes the slot available to
    // Allocate.
    if (record->state & TVIS_SELECTED) --selectedCount;
    table[item].reset();
    --count;
    model->endRemoveRows();
    RowsChanged();
    if (parent != 0) model->ChangedRow(parent);
}

// ---- Reading and writing ---------------------------------------------------------------------------------------

namespace {

// The limit counts a closing null as in a C buffer: textMax 10 yields at most 9 characters. With 0
// or less the text field is left as it was.
void CopyText(const QString& text, TreeItemData& data) {
    if (data.textMax <= 0) return;
    data.text = text.left(data.textMax - 1);
}

}  // namespace

bool CTreeListCtrl::GetItem(TreeItemData& data) {
    State& s = *d_;
    TreeListItem* record = s.Item(data.item);
    if (record == nullptr) return false;
    // With TLCIF_COLUMN the children field carries the column number in. For column 0 the same
    // field carries the child state out, so the caller's value is overwritten.
    const int column = (data.mask & TLCIF_COLUMN) ? data.children : 0;
    // Column 0 exists even before any column has been added, hence the minimum of 1.
    if (column < 0 || column >= std::max(1, ColumnCount())) return false;
    if (column > 0) {
        TreeListCell* cell = s.Cell(data.item, column, true);
        if (data.mask & TVIF_PARAM) data.lParam = record->lParam;
        if (data.mask & TVIF_IMAGE) data.image = cell->image;
        // A cell's callback text is fetched from the owner here, whereas for column 0 only the
        // textCallback flag is reported.
        if (data.mask & TVIF_TEXT) CopyText(s.CellText(data.item, column), data);
        if (data.mask & TVIF_STATE) data.state = cell->state & data.stateMask & kCellOwnMask;
        // The text request may have run a handler that deleted the item, so success is decided
        // last.
        return s.Valid(data.item);
    }
    if (data.mask & TVIF_PARAM) data.lParam = record->lParam;
    if (data.mask & TVIF_IMAGE) data.image = record->imageCallback ? I_IMAGECALLBACK : record->image;
    if (data.mask & TVIF_SELECTEDIMAGE)
        data.selectedImage = record->selectedImageCallback ? I_IMAGECALLBACK : record->selectedImage;
    // Reports the real child list unless a callback is set: an item marked ChildMode::Has but
    // still without children gives 0.
    if ((data.mask & (TVIF_CHILDREN | TLCIF_COLUMN)) != 0)
        data.children = record->childMode == ChildMode::Callback ? I_CHILDRENCALLBACK
                        : record->children.empty()               ? 0
                                                                 : 1;
    if (data.mask & TVIF_TEXT) {
        data.textCallback = record->textCallback;
        if (!record->textCallback) CopyText(record->text, data);
    }
    if (data.mask & TVIF_STATE) data.state = record->state & data.stateMask;
    return true;
}

// Plain fields are written first and reported to the model only if they differ. Selection and
// expansion follow last, since they run code that can change or delete the item.
bool CTreeListCtrl::SetItem(const TreeItemData& data) {
    State& s = *d_;
    TreeListItem* record = s.Item(data.item);
    if (record == nullptr) return false;
    const TreeItem item = data.item;
    const int column = (data.mask & TLCIF_COLUMN) ? data.children : 0;
    if (column < 0 || column >= std::max(1, ColumnCount())) return false;
    // The value belongs to the item whatever column is named.
    if (data.mask & TVIF_PARAM) record->lParam = data.lParam;
    // Kept from before any write, because the later steps compare it with the wanted state to find
    // real changes.
    std::uint32_t oldState = record->state;
    if (column > 0) {
        TreeListCell* cell = s.Cell(item, column, true);
        const TreeListCell before{cell->text, cell->textCallback, cell->imageCallback, cell->state, cell->image};
        if (data.mask & TVIF_IMAGE) {
            cell->imageCallback = data.image == I_IMAGECALLBACK;
            // In callback mode the last image number is kept; the model offers it as the preset
            // answer when it asks the owner.
            if (!cell->imageCallback) cell->image = data.image;
        }
        if (data.mask & TVIF_TEXT) {
            cell->textCallback = data.textCallback;
            cell->text = data.textCallback ? QString() : data.text;
        }
        if (data.mask & TVIF_STATE) {
            const std::uint32_t mask = data.stateMask & kCellOwnMask;
            cell->state = (cell->state & ~mask) | (data.state & mask);
        }
        // A stream of equal values repaints nothing.
        if (cell->text != before.text || cell->textCallback != before.textCallback ||
            cell->imageCallback != before.imageCallback || cell->state != before.state || cell->image != before.image)
            s.model->ChangedCell(item, column);
    } else {
        const QString beforeText = record->text;
        const std::uint32_t beforeState = record->state;
        const int beforeImages[2] = {record->image, record->selectedImage};
        const ChildMode beforeMode = record->childMode;
        if (data.mask & TVIF_IMAGE) {
            record->imageCallback = data.image == I_IMAGECALLBACK;
            if (!record->imageCallback) record->image = data.image;
        }
        if (data.mask & TVIF_SELECTEDIMAGE) {
            record->selectedImageCallback = data.selectedImage == I_IMAGECALLBACK;
            if (!record->selectedImageCallback) record->selectedImage = data.selectedImage;
        }
        // When TLCIF_COLUMN is set, children holds a column number and must not be taken for a
        // child count.
        if ((data.mask & TVIF_CHILDREN) && !(data.mask & TLCIF_COLUMN)) {
            record->childMode = data.children == I_CHILDRENCALLBACK ? ChildMode::Callback
                                : data.children == 0                ? ChildMode::None
                                : data.children == 1                ? ChildMode::Has
                                                                    : ChildMode::FollowReal;
        }
        if (data.mask & TVIF_TEXT) {
            record->textCallback = data.textCallback;
            record->text = data.textCallback ? QString() : data.text;
        }
        if (data.mask & TVIF_STATE) {
            // These three bits are kept out of the plain write; selection and expansion are
            // handled below, and the focus bit cannot be set this way.
            std::uint32_t mask = data.stateMask & ~(TVIS_SELECTED | TVIS_EXPANDED | TVIS_FOCUSED);
            record->state = (record->state & ~mask) | (data.state & mask);
            if (mask & TVIS_STATEIMAGEMASK) {
                // Bits 12 to 15 hold the state image: 0x2000 gives 2, which is checked, or 1 from
                // 0x1000 with TLCS_CHECKFROMZERO.
                const std::uint32_t image = (record->state >> 12) & 0xF;
                const std::uint32_t checked = (s.exStyle & TLCS_CHECKFROMZERO) ? 1 : 2;
                if (image == checked)
                    s.lastChecked = item;
                else if (s.lastChecked == item)
                    s.lastChecked = 0;
            }
        }
        // A written text is reported even if equal, because a callback text can have changed at
        // the owner without any stored field differing.
        if (record->text != beforeText || record->state != beforeState || record->image != beforeImages[0] ||
            record->selectedImage != beforeImages[1] || record->childMode != beforeMode || (data.mask & TVIF_TEXT))
            s.model->ChangedRow(item);
    }
    // Selection and expansion go their own ways, with their notices.
    if (data.mask & TVIF_STATE) {
        // The XOR leaves the bit set only on a real change, so selecting an already selected item
        // does nothing.
        if ((data.stateMask & TVIS_SELECTED) && ((oldState ^ data.state) & TVIS_SELECTED)) {
            if (data.state & TVIS_SELECTED) {
                s.Select(item, (s.exStyle & TLCS_CELLCURSOR) ? column : 0, 0);
            } else {
                // A focused item loses focus and selection together. Any other item is deselected
                // only with TLCS_MULTIPICK.
                if (s.focus == item) {
                    s.focus = 0;
                    s.SetSelected(item, false);
                } else if (s.exStyle & TLCS_MULTIPICK) {
                    s.SetSelected(item, false);
                }
                s.SyncSelection();
            }
        }
        // Checked again because selecting may have cost the item its life. Under TVS_SINGLEEXPAND
        // expansion cannot be set from here.
        if (s.Valid(item) && (data.stateMask & TVIS_EXPANDED) && !(s.style & TVS_SINGLEEXPAND) &&
            ((oldState ^ data.state) & TVIS_EXPANDED)) {
            s.ExpandOne(item, (data.state & TVIS_EXPANDED) ? 2 : 1, (data.state & TVIS_EXPANDPARTIAL) != 0);
        }
    }
    return true;
}

QString CTreeListCtrl::GetItemText(TreeItem item, int column) {
    State& s = *d_;
    if (!s.Valid(item) || column < 0 || column >= std::max(1, ColumnCount())) return {};
    if (column > 0) s.Cell(item, column, true);
    return s.CellText(item, column);
}

// Column 0 and cells share this path: the column travels in the children field, and SetItem
// rejects a bad item or column.
bool CTreeListCtrl::SetItemText(TreeItem item, const QString& text, int column) {
    TreeItemData data;
    data.mask = TVIF_TEXT | TLCIF_COLUMN;
    data.item = item;
    data.text = text.isNull() ? QStringLiteral("") : text;
    data.children = column;
    return SetItem(data);
}

// Gives 0 for an unknown item, which looks the same as a stored 0.
std::int32_t CTreeListCtrl::GetItemData(TreeItem item) const {
    const TreeListItem* record = d_->Item(item);
    return record != nullptr ? record->lParam : 0;
}

bool CTreeListCtrl::SetItemData(TreeItem item, std::int32_t lParam) {
    TreeListItem* record = d_->Item(item);
    if (record == nullptr) return false;
    record->lParam = lParam;
    return true;
}

// Reads the item's own state only; a cell's state comes from GetItem with a column.
std::uint32_t CTreeListCtrl::GetItemState(TreeItem item, std::uint32_t mask) const {
    const TreeListItem* record = d_->Item(item);
    return record != nullptr ? record->state & mask : 0;
}

// Going through SetItem means that selection and expansion bits cause real selecting and
// expanding. For a cell, only the kCellOwnMask bits are stored.
bool CTreeListCtrl::SetItemState(TreeItem item, std::uint32_t state, std::uint32_t mask, int column) {
    TreeItemData data;
    data.mask = TVIF_STATE | TLCIF_COLUMN;
    data.item = item;
    data.state = state;
    data.stateMask = mask;
    data.children = column;
    return SetItem(data);
}

// Counts the items of all levels, not just the top one.
int CTreeListCtrl::GetCount() const {
    return d_->count;
}

// May emit getDispInfo if the item's child mode is a callback.
bool CTreeListCtrl::ItemHasChildren(TreeItem item) const {
    return d_->HasChildren(item);
}

// ---- Colours and extra data ------------------------------------------------------------------------------------

namespace {

// An empty colour removes the item's own one. The former colour is returned, so an empty result
// means either that none was set or that item or column do not exist.
std::optional<QColor> SetColour(CTreeListCtrl::State& s, TreeItem item, int column, std::optional<QColor> color,
                                bool fore) {
    TreeListItem* record = s.Item(item);
    if (record == nullptr) return std::nullopt;
    // 255 stands for the whole row: the cells are set one by one, then the item itself, whose
    // former colour is returned.
    if (column == 255) {
        for (int c = static_cast<int>(s.columns.size()) - 1; c >= 1; --c)
            SetColour(s, item, c, color, fore);
        column = 0;
    }
    std::optional<QColor>* slot = nullptr;
    if (column == 0) {
        slot = fore ? &record->fore : &record->back;
    } else if (TreeListCell* cell = s.Cell(item, column, true)) {
        slot = fore ? &cell->fore : &cell->back;
    } else {
        return std::nullopt;
    }
    const std::optional<QColor> previous = *slot;
    *slot = color;
    if (previous != color) s.model->ChangedCell(item, column);
    return previous;
}

// Unlike SetColour this creates no cell; a missing one simply has no colour.
std::optional<QColor> Colour(const CTreeListCtrl::State& s, TreeItem item, int column, bool fore) {
    const TreeListItem* record = s.Item(item);
    if (record == nullptr) return std::nullopt;
    if (column == 0) return fore ? record->fore : record->back;
    if (column < 0 || static_cast<std::size_t>(column) >= record->cells.size() || !record->cells[column])
        return std::nullopt;
    return fore ? record->cells[column]->fore : record->cells[column]->back;
}

}  // namespace

std::optional<QColor> CTreeListCtrl::SetItemForeColor(TreeItem item, int column, std::optional<QColor> color) {
    return SetColour(*d_, item, column, color, true);
}

std::optional<QColor> CTreeListCtrl::SetItemBackColor(TreeItem item, int column, std::optional<QColor> color) {
    return SetColour(*d_, item, column, color, false);
}

std::optional<QColor> CTreeListCtrl::ItemForeColor(TreeItem item, int column) const {
    return Colour(*d_, item, column, true);
}

std::optional<QColor> CTreeListCtrl::ItemBackColor(TreeItem item, int column) const {
    return Colour(*d_, item, column, false);
}

// Returns -1 for a size out of range and 0 if items exist, since their blocks already have the old
// length. Setting size 0 also returns 0.
int CTreeListCtrl::SetExtraSize(int size) {
    if (size < 0 || size > 0x1000000) return -1;
    if (d_->count > 0) return 0;
    d_->extraSize = size;
    return size;
}

int CTreeListCtrl::ExtraSize() const {
    return d_->extraSize;
}

// The span points into the item's own storage and must not be used after the item is deleted. It
// is empty for an unknown item or an extra size of 0.
std::span<std::byte> CTreeListCtrl::ExtraData(TreeItem item) {
    TreeListItem* record = d_->Item(item);
    if (record == nullptr || record->extra.empty()) return {};
    return record->extra;
}

}  // namespace tv
