// Rows of a value history.
#include "components/database/JovOPCHistory/history_rows.h"

#include "platform/files/numbers.h"

namespace jov::database {

// Builds the parameterised INSERT for one history row: HistoryInsert takes quoting and the time
// expression from the Dialect and binds the value and the word from QualityWord as texts.
QString QualityWord(int32_t quality) {
    return quality != 0 ? QStringLiteral("Хорошо") : QStringLiteral("Плохо");
}

std::optional<Statement> HistoryInsert(const Dialect& dialect, const QString& table, const QStringList& columns,
                                       float value, int32_t quality) {
    const auto name = dialect.QuoteIdentifier(table);
    if (!name || columns.size() < 2) return std::nullopt;
    QStringList targets;
    // Column 0 is left out: on MySQL a table log with columns id, t, v, q gives INSERT INTO `log`
    // (`t`, `v`, `q`) VALUES (NOW(), ?, ?).
    for (qsizetype i = 1; i < columns.size(); ++i) {
        const auto column = dialect.QuoteIdentifier(columns[i]);
        if (!column) return std::nullopt;
        targets << *column;
    }
    return Statement{QStringLiteral("INSERT INTO %1 (%2) VALUES (%3, ?, ?)")
                         .arg(*name, targets.join(QStringLiteral(", ")), dialect.Now()),
                     {tv::FormatFixed(value), QualityWord(quality)}};
}

}  // namespace jov::database
