// The statements of the table logger and viewer: one INSERT per logged row, one SELECT per search. Every value is a
// bound parameter and every name a quoted identifier of the server's dialect.
#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include "components/database/common/dialect.h"

namespace jov::database {

// The name of the column by which a table is searched and ordered when it has one.
inline const QString kDateTimeColumn = QStringLiteral("Дата и время");

// The pieces of a text cut at each occurrence of the delimiter; the last piece may be empty, an empty text gives one
// empty piece, and an empty delimiter cuts nothing.
QStringList SplitText(const QString& text, const QString& delimiter);

// An INSERT of the values into the table's columns from the second on (the first is the row number that the
// database fills). Nothing when a name cannot be quoted.
std::optional<Statement> BuildInsert(const Dialect& dialect, const QString& table, const QStringList& columns,
                                     const QStringList& values);

struct SearchRequest {
    QString table;
    QStringList columns;  // of the last fetch
    QString firstKey;     // the first key column name, or empty
    QString filter;
    QString from, to;  // a date-time range, used when both are given and differ
    bool limit = false;
    uint32_t rows = 100;
    QStringList tableColumns;  // the table's own, when they were read for the search
};

// The columns that a filter names in brackets, in order, and in `rest` the filter without them; none unless the
// filter holds both "[" and "]".
QStringList BracketedColumns(const QString& filter, QString* rest = nullptr);

// The SELECT of a search: the filter's terms (cut at "&") each matched by LIKE in any of the text-match columns
// (the columns named in brackets in the filter, or all but the first), the date range, the order by date or by the
// first key, newest first, and the row limit. With the table's columns known, a bracketed name is taken as the table
// spells it, case aside, and one that the table lacks gives nothing, with the name in `missing`.
std::optional<Statement> BuildSearch(const Dialect& dialect, const SearchRequest& request,
                                     std::optional<QString>* missing = nullptr);

}  // namespace jov::database
