// The grid's cells, its view and its in-place editor.
#include "components/array/common/flex_grid.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPalette>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>
#include <utility>

namespace jov::array {

namespace {
// Keeps a table of text cells in a Qt item model and, once Create is called, shows it in a view
// with one in-place editor. Mouse events pass from the view to MouseAt, which records the cell,
// and then to BeginCellEdit or EndCellEdit; the delegate remembers the open editor for them. The
// parent may destroy the view at any time, which turns view_ null, so methods test it and the
// cells go on working without it. Widths are stored in twips and become pixels only when applied
// to a view.
constexpr int kDefaultColWidth = 960;  // twips
constexpr int kRowHeight = 16;         // pixels
constexpr int kMinSection = 6;         // pixels

// A plain face of 14 pixels; where the named one is missing, a fixed-width one stands in.
QFont EditorFace() {
    QFont font(QStringLiteral("Curier New"));
    font.setPixelSize(14);
    font.setWeight(QFont::Normal);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}
}  // namespace

// The delegate keeps the one open editor, so that the owner can commit it before it reads the cells, and lays it
// over its cell.
class CMSFlexGrid::Editor final : public QStyledItemDelegate {
public:
    Editor(CMSFlexGrid& grid, QObject* parent) : QStyledItemDelegate(parent), grid_(grid) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        editor->setFont(grid_.font_);
        open = editor;
        openIndex = index;
        return editor;
    }
    // The cell's rectangle is moved from viewport to view coordinates and turned into twips, as
    // EditorRect expects. The result is moved back because the editor is a child of the viewport.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override {
        QTableView* view = grid_.view_;
        if (view == nullptr) return QStyledItemDelegate::updateEditorGeometry(editor, option, index);
        const int d = TwipsPerPixel(grid_.Dpi());
        const QRect cell = view->visualRect(index).translated(view->viewport()->pos());
        const QRect twips(cell.left() * d, cell.top() * d, cell.width() * d, cell.height() * d);
        editor->setGeometry(EditorRect(twips, grid_.Dpi()).translated(-view->viewport()->pos()));
        editor->raise();
    }
    // createEditor is const in Qt, so what it records must be mutable. The guarded pointer turns
    // null when Qt destroys the editor by itself.
    mutable QPointer<QWidget> open;
    mutable QPersistentModelIndex openIndex;

private:
    CMSFlexGrid& grid_;
};

// The view opens the commit and close slots that Qt keeps protected, and hands its mouse to the grid: a double click
// opens the editor on the cell under the mouse, a release commits it (but not the release that ends the double click
// that opened it).
class CMSFlexGrid::GridView final : public QTableView {
public:
    GridView(CMSFlexGrid& grid, QWidget* parent) : QTableView(parent), grid_(grid) {}
    void Commit(QWidget* editor) {
        // The text must reach the model before the editor is closed, since closing alone would
        // discard it. NoHint keeps Qt from opening a neighbouring cell next.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // The cell is recorded before Qt handles the press, so anything that handling triggers
        // already sees the new mouse cell.
        grid_.MouseAt(event->position().toPoint());
        QTableView::mousePressEvent(event);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        grid_.MouseAt(event->position().toPoint());
        if (grid_.onDoubleClick)
            grid_.onDoubleClick(grid_.MouseRow(), grid_.MouseCol());
        else
            grid_.BeginCellEdit();
        // Set only if an editor really opened; a double click on a heading or one taken by the
        // owner leaves it false.
        opening_ = grid_.Editing();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        grid_.MouseAt(event->position().toPoint());
        QTableView::mouseReleaseEvent(event);
        // The flag is read and cleared in one step, so just one release is spared and the next one
        // commits.
        if (!std::exchange(opening_, false)) grid_.EndCellEdit();
    }

private:
    CMSFlexGrid& grid_;
    bool opening_ = false;
};

// Starts as 2 by 2 cells, one heading row and one heading column around a single editable cell,
// with both widths unset.
CMSFlexGrid::CMSFlexGrid() : model_(std::make_unique<QStandardItemModel>(2, 2)), widths_(2, 0), font_(EditorFace()) {
    ApplyLook();
}

// At 96 dpi a twip factor of 15 turns left 1500 and width 960 into left 97 and width 64.
QRect CMSFlexGrid::EditorRect(const QRect& cellTwips, int dpi) {
    const int d = TwipsPerPixel(dpi);
    const int left = cellTwips.left() / d - 3;
    const int top = cellTwips.top() / d - 3;
    return QRect(left, top, cellTwips.width() / d, cellTwips.height() / d);
}

