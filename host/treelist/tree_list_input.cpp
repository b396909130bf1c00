// The tree-list's keys and mouse: moving the focus, scrolling, searching by typing, clicks, drags and the wheel,
// and the tips that show a clipped text in full.
#include "host/treelist/tree_list_state.h"

#include "platform/window/clock.h"

#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

namespace tv {

using namespace treelist;

namespace {

constexpr std::uint32_t kByKey = TVC_BYKEYBOARD;
constexpr std::uint32_t kByMouse = TVC_BYMOUSE;
// The same bit that OpenEditor and EndEdit pass to Select as a literal. It is left out for Shift
// ranges, where SelectRange settles the other rows.
constexpr std::uint32_t kExclusive = 0x8000;
constexpr std::uint32_t kAlreadySelected = 0x800000;

}  // namespace

// ---- Keys ------------------------------------------------------------------------------------------------------

void CTreeListCtrl::keyPressEvent(QKeyEvent* event) {
    // Enter is dealt with first and ends here. For other keys the focus moves, then the owner
    // hears keyDown, and last a printable character goes to TypeCharacter.
    State& s = *d_;
    if (!isEnabled()) return;
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        emit returnPressed();
        // Tested after the signal, whose handler may have removed the focused item.
        if (!s.Valid(s.focus)) return;
        const int column = s.focusColumn;
        // A column with a mode of its own is not offered to the owner, even when AutoEdit
        // declines.
        const bool hasMode = column < ColumnCount() && s.columns[column].mode != EditMode::None;
        if (hasMode)
            s.AutoEdit(s.focus, column, (mods & Qt::ControlModifier) ? kTriggerEnter | 0x20000u : kTriggerEnter, {});
        else
            s.AskOwnerToEdit(s.focus, column, kTriggerEnter, {});
        return;
    }
    // Moving comes before keyDown, so the notice names the item the key led to. A non-zero result
    // therefore cannot hold the focus back; it stops the typing below.
    s.MoveFocusByKey(key, mods);
    TreeListNotice notice;
    notice.key = static_cast<std::uint32_t>(key);
    notice.item = s.focus;
    notice.column = s.focusColumn;
    emit keyDown(notice);
    s.keyHandled = notice.result != 0;
    if (key == Qt::Key_Delete) {
        const TreeItem focus = s.focus;
        // Queued, so the owner can delete items after this handler has returned. The item is the
        // one focused at the key press and may be gone when the signal arrives.
        QMetaObject::invokeMethod(
            this, [this, focus] { emit deleteRequested(focus); }, Qt::QueuedConnection);
    }
    if (!s.keyHandled && !event->text().isEmpty() && event->text().front().unicode() >= 0x20 &&
        !(mods & (Qt::ControlModifier | Qt::AltModifier)))
        s.TypeCharacter(event->text());
}

