// The tree-list control itself: styles, rows, metrics, colours, selection, expansion, hit testing and the
// drawing that the tree view leaves to it (tree lines, buttons, grid lines).
#include "host/treelist/tree_list_state.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

namespace tv {

using namespace treelist;

CTreeListCtrl::CTreeListCtrl(QWidget* parent, std::uint32_t style)
    : QTreeView(parent), d_(std::make_unique<State>(*this)) {
    State& s = *d_;
    s.model = new TreeListModel(s);
    s.delegate = new TreeListDelegate(*this);
    setModel(s.model);
    setItemDelegate(s.delegate);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setAnimated(false);
    setMouseTracking(true);
    setTextElideMode(Qt::ElideNone);
    setIndentation(s.indent);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setHighlightSections(false);
    header()->setSectionsClickable(true);
    header()->setMinimumSectionSize(0);
    header()->setVisible(false);
    viewport()->installEventFilter(this);
    s.clientWidth = viewport()->width();

    connect(header(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        State& st = *d_;
        if (st.settingWidths || column >= static_cast<int>(st.columns.size())) return;
        st.ResizeColumn(column, width);
    });
    connect(header(), &QHeaderView::sectionMoved, this, [this](int column, int from, int to) {
        State& st = *d_;
        if (st.settingWidths) return;
        if (!(st.exStyle & TLCS_MOVABLECOLUMNS) || column == 0 || to == 0) {
            st.settingWidths = true;
            header()->moveSection(to, from);
            st.settingWidths = false;
            return;
        }
        if (st.exStyle & TLCS_COLUMNNOTICES)
            for (int c = 0; c < static_cast<int>(st.columns.size()); ++c)
                st.NoticeColumn(c);
    });
    connect(header(), &QHeaderView::sectionHandleDoubleClicked, this, [this](int column) {
        State& st = *d_;
        setFocus();
        if (column >= static_cast<int>(st.columns.size()) || (st.exStyle & TLCS_LOCKEDWIDTHS) ||
            st.columns[column].saved != 0)
            return;
        int width = st.ContentWidth(column);
        if (width == 0) return;
        if (st.columns[column].enforced) width = std::max(width, st.columns[column].minimum);
        st.ResizeColumn(column, width);
        st.ApplyWidths();
    });
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) {
        setFocus();
        emit headerClicked(column);
    });
    connect(header(), &QHeaderView::sectionDoubleClicked, this,
            [this](int column) { emit headerDoubleClicked(column); });

    SetStyle(style);
    s.UpdatePalette();
    s.UpdateRowHeight();
}

CTreeListCtrl::~CTreeListCtrl() {
    // The owner is usually on its way out too (a parent deletes its children last), so the items go unannounced.
    blockSignals(true);
    Clock::Stop(d_->tipTimer);
    d_->editItem = 0;
    if (d_->editor) d_->editor->removeEventFilter(this);
    DeleteItem(TVI_ROOT);
}

// ---- Styles ----------------------------------------------------------------------------------------------------

std::uint32_t CTreeListCtrl::Style() const {
    return d_->style;
}

