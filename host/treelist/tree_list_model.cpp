// How the tree view sees the tree-list's items: the item model over the handle table and the delegate that paints
// a cell with the control's colours and its way of cutting texts.
#include "host/treelist/tree_list_state.h"

#include <QApplication>
#include <QPainter>

namespace tv {

using namespace treelist;

// Presents the handle table to Qt's tree view and draws the cells. The model keeps no data of its
// own: each index carries the item's handle, from which row, parent and contents are looked up on
// request. The item code reports changes through ChangedRow and ChangedCell and brackets
// insertions and removals itself. The delegate lets the style draw everything but the text, then
// cuts and draws that itself with the colours the model supplies.
TreeListModel::TreeListModel(CTreeListCtrl::State& state) : QAbstractItemModel(&state.q), s_(state) {}

// The row is the stored indexInParent, so no search is needed, but it is only right while the
// siblings are numbered correctly. Handle 0 gives the invalid index, which Qt takes as the root.
QModelIndex TreeListModel::IndexOf(TreeItem item, int column) const {
    const CTreeListCtrl::State& s = s_;
    const TreeListItem* record = s.Item(item);
    if (record == nullptr) return {};
    return createIndex(record->indexInParent, column, static_cast<quintptr>(item));
}

QModelIndex TreeListModel::index(int row, int column, const QModelIndex& parent) const {
    const CTreeListCtrl::State& s = s_;
    const TreeItem owner = parent.isValid() ? ItemOf(parent) : 0;
    // An index kept from before a deletion may name an item that is gone; it then has no children.
    if (owner != 0 && !s.Valid(owner)) return {};
    const std::vector<TreeItem>& children = s.ChildrenOf(owner);
    if (row < 0 || row >= static_cast<int>(children.size()) || column < 0 || column >= columnCount()) return {};
    return createIndex(row, column, static_cast<quintptr>(children[row]));
}

QModelIndex TreeListModel::parent(const QModelIndex& child) const {
    const CTreeListCtrl::State& s = s_;
    const TreeListItem* record = s.Item(ItemOf(child));
    // Top-level items store parent 0, and Qt expects an invalid index for them.
    if (record == nullptr || record->parent == 0) return {};
    return IndexOf(record->parent);
}

int TreeListModel::rowCount(const QModelIndex& parent) const {
    const CTreeListCtrl::State& s = s_;
    if (!parent.isValid()) return static_cast<int>(s.top.size());
    // Only column 0 carries children, as is usual in Qt tree models; otherwise each cell would
    // seem to have a subtree.
    if (parent.column() != 0) return 0;
    const TreeListItem* record = s.Item(ItemOf(parent));
    return record != nullptr ? static_cast<int>(record->children.size()) : 0;
}

// At least one column is reported, so items show even before columns are added.
int TreeListModel::columnCount(const QModelIndex&) const {
    return std::max<int>(1, static_cast<int>(s_.columns.size()));
}

// Can be true while rowCount is 0. That lets a view offer to expand an item whose children are
// still to be added.
bool TreeListModel::hasChildren(const QModelIndex& parent) const {
    if (!parent.isValid()) return !s_.top.empty();
    if (parent.column() != 0) return false;
    return s_.HasChildren(ItemOf(parent));
}

Qt::ItemFlags TreeListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Neither editable nor user-checkable, so the view does not open editors or flip checks by
    // itself.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant TreeListModel::data(const QModelIndex& index, int role) const {
    CTreeListCtrl::State& s = s_;
    const TreeItem item = ItemOf(index);
    TreeListItem* record = s.Item(item);
    if (record == nullptr) return {};
    const int column = index.column();
    // Cells are looked up and not created, so painting does not change the table. A missing cell
    // has state 0 and no image.
    const TreeListCell* cell =
        column > 0 && record->cells.size() > static_cast<std::size_t>(column) ? record->cells[column].get() : nullptr;
    const std::uint32_t state = column == 0 ? record->state : cell != nullptr ? cell->state : 0;
    switch (role) {
        case Qt::DisplayRole:
            return s.CellText(item, column);
        case Qt::DecorationRole: {
            int image = column == 0 ? record->image : cell != nullptr ? cell->image : I_IMAGENONE;
            if (column == 0 && (record->state & TVIS_SELECTED)) image = record->selectedImage;
            const bool imageCallback = column == 0 ? record->imageCallback : cell != nullptr && cell->imageCallback;
            if (imageCallback) {
                TreeListNotice notice = s.NoticeOf(item, column);
                notice.mask = TVIF_IMAGE;
                // The stored image is preset, so it stays in use if no handler answers.
                notice.result = image;
                emit s.q.getDispInfo(notice);
                image = static_cast<int>(notice.result);
            }
            if (image < 0) return {};
            const QList<QIcon>* list = &s.images[static_cast<int>(ImageKind::Normal)];
            // Cell columns and images from 0x40000000 on use the cell image list, or the normal
            // list if that one is empty.
            if (column > 0 || image >= 0x40000000) {
                if (!s.images[static_cast<int>(ImageKind::Cells)].isEmpty())
                    list = &s.images[static_cast<int>(ImageKind::Cells)];
            }
            if (column == 0 && (s.exStyle & TLCS_OPENIMAGE) && (record->state & TVIS_EXPANDED) &&
                !record->children.empty()) {
                // An expanded item shifts to its open image: 3 with a shift of 1 becomes 4. The
                // bit 0x20000000 forbids this, so 0x20000003 stays 3.
                if (image & 0x20000000)
                    image &= ~0x20000000;
                else
                    image += image >= 0x40000000 ? 1 : s.openImageShift;
            }
            // Strips the list marker, turning 0x40000005 into index 5.
            image &= 0x3FFFFFFF;
            return image < list->size() ? QVariant((*list)[image]) : QVariant();
        }
        case Qt::CheckStateRole: {
            // Cells of check columns show the check of their state bits 12-15.
            const bool checkColumn =
                column > 0 && column < static_cast<int>(s.columns.size()) &&
                (s.columns[column].mode == EditMode::Check || s.columns[column].mode == EditMode::CheckOrEdit);
            if (checkColumn) {
                std::uint32_t image = (state >> 12) & 0xF;
                // With this flag the highest of the four bits is not part of the number: 0xA is
                // read as 2, which is checked in the usual numbering.
                if (s.columns[column].editFlags & TLCEF_READONLYBIT) image &= 0x7;
                const bool fromZero = (s.exStyle & TLCS_CHECKFROMZERO) != 0;
                return (fromZero ? image == 1 : image == 2) ? Qt::Checked : Qt::Unchecked;
            }
            if (column != 0 || !s.builtInChecks) return {};
            const std::uint32_t image = (record->state >> 12) & 0xF;
            const bool fromZero = (s.exStyle & TLCS_CHECKFROMZERO) != 0;
            // Here image 0 means that the item has no check box. With TLCS_CHECKFROMZERO it means
            // unchecked, so the box stays.
            if (!fromZero && image == 0) return {};
            return (fromZero ? image == 1 : image == 2) ? Qt::Checked : Qt::Unchecked;
        }
        case Qt::FontRole:
            if (state & TVIS_BOLD) {
                QFont font = s.q.font();
                font.setBold(true);
                return font;
            }
            return {};
        case Qt::ForegroundRole: {
            // A cell that was never created takes the item's text colour, while an existing cell
            // without its own colour gets the control's.
            const std::optional<QColor>& own = column == 0 ? record->fore : cell != nullptr ? cell->fore : record->fore;
            if (own) return *own;
            const bool drop = column == 0 ? record->dropHighlight : cell != nullptr && cell->dropHighlight;
            return s.q.Color(drop ? ColorSlot::DropText : ColorSlot::Text);
        }
        case Qt::BackgroundRole: {
            // The order sets the priority: insert mark, drop highlight, own colour, then marked
            // column. If none applies, the view's normal background remains.
            if (record->insertMark) return s.q.Color(ColorSlot::InsertMark);
            if (column == 0 ? record->dropHighlight : cell != nullptr && cell->dropHighlight)
                return s.q.palette().color(QPalette::Highlight);
            const std::optional<QColor>& own = column == 0 ? record->back : cell != nullptr ? cell->back : std::nullopt;
            if (own) return *own;
            if (column < static_cast<int>(s.columns.size()) && s.columns[column].marked) {
                if (!(s.exStyle & TLCS_STRIPEDROWS)) return s.q.Color(ColorSlot::MarkedColumn);
                const int row = s.RowOf(item);
                // Even rows take one shade and odd rows the other, so stripes stay visible in a
                // marked column.
                return s.q.Color(row % 2 == 0 ? ColorSlot::MarkedColumnEven : ColorSlot::MarkedColumnOdd);
            }
            return {};
        }
        case Qt::TextAlignmentRole: {
            const int alignment = column < static_cast<int>(s.columns.size()) ? s.columns[column].alignment : 0;
            return QVariant::fromValue(Qt::AlignVCenter | (alignment == 1   ? Qt::AlignHCenter
                                                           : alignment == 2 ? Qt::AlignRight
                                                                            : Qt::AlignLeft));
        }
        default:
            return {};
    }
}

