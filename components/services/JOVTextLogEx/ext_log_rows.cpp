// What the extended log makes of its texts.
#include "components/services/JOVTextLogEx/ext_log_rows.h"

#include "platform/files/numbers.h"

#include <QDateTime>
#include <QRegularExpression>

namespace jov::services {

// Stateless helpers that turn the log's texts into cells, rows, columns and a highlight decision.
// ExtLogRow cuts a message with SplitNonEmpty and passes each piece through UnixTimeToText, so
// HoldsKeyword later searches the cells as they are displayed.
QStringList SplitNonEmpty(const QString& text, const QString& delimiter) {
    if (text.isEmpty() || delimiter.isEmpty()) return {};
    return text.split(delimiter, Qt::SkipEmptyParts);
}

QString UnixTimeToText(const QString& cell) {
    if (cell.size() != 10) return cell;
    const auto seconds = tv::ScanInteger(cell);
    // Where local time is UTC, "1700000000" becomes 2023-11-14 22:13:20. "0999999999" also has ten
    // characters but falls below the limit and stays as it is.
    if (!seconds || seconds->value < 1000000000) return cell;
    const QDateTime at = QDateTime::fromSecsSinceEpoch(seconds->value).toLocalTime();
    return QString::asprintf("%04i-%02i-%02i %02i:%02i:%02i", at.date().year(), at.date().month(), at.date().day(),
                             at.time().hour(), at.time().minute(), at.time().second());
}

std::optional<LogTable::Row> ExtLogRow(QString text, const QString& delimiter, std::optional<int> number) {
    const qsizetype lineBreak = text.indexOf(QRegularExpression(QStringLiteral("[\\r\\n]")));
    if (lineBreak >= 0) text.truncate(lineBreak);
    const QStringList pieces = SplitNonEmpty(text, delimiter);
    // Leaves before the number is added, so a number never forms a row alone.
    if (pieces.isEmpty()) return std::nullopt;
    LogTable::Row row;
    if (number) row << QString::number(*number);
    for (const QString& piece : pieces)
        row << UnixTimeToText(piece);
    return row;
}

std::vector<LogColumn> ExtLogColumns(const QStringList& titles, const QStringList& widths, int clientWidth) {
    std::vector<LogColumn> columns;
    if (titles.isEmpty()) return columns;
    // Three titles without matching widths in a 350 pixel client area get (350 - 20) / 3 = 110
    // pixels each.
    const bool given = widths.size() == titles.size();
    for (qsizetype i = 0; i < titles.size(); ++i)
        columns.push_back(
            {titles[i], given ? tv::LeadingInteger(widths[i]) : (clientWidth - 20) / static_cast<int>(titles.size())});
    return columns;
}

bool HoldsKeyword(const LogTable::Row& row, const QStringList& keywords) {
    // Cells are searched one by one, so a keyword that spans a delimiter is not found. An empty
    // keyword would match every cell, which is why the list should come from SplitNonEmpty.
    for (const QString& cell : row)
        for (const QString& key : keywords)
            if (cell.contains(key, Qt::CaseSensitive)) return true;
    return false;
}

}  // namespace jov::services
