// The drawing that the tree view leaves to the tree-list: the drag image, the cursor frame and grid lines of a row,
// and the tree lines and buttons of the indentation.
#include "host/treelist/tree_list_state.h"

#include <QHeaderView>
#include <QPainter>

#include <algorithm>

namespace tv {

using namespace treelist;

QPixmap CTreeListCtrl::CreateDragImage(TreeItem item, int column) {
    State& s = *d_;
    if (!s.Valid(item) || column < 0 || column >= std::max(1, ColumnCount())) return {};
    const bool missing = column > 0 && s.Cell(item, column, false) == nullptr;
    const QString text = missing ? QStringLiteral("????") : s.CellText(item, column);
    const QFontMetrics metrics = fontMetrics();
    const int textWidth = missing ? 4 * metrics.height() : metrics.horizontalAdvance(text);
    QIcon icon;
    if (column == 0) icon = s.model->data(s.model->IndexOf(item), Qt::DecorationRole).value<QIcon>();
    const int imageWidth = icon.isNull() ? 0 : iconSize().width();
    const int width = std::min(240, textWidth + imageWidth + 2);
    const int height = std::min(32, std::max(metrics.height(), icon.isNull() ? 0 : iconSize().height()));
    QPixmap picture(std::max(1, width), std::max(1, height));
    picture.fill(QColor(0x7B, 0x4D, 0x5B));
    QPainter painter(&picture);
    if (!icon.isNull()) icon.paint(&painter, QRect(0, 0, iconSize().width(), height));
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(QRect(imageWidth + 1, 0, width - imageWidth - 1, height), Qt::AlignVCenter, text);
    painter.end();
    picture.setMask(picture.createMaskFromColor(QColor(0x7B, 0x4D, 0x5B)));
    return picture;
}

void CTreeListCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const State& s = *d_;
    QTreeView::drawRow(painter, option, index);
    // The cursor of a multiple selection is a hollow dotted frame around its cell.
    if (const TreeListItem* record = s.Item(TreeListModel::ItemOf(index)); record != nullptr && record->cursor) {
        QRect cell = visualRect(index.siblingAtColumn(s.cursorColumn));
        cell.setTop(option.rect.top());
        cell.setBottom(option.rect.bottom());
        painter->save();
        QPen pen(palette().color(QPalette::Text));
        pen.setStyle(Qt::DotLine);
        painter->setPen(pen);
        painter->drawRect(cell.adjusted(0, 0, -1, -1));
        painter->restore();
    }
    if (!(s.exStyle & TLCS_CELLLINES)) return;
    painter->save();
    painter->setPen(Color(ColorSlot::GridLines));
    const QRect row = option.rect;
    int left = row.left();
    if (s.exStyle & TLCS_LINESININDENT) left = visualRect(index.siblingAtColumn(0)).left();
    painter->drawLine(left, row.bottom(), row.right(), row.bottom());
    for (int visual = 0; visual < header()->count(); ++visual) {
        const int column = header()->logicalIndex(visual);
        if (header()->isSectionHidden(column) || columnWidth(column) == 0) continue;
        const int x = columnViewportPosition(column) + columnWidth(column) - 1;
        painter->drawLine(x, row.top(), x, row.bottom());
    }
    painter->restore();
}

void CTreeListCtrl::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const {
    const State& s = *d_;
    const TreeItem item = TreeListModel::ItemOf(index);
    const TreeListItem* record = s.Item(item);
    if (record == nullptr) return;
    // The background of the indentation follows the row's.
    QStyleOptionViewItem option;
    const_cast<CTreeListCtrl*>(this)->initViewItemOption(&option);
    const bool striped = alternatingRowColors() && (s.RowOf(item) % 2 == 1);
    painter->fillRect(rect, striped ? viewport()->palette().alternateBase() : viewport()->palette().base());
    if (const QVariant back = index.data(Qt::BackgroundRole); back.canConvert<QColor>() && record->insertMark)
        painter->fillRect(rect, back.value<QColor>());
    const int indent = indentation();
    const bool root = rootIsDecorated();
    const int levelSlots = record->level + (root ? 1 : 0);
    if (levelSlots == 0) return;
    const int right = rect.right() + 1;
    const int middleY = rect.top() + rect.height() / 2;
    const auto slotLeft = [&](int slot) { return right - (levelSlots - slot) * indent; };
    painter->save();
    if (s.style & TVS_HASLINES) {
        QPen pen(palette().color(QPalette::Mid));
        pen.setStyle(Qt::DotLine);
        painter->setPen(pen);
        // A vertical line in the slot of each ancestor that has a next sibling.
        TreeItem ancestor = record->parent;
        for (int slot = levelSlots - 2; slot >= 0 && ancestor != 0; --slot) {
            const TreeListItem* a = s.Item(ancestor);
            const std::vector<TreeItem>& siblings = s.ChildrenOf(a->parent);
            if (static_cast<std::size_t>(a->indexInParent) + 1 < siblings.size()) {
                const int x = slotLeft(slot) + indent / 2;
                painter->drawLine(x, rect.top(), x, rect.bottom());
            }
            ancestor = a->parent;
        }
        const std::vector<TreeItem>& siblings = s.ChildrenOf(record->parent);
        const bool last = static_cast<std::size_t>(record->indexInParent) + 1 >= siblings.size();
        const bool first = record->parent == 0 && record->indexInParent == 0;
        const int x = slotLeft(levelSlots - 1) + indent / 2;
        painter->drawLine(x, first ? middleY : rect.top(), x, last ? middleY : rect.bottom());
        painter->drawLine(x, middleY, right - 1, middleY);
    }
    if ((s.style & TVS_HASBUTTONS) && s.HasChildren(item)) {
        const int cx = slotLeft(levelSlots - 1) + indent / 2;
        const QRect box(cx - 4, middleY - 4, 9, 9);
        painter->fillRect(box, Color(ColorSlot::ButtonInside));
        painter->setPen(Color(ColorSlot::ButtonBorder));
        painter->drawRect(box.adjusted(0, 0, -1, -1));
        painter->setPen(Color(ColorSlot::Buttons));
        painter->drawLine(cx - 2, middleY, cx + 2, middleY);
        if (!(record->state & TVIS_EXPANDED) || (record->state & TVIS_EXPANDPARTIAL))
            painter->drawLine(cx, middleY - 2, cx, middleY + 2);
    }
    painter->restore();
}

}  // namespace tv