QVariant TreeListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    const CTreeListCtrl::State& s = s_;
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(s.columns.size())) return {};
    const TreeListColumn& column = s.columns[section];
    switch (role) {
        case Qt::DisplayRole:
            return column.text;
        case Qt::DecorationRole: {
            if (!column.hasImage || column.image < 0) return {};
            const QList<QIcon>& own = s.images[static_cast<int>(ImageKind::Header)];
            // Without header images of its own the header borrows the normal list.
            const QList<QIcon>& list = own.isEmpty() ? s.images[static_cast<int>(ImageKind::Normal)] : own;
            return column.image < list.size() ? QVariant(list[column.image]) : QVariant();
        }
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::AlignVCenter | (column.alignment == 1   ? Qt::AlignHCenter
                                                           : column.alignment == 2 ? Qt::AlignRight
                                                                                   : Qt::AlignLeft));
        default:
            return {};
    }
}

// Reports one range from the first to the last column; a handle that is not in the table reports
// nothing.
void TreeListModel::ChangedRow(TreeItem item) {
    const QModelIndex first = IndexOf(item, 0);
    if (first.isValid()) emit dataChanged(first, IndexOf(item, columnCount() - 1));
}

void TreeListModel::ChangedCell(TreeItem item, int column) {
    const QModelIndex index = IndexOf(item, column);
    // No roles are named, which tells views that any of them may have changed.
    if (index.isValid()) emit dataChanged(index, index);
}

