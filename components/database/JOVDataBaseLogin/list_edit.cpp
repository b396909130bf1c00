// The in-place editing, colours and Tab navigation of the access point's list.
#include "components/database/JOVDataBaseLogin/list_edit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>

namespace jov::access {

// --- the watch -----------------------------------------------------------------------------------------------------

bool CMsgHook::Attach(QWidget* editor, QWidget* target) {
    if (editor == nullptr || target == nullptr) return false;
    // One editor is watched at a time. Detaching the old one first removes its filter and clears
    // the pointers before the new ones are set.
    if (attached_) Detach(editor_);
    editor_ = editor;
    target_ = target;
    attached_ = true;
    // The filter sits on the application and not on the editor, because keys and clicks may go to
    // the editor's child widgets, to a combo box's drop-down or to other windows.
    qApp->installEventFilter(this);
    return true;
}

bool CMsgHook::Detach(QWidget* editor) {
    // An editor destroyed while it edited is let go as well: its pointer has become null.
    if (!attached_ || editor_ != editor) return false;
    qApp->removeEventFilter(this);
    attached_ = false;
    editor_ = nullptr;
    target_ = nullptr;
    return true;
}

bool CMsgHook::Inside(QObject* object) const {
    // Walks through the parents across windows too, so that a combo box's drop-down counts as its own.
    for (QObject* o = object; o != nullptr; o = o->parent())
        if (o == editor_) return true;
    return false;
}

bool CMsgHook::DroppedDown() const {
    auto* combo = qobject_cast<QComboBox*>(editor_.data());
    return combo != nullptr && combo->view() != nullptr && combo->view()->isVisible();
}

bool CMsgHook::eventFilter(QObject* watched, QEvent* event) {
    if (!editor_ || !target_) return false;
    switch (event->type()) {
        case QEvent::KeyPress: {
            if (!Inside(watched)) break;
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape) {
                if (DroppedDown()) break;  // the drop-down takes its own keys
                // Enter asks for the value to be written and Esc for it to be dropped, but an end
                // callback has the last word through its return value.
                list_.EndEdit(key->key() != Qt::Key_Escape);
                // The key stops here. Passed on, Enter could press a button of the dialog and Esc
                // would close it.
                return true;
            }
            if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
                !(key->modifiers() & Qt::ControlModifier)) {
                // Shift+Tab usually arrives as Key_Backtab, but Tab with the Shift modifier is
                // taken as backwards too. With Ctrl held the key is not handled here.
                const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
                // TabTo ends the current edit itself when it tries the next cell. At the edge of
                // the table it may return false without having tried one, so the edit is ended
                // here before the focus leaves.
                if (!list_.TabTo(forward)) {
                    list_.EndEdit(true);
                    list_.LeaveByTab(forward);
                }
                return true;
            }
            break;
        }
        case QEvent::FocusOut:
            if (watched != editor_ || DroppedDown()) break;
            // By the time FocusOut arrives, Qt has already set the new focus widget. Focus moving
            // to a child of the editor, such as the line edit of an editable combo box, does not
            // end the edit. With no focus widget at all, Inside gets null, returns false, and the
            // value is written.
            if (!Inside(QApplication::focusWidget())) list_.EndEdit(true);
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            if (!Inside(watched) && !DroppedDown()) list_.EndEdit(true);
            break;
        default:
            break;
    }
    return false;
}

// --- the list ------------------------------------------------------------------------------------------------------

CListCtrlEx::CListCtrlEx(QWidget* parent) : QTableWidget(parent) {
    defaultBackground_ = palette().color(QPalette::Base);
    defaultText_ = palette().color(QPalette::Text);
    // OnDelete in the dialogs uses selectedRows(), which returns only rows selected in full, so
    // selecting single cells would leave it with nothing.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Qt's own cell editors stay off. Edits begin through BeginEdit alone, with the widgets given
    // to SetCellEditor.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    verticalHeader()->hide();
    // A click on a column's title changes nothing.
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // items_ runs parallel to the rows. A sort by Qt would move the cells but not their entries
    // there, and editors and colours would end up on the wrong rows.
    setSortingEnabled(false);
}

