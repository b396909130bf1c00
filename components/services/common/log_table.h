// The rows and columns of a run-screen journal, as a table model that a list view shows: titled columns of given
// widths, rows of text cells (a row keeps the cells that no column shows), the selection the operator made, and the
// colours of a row. The logs own it; the view only draws it.
//
// Rows appended reach the view together when the event loop comes round, not one insertion each: a journal taking
// thousands of rows a second would otherwise spend its time in the view's bookkeeping. The table's own answers
// (Rows, Cell, Selected) know every row at once. A table may keep only its newest rows: the oldest then leave it,
// and `Dropped` says how many went since it was last cleared or loaded.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace jov::services {

struct LogColumn {
    QString title;
    int width = 100;
};

class LogTable final : public QAbstractTableModel {
public:
    using Row = QStringList;
    // The background of a row, when it differs from the alternating shades.
    using RowColour = std::function<std::optional<QColor>(const Row& row)>;

    const std::vector<LogColumn>& Columns() const { return columns_; }
    // The columns anew; the rows stay, the selection goes (the view forgets it).
    void SetColumns(std::vector<LogColumn> columns);
    void SetColumnWidth(int column, int width);
    const std::deque<Row>& Rows() const { return rows_; }
    void Append(Row row);
    // The rows anew, as one change of the view (only the newest under a limit).
    void Load(std::vector<Row> rows);
    void Clear();
    // False when there is no such row.
    bool Remove(int row);
    // Ascending by the column's text compared code unit by code unit; equal texts keep their order. A column that
    // no column of the list shows sorts by empty texts, so the order stays.
    void SortBy(int column);
    // The text of a cell that a column shows; empty outside the list.
    QString Cell(int row, int column) const;
    // The rows the operator selected, ascending.
    std::vector<int> Selected() const;
    // The selection as the view numbers its rows.
    void SetSelected(std::vector<int> rows);
    // At most `rows` rows are kept, the oldest leaving first, a tenth of them at a time; 0 keeps every row.
    void SetRowLimit(std::size_t rows) { limit_ = rows; }
    // The rows that left under the limit since the last clear or load.
    std::int64_t Dropped() const { return dropped_; }
    // Tells the view of the rows appended since it last heard; done by itself when the event loop comes round.
    void Publish();
    // The mean of the column's numbers over the selected rows, summed in single precision; a cell counts with its
    // leading number, 0 when it has none; 0 when no row is selected.
    float MeanOfSelected(int column) const;
    void SetRowColour(RowColour colour);
    // Tells the view that every row's colour may have changed.
    void Repaint();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void DropOldest();
    void ResetShown();

    std::vector<LogColumn> columns_;
    std::deque<Row> rows_;
    // Rows are numbered for the selection from the first ever kept, so that dropping the oldest moves no number.
    std::int64_t first_ = 0;
    std::vector<std::int64_t> selected_;
    RowColour colour_;
    std::size_t limit_ = 0;
    std::int64_t dropped_ = 0;
    // What the view knows: its row count, of which the first `droppedShown_` rows have left the table.
    int shown_ = 0;
    int droppedShown_ = 0;
    bool publishPosted_ = false;
};

// Rows from the lines of a text: each line cut at its TABs, the empty pieces dropped; empty lines give no row.
std::vector<LogTable::Row> RowsOfText(const QString& text);
LogTable::Row RowOfLine(const QString& line);

}  // namespace jov::services