// ---- Painting a cell -------------------------------------------------------------------------------------------

TreeListDelegate::TreeListDelegate(CTreeListCtrl& control) : QStyledItemDelegate(&control), control_(control) {}

namespace {

// A text that does not fit is cut at the most characters whose width with "..." still fits, at least 3 pixels;
// with less room only "..." shows.
QString CutText(const QString& text, const QFontMetrics& metrics, int room) {
    if (metrics.horizontalAdvance(text) <= room) return text;
    static const QString dots = QStringLiteral("...");
    const int dotsWidth = metrics.horizontalAdvance(dots);
    if (room - dotsWidth < 3) return dots;
    // A cut text keeps at most 253 characters before the dots; one that fits is returned whole,
    // however long.
    int lo = 0, hi = static_cast<int>(std::min<qsizetype>(text.size(), 253));
    while (lo < hi) {
        // Rounding up makes the loop end: with lo 4 and hi 5, rounding down would try 4 again and
        // again.
        const int mid = (lo + hi + 1) / 2;
        if (metrics.horizontalAdvance(text.left(mid)) + dotsWidth <= room)
            lo = mid;
        else
            hi = mid - 1;
    }
    return text.left(lo) + dots;
}

}  // namespace

// The text is taken out of the option before the style draws, so that background, check and icon
// come from the style but the text is not drawn twice or cut in the style's own way.
void TreeListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    if (text.isEmpty()) return;
    QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    // Two pixels are kept free on each side, so a text area 100 wide leaves 96 for CutText.
    room.adjust(2, 0, -2, 0);
    const QFontMetrics metrics(opt.font);
    const QString shown = CutText(text, metrics, room.width());
    const bool selected = (opt.state & QStyle::State_Selected) != 0;
    const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (opt.state & QStyle::State_Active) ? QPalette::Normal
                                                                            : QPalette::Inactive;
    QColor color =
        selected ? opt.palette.color(group, QPalette::HighlightedText) : opt.palette.color(group, QPalette::Text);
    const QVariant foreground = index.data(Qt::ForegroundRole);
    // A selected cell ignores the model's colour and keeps the highlight text colour, which suits
    // the selection background.
    if (!selected && foreground.canConvert<QColor>()) color = foreground.value<QColor>();
    // The view uses the same painter for other cells, so font and pen must be put back.
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(color);
    painter->drawText(room, static_cast<int>(opt.displayAlignment) | Qt::TextSingleLine, shown);
    painter->restore();
}

QSize TreeListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The control's item height replaces the style's; only the width still depends on the content.
    size.setHeight(control_.GetItemHeight());
    return size;
}

}  // namespace tv