void CTreeListCtrl::State::MoveFocusByKey(int key, Qt::KeyboardModifiers mods) {
    const bool ctrl = (mods & Qt::ControlModifier) != 0, shift = (mods & Qt::ShiftModifier) != 0;
    // Under TLCS_SIMPLEHOMEEND, Ctrl+Home and Ctrl+End move the focus like the plain keys instead
    // of scrolling.
    const bool simpleHomeEnd = (exStyle & TLCS_SIMPLEHOMEEND) && (key == Qt::Key_Home || key == Qt::Key_End);
    const int rowCount = static_cast<int>(Rows().size());
    // One row less than fits, so that a page step keeps a row in common: with 20 full rows it
    // moves by 19. It is at least 1 even in a tiny view.
    const int page = std::max(1, FullRows() - 1);
    if (ctrl && !shift && !simpleHomeEnd) {
        // The view scrolls; the focus stays.
        if (style & TVS_NOSCROLL) return;
        const int top = TopRow();
        switch (key) {
            case Qt::Key_Up:
                SetTopRow(top - 1);
                break;
            case Qt::Key_Down:
                SetTopRow(top + 1);
                break;
            case Qt::Key_PageUp:
                SetTopRow(top - page);
                break;
            case Qt::Key_PageDown:
                SetTopRow(top + page);
                break;
            case Qt::Key_Home:
                SetTopRow(0);
                break;
            case Qt::Key_End:
                SetTopRow(rowCount);
                break;
            case Qt::Key_Left:
                q.horizontalScrollBar()->setValue(q.horizontalScrollBar()->value() - 16);
                break;
            case Qt::Key_Right:
                q.horizontalScrollBar()->setValue(q.horizontalScrollBar()->value() + 16);
                break;
            case Qt::Key_Space:
                if (Valid(focus) && HasChildren(focus)) ExpandOne(focus, 0, false);
                break;
            default:
                break;
        }
        return;
    }
    if (rowCount == 0) return;
    if (selectedCount < 2 && cursorItem != 0) q.PlaceCursor(0, 0);
    int row = RowOf(focus);
    // A Ctrl click can leave a cursor but no focus, and movement then starts from the cursor. If
    // that item is hidden in a closed branch, the nearest ancestor that has a row is used.
    if (focus == 0 && Valid(cursorItem)) {
        TreeItem at = cursorItem;
        while (at != 0 && RowOf(at) < 0)
            at = Item(at)->parent;
        row = RowOf(at);
    }
    const int oldRow = row;
    int column = focusColumn;
    // With a cell cursor and more than one column, Left and Right walk the columns; otherwise they
    // work on the tree.
    const bool cells = (exStyle & TLCS_CELLCURSOR) && columns.size() > 1;
    // Columns in the order they are shown, without those of zero width. For a sequence 2, 0, 1
    // with column 0 hidden, Right goes from 2 to 1.
    const auto shownColumns = [&] {
        std::vector<int> order;
        for (int c : q.ColumnSequence())
            if (columns[c].width > 0) order.push_back(c);
        return order;
    };
    switch (key) {
        case Qt::Key_Up:
            row -= 1;
            break;
        case Qt::Key_Down:
            row += 1;
            break;
        case Qt::Key_PageUp:
            row -= page;
            break;
        case Qt::Key_PageDown:
            row += page;
            break;
        case Qt::Key_Home:
            row = 0;
            break;
        case Qt::Key_End:
            row = rowCount - 1;
            break;
        case Qt::Key_Backspace:
            // Goes to the parent, or to the first row from a top-level item.
            row = Valid(focus) && Item(focus)->parent != 0 ? RowOf(Item(focus)->parent) : 0;
            break;
        case Qt::Key_Left:
            if (!cells) {
                // Left closes an open item first; pressed on a closed item or a leaf it goes to
                // the parent.
                if (Valid(focus) && (Item(focus)->state & TVIS_EXPANDED) && HasChildren(focus))
                    ExpandOne(focus, 1, false);
                else if (Valid(focus) && Item(focus)->parent != 0)
                    row = RowOf(Item(focus)->parent);
            } else {
                const std::vector<int> order = shownColumns();
                auto at = std::find(order.begin(), order.end(), column);
                if (at != order.end() && at != order.begin()) column = *(at - 1);
            }
            break;
        case Qt::Key_Right:
            if (!cells) {
                // Right opens a closed item; on an open one it steps to the next row, which is its
                // first child. A leaf stays put.
                if (Valid(focus) && HasChildren(focus)) {
                    if (!(Item(focus)->state & TVIS_EXPANDED))
                        ExpandOne(focus, 2, false);
                    else
                        row += 1;
                }
            } else {
                const std::vector<int> order = shownColumns();
                auto at = std::find(order.begin(), order.end(), column);
                if (at != order.end() && at + 1 != order.end()) column = *(at + 1);
            }
            break;
        case Qt::Key_Space:
            if (column == 0 && (style & TVS_CHECKBOXES) && Valid(focus)) ToggleCheck(focus, {});
            // Space moves nothing, so the selection code below is skipped.
            return;
        default:
            return;
    }
    // Counted again because opening or closing an item above has changed the number of rows.
    const int rowsNow = static_cast<int>(Rows().size());
    if (rowsNow == 0) return;
    // Page steps may overshoot: row 95 plus 19 in a tree of 100 rows becomes 99.
    row = std::clamp(row, 0, rowsNow - 1);
    // At an edge, or after an item was merely opened or closed, nothing moved and Select is not
    // called.
    if (row == oldRow && column == focusColumn) return;
    const TreeItem target = rows[row];
    const bool multiRange = shift && (exStyle & TLCS_MULTIPICK);
    std::uint32_t flags = kByKey;
    // Noted before Select runs, as the target's state may be different afterwards.
    if (Item(target)->state & TVIS_SELECTED) flags |= kAlreadySelected;
    if (!multiRange || ctrlAtPress) flags |= kExclusive;
    // The start of the range is read before Select moves the focus; without an anchor the old
    // focus serves as one.
    const TreeItem from = anchor != 0 ? anchor : focus;
    // When Select reports false, neither the range nor the scroll position is touched.
    if (!Select(target, cells ? column : 0, flags)) return;
    if (multiRange) SelectRange(from, target, kByKey);
    if (!(style & TVS_NOSCROLL) && Valid(focus)) q.EnsureVisible(focus, focusColumn);
}

