// A grid of text cells with fixed heading rows and columns, as table components show and edit them: the cells live
// here, and a Qt table view shows them once a component that is seen asks for it, with editing in place. A double
// click opens the editor on the cell under the mouse, a button release over the grid commits it, and so does leaving
// the grid; the owner commits before it reads the cells.
#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

class QStandardItemModel;
class QTableView;
class QWidget;

namespace jov::array {

class CMSFlexGrid {
public:
    CMSFlexGrid();
    ~CMSFlexGrid();
    CMSFlexGrid(const CMSFlexGrid&) = delete;
    CMSFlexGrid& operator=(const CMSFlexGrid&) = delete;

    // The view, made as a child of `parent`, which owns it; the cells stay here and work without a view. A view made
    // before is dropped, with its open editor.
    QWidget* Create(QWidget* parent);
    QTableView* View() const;
    // The view follows the run mode: editable while running.
    void SetEnabled(bool enabled);

    int Rows() const;
    void SetRows(int rows);
    int Cols() const;
    void SetCols(int cols);
    // The current cell.
    int Row() const { return row_; }
    int Col() const { return col_; }
    void SetCurrent(int row, int col);
    // The cell under the mouse at its last press, release or double click over the grid.
    int MouseRow() const { return mouseRow_; }
    int MouseCol() const { return mouseCol_; }
    // The current cell's place in the grid's window, in twips; 0 without a view.
    int CellWidth() const { return CellTwips().width(); }
    int CellHeight() const { return CellTwips().height(); }

    QString GetTextMatrix(int row, int col) const;  // empty outside the grid
    void SetTextMatrix(int row, int col, const QString& text);
    // Widths in twips, as stored tables give them; a column never set has the grid's default.
    int ColWidth(int col) const;
    void SetColWidth(int col, int twips);
    void SetColAlignment(int col, Qt::Alignment alignment);
    // A cell's own background; the grid's look returns when its rows or columns change.
    void SetCellBackColor(int row, int col, const QColor& color);

    // Opens the editor on a cell: none on a heading row; on a heading column it only commits an open editor.
    // Opening on another cell first writes the open editor's text back.
    void BeginCellEdit(int row, int col);
    // The same on the cell under the mouse, as a double click does.
    void BeginCellEdit() { BeginCellEdit(mouseRow_, mouseCol_); }
    // Writes an open editor's text into its cell and closes it; nothing without one.
    void EndCellEdit();
    bool Editing() const;
    // The open editor; null without one.
    QWidget* OpenEditor() const;

    // A right-button release over a cell, with the point in screen pixels.
    std::function<void(int row, int col, QPoint screen)> onRightRelease;
    // A double click over a cell; when set, the owner decides what it does in place of opening the editor.
    std::function<void(int row, int col)> onDoubleClick;
    // A cell whose text the user edited.
    std::function<void(int row, int col)> onEdited;

    // Twips per pixel at a horizontal resolution: the integer part of 1440 / dpi (15 at 96 dpi).
    static int TwipsPerPixel(int dpi) { return dpi > 0 ? std::max(1, 1440 / dpi) : 15; }
    // The editor over a cell given in twips, in pixels of the grid's window: 3 pixels up and left of the cell, as
    // wide and as high as it.
    static QRect EditorRect(const QRect& cellTwips, int dpi);

private:
    class GridView;
    class Editor;
    void ApplyLook();
    void ApplyWidths();
    int Dpi() const;
    QRect CellTwips() const;
    void MouseAt(QPoint viewport);

    std::unique_ptr<QStandardItemModel> model_;
    QPointer<QTableView> view_;
    std::vector<int> widths_;  // twips; 0 for the default
    int fixedRows_ = 1;
    int fixedCols_ = 1;
    int row_ = 1;
    int col_ = 1;
    int mouseRow_ = 0;
    int mouseCol_ = 0;
    QFont font_;
};

}  // namespace jov::array