void CTreeListCtrl::SetStyle(std::uint32_t style) {
    State& s = *d_;
    const std::uint32_t changed = s.style ^ style;
    s.style = style;
    setRootIsDecorated((style & TVS_LINESATROOT) && (style & (TVS_HASBUTTONS | TVS_HASLINES)));
    if (changed & TVS_CHECKBOXES) SetBuiltInCheckBoxes((style & TVS_CHECKBOXES) != 0);
    const bool noScroll = (style & TVS_NOSCROLL) != 0;
    setVerticalScrollBarPolicy(noScroll                           ? Qt::ScrollBarAlwaysOff
                               : (s.exStyle & TLCS_VERTBARALWAYS) ? Qt::ScrollBarAlwaysOn
                                                                  : Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(noScroll || (s.exStyle & TLCS_NOHORZBAR) ? Qt::ScrollBarAlwaysOff
                                                                          : Qt::ScrollBarAsNeeded);
    viewport()->update();
}

std::uint32_t CTreeListCtrl::ExtendedStyle() const {
    return d_->exStyle;
}

std::uint32_t CTreeListCtrl::SetExtendedStyle(std::uint32_t mask, std::uint32_t bits) {
    State& s = *d_;
    if (mask == 0) mask = 0xFFFFFFFFu;
    const std::uint32_t old = s.exStyle;
    s.exStyle = (old & ~mask) | (bits & mask);
    const std::uint32_t changed = old ^ s.exStyle;
    SetStyle(s.style);
    if (changed & (TLCS_VERTBARALWAYS | TLCS_CELLLINES)) s.UpdateRowHeight();
    if (changed & (TLCS_STRIPEDROWS | TLCS_GREYWHENDISABLED | TLCS_WHOLEROWMARK)) s.UpdatePalette();
    if ((changed & TLCS_CELLCURSOR) && !(s.exStyle & TLCS_CELLCURSOR) && s.focus != 0) {
        s.focusColumn = 0;
        s.SyncSelection();
    }
    if (changed & TLCS_HIDEHEADER) header()->setVisible(!s.columns.empty() && !(s.exStyle & TLCS_HIDEHEADER));
    if (changed & TLCS_MOVABLECOLUMNS) header()->setSectionsMovable((s.exStyle & TLCS_MOVABLECOLUMNS) != 0);
    if (changed & (TLCS_LOCKEDWIDTHS | TLCS_WHOLEROWMARK | TLCS_MULTIPICK)) {
        s.ApplyWidths();
        s.SyncSelection();
    }
    viewport()->update();
    return s.exStyle;
}

// ---- Rows ------------------------------------------------------------------------------------------------------

void CTreeListCtrl::State::Rebuild() const {
    for (const auto& record : table)
        if (record) record->row = 0;
    rows.clear();
    rows.reserve(static_cast<std::size_t>(count));
    // Depth first, children before siblings, into expanded items only.
    std::vector<std::pair<const std::vector<TreeItem>*, std::size_t>> stack{{&top, 0}};
    while (!stack.empty()) {
        auto& [siblings, at] = stack.back();
        if (at >= siblings->size()) {
            stack.pop_back();
            continue;
        }
        const TreeItem item = (*siblings)[at++];
        TreeListItem* record = table[item].get();
        rows.push_back(item);
        record->row = static_cast<int>(rows.size());
        if ((record->state & TVIS_EXPANDED) && !record->children.empty()) stack.push_back({&record->children, 0});
    }
    rowsDirty = false;
}

int CTreeListCtrl::State::RowOf(TreeItem item) const {
    if (!Valid(item)) return -1;
    Rows();
    return Item(item)->row - 1;
}

int CTreeListCtrl::State::FullRows() const {
    const int height = q.viewport()->height();
    return rowHeight > 0 ? height / rowHeight : 0;
}

int CTreeListCtrl::State::PageRows() const {
    const int height = q.viewport()->height();
    return rowHeight > 0 ? (height + rowHeight - 1) / rowHeight : 0;
}

int CTreeListCtrl::State::TopRow() const {
    const QModelIndex first = q.indexAt(QPoint(0, 0));
    return first.isValid() ? RowOf(TreeListModel::ItemOf(first)) : 0;
}

void CTreeListCtrl::State::SetTopRow(int row) {
    const int rowsCount = static_cast<int>(Rows().size());
    row = std::clamp(row, 0, std::max(0, rowsCount - FullRows()));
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
int CTreeListCtrl::GetVisibleCount() const {
    return d_->FullRows();
}

int CTreeListCtrl::EnsureVisible(TreeItem item, int column) {
    State& s = *d_;
    if (!s.Valid(item)) return -1;
    int result = 1;
    if (s.RowOf(item) < 0) {
        result = 0;
        std::vector<TreeItem> hidden;
        for (TreeItem at = s.Item(item)->parent; at != 0; at = s.Item(at)->parent)
            if (!(s.Item(at)->state & TVIS_EXPANDED)) hidden.push_back(at);
        for (TreeItem at : hidden) {
            if (!s.Valid(at) || !s.ExpandOne(at, 2, false)) return 0;
            if (!(s.Item(at)->state & TVIS_EXPANDED)) return 0;
        }
        if (!s.Valid(item)) return 0;
    }
    const int row = s.RowOf(item);
    const int top = s.TopRow();
    const int full = std::max(1, s.FullRows());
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
        if (left < 0 || width > client)
            bar->setValue(bar->value() + left);
        else if (left + width > client)
            bar->setValue(bar->value() + left + width - client);
        Q_UNUSED(index);
    }
    return result;
}

bool CTreeListCtrl::SelectSetFirstVisible(TreeItem item) {
    State& s = *d_;
    const int shown = EnsureVisible(item);
    if (shown < 0) return false;
    s.SetTopRow(s.RowOf(item));
    return true;
}

int CTreeListCtrl::QueryItemShown(TreeItem item, int column) const {
    const State& s = *d_;
    if (!s.Valid(item)) return -1;
    const int row = s.RowOf(item);
    if (row < 0) return 0;
    const int top = s.TopRow();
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
    rect = QRect();
    const int shown = QueryItemShown(item, 0);
    if (shown < 2) return false;
    const int row = s.RowOf(item);
    const int y = (row - s.TopRow()) * s.rowHeight;
    if (column < 0) {
        rect = QRect(-horizontalScrollBar()->value(), y, viewport()->width() + horizontalScrollBar()->value(),
                     s.rowHeight);
        if (!textOnly) return true;
        column = 0;
    }
    if (column >= ColumnCount()) column = 0;
    const QModelIndex index = s.model->IndexOf(item, column);
    QRect cell = visualRect(index);
    if (column == 0 && !textOnly) cell.setLeft(columnViewportPosition(0));
    if (textOnly) {
        QStyleOptionViewItem option;
        const_cast<CTreeListCtrl*>(this)->initViewItemOption(&option);
        option.rect = cell;
        s.delegate->initStyleOption(&option, index);
        cell.setLeft(style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this).left());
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
                    const int dx = point.x() - slotStart;
                    const int dy = point.y() - cell.top();
                    const bool onButton = (s.style & TVS_HASBUTTONS) && s.HasChildren(item) && dx >= centre - 6 &&
                                          dx <= centre + 7 && static_cast<unsigned>(dy - s.rowHeight / 2 + 6) < 14u;
                    flags = onButton ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
                } else if (option.features.testFlag(QStyleOptionViewItem::HasCheckIndicator) &&
                           point.x() <= check.right()) {
                    flags = TVHT_ONITEMSTATEICON;
                } else if (option.features.testFlag(QStyleOptionViewItem::HasDecoration) && point.x() <= icon.right()) {
                    flags = TVHT_ONITEMICON;
                } else if (!option.text.isEmpty() && point.x() >= text.left() + textWidth + 5) {
                    flags = TVHT_ONITEMRIGHT;
                } else {
                    flags = TVHT_ONITEMLABEL;
                }
            } else {
                const int alignment = column < static_cast<int>(s.columns.size()) ? s.columns[column].alignment : 0;
                int from = text.left(), to = text.left() + textWidth + 5;
                if (alignment == 1) {
                    from = text.center().x() - textWidth / 2 - 3;
                    to = text.center().x() + textWidth / 2 + 3;
                } else if (alignment == 2) {
                    from = text.right() - textWidth - 5;
                    to = text.right();
                }
                const bool onIcon = option.features.testFlag(QStyleOptionViewItem::HasDecoration) &&
                                    icon.contains(point.x(), icon.center().y());
                const bool onText = option.text.isEmpty() || (point.x() >= from && point.x() <= to);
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

// ---- Metrics and looks -----------------------------------------------------------------------------------------

void CTreeListCtrl::State::UpdateRowHeight() {
    if (!rowHeightFixed) {
        int height = std::max(10, q.fontMetrics().height() + 2);
        for (ImageKind kind : {ImageKind::Normal, ImageKind::State, ImageKind::ColumnChecks, ImageKind::Cells})
            if (!images[static_cast<int>(kind)].isEmpty()) height = std::max(height, q.iconSize().height() + 2);
        if (builtInChecks) height = std::max(height, 16 + 2);
        if (exStyle & TLCS_CELLLINES) height += 1;
        if ((style & TVS_NONEVENHEIGHT) && (height % 2)) height += 1;
        rowHeight = height;
    }
    q.scheduleDelayedItemsLayout();
    q.viewport()->update();
}

int CTreeListCtrl::SetItemHeight(int height) {
    State& s = *d_;
    const int previous = s.rowHeight;
    if (height == -1) {
        s.rowHeightFixed = false;
    } else {
        if ((height % 2) && !(s.exStyle & TLCS_ARROWSLEAVEEDITOR)) height -= 1;
        height = std::clamp(height, 1, 256);
        s.rowHeight = height;
        s.rowHeightFixed = true;
    }
    s.UpdateRowHeight();
    return previous;
}

int CTreeListCtrl::GetItemHeight() const {
    return d_->rowHeight;
}

int CTreeListCtrl::SetIndent(int indent) {
    State& s = *d_;
    const int previous = s.indent;
    s.indent = std::clamp(indent, 5, 64);
    setIndentation(s.indent);
    return previous;
}

int CTreeListCtrl::GetIndent() const {
    return d_->indent;
}

QColor CTreeListCtrl::State::DefaultColor(ColorSlot slot) const {
    // The defaults follow the program's look, not the palette the control gave itself.
    const QPalette p = QApplication::palette(&q);
    const auto darken = [](QColor c) {
        const auto channel = [](int v) { return (v & 0xF0) ? v - 0x10 : v; };
        return QColor(channel(c.red()), channel(c.green()), channel(c.blue()));
    };
    const auto mark = [&](QColor c) {
        const QColor h = p.color(QPalette::Highlight);
        const auto mix = [](int a, int b) { return ((a >> 3) & 0x1F) * 7 + ((b >> 3) & 0x1F); };
        return QColor(mix(c.red(), h.red()), mix(c.green(), h.green()), mix(c.blue(), h.blue()));
    };
    switch (slot) {
        case ColorSlot::Background:
        case ColorSlot::EvenRows:
        case ColorSlot::ButtonInside:
            return p.color(QPalette::Base);
        case ColorSlot::OddRows: {
            const QColor even = q.Color(ColorSlot::EvenRows);
            QColor odd = p.color(QPalette::ToolTipBase);
            const int dr = odd.red() - even.red(), dg = odd.green() - even.green(), db = odd.blue() - even.blue();
            if (dr * dr + dg * dg + db * db < 64) odd = QColor(even.red(), even.green(), (even.blue() - 8) & 0xFF);
            return odd;
        }
        case ColorSlot::GridLines:
            return p.color(QPalette::Button);
        case ColorSlot::Text:
        case ColorSlot::Buttons:
            return p.color(QPalette::Text);
        case ColorSlot::ButtonBorder:
            return p.color(QPalette::Dark);
        case ColorSlot::DropText: {
            const QColor text = p.color(QPalette::Text);
            return QColor(text.red(), text.green(), text.blue() ^ 0xFF);
        }
        case ColorSlot::RowMark:
            return mark(q.Color(ColorSlot::OddRows));
        case ColorSlot::RowMarkEven:
            return mark(q.Color(ColorSlot::EvenRows));
        case ColorSlot::InsertMark:
            return p.color(QPalette::ToolTipBase);
        case ColorSlot::MarkedColumn:
        case ColorSlot::MarkedColumnEven:
            return darken(p.color(QPalette::Base));
        case ColorSlot::MarkedColumnOdd:
            return darken(q.Color(ColorSlot::OddRows));
        case ColorSlot::Disabled: {
            const QColor a = p.color(QPalette::Window), b = p.color(QPalette::Base);
            return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
        }
    }
    return {};
}

QColor CTreeListCtrl::Color(ColorSlot slot) const {
    const int at = static_cast<int>(slot);
    if (at < 0 || at > 15) return {};
    return d_->colors[at] ? *d_->colors[at] : d_->DefaultColor(slot);
}

QColor CTreeListCtrl::SetColor(ColorSlot slot, std::optional<QColor> color) {
    const int at = static_cast<int>(slot);
    if (at < 0 || at > 15) return {};
    const QColor previous = Color(slot);
    d_->colors[at] = color;
    d_->UpdatePalette();
    return previous;
}

void CTreeListCtrl::State::UpdatePalette() {
    settingPalette = true;
    QPalette p = q.palette();
    const bool striped = (exStyle & TLCS_STRIPEDROWS) != 0;
    // Under TLCS_GREYWHENDISABLED a disabled control paints its rows grey.
    const bool grey = (exStyle & TLCS_GREYWHENDISABLED) && !q.isEnabled();
    p.setColor(QPalette::Base, grey      ? q.Color(ColorSlot::Disabled)
                               : striped ? q.Color(ColorSlot::EvenRows)
                                         : q.Color(ColorSlot::Background));
    p.setColor(QPalette::AlternateBase, grey ? q.Color(ColorSlot::Disabled) : q.Color(ColorSlot::OddRows));
    // Whole selected rows are tinted rather than filled, and keep their text colour.
    const QPalette system = QApplication::palette(&q);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const bool tint = (exStyle & TLCS_WHOLEROWMARK) != 0;
        p.setColor(group, QPalette::Highlight,
                   tint ? q.Color(ColorSlot::RowMark) : system.color(group, QPalette::Highlight));
        p.setColor(group, QPalette::HighlightedText,
                   tint ? q.Color(ColorSlot::Text) : system.color(group, QPalette::HighlightedText));
    }
    q.setPalette(p);
    q.viewport()->setPalette(p);
    q.setAlternatingRowColors(striped);
    q.viewport()->update();
    settingPalette = false;
}