QRect CMSFlexGrid::CellTwips() const {
    if (!view_) return {};
    const int d = TwipsPerPixel(Dpi());
    const QRect cell = view_->visualRect(model_->index(row_, col_)).translated(view_->viewport()->pos());
    return {cell.left() * d, cell.top() * d, cell.width() * d, cell.height() * d};
}

void CMSFlexGrid::MouseAt(QPoint viewport) {
    if (!view_) return;
    // rowAt and columnAt answer -1 beyond the last cell. That becomes 0, a heading, so a double
    // click on empty space opens no editor.
    mouseRow_ = std::max(view_->rowAt(viewport.y()), 0);
    mouseCol_ = std::max(view_->columnAt(viewport.x()), 0);
}

CMSFlexGrid::~CMSFlexGrid() {
    // The view goes first, while the model and this grid, which its delegate refers to, still
    // exist. If the parent has already destroyed it, the pointer is null and nothing happens.
    delete view_.data();
}

QWidget* CMSFlexGrid::Create(QWidget* parent) {
    delete view_.data();
    font_ = EditorFace();
    auto* view = new GridView(*this, parent);
    view_ = view;
    view->setModel(model_.get());
    // EndCellEdit, OpenEditor and Editing cast the view's delegate to Editor without a check, so
    // no other delegate type may be set on it.
    view->setItemDelegate(new Editor(*this, view));
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(kRowHeight);
    // Cells as narrow and as low as a stored table makes them, not as Qt's headers would allow.
    view->verticalHeader()->setMinimumSectionSize(kMinSection);
    view->horizontalHeader()->setMinimumSectionSize(kMinSection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);  // the grid opens its editor itself
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);  // the rows share the height they are given
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setFrameShape(QFrame::Box);
    QObject::connect(view, &QAbstractItemView::clicked, view,
                     [this](const QModelIndex& index) { SetCurrent(index.row(), index.column()); });
    // The view is the context of this connection, so dropping the view also ends it. Without that,
    // each new Create would add another report of the same edit, the model being the same.
    QObject::connect(model_.get(), &QStandardItemModel::itemChanged, view, [this](QStandardItem* item) {
        if (onEdited) onEdited(item->row(), item->column());
    });
    // Right-button releases go to the owner, which may show a menu for the cell.
    struct Filter final : QObject {
        CMSFlexGrid* grid;
        Filter(CMSFlexGrid* g, QObject* parent) : QObject(parent), grid(g) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() != QEvent::MouseButtonRelease) return false;
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::RightButton || !grid->view_ || !grid->onRightRelease) return false;
            const QModelIndex index = grid->view_->indexAt(mouse->position().toPoint());
            if (!index.isValid()) return false;
            grid->onRightRelease(index.row(), index.column(), mouse->globalPosition().toPoint());
            // Taking the event keeps it from the view's own release handler, so a right click
            // handled by the owner does not commit an open editor.
            return true;
        }
    };
    view->viewport()->installEventFilter(new Filter(this, view));
    // Widths set while there was no view take effect here.
    ApplyWidths();
    return view;
}

QTableView* CMSFlexGrid::View() const {
    return view_;
}

void CMSFlexGrid::SetEnabled(bool enabled) {
    if (view_) view_->setEnabled(enabled);
}

int CMSFlexGrid::Dpi() const {
    return view_ ? view_->logicalDpiX() : 96;
}

int CMSFlexGrid::Rows() const {
    return model_->rowCount();
}
void CMSFlexGrid::SetRows(int rows) {
    // A negative count becomes 0. New rows come without items, and ApplyLook fills them in,
    // repainting every cell's background as it goes.
    model_->setRowCount(std::max(rows, 0));
    ApplyLook();
}
int CMSFlexGrid::Cols() const {
    return model_->columnCount();
}
void CMSFlexGrid::SetCols(int cols) {
    model_->setColumnCount(std::max(cols, 0));
    // The widths must match the column count before ApplyWidths indexes them by column; added
    // columns start unset.
    widths_.resize(static_cast<std::size_t>(model_->columnCount()), 0);
    ApplyLook();
    ApplyWidths();
}

void CMSFlexGrid::SetCurrent(int row, int col) {
    row_ = row;
    col_ = col;
    if (view_) view_->setCurrentIndex(model_->index(row, col));
}

QString CMSFlexGrid::GetTextMatrix(int row, int col) const {
    const QStandardItem* item = model_->item(row, col);
    return item != nullptr ? item->text() : QString();
}