// The rows from the anchor to the new focus are selected and the rest let go.
void CTreeListCtrl::State::SelectRange(TreeItem from, TreeItem to, std::uint32_t cause) {
    if (!Valid(from) || !Valid(to)) return;
    const int a = RowOf(from), b = RowOf(to);
    const int lo = std::min(a, b), hi = std::max(a, b);
    // For an anchor on row 2 and a target on row 5, rows 2 to 5 end up selected. Only rows in the
    // wrong state are toggled, and the bound is asked for on each turn because a toggle may change
    // the rows.
    for (int r = 0; r < static_cast<int>(Rows().size()); ++r) {
        const TreeItem at = rows[r];
        const bool inside = r >= lo && r <= hi;
        // The focused item is left out, since the caller's Select has already dealt with it.
        if (at != focus && ((Item(at)->state & TVIS_SELECTED) != 0) != inside) ToggleSelection(at, cause);
    }
    // The anchor stays at the start, so a further Shift step grows or shrinks the same range.
    anchor = from;
}

void CTreeListCtrl::State::TypeCharacter(const QString& text) {
    // Each character is offered to an editor first and goes to the search if none opens.
    for (QChar character : text) {
        if (character.unicode() < 0x20) continue;
        const int column = focusColumn;
        const EditMode mode = column < static_cast<int>(columns.size()) ? columns[column].mode : EditMode::None;
        // Has to name the same modes as the test for typed triggers in AutoEdit.
        const bool typing = (mode == EditMode::EditBox || mode == EditMode::Combo || mode == EditMode::StepOrEdit ||
                             mode == EditMode::CheckOrEdit) &&
                            !(columns[column].editFlags & TLCEF_NOTYPING);
        // If the column's own editor refuses, for example on a read-only cell, the character goes
        // on to the search and the owner is not asked.
        if (Valid(focus) && typing) {
            if (AutoEdit(focus, column, character.unicode(), {})) {
                // For a typed trigger OpenEditor has selected the whole text, so the inserted
                // character replaces it.
                if (lineEditor != nullptr && lineEditor->isVisible()) lineEditor->insert(QString(character));
                return;
            }
        } else if (Valid(focus) && AskOwnerToEdit(focus, column, character.unicode() | kTriggerCharacter, {})) {
            if (lineEditor != nullptr && lineEditor->isVisible()) lineEditor->insert(QString(character));
            return;
        }
        if (!(exStyle & TLCS_NOTYPESEARCH)) Search(character);
    }
}

void CTreeListCtrl::keyboardSearch(const QString& search) {
    for (QChar character : search)
        d_->Search(character);
}

