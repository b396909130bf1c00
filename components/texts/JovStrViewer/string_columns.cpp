// The string table's columns.
#include "components/texts/JovStrViewer/string_columns.h"

#include <algorithm>

namespace jov::texts {

bool StringColumns::Put(const QString& label, const tv::ArrayView& array, std::int32_t count) {
    const auto end = columns_.begin() + used_;
    auto column = std::find_if(columns_.begin(), end, [&](const Column& c) { return c.name == label; });
    if (column == end) {
        // The refusal comes before the reset, so a full table stays untouched. Otherwise `column`,
        // equal to the old end, is already the first free slot, and raising used_ brings it into
        // use.
        if (used_ == kMaxColumns) return false;
        ++used_;
    }
    beginResetModel();
    // What the sender sent, never more than its array holds.
    *column = {array, std::clamp<std::int32_t>(count, 0, static_cast<std::int32_t>(array.Count())), label};
    // Counted afresh because a replacement may be shorter: with counts 5 and 3, replacing the
    // first by 2 rows brings rows_ down to 3.
    rows_ = 0;
    for (int c = 0; c < used_; ++c)
        rows_ = std::max(rows_, columns_[static_cast<std::size_t>(c)].count);
    endResetModel();
    return true;
}

void StringColumns::Clear() {
    beginResetModel();
    // Overwriting the slots also lets go of the array views they hold.
    for (Column& c : columns_)
        c = {};
    used_ = 0;
    rows_ = 0;
    endResetModel();
}

QVariant StringColumns::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
    const Column& c = columns_[static_cast<std::size_t>(index.column())];
    // Columns differ in length; a column of 3 in a table of 5 rows shows rows 3 and 4 blank.
    if (index.row() >= c.count) return QString();
    return c.array.StringAt(static_cast<std::size_t>(index.row()));
}

QVariant StringColumns::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= used_) return {};
    return columns_[static_cast<std::size_t>(section)].name;
}

}  // namespace jov::texts
