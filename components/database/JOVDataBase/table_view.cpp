// The held rows as the list, the pins and the printed page show them.
#include "components/database/JOVDataBase/table_view.h"

#include "components/database/JOVDataBase/statements.h"
#include "platform/files/numbers.h"

#include <algorithm>

namespace jov::database {

// Pieces are not trimmed, so "a; b" gives "a" and " b", and the second is found only after a
// space.
QStringList KeyWords(const QString& key) {
    QStringList words = SplitText(key, QStringLiteral(";"));
    words.removeAll(QString());
    return words;
}

// Cells are the outer loop, so position in the row outranks the order of the keys: a word of the
// last list in cell 1 decides the colour even if cell 2 holds a word of the first list. The match
// is by substring and case, so "ERR" is found in "ERROR" but not in "error".
int32_t RowColour(const Row& row, const RowKeys& keys) {
    if (row.size() < 2) return -1;
    for (qsizetype cell = 1; cell < row.size(); ++cell)
        for (std::size_t key = 0; key < keys.words.size(); ++key)
            for (const QString& word : keys.words[key])
                if (row[cell].contains(word, Qt::CaseSensitive)) return keys.colours[key];
    return -1;
}

// The mask drops the top byte that the inversion fills: a background of 0x0000FF gives the text
// 0xFFFF00. Only a row without a colour of its own gets the stripes, grey on odd items.
ItemColours ListItemColours(int32_t rowColour, int item) {
    const uint32_t background = rowColour != -1 ? uint32_t(rowColour) : (item % 2 ? 0xF8F8F8u : 0xFFFFFFu);
    return {background & 0xFFFFFFu, ~background & 0xFFFFFFu};
}

// The results index the cells of a row as well as the column names, and HtmlReport uses them for
// both, so they stay in ascending column order.
std::vector<int> ShownColumns(const QStringList& columns, const QStringList& keys, bool showKeys) {
    std::vector<int> shown;
    for (int i = 0; i < columns.size(); ++i)
        if (showKeys || keys.isEmpty() || !keys.contains(columns[i])) shown.push_back(i);
    return shown;
}

// A width of 420 with five columns gives 400 / 4 = 100. The lower bound of 1 keeps zero or one
// column from dividing by zero.
int DefaultColumnWidth(int clientWidth, int columnCount) {
    return (clientWidth - 20) / std::max(1, columnCount - 1);
}

// Reading stops at the first empty piece as well as at a missing ";": "100;80;" gives 100 and 80,
// while "100;;80;" gives only 100.
QList<int32_t> ParseColumnWidths(const QString& text) {
    QList<int32_t> widths;
    QString rest = text;
    for (;;) {
        const qsizetype end = rest.indexOf(u';');
        if (rest.isEmpty() || end <= 0) break;
        widths << tv::LeadingInteger(QStringView(rest).left(end));
        rest = rest.mid(end + 1);
    }
    return widths;
}

// The ";" after the last width is required, since ParseColumnWidths reads no width without it.
QString FormatColumnWidths(const QList<int32_t>& widths) {
    QString text;
    for (int32_t width : widths)
        text += QString::number(width) + u';';
    return text;
}

// The delimiter is taken as a set of characters, not as a whole: with ", " the text "a, b, " loses
// the space, then the comma. Delimiters left by empty cells at the end go too, so "a;;;" becomes
// "a".
QString TrimDelimiter(QString text, const QString& delimiter) {
    while (!text.isEmpty() && !delimiter.isEmpty() && delimiter.contains(text.back()))
        text.chop(1);
    return text;
}

QString RowText(const Row& row, const QString& delimiter, int firstCell) {
    QString text;
    for (qsizetype i = firstCell; i < row.size(); ++i)
        text += row[i] + delimiter;
    return text;
}

// An unknown column gives nothing, which differs from the empty text of a known column without
// rows. The rows are held newest first, so the first `limit` are picked and walked backwards. A
// row too short for the column adds an empty value.
std::optional<QString> ColumnText(const QStringList& columns, const std::vector<Row>& rows, const QString& column,
                                  uint32_t limit, const QString& delimiter, bool trim) {
    const qsizetype index = columns.indexOf(column);
    if (index < 0) return std::nullopt;
    const std::size_t count = std::min<std::size_t>(limit, rows.size());
    QString text;
    for (std::size_t i = count; i-- > 0;)
        text += rows[i].value(index) + delimiter;
    return trim ? TrimDelimiter(text, delimiter) : text;
}

// The new rows are the first `newCount` held ones, so with 2 the texts are those of rows[1], then
// rows[0].
QStringList NewRowTexts(const std::vector<Row>& rows, int newCount, const QString& delimiter) {
    QStringList texts;
    if (newCount < 1 || std::size_t(newCount) > rows.size()) return texts;
    for (int i = newCount; i-- > 0;)
        texts << TrimDelimiter(RowText(rows[i], delimiter), delimiter);
    return texts;
}

// The layout is that of "2024-05-17 08:30:00": year at 0, month at 5, day at 8, hour at 11, minute
// at 14, second at 17. The characters between are not looked at, and anything after the 19th is
// ignored.
std::optional<int32_t> StampSeconds(const QString& cell) {
    if (cell.size() < 19) return std::nullopt;
    auto field = [&](int at, int length) { return cell.mid(at, length).toInt(); };
    const QDate date(field(0, 4), field(5, 2), field(8, 2));
    const QTime time(field(11, 2), field(14, 2), field(17, 2));
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    return int32_t(QDateTime(date, time, Qt::LocalTime).toSecsSinceEpoch());
}

namespace {

// Quotes are put back because the text goes only between tags, never into an attribute. A literal
// "&quot;" in a cell is not touched, having become "&amp;quot;" by then.
QString Escaped(const QString& text) {
    return text.toHtmlEscaped().replace(QStringLiteral("&quot;"), QStringLiteral("\""));
}

}  // namespace

// The page declares windows-1251 but is returned as a Unicode text, so whoever stores it must
// encode it to match.
QString HtmlReport(const QStringList& columns, const std::vector<Row>& rows, const std::vector<int>& shown,
                   const RowKeys& keys, const QDateTime& now) {
    QString page = QStringLiteral(
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\" /><body>\n"
        "<table border=\"1\" cellpadding=\"5\" style=\"border-collapse: collapse; border: 1px solid black;\">");
    page += QStringLiteral("Дата и время составления отчета - ") + now.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    page += QStringLiteral("<tr bgcolor=#AAAAAA>\n");
    for (int column : shown)
        page += QStringLiteral("<td>") + Escaped(columns.value(column)) + QStringLiteral("</td>\n");
    page += QStringLiteral("</tr>");
    for (const Row& row : rows) {
        const int32_t colour = RowColour(row, keys);
        const uint32_t bgr = colour == -1 ? 0xFFFFFFu : uint32_t(colour);
        // Colours are held with red in the lowest byte while HTML wants red first, so the bytes
        // are written from the low end up: 0x0000FF becomes #FF0000.
        page += QString::asprintf("<tr bgcolor=#%02X%02X%02X>\n", bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
        for (int column : shown)
            page += QStringLiteral("<td>") + Escaped(row.value(column)) + QStringLiteral("</td>\n");
        page += QStringLiteral("</tr>\n");
    }
    page += QStringLiteral("</table></body></html>");
    return page;
}

}  // namespace jov::database
