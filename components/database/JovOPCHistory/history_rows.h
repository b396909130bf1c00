// The statement of one row of a value history: the server's time, the value and its quality word.
#pragma once
#include <optional>
#include "components/database/common/dialect.h"

namespace jov::database {

// The words of the quality: any nonzero quality is good.
QString QualityWord(int32_t quality);

// An INSERT into the table's columns from the second on: the server's current time, the value as "%f" and the
// quality word, both bound. Nothing when a name cannot be quoted or the table's columns are not known.
std::optional<Statement> HistoryInsert(const Dialect& dialect, const QString& table, const QStringList& columns,
                                       float value, int32_t quality);

}  // namespace jov::database
