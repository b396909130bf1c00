// Statements of the table logger and viewer.
#include "components/database/JOVDataBase/statements.h"

#include <algorithm>

namespace jov::database {

// An empty delimiter leaves early because Qt's split with an empty separator would cut the text
// between its characters. Empty pieces are kept so that positions hold: "a;;b" cut at ";" gives
// "a", "" and "b".
QStringList SplitText(const QString& text, const QString& delimiter) {
    if (delimiter.isEmpty()) return {text};
    return text.split(delimiter, Qt::KeepEmptyParts);
}

// The targets are counted from the columns and the marks from the values, so the caller must pass
// one value fewer than there are columns: columns id, a, b with two values give (a, b) VALUES (?,
// ?). With one column or none, no target list is written and the values go by the table's own
// order.
std::optional<Statement> BuildInsert(const Dialect& dialect, const QString& table, const QStringList& columns,
                                     const QStringList& values) {
    const auto name = dialect.QuoteIdentifier(table);
    if (!name) return std::nullopt;
    QString text = QStringLiteral("INSERT INTO ") + *name;
    if (columns.size() > 1) {
        QStringList targets;
        for (qsizetype i = 1; i < columns.size(); ++i) {
            const auto column = dialect.QuoteIdentifier(columns[i]);
            if (!column) return std::nullopt;
            targets << *column;
        }
        text += QStringLiteral(" (") + targets.join(QStringLiteral(", ")) + u')';
    }
    QStringList marks;
    for (qsizetype i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    text += QStringLiteral(" VALUES (") + marks.join(QStringLiteral(", ")) + u')';
    return Statement{text, values};
}

// Each turn takes the first "[" and the first "]" after it, notes the name and cuts the pair out,
// so the text shrinks until no pair is left: "[a][b]x" gives a and b with the rest "x". Names are
// not trimmed. An opening bracket that is never closed stays in the rest.
QStringList BracketedColumns(const QString& filter, QString* rest) {
    QString left = filter;
    QStringList named;
    if (left.contains(u'[') && left.contains(u']')) {
        for (;;) {
            const qsizetype open = left.indexOf(u'[');
            const qsizetype close = open < 0 ? -1 : left.indexOf(u']', open);
            if (close < 0) break;
            named << left.mid(open + 1, close - open - 1);
            left.remove(open, close - open + 1);
        }
    }
    if (rest) *rest = left;
    return named;
}

// The texts in `statement.values` are bound by position, so they must be added in the order in
// which their marks appear: the date range first, then the terms. A new condition has to keep both
// lists in step. `missing` is set only for an unknown bracketed name; when a name cannot be quoted
// it is left as it was, which tells the two empty results apart.
std::optional<Statement> BuildSearch(const Dialect& dialect, const SearchRequest& request,
                                     std::optional<QString>* missing) {
    const auto table = dialect.QuoteIdentifier(request.table);
    if (!table) return std::nullopt;
    Statement statement;
    const bool hasDate = request.columns.contains(kDateTimeColumn);

    // Columns named in brackets are the ones the terms are matched in, and leave the filter. A name that the table
    // lacks is refused here, whatever the server would make of it: SQLite reads an unknown quoted name as a text, so
    // that "[nosuch]such" matched every row.
    QString filter;
    const bool bracketed = request.filter.contains(u'[') && request.filter.contains(u']');
    QStringList matchColumns = bracketed ? BracketedColumns(request.filter, &filter) : request.columns.mid(1);
    if (!bracketed) filter = request.filter;
    if (bracketed && !request.tableColumns.isEmpty()) {
        // A name is the column the server would take it for. MariaDB and SQLite match a quoted name ignoring case;
        // Firebird matches it exactly, a plain name quoted in upper case as it keeps one written without quotes.
        const auto sameColumn = [&](const QString& column, const QString& name) {
            if (dialect.Kind() != ServerKind::Firebird) return !column.compare(name, Qt::CaseInsensitive);
            return dialect.QuoteIdentifier(column) == dialect.QuoteIdentifier(name);
        };
        // An exact spelling wins over one that merely matches ignoring case. Otherwise the entry
        // is overwritten with the table's own spelling, since that is what gets quoted in the LIKE
        // terms below.
        for (QString& name : matchColumns) {
            if (request.tableColumns.contains(name)) continue;
            const auto own = std::find_if(request.tableColumns.begin(), request.tableColumns.end(),
                                          [&](const QString& column) { return sameColumn(column, name); });
            if (own == request.tableColumns.end()) {
                if (missing) *missing = name;
                return std::nullopt;
            }
            name = *own;
        }
    }

    QStringList conditions;
    // Equal bounds count as no range at all, not as a search for one instant.
    if (!request.from.isEmpty() && !request.to.isEmpty() && request.from != request.to) {
        // Without the date-time column the range is tried on every fetched column, the first
        // included, and each adds its own two values: three columns give three BETWEENs and six
        // values.
        const QStringList dated = hasDate ? QStringList{kDateTimeColumn} : request.columns;
        QStringList any;
        for (const QString& column : dated) {
            const auto name = dialect.QuoteIdentifier(column);
            if (!name) return std::nullopt;
            any << *name + QStringLiteral(" BETWEEN ? AND ?");
            statement.values << request.from << request.to;
        }
        if (!any.isEmpty()) conditions << u'(' + any.join(QStringLiteral(" OR ")) + u')';
    }
    QStringList terms;
    // Blank terms are dropped, as they would otherwise become patterns that match nearly anything:
    // "a & & b" leaves a and b.
    for (const QString& term : filter.split(u'&', Qt::SkipEmptyParts))
        if (!term.trimmed().isEmpty()) terms << term.trimmed();
    if (!terms.isEmpty()) {
        QStringList all;
        // Every term must be found, each in at least one of the match columns. Two terms over
        // three columns make two groups of three LIKEs, and six values in the same order.
        for (const QString& term : terms) {
            QStringList any;
            for (const QString& column : matchColumns) {
                const auto name = dialect.QuoteIdentifier(column);
                if (!name) return std::nullopt;
                any << *name + QStringLiteral(" LIKE ?");
                statement.values << u'%' + term + u'%';
            }
            // No column to match in matches nothing.
            all << (any.isEmpty() ? QStringLiteral("(1=0)") : u'(' + any.join(QStringLiteral(" OR ")) + u')');
        }
        conditions << all.join(QStringLiteral(" AND "));
    }

    // The limit is asked of the dialect in two places, straight after SELECT here and at the very
    // end below, so the tail must stay the last thing appended.
    statement.text = QStringLiteral("SELECT ") + (request.limit ? dialect.LimitHead(request.rows) : QString()) +
                     QStringLiteral("* FROM ") + *table;
    if (!conditions.isEmpty()) statement.text += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    const QString order = hasDate ? kDateTimeColumn : request.firstKey;
    if (!order.isEmpty()) {
        const auto name = dialect.QuoteIdentifier(order);
        if (!name) return std::nullopt;
        statement.text += QStringLiteral(" ORDER BY ") + *name + QStringLiteral(" DESC");
    }
    if (request.limit) statement.text += dialect.LimitTail(request.rows);
    return statement;
}

}  // namespace jov::database