void CTreeListCtrl::SetImageList(ImageKind kind, QList<QIcon> images) {
    const int at = static_cast<int>(kind);
    if (at < 0 || at > 5 || at == 1) return;
    if (kind == ImageKind::State) d_->builtInChecks = false;
    d_->images[at] = std::move(images);
    d_->UpdateRowHeight();
}

QList<QIcon> CTreeListCtrl::ImageList(ImageKind kind) const {
    const int at = static_cast<int>(kind);
    if (at < 0 || at > 5 || at == 1) return {};
    return d_->images[at];
}

void CTreeListCtrl::SetBuiltInCheckBoxes(bool on) {
    d_->builtInChecks = on;
    d_->UpdateRowHeight();
}

int CTreeListCtrl::OpenImageShift(std::optional<int> set) {
    const int previous = d_->openImageShift;
    if (set) {
        d_->openImageShift = *set;
        viewport()->update();
    }
    return previous;
}

void CTreeListCtrl::changeEvent(QEvent* event) {
    QTreeView::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange) {
        // Our own palette change must not come round again.
        if (event->type() == QEvent::PaletteChange && d_->settingPalette) return;
        d_->UpdatePalette();
        QToolTip::hideText();
    }
}

// ---- Selection -------------------------------------------------------------------------------------------------

