// The rows and columns of a run-screen journal, as a table model that a list view shows: titled columns of given
// widths, rows of text cells (a row keeps the cells that no column shows), the selection the operator made, and the
// colours of a row. The logs own it; the view only draws it.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>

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
    // The columns anew; the rows stay.
    void SetColumns(std::vector<LogColumn> columns);
    void SetColumnWidth(int column, int width);
    const std::vector<Row>& Rows() const { return rows_; }
    void Append(Row row);
    void Clear();
    // False when there is no such row.
    bool Remove(int row);
    // Ascending by the column's text compared code unit by code unit; equal texts keep their order.
    void SortBy(int column);
    // The text of a cell that a column shows; empty outside the list.
    QString Cell(int row, int column) const;
    // The rows the operator selected, ascending.
    const std::vector<int>& Selected() const { return selected_; }
    void SetSelected(std::vector<int> rows);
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
    std::vector<LogColumn> columns_;
    std::vector<Row> rows_;
    std::vector<int> selected_;
    RowColour colour_;
};

// Rows from the lines of a text: each line cut at its TABs, the empty pieces dropped; empty lines give no row.
std::vector<LogTable::Row> RowsOfText(const QString& text);
LogTable::Row RowOfLine(const QString& line);

}  // namespace jov::services