CListCtrlEx::~CListCtrlEx() {
    // The editors are the dialog's: they go back to it rather than die with the list.
    hook_.Detach(ActiveEditor());
    for (const auto& item : items_) {
        if (!item) continue;
        std::vector<QWidget*> editors{item->row.editor};
        for (const auto& cell : item->cells)
            editors.push_back(cell->editor);
        // Only editors now lying in the viewport need to move, as they would be deleted with it.
        // One editor may serve many cells: after its first move its parent is no longer the
        // viewport, and later mentions of it are skipped.
        for (QWidget* editor : editors)
            if (editor != nullptr && editor->parentWidget() == viewport()) {
                editor->hide();
                editor->setParent(parentWidget());
            }
    }
}

void CListCtrlEx::SetColumns(const QStringList& names, int width) {
    setColumnCount(int(names.size()));
    setHorizontalHeaderLabels(names);
    for (int c = 0; c < names.size(); ++c)
        setColumnWidth(c, width);
}

int CListCtrlEx::InsertRow(const QStringList& texts) {
    const int row = rowCount();
    insertRow(row);
    // Every cell gets an item, empty where no text was given, because SetCellText and Recolour
    // skip cells without one.
    for (int c = 0; c < columnCount(); ++c)
        setItem(row, c, new QTableWidgetItem(c < texts.size() ? texts[c] : QString()));
    // The entry starts as null and keeps items_ as long as the table. The data itself is created
    // when a colour or an editor is first set on the row.
    items_.insert(items_.begin() + row, nullptr);
    Recolour(row);
    return row;
}

void CListCtrlEx::DeleteAllItems() {
    // An edit in progress finds its row gone and writes nothing.
    editRow_ = -1;
    // This has to come before items_ is cleared, because active_ points into the data stored
    // there. An end callback still runs, with row -1.
    EndEdit(false);
    for (const auto& item : items_) {
        if (!item) continue;
        if (item->row.editor) item->row.editor->hide();
        for (const auto& cell : item->cells)
            if (cell->editor) cell->editor->hide();
    }
    setRowCount(0);
    items_.clear();
    tabRow_ = tabColumn_ = -1;
}

QString CListCtrlEx::CellText(int row, int column) const {
    const QTableWidgetItem* cell = item(row, column);
    return cell != nullptr ? cell->text() : QString();
}

void CListCtrlEx::SetCellText(int row, int column, const QString& text) {
    if (QTableWidgetItem* cell = item(row, column)) cell->setText(text);
}

ItemData* CListCtrlEx::DataOf(int row) const {
    return row >= 0 && std::size_t(row) < items_.size() ? items_[std::size_t(row)].get() : nullptr;
}

int CListCtrlEx::RowOf(const ItemData* data) const {
    for (std::size_t r = 0; r < items_.size(); ++r)
        if (items_[r].get() == data) return int(r);
    // Passing null would find the first row without data instead of -1, so callers have to rule
    // out null beforehand.
    return -1;
}

ItemData& CListCtrlEx::EnsureItemData(int row) {
    auto& slot = items_.at(std::size_t(row));
    if (!slot) slot = std::make_unique<ItemData>();
    slot->value = 0;
    return *slot;
}

CellInfo* CListCtrlEx::FindCellInfo(int row, int column) {
    if (ItemData* data = DataOf(row))
        for (const auto& cell : data->cells)
            if (cell->column == column) return cell.get();
    return nullptr;
}

bool CListCtrlEx::EnsureCellInfo(int row, int column) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return false;
    if (FindCellInfo(row, column) != nullptr) return true;
    ItemData& data = DataOf(row) ? *DataOf(row) : EnsureItemData(row);
    // Each cell's data is allocated on its own, so its address holds when the vector grows.
    // active_ can go on pointing at one cell while others are added.
    auto cell = std::make_unique<CellInfo>();
    cell->column = column;
    data.cells.push_back(std::move(cell));
    return true;
}

void CListCtrlEx::SetCellEditor(int row, int column, QWidget* editor, CellCallback begin, CellCallback end) {
    if (!EnsureCellInfo(row, column)) return;
    CellInfo* cell = FindCellInfo(row, column);
    cell->editor = editor;
    cell->begin = std::move(begin);
    cell->end = std::move(end);
}