void CTreeListCtrl::State::SetSelected(TreeItem item, bool on) {
    TreeListItem* record = Item(item);
    if (record == nullptr || ((record->state & TVIS_SELECTED) != 0) == on) return;
    record->state ^= TVIS_SELECTED;
    selectedCount += on ? 1 : -1;
    model->ChangedRow(item);
}

void CTreeListCtrl::State::SyncSelection() {
    QItemSelection selection;
    const int last = std::max(1, static_cast<int>(columns.size())) - 1;
    for (TreeItem item = 1; item < table.size(); ++item) {
        const TreeListItem* record = table[item].get();
        if (record == nullptr || !(record->state & TVIS_SELECTED)) continue;
        if (exStyle & TLCS_WHOLEROWMARK) {
            selection.select(model->IndexOf(item, 0), model->IndexOf(item, last));
        } else {
            const int column = (exStyle & TLCS_CELLCURSOR) && item == focus ? focusColumn : 0;
            const QModelIndex index = model->IndexOf(item, column);
            selection.select(index, index);
        }
    }
    if (QItemSelectionModel* model_ = q.selectionModel()) {
        model_->select(selection, QItemSelectionModel::ClearAndSelect);
        model_->setCurrentIndex(focus != 0 ? model->IndexOf(focus, focusColumn) : QModelIndex(),
                                QItemSelectionModel::NoUpdate);
    }
    q.viewport()->update();
}