// Typing selects the next row whose text in the focus column starts with what was typed.
void CTreeListCtrl::State::Search(QChar character) {
    const std::int64_t now = Clock::Now();
    // The longer the string, the more time the next key has: 500 ms for an empty one, 750 for one
    // or two characters, 1000 from three on.
    const std::int64_t limit = search.size() >= 3 ? 1000 : !search.isEmpty() ? 750 : 500;
    const QChar upper = character.toUpper();
    // Typing the same first letter twice starts over with that one letter, so b and b again step
    // through the rows that begin with b instead of looking for bb.
    if (now - searchTick > limit || search.size() >= 16 || (search.size() == 1 && search.front() == upper))
        search.clear();
    search.append(upper);
    searchTick = now;
    const std::vector<TreeItem>& shown = Rows();
    const int n = static_cast<int>(shown.size());
    // Leaves before the modulo by n in find, which wraps the search from the last row to the
    // first.
    if (n == 0) return;
    const auto find = [&](const QString& wanted, int start) -> TreeItem {
        for (int i = 0; i < n; ++i) {
            const TreeItem at = rows[(start + i) % n];
            if (CellText(at, focusColumn).startsWith(wanted, Qt::CaseInsensitive)) return at;
        }
        return 0;
    };
    const int focusRow = std::max(0, RowOf(focus));
    // A longer string may still fit the focused row, so that row is tried first: after b has found
    // Bob, o stays on Bob. A single letter starts one row further on.
    TreeItem found = find(search, search.size() > 1 ? focusRow : focusRow + 1);
    // When the longer string fits nowhere, the last character is tried as the start of a new
    // search.
    if (found == 0 && search.size() >= 2) {
        search = QString(upper);
        found = find(search, focusRow + 1);
    }
    if (found == 0) return;
    Select(found, focusColumn, kByKey | kExclusive);
    q.EnsureVisible(found, focusColumn);
}

QString CTreeListCtrl::SearchString() const {
    // An old string reads as empty here but is not cleared; clearing is left to the next call of
    // Search.
    if (Clock::Now() - d_->searchTick > 750) return {};
    return d_->search;
}

// ---- The mouse -------------------------------------------------------------------------------------------------

TreeListNotice CTreeListCtrl::State::MouseNotice(TreeItem item, int column, QPoint point) const {
    TreeListNotice notice = NoticeOf(item, column);
    notice.point = point;
    notice.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | 0x4000;
    return notice;
}

void CTreeListCtrl::mousePressEvent(QMouseEvent* event) {
    // QTreeView's own press handling is not called, so selection, editing and expanding by mouse
    // are decided in Press.
    d_->Press(event, false);
}

void CTreeListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    // A press already taken as the double click is not handled twice.
    if (std::exchange(d_->pressPromoted, false)) return;
    d_->Press(event, true);
}

