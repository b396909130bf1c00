// The list of the access point's dialogs: rows and columns over a table view whose cells are edited in place by an
// edit or a combo box of the dialog, laid over the cell; rows and cells carry colours of their own. The end of an
// edit (Enter, Esc, the focus leaving, a click or a scroll elsewhere) is watched by an event filter.
#pragma once

#include <QColor>
#include <QPointer>
#include <QTableWidget>

#include <functional>
#include <memory>
#include <vector>

namespace jov::access {

class CListCtrlEx;

// Called when the edit of a cell begins (flag 1, the cell text) and when it ends (flag the commit request, the
// text to write); the end's answer is non-zero to write the text into the cell.
using CellCallback =
    std::function<int(QWidget* editor, int row, int column, QString& text, int value, CListCtrlEx& list, int flag)>;

struct CellEditor {
    CellCallback begin;
    CellCallback end;
    QPointer<QWidget> editor;  // the dialog's, never owned by the list
    bool readOnly = false;
    bool Usable() const { return begin != nullptr || editor != nullptr; }
};

struct CellInfo : CellEditor {
    QColor background;  // invalid: none
    QColor text;
    int column = 0;
};

struct ItemData {
    CellEditor row;
    std::vector<std::unique_ptr<CellInfo>> cells;
    QColor background;
    QColor text;
    int value = 0;
};

// Watches an editor while it edits: the keys that end it, the focus leaving it, and a click, a wheel or a scroll
// outside it. Its drop-down (a combo box's list) counts as inside.
class CMsgHook final : public QObject {
public:
    explicit CMsgHook(CListCtrlEx& list) : list_(list) {}
    // False when either is missing; otherwise any earlier watch of this record ends and this one begins.
    bool Attach(QWidget* editor, QWidget* target);
    // True when the editor was watched.
    bool Detach(QWidget* editor);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Inside(QObject* object) const;
    bool DroppedDown() const;

    CListCtrlEx& list_;
    QPointer<QWidget> editor_;
    QPointer<QWidget> target_;
    bool attached_ = false;
};

class CListCtrlEx final : public QTableWidget {
public:
    explicit CListCtrlEx(QWidget* parent = nullptr);
    ~CListCtrlEx() override;

    // Columns and rows.
    void SetColumns(const QStringList& names, int width);
    int GetColumnCount() const { return columnCount(); }
    int InsertRow(const QStringList& texts);  // appended; its row
    void DeleteAllItems();
    QString CellText(int row, int column) const;
    void SetCellText(int row, int column, const QString& text);

    ItemData& EnsureItemData(int row);
    CellInfo* FindCellInfo(int row, int column);
    bool EnsureCellInfo(int row, int column);
    // Gives a cell its editor and callbacks.
    void SetCellEditor(int row, int column, QWidget* editor, CellCallback begin, CellCallback end);
    void SetRowColours(int row, const QColor& background, const QColor& text);
    void SetCellColours(int row, int column, const QColor& background, const QColor& text);
    bool IsCellReadOnly(int row, int column);

    bool BeginEdit(int row, int column);
    void EndEdit(bool commit);
    void UnselectAll() { clearSelection(); }
    QRect PositionEditor(int row, int column);
    bool Editing() const { return active_ != nullptr; }
    QWidget* ActiveEditor() const { return active_ ? active_->editor.data() : nullptr; }

    // Tab and Shift+Tab move the edit from cell to cell; false when they leave the list.
    bool TabTo(bool forward);
    // The focus moves on from the list as Tab moves it; the item view's own step to the next cell is passed over.
    void LeaveByTab(bool forward) { QWidget::focusNextPrevChild(forward); }  // NOLINT(bugprone-parent-virtual-call)

    // The colours the cell is drawn in: of the cell, else of the row, else the list's.
    std::pair<QColor, QColor> Colours(int row, int column) const;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    ItemData* DataOf(int row) const;
    int RowOf(const ItemData* data) const;
    void Recolour(int row);

    std::vector<std::unique_ptr<ItemData>> items_;  // one per row, in row order
    CellEditor* active_ = nullptr;
    ItemData* editingData_ = nullptr;
    int editRow_ = -1, editColumn_ = -1;
    int tabRow_ = -1, tabColumn_ = -1;
    bool ending_ = false;
    QColor defaultBackground_, defaultText_;
    CMsgHook hook_{*this};
};

}  // namespace jov::access
