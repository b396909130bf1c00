// What the table logger and viewer makes of the rows it holds: which columns it shows, the colour of a row by its
// keywords, the texts of its output pins, the stored column widths and the HTML page that it prints.
#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace jov::database {

using Row = QStringList;

// The six keyword lists in the order they are tried (warning keys 1 to 3, then error keys 1 to 3) with their
// colours (0x00BBGGRR).
struct RowKeys {
    std::array<QStringList, 6> words;
    std::array<int32_t, 6> colours{};
};

// The keywords of a key text: its pieces cut at ";", the empty ones left out (an empty keyword would be in every
// cell).
QStringList KeyWords(const QString& key);

// A row's colour: the first cell from the second on that holds a keyword, tried key by key; -1 when none does.
int32_t RowColour(const Row& row, const RowKeys& keys);

// The list's colours of a shown item: its row colour, or white and light grey by turns; the text in the inverse.
struct ItemColours {
    uint32_t background;  // 0x00BBGGRR
    uint32_t text;
};
ItemColours ListItemColours(int32_t rowColour, int item);

// Indices of the columns that are shown: all but the key columns unless those are shown too.
std::vector<int> ShownColumns(const QStringList& columns, const QStringList& keys, bool showKeys);

// A column's default width in the list: (width - 20) / (count - 1), with a count of at least 2.
int DefaultColumnWidth(int clientWidth, int columnCount);

// The stored widths: each "%d" followed by ";"; a last width without ";" is not read.
QList<int32_t> ParseColumnWidths(const QString& text);
QString FormatColumnWidths(const QList<int32_t>& widths);

// The texts of the output pins: a row as its cells each followed by the delimiter, trailing delimiter characters
// removed; the column's values of the newest rows, oldest first, each followed by the delimiter.
QString TrimDelimiter(QString text, const QString& delimiter);
QString RowText(const Row& row, const QString& delimiter, int firstCell = 0);
// With `trim`, the trailing delimiter characters are removed (the text sent at a table change).
std::optional<QString> ColumnText(const QStringList& columns, const std::vector<Row>& rows, const QString& column,
                                  uint32_t limit, const QString& delimiter, bool trim);
// The new rows of an automatic update, oldest first; none when there are more new rows than fetched.
QStringList NewRowTexts(const std::vector<Row>& rows, int newCount, const QString& delimiter);

// Seconds since 1970 of a time stamp cell read by its fixed positions as local time; nothing when it is no stamp.
std::optional<int32_t> StampSeconds(const QString& cell);

// The printed page: title, header row and every shown row, its background the row's colour (white when none).
QString HtmlReport(const QStringList& columns, const std::vector<Row>& rows, const std::vector<int>& shown,
                   const RowKeys& keys, const QDateTime& now);

}  // namespace jov::database