bool CTreeListCtrl::State::Select(TreeItem item, int column, std::uint32_t flags) {
    if ((column != 0 && column >= static_cast<int>(columns.size())) || column < 0) return false;
    if (item != 0 && !Valid(item)) return false;
    const bool multi = (exStyle & TLCS_MULTIPICK) != 0;
    if (item == focus && column == focusColumn && !(multi && selectedCount > 1)) return true;
    if (multi && (flags & 0x8000) && selectedCount > 0) {
        // Every other selected item is let go, each with its own pair of notices.
        for (TreeItem other = 1; other < table.size(); ++other) {
            if (other == item || other == focus || !Valid(other) || !(Item(other)->state & TVIS_SELECTED)) continue;
            ToggleSelection(other, flags & 3);
        }
    }
    if (item == focus && column == focusColumn) {
        SyncSelection();
        return true;
    }
    const TreeItem oldFocus = focus;
    const int oldColumn = focusColumn;
    TreeListNotice notice = NoticeOf(item, column);
    notice.action = flags & ~0xC000u;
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
    if (notice.result != 0) return false;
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
    if (selectedCount < 2) anchor = focus;
    SyncSelection();
    notice.state = Valid(item) ? Item(item)->state : 0;
    notice.result = 0;
    emit q.selectionChanged(notice);
    if ((style & TVS_SINGLEEXPAND) && Valid(item)) {
        TreeListNotice single = notice;
        emit q.singleExpand(single);
        const bool keepOld = (single.result & 1) != 0, keepNew = (single.result & 2) != 0;
        // The old branch collapses to the common ancestor; the new one opens.
        std::vector<TreeItem> newChain;
        for (TreeItem at = item; at != 0; at = Item(at)->parent)
            newChain.push_back(at);
        if (!keepOld && Valid(oldFocus)) {
            for (TreeItem at = oldFocus; at != 0 && Valid(at); at = Item(at)->parent) {
                if (std::find(newChain.begin(), newChain.end(), at) != newChain.end()) break;
                if (Item(at)->state & TVIS_EXPANDED) ExpandOne(at, 1, false);
            }
        }
        if (!keepNew)
            for (TreeItem at : newChain)
                if (Valid(at) && !(Item(at)->state & TVIS_EXPANDED) && HasChildren(at)) ExpandOne(at, 2, false);
    }
    if ((style & TVS_SHOWSELALWAYS) && Valid(focus)) q.EnsureVisible(focus, focusColumn);
    return true;
}

