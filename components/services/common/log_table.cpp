// The rows and columns of a run-screen journal.
#include "components/services/common/log_table.h"

#include "platform/files/numbers.h"

#include <algorithm>

namespace jov::services {

// Keeps a journal's rows in a deque and tells the view of appended and dropped rows later than
// they happen, so two row numberings live side by side. The view counts `shown_` rows, the first
// `droppedShown_` of which have left, so its row v is table row v - `droppedShown_`. Append leaves
// the difference to a queued Publish, while Load, Clear, SortBy and SetColumns reset the model and
// level both numberings through ResetShown. The selection uses a third numbering, `first_` plus
// the table row, which stays valid when old rows are dropped.
void LogTable::SetColumns(std::vector<LogColumn> columns) {
    beginResetModel();
    columns_ = std::move(columns);
    selected_.clear();
    ResetShown();
    endResetModel();
}

// The width is stored before the signal, because the view answers it by reading the widths back.
// Its resize handler calls here only for a width that differs from the stored one, which ends the
// round trip.
void LogTable::SetColumnWidth(int column, int width) {
    if (column < 0 || column >= static_cast<int>(columns_.size())) return;
    columns_[column].width = width;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void LogTable::Append(Row row) {
    rows_.push_back(std::move(row));
    // With a limit of 1000 the 1001st row drops 100 and leaves 901, so the next 99 appends drop
    // nothing.
    if (limit_ != 0 && rows_.size() > limit_) DropOldest();
    // One queued call serves a whole burst; Publish lowers the flag, and the next row posts again.
    if (!publishPosted_) {
        publishPosted_ = true;
        QMetaObject::invokeMethod(this, &LogTable::Publish, Qt::QueuedConnection);
    }
}

// A tenth of the rows goes at once, so that the view (whose header counts its rows one by one when some leave) hears
// of a removal rarely. The view goes on showing the dropped rows it knew until the next publication; those it never
// saw simply go.
void LogTable::DropOldest() {
    const std::size_t count = std::max<std::size_t>(1, limit_ / 10);
    rows_.erase(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(std::min(count, rows_.size())));
    const auto gone = static_cast<std::int64_t>(count);
    first_ += gone;
    dropped_ += gone;
    // Rows the view never heard of are not counted: with 50 rows shown, none of them dropped yet,
    // and 100 gone, this grows by 50.
    droppedShown_ += static_cast<int>(std::min<std::int64_t>(gone, shown_ - droppedShown_));
    // The binary search needs `selected_` ascending, as SetSelected leaves it.
    selected_.erase(selected_.begin(), std::lower_bound(selected_.begin(), selected_.end(), first_));
}

void LogTable::Publish() {
    publishPosted_ = false;
    if (droppedShown_ > 0) {
        // The removal goes first, so that the insertion is numbered without the dropped rows: 1000
        // shown, 100 of them dropped and 901 kept gives a removal of 0 to 99, then an insertion of
        // row 900. `droppedShown_` keeps its value until beginRemoveRows returns, since the view
        // may report its selection from there in the old numbers.
        beginRemoveRows({}, 0, droppedShown_ - 1);
        shown_ -= droppedShown_;
        droppedShown_ = 0;
        endRemoveRows();
    }
    const int count = static_cast<int>(rows_.size());
    if (count > shown_) {
        beginInsertRows({}, shown_, count - 1);
        shown_ = count;
        endInsertRows();
    }
}

void LogTable::ResetShown() {
    shown_ = static_cast<int>(rows_.size());
    droppedShown_ = 0;
}

void LogTable::Load(std::vector<Row> rows) {
    beginResetModel();
    first_ += static_cast<std::int64_t>(rows_.size());
    rows_.clear();
    selected_.clear();
    // Loading 1200 rows under a limit of 1000 skips the first 200, and Dropped then answers 200.
    const std::size_t skip = limit_ != 0 && rows.size() > limit_ ? rows.size() - limit_ : 0;
    dropped_ = static_cast<std::int64_t>(skip);
    first_ += dropped_;
    rows_.assign(std::make_move_iterator(rows.begin() + static_cast<std::ptrdiff_t>(skip)),
                 std::make_move_iterator(rows.end()));
    ResetShown();
    endResetModel();
}

void LogTable::Clear() {
    beginResetModel();
    first_ += static_cast<std::int64_t>(rows_.size());
    rows_.clear();
    selected_.clear();
    dropped_ = 0;
    ResetShown();
    endResetModel();
}

bool LogTable::Remove(int row) {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return false;
    // Levels the view with the table first, so that `row` means the same row to both.
    Publish();
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    --shown_;
    const std::int64_t removed = first_ + row;
    std::erase(selected_, removed);
    // Later rows move up by one: with `first_` 100, removing row 3 erases number 103 and turns 104
    // into 103.
    for (std::int64_t& s : selected_)
        if (s > removed) --s;
    endRemoveRows();
    return true;
}

void LogTable::SortBy(int column) {
    beginResetModel();
    // Only the shown columns count, as Cell reads them: a hidden field of a row is no sort key.
    if (column >= 0 && column < static_cast<int>(columns_.size())) {
        std::stable_sort(rows_.begin(), rows_.end(), [column](const Row& a, const Row& b) {
            const QString x = column < a.size() ? a[column] : QString();
            const QString y = column < b.size() ? b[column] : QString();
            return QStringView(x).compare(y, Qt::CaseSensitive) < 0;
        });
    }
    selected_.clear();
    ResetShown();
    endResetModel();
}

QString LogTable::Cell(int row, int column) const {
    if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 || column >= static_cast<int>(columns_.size()))
        return {};
    // A row may have fewer cells than there are columns.
    return column < rows_[row].size() ? rows_[row][column] : QString();
}

std::vector<int> LogTable::Selected() const {
    std::vector<int> rows;
    rows.reserve(selected_.size());
    for (std::int64_t s : selected_)
        rows.push_back(static_cast<int>(s - first_));
    return rows;
}

void LogTable::SetSelected(std::vector<int> rows) {
    selected_.clear();
    for (int shown : rows) {
        // With 100 dropped rows still shown, view row 105 is table row 5, and view row 40 is gone
        // and skipped.
        const int row = shown - droppedShown_;
        if (row >= 0 && row < static_cast<int>(rows_.size())) selected_.push_back(first_ + row);
    }
    std::sort(selected_.begin(), selected_.end());
    selected_.erase(std::unique(selected_.begin(), selected_.end()), selected_.end());
}

float LogTable::MeanOfSelected(int column) const {
    if (selected_.empty()) return 0.0f;
    float sum = 0;
    for (std::int64_t s : selected_) {
        sum += static_cast<float>(tv::LeadingNumber(Cell(static_cast<int>(s - first_), column)));
    }
    return sum / static_cast<float>(selected_.size());
}

void LogTable::SetRowColour(RowColour colour) {
    colour_ = std::move(colour);
    Repaint();
}

void LogTable::Repaint() {
    if (shown_ > 0 && !columns_.empty()) emit dataChanged(index(0, 0), index(shown_ - 1, columnCount() - 1));
}

int LogTable::rowCount(const QModelIndex& parent) const {
    // Answers what the view has been told, not the size of `rows_`: Qt expects the count to change
    // only between the begin and end calls.
    return parent.isValid() ? 0 : shown_;
}

int LogTable::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant LogTable::data(const QModelIndex& index, int role) const {
    const int row = index.row() - droppedShown_;
    if (!index.isValid() || row < 0 || row >= static_cast<int>(rows_.size())) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return Cell(row, index.column());
        case Qt::BackgroundRole: {
            if (colour_)
                if (auto c = colour_(rows_[row])) return *c;
            return index.row() % 2 == 1 ? QColor(248, 248, 248) : QColor(Qt::white);
        }
        case Qt::ForegroundRole: {
            // The text takes the complement of the row's colour: blue 0000FF on yellow FFFF00.
            if (colour_)
                if (auto c = colour_(rows_[row])) return QColor(QRgb(~c->rgb() & 0xFFFFFF));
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
    // Dropped pieces shift the later cells left: "a", two TABs and "b" give two cells, with "b" in
    // column 1.
    return line.split(u'\t', Qt::SkipEmptyParts);
}

std::vector<LogTable::Row> RowsOfText(const QString& text) {
    std::vector<LogTable::Row> rows;
    // A line of TABs alone is not empty here and gives a row without cells.
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts))
        rows.push_back(RowOfLine(line));
    return rows;
}

}  // namespace jov::services