void CMSFlexGrid::SetTextMatrix(int row, int col, const QString& text) {
    // The column also indexes widths_, so the range is tested before anything is touched.
    if (row < 0 || col < 0 || row >= Rows() || col >= Cols()) return;
    QStandardItem* item = model_->item(row, col);
    if (item == nullptr) return;
    const QSignalBlocker quiet(model_.get());  // only the user's edits are reported
    item->setText(text);
    // An unset column is fitted again after the text is in place, because the fit measures the
    // model's current texts.
    if (view_ && widths_[static_cast<std::size_t>(col)] == 0) view_->resizeColumnToContents(col);
}

int CMSFlexGrid::ColWidth(int col) const {
    if (col < 0 || col >= static_cast<int>(widths_.size())) return 0;
    // An unset column reports 960 twips, 64 pixels at 96 dpi, although the view fits such a column
    // to its texts.
    return widths_[static_cast<std::size_t>(col)] > 0 ? widths_[static_cast<std::size_t>(col)] : kDefaultColWidth;
}

void CMSFlexGrid::SetColWidth(int col, int twips) {
    if (col < 0 || col >= static_cast<int>(widths_.size())) return;
    // 0 or less puts the column back to unset, so it is fitted to its texts again.
    widths_[static_cast<std::size_t>(col)] = std::max(twips, 0);
    ApplyWidths();
}

void CMSFlexGrid::SetColAlignment(int col, Qt::Alignment alignment) {
    for (int r = 0; r < Rows(); ++r)
        if (QStandardItem* item = model_->item(r, col)) item->setTextAlignment(alignment);
}

void CMSFlexGrid::SetCellBackColor(int row, int col, const QColor& color) {
    if (QStandardItem* item = model_->item(row, col)) {
        // A background change also raises itemChanged, which would reach onEdited as if the user
        // had typed.
        const QSignalBlocker quiet(model_.get());
        item->setBackground(color);
    }
}

// Every cell has an item; heading cells are not editable and look like buttons.
void CMSFlexGrid::ApplyLook() {
    const QSignalBlocker quiet(model_.get());
    const QPalette palette = QApplication::palette();
    for (int r = 0; r < model_->rowCount(); ++r)
        for (int c = 0; c < model_->columnCount(); ++c) {
            QStandardItem* item = model_->item(r, c);
            if (item == nullptr) {
                item = new QStandardItem;
                // Alignment is given only to new items, so what SetColAlignment chose survives
                // later changes of rows or columns.
                item->setTextAlignment(Qt::AlignCenter);
                model_->setItem(r, c, item);
            }
            const bool fixed = r < fixedRows_ || c < fixedCols_;
            item->setFlags(fixed ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
            item->setBackground(fixed ? palette.button() : palette.base());
        }
}

void CMSFlexGrid::ApplyWidths() {
    if (!view_) return;
    const int d = TwipsPerPixel(Dpi());
    // A column never given a width fits its texts.
    for (int c = 0; c < Cols(); ++c)
        if (widths_[static_cast<std::size_t>(c)] > 0)
            view_->setColumnWidth(c, ColWidth(c) / d);
        else
            view_->resizeColumnToContents(c);
}

// The heading row is tested first, so the corner cell counts as row: an open editor stays open
// there, while other heading column cells commit it.
void CMSFlexGrid::BeginCellEdit(int row, int col) {
    if (fixedRows_ > 0 && row < fixedRows_) return;
    if (fixedCols_ > 0 && col < fixedCols_) {
        EndCellEdit();
        return;
    }
    if (row >= Rows() || col >= Cols() || !view_) return;
    // The old editor is committed before the current cell moves, so at most one editor is open at
    // a time.
    EndCellEdit();
    SetCurrent(row, col);
    view_->edit(model_->index(row, col));
}

void CMSFlexGrid::EndCellEdit() {
    if (!view_) return;
    auto* editor = static_cast<Editor*>(view_->itemDelegate());
    if (editor->open) static_cast<GridView*>(view_.data())->Commit(editor->open);
    // Qt deletes a closed editor later, from the event loop. Without clearing the pointer, Editing
    // would still say true and a second call would commit the same editor again.
    editor->open = nullptr;
}

QWidget* CMSFlexGrid::OpenEditor() const {
    return view_ ? static_cast<Editor*>(view_->itemDelegate())->open.data() : nullptr;
}

bool CMSFlexGrid::Editing() const {
    return view_ && static_cast<Editor*>(view_->itemDelegate())->open;
}

}  // namespace jov::array