void CTreeListCtrl::State::Press(QMouseEvent* event, bool doubleClick) {
    if (!q.isEnabled()) return;
    q.setFocus(Qt::MouseFocusReason);
    // An open edit is stored before the hit test, because storing may change the text or the rows
    // under the mouse.
    if (editItem != 0) EndEdit(1);
    const QPoint point = event->position().toPoint();
    const bool left = event->button() == Qt::LeftButton;
    const bool right = event->button() == Qt::RightButton;
    if (!left && !right) return;
    // A press promoted here is handled as the double click at once; mouseDoubleClickEvent then
    // drops the event that Qt sends for it.
    if (left && !doubleClick && PromotePress(point)) doubleClick = true;
    const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    std::uint32_t flags = 0;
    int column = 0;
    const TreeItem item = q.HitTest(point, &flags, &column);
    const bool full = (style & TVS_FULLROWSELECT) != 0;
    // The empty space beside a label or a cell text counts as the item only with full-row
    // selection.
    const bool onItem = (flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON)) ||
                        (full && (flags & TVHT_ONITEMRIGHT)) || (flags & (TVHT_ONCOLUMNICON | TVHT_ONCOLUMNLABEL)) ||
                        (full && (flags & TVHT_ONCOLUMN));
    const bool onCellImage = (flags & TVHT_ONCOLUMNICON) != 0;
    // Without a cell cursor the selection stays in column 0, while notices and editors still use
    // the column that was hit.
    const int pickColumn = (exStyle & TLCS_CELLCURSOR) ? column : 0;
    TreeListNotice notice = MouseNotice(item, column, point);
    // The handler's answer is read from notice.result after the call; zero lets the default
    // expanding go ahead.
    const auto send = [&] {
        if (doubleClick)
            emit left ? q.itemDoubleClicked(notice) : q.itemRightDoubleClicked(notice);
        else
            emit left ? q.itemClicked(notice) : q.itemRightClicked(notice);
    };
    if (item != 0 && (flags & TVHT_ONITEMBUTTON) && left) {
        const std::uint32_t state = Item(item)->state;
        // An item marked as partly expanded is changed before the owner is told. Otherwise the
        // owner hears first and can stop the change, and the item is tested again as the handler
        // may have removed it.
        if ((state & TVIS_EXPANDED) && (state & TVIS_EXPANDPARTIAL)) {
            ExpandOne(item, 0, false);
            send();
        } else {
            send();
            if (notice.result == 0 && Valid(item)) ExpandOne(item, 0, false);
        }
        return;
    }
    // A click on a check box toggles it and does not select the item or arm a drag.
    if (item != 0 && (flags & TVHT_ONITEMSTATEICON) && left && (style & TVS_CHECKBOXES)) {
        ToggleCheck(item, point);
        send();
        return;
    }
    ctrlAtPress = ctrl;
    if (item != 0 && onItem) {
        // This merely arms a drag; mouseMoveEvent starts it once the mouse has moved far enough.
        if (!(style & TVS_DISABLEDRAGDROP)) {
            dragButtons |= left ? 1 : 2;
            dragItem = item;
            dragColumn = column;
        }
        // Has to be read before Select moves the focus. It separates the first click on a cell,
        // which just focuses it, from a later one, which may edit it.
        const bool wasFocusCell = item == focus && pickColumn == focusColumn;
        if (!(exStyle & TLCS_MULTIPICK)) {
            Select(item, pickColumn, kByMouse | (ctrl ? 0 : kExclusive));
            if (Valid(item)) q.EnsureVisible(item, pickColumn);
            const TreeListColumn* col = column < static_cast<int>(columns.size()) ? &columns[column] : nullptr;
            // A double click goes to the column's own editor if its flags allow, then to the
            // owner's editor, then to the signal, and last opens or closes the item. The first of
            // these to take it ends the handling.
            if (left && doubleClick && col != nullptr) {
                const bool image = onCellImage && (col->editFlags & TLCEF_IMAGECLICK);
                if (col->mode != EditMode::None && ((col->editFlags & TLCEF_DOUBLECLICK) || image)) {
                    AutoEdit(item, column, image ? 0x10001u : kTriggerDoubleClick, point);
                    return;
                }
                if (AskOwnerToEdit(item, column, kTriggerDoubleClick, point)) return;
                send();
                if (notice.result == 0 && Valid(item) && HasChildren(item)) ExpandOne(item, 0, false);
                return;
            }
            if (left && !doubleClick && col != nullptr && onCellImage && col->mode != EditMode::None &&
                (col->editFlags & TLCEF_IMAGECLICK)) {
                AutoEdit(item, column, 0x10001u, point);
            } else if (left && !doubleClick && (exStyle & TLCS_CLICKTOEDIT) && column >= 1 && wasFocusCell && !ctrl &&
                       !shift) {
                // The edit waits for the release, so that a drag begun with this press can still
                // cancel it.
                pendingClickToEdit = true;
            }
        } else {
            const bool selected = (Item(item)->state & TVIS_SELECTED) != 0;
            if (right && selected && selectedCount > 1) {
                // Keeps the selection for a menu over it.
            } else if (left && !ctrl && !shift && selected && selectedCount > 0) {
                // A press on an already selected item changes nothing yet, so that several items
                // can be dragged together. A release without a drag then selects this item alone.
                deferredClick = true;
            } else if (shift) {
                // The start of the range is taken before Select moves the focus; Select is called
                // without kExclusive because SelectRange lets go of the rows outside.
                const TreeItem from = anchor != 0 ? anchor : focus;
                Select(item, pickColumn, kByMouse);
                SelectRange(from, item, kByMouse);
                q.PlaceCursor(item, pickColumn);
            } else if (ctrl) {
                // A Ctrl click on the focused item gives up the focus for good, since oldFocus is
                // then 0. The cursor set below marks the place from which MoveFocusByKey goes on.
                if (focus == item) {
                    Item(item)->state &= ~TVIS_FOCUSED;
                    focus = 0;
                }
                const TreeItem oldFocus = focus;
                focus = 0;
                ToggleSelection(item, kByMouse);
                focus = oldFocus;
                q.PlaceCursor(item, pickColumn);
                anchor = item;
            } else {
                Select(item, pickColumn, kByMouse | kExclusive);
            }
            // With multiple selection a double click goes directly to the owner; the columns' own
            // editors are not tried here.
            if (left && doubleClick && !AskOwnerToEdit(item, column, kTriggerDoubleClick, point)) {
                send();
                if (notice.result == 0 && Valid(item) && HasChildren(item)) ExpandOne(item, 0, false);
                return;
            }
        }
    }
    // Also reached by presses on empty space, where the notice carries item 0.
    send();
}