void CTreeListCtrl::State::ToggleSelection(TreeItem item, std::uint32_t cause) {
    if (!Valid(item) || item == focus) return;
    TreeListNotice notice = NoticeOf(item, 0);
    notice.action = cause;
    notice.mask = TLCIF_COLUMN | TVIF_PARAM | TVIF_STATE | TVIF_HANDLE;
    emit q.selectionChanging(notice);
    if (notice.result != 0 || !Valid(item)) return;
    SetSelected(item, !(Item(item)->state & TVIS_SELECTED));
    notice.state = Item(item)->state;
    notice.result = 0;
    emit q.selectionChanged(notice);
    SyncSelection();
}

bool CTreeListCtrl::SelectItem(TreeItem item) {
    return d_->Select(item, 0, 0x8000);
}

bool CTreeListCtrl::PickCell(TreeItem item, int column) {
    return d_->Select(item, (d_->exStyle & TLCS_CELLCURSOR) ? column : 0, 0x8000);
}

bool CTreeListCtrl::SelectDropTarget(TreeItem item) {
    return MarkDropCell(item, 0);
}

bool CTreeListCtrl::MarkDropCell(TreeItem item, int column) {
    State& s = *d_;
    if (!(s.exStyle & TLCS_CELLCURSOR)) column = 0;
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
    if (item == static_cast<TreeItem>(-1)) item = s.cursorItem != 0 ? s.cursorItem : s.focus;
    if (column == -1) column = s.cursorItem != 0 ? s.cursorColumn : s.focusColumn;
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
    if (s.Item(item)->state & TVIS_SELECTED) {
        s.focus = item;
        s.focusColumn = s.cursorColumn;
    }
    s.SyncSelection();
    return true;
}

bool CTreeListCtrl::SelectBranch(TreeItem first, bool recursive, bool select) {
    State& s = *d_;
    if (!(s.exStyle & TLCS_MULTIPICK)) return false;
    if (first == TVI_ROOT) first = GetRootItem();
    std::vector<TreeItem> work;
    for (TreeItem at = first; s.Valid(at); at = GetNextItem(at, Next::NextSibling)) {
        work.push_back(at);
        if (recursive) {
            for (TreeItem inner = GetChildItem(at); inner != 0; inner = GetNextItem(inner, Next::NextInTree)) {
                // Stop when the walk leaves the branch of `at`.
                TreeItem up = inner;
                while (up != 0 && up != at)
                    up = s.Item(up)->parent;
                if (up != at) break;
                work.push_back(inner);
            }
        }
    }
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
    if (q.isExpanded(index) != open) q.setExpanded(index, open);
}