void CListCtrlEx::SetRowColours(int row, const QColor& background, const QColor& text) {
    if (row < 0 || row >= rowCount()) return;
    ItemData& data = DataOf(row) ? *DataOf(row) : EnsureItemData(row);
    data.background = background;
    data.text = text;
    Recolour(row);
}

void CListCtrlEx::SetCellColours(int row, int column, const QColor& background, const QColor& text) {
    if (!EnsureCellInfo(row, column)) return;
    CellInfo* cell = FindCellInfo(row, column);
    cell->background = background;
    cell->text = text;
    Recolour(row);
}

std::pair<QColor, QColor> CListCtrlEx::Colours(int row, int column) const {
    // The most specific level that sets either colour decides both; what it leaves unset is the list's.
    auto from = [&](const QColor& background, const QColor& text) {
        // A cell that sets only a background gets the list's own text colour, even if its row sets
        // another one. The levels are not mixed.
        return std::pair{background.isValid() ? background : defaultBackground_, text.isValid() ? text : defaultText_};
    };
    if (const ItemData* data = DataOf(row)) {
        for (const auto& cell : data->cells)
            if (cell->column == column && (cell->background.isValid() || cell->text.isValid()))
                return from(cell->background, cell->text);
        if (data->background.isValid() || data->text.isValid()) return from(data->background, data->text);
    }
    return {defaultBackground_, defaultText_};
}

void CListCtrlEx::Recolour(int row) {
    for (int c = 0; c < columnCount(); ++c)
        if (QTableWidgetItem* cell = item(row, c)) {
            const auto [background, text] = Colours(row, c);
            cell->setBackground(background);
            cell->setForeground(text);
        }
}

bool CListCtrlEx::IsCellReadOnly(int row, int column) {
    // Once a cell has its own data, that alone decides. The row's readOnly counts only for cells
    // without any.
    if (const CellInfo* cell = FindCellInfo(row, column)) return cell->readOnly;
    const ItemData* data = DataOf(row);
    return data != nullptr && data->row.readOnly;
}

QRect CListCtrlEx::PositionEditor(int row, int column) {
    const QModelIndex index = model()->index(row, column);
    // Scrolling comes first, since it moves the cells; the rectangle is taken again after it.
    // BeginEdit calls this before it sets active_, so the scrolling does not end the edit about to
    // start.
    scrollTo(index);
    QRect cell = visualRect(index);
    const int width = viewport()->width();
    if (cell.right() > width) {
        const int by = cell.width() > width ? cell.left() : cell.right() - width;
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + by);
    } else if (cell.left() < 0) {
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + cell.left());
    }
    cell = visualRect(index);
    // The editor stops at least 4 pixels short of the viewport's right edge: in a viewport 300
    // wide, a cell whose right side is at 300 is cut to 296.
    cell.setRight(std::min(cell.right(), width - 4));
    return cell;
}

bool CListCtrlEx::BeginEdit(int row, int column) {
    // The previous edit is finished even if this cell turns out not to be editable. It also frees
    // the editor, which may be the same widget for both cells.
    EndEdit(true);
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount() || IsCellReadOnly(row, column))
        return false;
    const QRect place = PositionEditor(row, column);
    ItemData* data = DataOf(row);
    CellEditor* chosen = nullptr;
    // The cell's own editor goes before the one set for the whole row. With neither usable, no
    // edit begins.
    if (CellInfo* cell = FindCellInfo(row, column); cell != nullptr && cell->Usable())
        chosen = cell;
    else if (data != nullptr && data->row.Usable())
        chosen = &data->row;
    if (chosen == nullptr) return false;
    active_ = chosen;
    editingData_ = data;
    // The Tab position follows every edit, so Tab after a double click goes on from the cell that
    // was clicked.
    editRow_ = tabRow_ = row;
    editColumn_ = tabColumn_ = column;
    QString text = CellText(row, column);
    QWidget* editor = chosen->editor;
    if (chosen->begin) chosen->begin(editor, row, column, text, data ? data->value : 0, *this, 1);
    if (editor == nullptr) {
        active_ = nullptr;
        return false;
    }
    UnselectAll();
    // A begin callback fills the editor itself. Without one a line edit gets the cell's text, and
    // any other widget keeps what it holds.
    if (!chosen->begin) {
        if (auto* edit = qobject_cast<QLineEdit*>(editor)) edit->setText(text);
    }
    editor->setParent(viewport());
    editor->setGeometry(place);
    editor->show();
    editor->setFocus(Qt::OtherFocusReason);
    // The watch starts last, so that moving, showing and focusing the editor cannot set off the
    // filter and end the edit at once.
    hook_.Attach(editor, this);
    return true;
}

