// The tree-list's rows as shown: the expanded items in order, the page, bringing an item into view, the rectangle
// of an item and hit testing.
#include "host/treelist/tree_list_state.h"

#include <QScrollBar>

#include <algorithm>

namespace tv {

using namespace treelist;

// Fills the row cache, which is why it can be const. Each shown item's record gets its row counted
// from 1, so that 0 can mean "not shown".
void CTreeListCtrl::State::Rebuild() const {
    // The walk below doesn't reach items under a collapsed one, so their old numbers must be wiped
    // first or they would still seem to have a row.
    for (const auto& record : table)
        if (record) record->row = 0;
    rows.clear();
    rows.reserve(static_cast<std::size_t>(count));
    // Depth first, children before siblings, into expanded items only.
    std::vector<std::pair<const std::vector<TreeItem>*, std::size_t>> stack{{&top, 0}};
    // A stack takes the place of recursion, so deep trees don't use up the call stack. Each entry
    // holds a list of siblings and the position of the next one to visit.
    while (!stack.empty()) {
        auto& [siblings, at] = stack.back();
        if (at >= siblings->size()) {
            stack.pop_back();
            continue;
        }
        // The position moves on before a child list is pushed, as push_back can move the stack's
        // entries and leave `siblings` and `at` dangling.
        const TreeItem item = (*siblings)[at++];
        TreeListItem* record = table[item].get();
        rows.push_back(item);
        // Taken after the push, so the first item gets 1. With A expanded over B and C, followed
        // by D, the rows are 1 to 4; with A collapsed, A is 1, D is 2, and B and C stay 0.
        record->row = static_cast<int>(rows.size());
        if ((record->state & TVIS_EXPANDED) && !record->children.empty()) stack.push_back({&record->children, 0});
    }
    rowsDirty = false;
}

// Rows are counted from 0 for callers. An unknown item and one hidden under a collapsed ancestor
// both give -1, the latter as 0 - 1.
int CTreeListCtrl::State::RowOf(TreeItem item) const {
    if (!Valid(item)) return -1;
    // Called for its refresh of the stored row numbers, not for its result.
    Rows();
    return Item(item)->row - 1;
}

// Counts rows that fit whole: a height of 110 with rows of 20 gives 5. A row height not yet known
// gives 0, so callers must be ready for that.
int CTreeListCtrl::State::FullRows() const {
    const int height = q.viewport()->height();
    return rowHeight > 0 ? height / rowHeight : 0;
}

// Rounds up to count a row cut off at the bottom: (110 + 19) / 20 = 6 where FullRows gives 5.
int CTreeListCtrl::State::PageRows() const {
    const int height = q.viewport()->height();
    return rowHeight > 0 ? (height + rowHeight - 1) / rowHeight : 0;
}

// The view is asked which item lies at its top left corner, so a row scrolled partly off the top
// still counts as the top row. An empty list gives 0.
int CTreeListCtrl::State::TopRow() const {
    const QModelIndex first = q.indexAt(QPoint(0, 0));
    return first.isValid() ? RowOf(TreeListModel::ItemOf(first)) : 0;
}

void CTreeListCtrl::State::SetTopRow(int row) {
    const int rowsCount = static_cast<int>(Rows().size());
    // The last page stays full: with 50 rows and 5 that fit, a request for 48 becomes 45. Negative
    // rows become 0.
    row = std::clamp(row, 0, std::max(0, rowsCount - FullRows()));
    // False only for an empty list, where the clamped row 0 doesn't exist.
    if (row < rowsCount) q.scrollTo(model->IndexOf(rows[row]), QAbstractItemView::PositionAtTop);
    if (row == 0) q.verticalScrollBar()->setValue(0);
}

int CTreeListCtrl::ItemToRow(TreeItem item) const {
    return d_->RowOf(item);
}

TreeItem CTreeListCtrl::RowToItem(int row) const {
    const std::vector<TreeItem>& rows = d_->Rows();
    return row >= 0 && row < static_cast<int>(rows.size()) ? rows[row] : 0;
}

int CTreeListCtrl::CountRows() const {
    return static_cast<int>(d_->Rows().size());
}
int CTreeListCtrl::RowsPerPage() const {
    return d_->PageRows();
}
// Counts whole rows only, while RowsPerPage includes one cut off at the bottom.
int CTreeListCtrl::GetVisibleCount() const {
    return d_->FullRows();
}

// Returns -1 for an invalid item, 1 if it already had a row, and 0 if ancestors had to be opened,
// whether or not that worked.
int CTreeListCtrl::EnsureVisible(TreeItem item, int column) {
    State& s = *d_;
    if (!s.Valid(item)) return -1;
    int result = 1;
    if (s.RowOf(item) < 0) {
        result = 0;
        // The collapsed ancestors are gathered before the first is opened, nearest first, because
        // opening one sends notices whose handlers can change the tree.
        std::vector<TreeItem> hidden;
        for (TreeItem at = s.Item(item)->parent; at != 0; at = s.Item(at)->parent)
            if (!(s.Item(at)->state & TVIS_EXPANDED)) hidden.push_back(at);
        for (TreeItem at : hidden) {
            // A handler may refuse the expansion, delete the item or collapse it again, so both
            // the item and its state are tested after the call.
            if (!s.Valid(at) || !s.ExpandOne(at, 2, false)) return 0;
            if (!(s.Item(at)->state & TVIS_EXPANDED)) return 0;
        }
        if (!s.Valid(item)) return 0;
    }
    const int row = s.RowOf(item);
    const int top = s.TopRow();
    // With a full count of 0, an item already at top row 7 would meet 7 >= 7 + 0 and be scrolled
    // out to row 8.
    const int full = std::max(1, s.FullRows());
    // Scrolls as little as needed. A row above goes to the top and one below becomes the last full
    // row: with top 10, five full rows and row 17, the new top is 13.
    if (row < top)
        s.SetTopRow(row);
    else if (row >= top + full)
        s.SetTopRow(row - full + 1);
    if (column >= 0 && column < ColumnCount()) {
        const QModelIndex index = s.model->IndexOf(item, column);
        const int left = columnViewportPosition(column);
        const int width = columnWidth(column);
        QScrollBar* bar = horizontalScrollBar();
        const int client = viewport()->width();
        // A column wider than the view can't be shown whole, so its left edge wins. `left` is
        // relative to the viewport: a bar at 100 and a left of -30 give 70.
        if (left < 0 || width > client)
            bar->setValue(bar->value() + left);
        else if (left + width > client)
            bar->setValue(bar->value() + left + width - client);
        Q_UNUSED(index);
    }
    return result;
}

// EnsureVisible comes first so that collapsed ancestors open and the item has a row to scroll to.
// Near the end of the list SetTopRow keeps the last page full, so the item may stand lower than
// the top.
bool CTreeListCtrl::SelectSetFirstVisible(TreeItem item) {
    State& s = *d_;
    const int shown = EnsureVisible(item);
    if (shown < 0) return false;
    s.SetTopRow(s.RowOf(item));
    return true;
}

// Gives -1 for an invalid item, 0 for one under a collapsed ancestor, 1 off screen, 2 cut off at
// the bottom, 3 cut off at a side and 4 shown whole.
int CTreeListCtrl::QueryItemShown(TreeItem item, int column) const {
    const State& s = *d_;
    if (!s.Valid(item)) return -1;
    const int row = s.RowOf(item);
    if (row < 0) return 0;
    const int top = s.TopRow();
    // With top 10, five full rows and a page of six, row 15 passes this test and ends as 2, while
    // row 16 gives 1.
    if (row < top || row >= top + s.PageRows()) return 1;
    if (column >= 0 && column < ColumnCount() && !s.columns.empty()) {
        const int left = columnViewportPosition(column);
        const int right = left + columnWidth(column);
        const int client = viewport()->width();
        if (right <= 0 || left >= client) return 1;
        if (row >= top + s.FullRows()) return 2;
        if (left < 0 || right > client) return 3;
        return 4;
    }
    return row >= top + s.FullRows() ? 2 : 4;
}

bool CTreeListCtrl::GetItemRect(TreeItem item, QRect& rect, bool textOnly, int column) const {
    const State& s = *d_;
    // Emptied at the start, so a false result comes with a null rectangle.
    rect = QRect();
    const int shown = QueryItemShown(item, 0);
    if (shown < 2) return false;
    const int row = s.RowOf(item);
    // Relies on all rows having the same height: row 13 under top row 10 with a height of 20 lies
    // at 60.
    const int y = (row - s.TopRow()) * s.rowHeight;
    if (column < 0) {
        // The row starts left of the view by the scrolled distance and ends at its right edge:
        // scrolled by 40 in a view of 300, it runs from -40 with width 340.
        rect = QRect(-horizontalScrollBar()->value(), y, viewport()->width() + horizontalScrollBar()->value(),
                     s.rowHeight);
        if (!textOnly) return true;
        column = 0;
    }
    if (column >= ColumnCount()) column = 0;
    const QModelIndex index = s.model->IndexOf(item, column);
    QRect cell = visualRect(index);
    // visualRect leaves out the indentation of the tree column, so the left edge is taken back to
    // the column's start.
    if (column == 0 && !textOnly) cell.setLeft(columnViewportPosition(0));
    if (textOnly) {
        QStyleOptionViewItem option;
        const_cast<CTreeListCtrl*>(this)->initViewItemOption(&option);
        option.rect = cell;
        // The delegate fills in icon, check box and text first, as the style places the text
        // according to them.
        s.delegate->initStyleOption(&option, index);
        cell.setLeft(style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this).left());
        // In a narrow column the text can begin past the cell's end; this keeps the rectangle at
        // least one pixel wide.
        if (cell.left() > cell.right()) cell.setLeft(cell.right());
    }
    rect = QRect(cell.left(), y, cell.width(), s.rowHeight);
    return true;
}