// action 0 toggles, 1 collapses, 2 expands.
bool CTreeListCtrl::State::ExpandOne(TreeItem item, int action, bool partial) {
    TreeListItem* record = Item(item);
    if (record == nullptr) return false;
    const bool expanded = (record->state & TVIS_EXPANDED) != 0;
    if (action == 0) action = expanded && !(record->state & TVIS_EXPANDPARTIAL) ? 1 : 2;
    TreeListNotice notice = NoticeOf(item, 0);
    notice.action = static_cast<std::uint32_t>(action);
    notice.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    emit q.itemExpanding(notice);
    if (notice.result != 0) return false;
    record = Item(item);
    if (record == nullptr) return false;
    const std::uint32_t before = record->state;
    if (action == 2)
        record->state |= TVIS_EXPANDED;
    else
        record->state &= ~TVIS_EXPANDED;
    record->state &= ~TVIS_EXPANDPARTIAL;
    if (partial) record->state |= TVIS_EXPANDPARTIAL;
    const bool changed = ((before ^ record->state) & TVIS_EXPANDED) != 0;
    if (changed) {
        RowsChanged();
        SyncExpansion(item);
    }
    model->ChangedRow(item);
    TreeListNotice done = NoticeOf(item, 0);
    done.action = static_cast<std::uint32_t>(action);
    done.mask = notice.mask;
    emit q.itemExpanded(done);
    if (!Valid(item)) return true;
    if (action == 2) Item(item)->state |= TVIS_EXPANDEDONCE;
    // A focus that lost its row goes to its nearest shown ancestor.
    if (changed && Valid(focus) && RowOf(focus) < 0) {
        TreeItem at = Item(focus)->parent;
        while (at != 0 && RowOf(at) < 0)
            at = Item(at)->parent;
        if (at != 0) {
            const int column = focusColumn;
            SetSelected(focus, false);
            Item(focus)->state &= ~TVIS_FOCUSED;
            focus = 0;
            Select(at, column, 0x8000);
        }
    }
    return true;
}

bool CTreeListCtrl::State::ExpandAction(TreeItem item, std::uint32_t action) {
    if (action & TLCE_ONPARENT) {
        if (!Valid(item) || Item(item)->parent == 0) return false;
        item = Item(item)->parent;
    }
    TreeListItem* record = Item(item);
    if (record == nullptr) return false;
    bool result = true;
    const std::uint32_t kind = action & 0xF;
    const bool partial = (action & TVE_EXPANDPARTIAL) != 0;
    const bool expanded = (record->state & TVIS_EXPANDED) != 0;
    const bool isPartial = (record->state & TVIS_EXPANDPARTIAL) != 0;
    if (kind == TVE_COLLAPSE) {
        if (expanded) {
            result = ExpandOne(item, isPartial ? 2 : 1, false);
        } else {
            record->state &= ~TVIS_EXPANDPARTIAL;
        }
        if ((action & TVE_COLLAPSERESET) && Valid(item)) {
            Item(item)->state &= ~TVIS_EXPANDEDONCE;
            q.DeleteChildren(item);
        }
    } else if (kind == TVE_EXPAND) {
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
    if ((action & TLCE_UPWARDS) && Valid(item) && Item(item)->parent != 0)
        result = ExpandAction(Item(item)->parent, action & ~TLCE_ONPARENT & ~TLCE_WHOLEBRANCH);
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
    const auto checked = [&](const TreeListItem& r) {
        const std::uint32_t image = (r.state >> 12) & 0xF;
        return fromZero ? (image & 1) != 0 : image == 2;
    };
    TreeListNotice notice;
    if ((exStyle & TLCS_ONECHECK)) {
        if (lastChecked == item && checked(*record)) return;
        if (lastChecked != 0 && lastChecked != item && Valid(lastChecked)) {
            TreeListItem* other = Item(lastChecked);
            other->state = (other->state & ~TVIS_STATEIMAGEMASK) | StateImage(fromZero ? 0 : 1);
            model->ChangedRow(lastChecked);
            notice.oldItem = lastChecked;
            notice.oldState = other->state;
            notice.oldParam = other->lParam;
        }
    }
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
    emit q.checkToggled(notice);
}

TreeItem CTreeListCtrl::SetInsertMark(TreeItem item, bool after) {
    State& s = *d_;
    if (s.Valid(s.insertMark)) {
        const TreeItem old = s.insertMark;
        s.insertMark = 0;
        DeleteItem(old);
    }
    s.insertMark = 0;
    if (item == 0 || !s.Valid(item)) return 0;
    TreeInsert insert;
    insert.parent = s.Item(item)->parent == 0 ? TVI_ROOT : s.Item(item)->parent;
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

// ---- Drawing that the tree view leaves to us -------------------------------------------------------------------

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
