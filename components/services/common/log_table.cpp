// The rows and columns of a run-screen journal.
#include "components/services/common/log_table.h"

#include "platform/files/numbers.h"

#include <algorithm>

namespace jov::services {

void LogTable::SetColumns(std::vector<LogColumn> columns) {
    beginResetModel();
    columns_ = std::move(columns);
    endResetModel();
}

void LogTable::SetColumnWidth(int column, int width) {
    if (column < 0 || column >= static_cast<int>(columns_.size())) return;
    columns_[column].width = width;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void LogTable::Append(Row row) {
    const int at = static_cast<int>(rows_.size());
    beginInsertRows({}, at, at);
    rows_.push_back(std::move(row));
    endInsertRows();
}

void LogTable::Clear() {
    beginResetModel();
    rows_.clear();
    selected_.clear();
    endResetModel();
}

bool LogTable::Remove(int row) {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return false;
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    std::erase(selected_, row);
    for (int& s : selected_)
        if (s > row) --s;
    endRemoveRows();
    return true;
}

void LogTable::SortBy(int column) {
    beginResetModel();
    std::stable_sort(rows_.begin(), rows_.end(), [column](const Row& a, const Row& b) {
        const QString x = column >= 0 && column < a.size() ? a[column] : QString();
        const QString y = column >= 0 && column < b.size() ? b[column] : QString();
        return QStringView(x).compare(y, Qt::CaseSensitive) < 0;
    });
    selected_.clear();
    endResetModel();
}

QString LogTable::Cell(int row, int column) const {
    if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 || column >= static_cast<int>(columns_.size()))
        return {};
    return column < rows_[row].size() ? rows_[row][column] : QString();
}

void LogTable::SetSelected(std::vector<int> rows) {
    std::erase_if(rows, [&](int r) { return r < 0 || r >= static_cast<int>(rows_.size()); });
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    selected_ = std::move(rows);
}

float LogTable::MeanOfSelected(int column) const {
    if (selected_.empty()) return 0.0f;
    float sum = 0;
    for (int row : selected_) {
        const auto number = tv::ScanNumber(Cell(row, column));
        sum += number ? static_cast<float>(number->value) : 0.0f;
    }
    return sum / static_cast<float>(selected_.size());
}

void LogTable::SetRowColour(RowColour colour) {
    colour_ = std::move(colour);
    Repaint();
}

void LogTable::Repaint() {
    if (!rows_.empty() && !columns_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int LogTable::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int LogTable::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant LogTable::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return Cell(index.row(), index.column());
        case Qt::BackgroundRole: {
            if (colour_)
                if (auto c = colour_(rows_[index.row()])) return *c;
            return index.row() % 2 == 1 ? QColor(248, 248, 248) : QColor(Qt::white);
        }
        case Qt::ForegroundRole: {
            if (colour_)
                if (auto c = colour_(rows_[index.row()])) return QColor(QRgb(~c->rgb() & 0xFFFFFF));
            return QColor(Qt::black);
        }
        default:
            return {};
    }
}

QVariant LogTable::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(columns_.size())) return {};
    if (role == Qt::DisplayRole) return columns_[section].title;
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

LogTable::Row RowOfLine(const QString& line) {
    return line.split(u'\t', Qt::SkipEmptyParts);
}

std::vector<LogTable::Row> RowsOfText(const QString& text) {
    std::vector<LogTable::Row> rows;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts))
        rows.push_back(RowOfLine(line));
    return rows;
}

}  // namespace jov::services