void CTreeListCtrl::mouseReleaseEvent(QMouseEvent* event) {
    State& s = *d_;
    const QPoint point = event->position().toPoint();
    int column = 0;
    const TreeItem item = HitTest(point, nullptr, &column);
    if (event->button() == Qt::LeftButton) {
        s.dragButtons &= ~1;
        // A release finishes what the press put off, a selection or an edit. leftClickUp is sent
        // when neither was waiting.
        if (s.deferredClick) {
            s.deferredClick = false;
            if (s.Valid(item)) s.Select(item, (s.exStyle & TLCS_CELLCURSOR) ? column : 0, kByMouse | kExclusive);
        } else if (s.pendingClickToEdit) {
            s.pendingClickToEdit = false;
            // Editing starts only if the button is let go over the cell that has the focus.
            if (s.Valid(item) && item == s.focus && column == s.focusColumn) {
                if (s.columns[column].mode != EditMode::None)
                    s.AutoEdit(item, column, kTriggerClick, point);
                else
                    s.AskOwnerToEdit(item, column, kTriggerClick, point);
            }
        } else {
            TreeListNotice notice = s.MouseNotice(item, column, point);
            emit leftClickUp(notice);
        }
    } else if (event->button() == Qt::RightButton) {
        s.dragButtons &= ~2;
        TreeListNotice notice = s.MouseNotice(item, column, point);
        emit rightClickUp(notice);
    }
}

void CTreeListCtrl::mouseMoveEvent(QMouseEvent* event) {
    State& s = *d_;
    const QPoint point = event->position().toPoint();
    s.FollowTip(point);
    if (s.style & TVS_TRACKSELECT) {
        int column = 0;
        const TreeItem item = HitTest(point, nullptr, &column);
        MarkDropCell(item, column);
    }
    // A drag begins at 3 pixels on either axis, and the item is tested because it may have been
    // removed since the press.
    if (s.dragButtons != 0 && s.Valid(s.dragItem) &&
        (std::abs(point.x() - s.lastMouse.x()) >= 3 || std::abs(point.y() - s.lastMouse.y()) >= 3)) {
        TreeListNotice notice = s.MouseNotice(s.dragItem, s.dragColumn, point);
        notice.action = (s.Item(s.dragItem)->state & TVIS_EXPANDED) ? 1 : 2;
        // Everything the press left waiting is cleared before the signal, because its handler may
        // run the whole drag, and a later release must not select or edit.
        s.dragButtons = 0;
        s.dragItem = 0;
        s.deferredClick = false;
        s.pendingClickToEdit = false;
        emit beginDrag(notice);
    }
    s.lastMouse = point;
}

void CTreeListCtrl::wheelEvent(QWheelEvent* event) {
    State& s = *d_;
    // Accepted even when nothing scrolls, so that the wheel does not move a parent widget instead.
    event->accept();
    if (event->buttons() != Qt::NoButton || s.editItem != 0 || (s.style & TVS_NOSCROLL)) return;
    s.HideTip();
    const QPoint angle = event->angleDelta();
    // A usual wheel notch of 120 gives 2 rows, 6 with Shift and 18 with Ctrl. A positive angle
    // lowers the top row, which scrolls towards the start.
    int rows = (angle.y() != 0 ? angle.y() : angle.x()) / 60;
    if (event->modifiers() & Qt::ControlModifier)
        rows *= 9;
    else if (event->modifiers() & Qt::ShiftModifier)
        rows *= 3;
    s.SetTopRow(s.TopRow() - rows);
}

void CTreeListCtrl::resizeEvent(QResizeEvent* event) {
    QTreeView::resizeEvent(event);
}