TreeItem CTreeListCtrl::HitTest(const QPoint& point, std::uint32_t* flagsOut, int* columnOut) const {
    const State& s = *d_;
    std::uint32_t flags = 0;
    int column = 0;
    TreeItem item = 0;
    const QRect client = viewport()->rect();
    // The sides are tested before top and bottom and just one flag is set, so a point above and to
    // the left reports TVHT_TOLEFT.
    if (point.x() >= client.width()) {
        flags = TVHT_TORIGHT;
    } else if (point.x() < 0) {
        flags = TVHT_TOLEFT;
    } else if (point.y() < 0) {
        flags = TVHT_ABOVE;
    } else if (point.y() >= client.height()) {
        flags = TVHT_BELOW;
    } else {
        const QModelIndex index = indexAt(point);
        if (!index.isValid()) {
            // Probing the same height at x = 0 tells a point beside a row, past the last column,
            // from one below all rows.
            const QModelIndex anyColumn = indexAt(QPoint(0, point.y()));
            if (anyColumn.isValid()) {
                item = TreeListModel::ItemOf(anyColumn);
                flags = TVHT_PASTCOLUMNS;
                item = 0;
            } else {
                flags = TVHT_NOWHERE;
            }
        } else {
            item = TreeListModel::ItemOf(index);
            column = index.column();
            const QRect cell = visualRect(index);
            QStyleOptionViewItem option;
            const_cast<CTreeListCtrl*>(this)->initViewItemOption(&option);
            option.rect = cell;
            s.delegate->initStyleOption(&option, index);
            const QRect text = style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
            const QRect icon = style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, this);
            const QRect check = style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
            const int textWidth = QFontMetrics(option.font).horizontalAdvance(option.text);
            if (column == 0) {
                if (point.x() < cell.left()) {
                    // The indentation; its last slot holds the item's button.
                    const int slotStart = cell.left() - indentation();
                    const int centre = indentation() / 2;
                    // Measured from the innermost slot, so points in the slots of outer levels are
                    // negative. With an indentation of 20 the centre is 10 and the button covers 4
                    // to 17.
                    const int dx = point.x() - slotStart;
                    const int dy = point.y() - cell.top();
                    // The unsigned cast tests both vertical bounds at once, as a negative distance
                    // wraps to a huge number. A row height of 20 accepts dy from 4 to 17.
                    const bool onButton = (s.style & TVS_HASBUTTONS) && s.HasChildren(item) && dx >= centre - 6 &&
                                          dx <= centre + 7 && static_cast<unsigned>(dy - s.rowHeight / 2 + 6) < 14u;
                    flags = onButton ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
                } else if (option.features.testFlag(QStyleOptionViewItem::HasCheckIndicator) &&
                           point.x() <= check.right()) {
                    // From here on right edges decide, in painting order, so the gap before a
                    // check box or icon counts as part of it.
                    flags = TVHT_ONITEMSTATEICON;
                } else if (option.features.testFlag(QStyleOptionViewItem::HasDecoration) && point.x() <= icon.right()) {
                    flags = TVHT_ONITEMICON;
                } else if (!option.text.isEmpty() && point.x() >= text.left() + textWidth + 5) {
                    // Five pixels after the text still belong to the label: text from 50 with
                    // width 60 ends the label at 115. An empty label never gets here.
                    flags = TVHT_ONITEMRIGHT;
                } else {
                    flags = TVHT_ONITEMLABEL;
                }
            } else {
                const int alignment = column < static_cast<int>(s.columns.size()) ? s.columns[column].alignment : 0;
                // The range starts as that of left-aligned text, which alignment 0 and columns
                // without a record keep.
                int from = text.left(), to = text.left() + textWidth + 5;
                if (alignment == 1) {
                    from = text.center().x() - textWidth / 2 - 3;
                    to = text.center().x() + textWidth / 2 + 3;
                } else if (alignment == 2) {
                    // Right-aligned text grows leftwards: a right edge of 200 and a width of 60
                    // give 135 to 200.
                    from = text.right() - textWidth - 5;
                    to = text.right();
                }
                // The icon's own centre is used for y, so just the horizontal position counts.
                const bool onIcon = option.features.testFlag(QStyleOptionViewItem::HasDecoration) &&
                                    icon.contains(point.x(), icon.center().y());
                // An empty cell counts as label over its full width.
                const bool onText = option.text.isEmpty() || (point.x() >= from && point.x() <= to);
                // The column goes into the top eight bits of the flags: column 3 adds 0x03000000.
                flags = static_cast<std::uint32_t>(column) << 24 | (onIcon   ? TVHT_ONCOLUMNICON
                                                                    : onText ? TVHT_ONCOLUMNLABEL
                                                                             : TVHT_ONCOLUMN);
            }
        }
    }
    if (flagsOut != nullptr) *flagsOut = flags;
    if (columnOut != nullptr) *columnOut = column;
    return item;
}

}  // namespace tv