void CListCtrlEx::EndEdit(bool commit) {
    if (ending_ || active_ == nullptr) return;
    QWidget* editor = active_->editor;
    // Only an edit in progress ends; a second request while one ends finds the editor already let go.
    if (!hook_.Detach(editor)) return;
    // The callback and the focus change below can lead back into EndEdit, and the flag makes such
    // a nested call return at once.
    ending_ = true;
    CellEditor* descriptor = active_;
    if (editor != nullptr) {
        // The focus is given to the list before the editor is hidden, because Qt would otherwise
        // pass it on to the next widget in the dialog.
        if (editor->hasFocus() || editor->isAncestorOf(QApplication::focusWidget())) setFocus();
        editor->hide();
    }
    const int row = editRow_;
    // The row must still hold the same data as when the edit began, not merely exist. The null
    // test stands first because RowOf would match null to any row without data.
    const bool exists = row >= 0 && row < rowCount() && (editingData_ == nullptr || RowOf(editingData_) == row);
    QString text;
    int value = 0;
    if (exists) {
        text = CellText(row, editColumn_);
        value = editingData_ ? editingData_->value : 0;
    } else {
        commit = false;
    }
    if (descriptor->end) {
        // The callback's result replaces the request: a nonzero value writes the text it left even
        // after Esc, and zero drops it even after Enter. A row of -1 tells it that the row is
        // gone.
        commit = descriptor->end(editor, exists ? row : -1, editColumn_, text, value, *this, commit ? 1 : 0) != 0;
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        text = edit->text();
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        text = combo->currentText();
    }
    if (commit && exists) {
        SetCellText(row, editColumn_, text);
        viewport()->update();
    }
    active_ = nullptr;
    editingData_ = nullptr;
    ending_ = false;
}

bool CListCtrlEx::TabTo(bool forward) {
    if (rowCount() == 0 || columnCount() == 0) return false;
    for (;;) {
        // With no valid position the search enters at the near end: the first cell going forward,
        // the last one going back.
        if (tabRow_ < 0 || tabRow_ >= rowCount() || tabColumn_ < 0 || tabColumn_ >= columnCount()) {
            tabRow_ = forward ? 0 : rowCount() - 1;
            tabColumn_ = forward ? 0 : columnCount() - 1;
        } else if (forward) {
            // Going forward in a table of 2 rows and 3 columns, (0, 2) becomes (1, 0). From (1, 2)
            // the row becomes 2, which is past the end: the position is reset and false returned,
            // so the next Tab starts at (0, 0) again.
            if (++tabColumn_ >= columnCount()) {
                tabColumn_ = 0;
                ++tabRow_;
            }
        } else if (--tabColumn_ < 0) {
            tabColumn_ = columnCount() - 1;
            --tabRow_;
        }
        if (tabRow_ < 0 || tabRow_ >= rowCount()) {
            tabRow_ = tabColumn_ = -1;
            return false;
        }
        const int row = tabRow_, column = tabColumn_;
        if (BeginEdit(row, column)) return true;
        // Ending the previous edit runs a callback that may change the Tab position. Restoring it
        // makes the next step go on from the cell just refused, so each turn moves by one cell and
        // the loop ends at the edge.
        tabRow_ = row;
        tabColumn_ = column;
    }
}

void CListCtrlEx::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid()) BeginEdit(index.row(), index.column());
    event->accept();
}

bool CListCtrlEx::focusNextPrevChild(bool next) {
    // Qt asks this when Tab is pressed with the list focused. Returning true in both cases tells
    // it that the key is dealt with, so it does not move the focus once more.
    if (TabTo(next)) return true;
    LeaveByTab(next);
    return true;
}

void CListCtrlEx::scrollContentsBy(int dx, int dy) {
    QTableWidget::scrollContentsBy(dx, dy);
    // An edit does not outlast a scroll: its value is written and the editor hidden.
    if (!ending_) EndEdit(true);
}

}  // namespace jov::access
