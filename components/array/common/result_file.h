// The result file (".dtu", ".dtn"): the system's plain exchange format for arrays. A UTF-8 text with a free header,
// then rows of tab-separated numbers: X first, then one or more Y columns. Writers and readers of every family use
// these functions, so that the format and its reading rules live in one place.
#pragma once

#include <QDateTime>
#include <QString>

#include <cstddef>
#include <optional>
#include <span>

namespace jov::array {

// No reader takes more data lines than a host buffer holds.
inline constexpr std::size_t kResultFileCapacity = 500000;
// A tabular ".dtn" is read up to this line, exclusive.
inline constexpr int kDtnLineLimit = 50000;

// A data line begins with a digit, or with a minus sign and a digit (a negative X). Every other line is header text.
bool IsResultDataLine(QStringView line);

// Every data line holds a tab and no header line follows the first data line. Lines are whole lines.
bool IsTabularResultText(QStringView text);

// The same test made on a file; a file that cannot be read counts as tabular (reading it then yields nothing).
bool IsTabularResultFile(const QString& path);

// A text that is not tabular, rewritten so that it is: a data line without tabs becomes rows of a running number k
// (from 1), a tab and the value, one row for each blank-separated value; other lines stay as they are.
QString ConvertToTabularText(QStringView text);
// The same for a file; nothing when it cannot be read.
std::optional<QString> ConvertToTabularFileText(const QString& path);

// Fills x and y from the data lines of the text, in order, and answers how many were taken (at most the room in
// both spans). Y is field `column` of a line that has more fields than that, else field 1; a Y that is not a
// number, or a line with only an X, gives 0.
std::size_t ParseResultText(QStringView text, std::span<float> x, std::span<float> y, int column);

enum class ResultFileKind { Dtu, Dtn };

// Reads a result file by the rules above: a tabular file as it stands (a ".dtn" up to its 49,999th line), any other
// after conversion. Nothing when the file cannot be read or holds no data line.
std::optional<std::size_t> ReadResultFile(const QString& path, ResultFileKind kind, int column, std::span<float> x,
                                          std::span<float> y);

// The first three lines of a result file: the title, then "Дата:   dd-mm-yyyy" and "Время:  hh:mm:ss" of `when`
// (its day, month and year read 0, and its hour, minute and second -1, when it is not a valid time).
QString ResultFileHeader(const QString& title, const QDateTime& when);

// One data row, "%f\t%f..." with a line break.
void AppendResultRow(QString& text, std::span<const double> values);

// Writes the text as a result file: UTF-8 with a byte-order mark and CR LF line ends, written aside and renamed over
// the old file. False, with the reason in *error if given, when the file was not written.
[[nodiscard]] bool WriteResultFile(const QString& path, const QString& text, QString* error = nullptr);

}  // namespace jov::array
