// What the extended log makes of its texts: the pieces between delimiters, a Unix time shown as local date and time,
// a message's row with or without its running number, the columns' widths and a row's keyword colour.
#pragma once

#include "components/services/common/log_table.h"

#include <optional>

namespace jov::services {

// The non-empty pieces of a text between whole delimiters; none for an empty text or delimiter.
QStringList SplitNonEmpty(const QString& text, const QString& delimiter);

// A cell of exactly ten characters whose leading integer is at least 1000000000, as seconds since 1970 (UTC) shown
// as local "yyyy-mm-dd hh:mm:ss"; any other cell as it is.
QString UnixTimeToText(const QString& cell);

// The row of a message: only the text before its first line break takes part, cut at the delimiter; with `number`,
// the running number comes first and the pieces follow it. None when no piece is left.
std::optional<LogTable::Row> ExtLogRow(QString text, const QString& delimiter, std::optional<int> number);

// The columns of the titles: the widths when as many are given as there are titles, else each
// (clientWidth - 20) / count pixels wide. No titles give no columns.
std::vector<LogColumn> ExtLogColumns(const QStringList& titles, const QStringList& widths, int clientWidth);

// The highlight when some cell holds some keyword (case-sensitive).
bool HoldsKeyword(const LogTable::Row& row, const QStringList& keywords);

}  // namespace jov::services