void CTreeListCtrl::hideEvent(QHideEvent* event) {
    // The tip is a window of its own, which a hidden control would otherwise leave on the screen.
    d_->HideTip();
    QTreeView::hideEvent(event);
}

void CTreeListCtrl::focusInEvent(QFocusEvent* event) {
    QTreeView::focusInEvent(event);
    viewport()->update();
    emit focusGained();
}

void CTreeListCtrl::focusOutEvent(QFocusEvent* event) {
    QTreeView::focusOutEvent(event);
    viewport()->update();
    emit focusLost();
}

// ---- Tips ------------------------------------------------------------------------------------------------------

bool CTreeListCtrl::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        if (!d_->ShowTip(static_cast<QHelpEvent*>(event)->pos())) d_->HideTip();
        // The event is consumed in both cases, so QTreeView does not show a tool tip of its own.
        return true;
    }
    return QTreeView::viewportEvent(event);
}

// A clipped label or cell text shows in full; under TLCS_TIPSFROMPARENT the owner gives the text.
bool CTreeListCtrl::State::ShowTip(QPoint point) {
    // True means that a tip is up or on its way; on false viewportEvent hides the one that is
    // showing.
    if ((style & TVS_NOTOOLTIPS) || !q.isEnabled()) return false;
    std::uint32_t flags = 0;
    int column = 0;
    const TreeItem item = q.HitTest(point, &flags, &column);
    // The cell being edited has its editor lying over it and gets no tip.
    if (item == 0 || (item == editItem && column == editColumn)) return false;
    if (TipShown() && item == tipItem && column == tipColumn) return true;
    const bool onLabel = flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON);
    const bool onCell = flags & (TVHT_ONCOLUMNICON | TVHT_ONCOLUMNLABEL);
    if (!onLabel && !onCell) return false;
    QRect rect;
    if (!q.GetItemRect(item, rect, true, column)) return false;
    // The part beyond the right edge of the view is cut off, so a text that runs out of the window
    // counts as clipped.
    rect.setRight(std::min(rect.right(), q.viewport()->width() - 1));
    QString text = CellText(item, column);
    const bool bold = (NoticeOf(item, column).state & TVIS_BOLD) != 0;
    if (exStyle & TLCS_TIPSFROMPARENT) {
        TreeListNotice notice = NoticeOf(item, column);
        notice.text = text;
        notice.point = rect.topLeft();
        emit q.needTipText(notice);
        if (notice.result == 0) return false;
        // A tip still waiting for an earlier cell is dropped before a new one is set up.
        Clock::Stop(tipTimer);
        tipTimer = 0;
        if ((notice.mask & 0x40000000u) && notice.lParam > 0) {
            HideTip();
            // The owner asked for a delay: whole 500 ms ticks, and the mouse still on the same cell then.
            const Clock::Ms delay = (static_cast<Clock::Ms>(notice.lParam) + 499) / 500 * 500;
            // Rounded up, 600 becomes 1000 while 500 stays 500. The values are captured by copy
            // because this call has long returned when the timer runs.
            tipTimer = Clock::Start(delay, false, [this, item, column, notice, bold] {
                tipTimer = 0;
                int nowColumn = 0;
                const QPoint at = q.viewport()->mapFromGlobal(QCursor::pos());
                if (q.HitTest(at, nullptr, &nowColumn) != item || nowColumn != column) return;
                ShowTipText(item, column, notice.text, notice.point, bold);
            });
            // Reported as true although nothing is visible yet, since false would make
            // viewportEvent call HideTip.
            return true;
        }
        ShowTipText(item, column, notice.text, notice.point, bold);
        return true;
    }
    QFont font = q.font();
    // Measured in the weight noted for the cell, as bold text is usually wider and may be clipped
    // where plain text is not.
    font.setBold(bold);
    const int width = QFontMetrics(font).horizontalAdvance(text);
    // Four pixels are allowed for the margins: in a rectangle 100 wide a text of 95 gives 99 and
    // gets no tip, one of 97 gives 101 and does.
    if (text.isEmpty() || width + 4 < rect.width()) return false;
    ShowTipText(item, column, text, rect.topLeft(), bold);
    return true;
}

}  // namespace tv
