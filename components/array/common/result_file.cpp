// Reading and writing result files.
#include "components/array/common/result_file.h"

#include "platform/files/numbers.h"
#include "platform/files/text_files.h"

#include <algorithm>

namespace jov::array {
namespace {

// Calls `line(text, ending)` for every line of the text; `ending` is the line break that ends it, empty for a last
// line without one. An empty piece after the last line break is no line.
template <class Line>
void ForEachLine(QStringView text, Line&& line) {
    // For "a\nb" the calls are ("a", "\n") and then ("b", ""); an empty text makes no call. The
    // walk cannot be stopped from inside `line`, so a caller that has enough must ignore the rest
    // itself.
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype end = text.indexOf(u'\n', start);
        if (end < 0) {
            line(text.mid(start), QStringView());
            return;
        }
        // The break travels apart from the line, so that ConvertToTabularText can rewrite the line
        // and put the same break back after it.
        line(text.mid(start, end - start), text.mid(end, 1));
        start = end + 1;
    }
}

// Field `index` of a tab-separated line, or nothing when the line has no such field.
std::optional<QStringView> Field(QStringView line, qsizetype index) {
    // In "1\t2\t3", field 1 starts at 2 and ends before the tab at 3, which gives "2". A line that
    // ends in a tab has an empty last field, which differs from having no field.
    qsizetype start = 0;
    for (qsizetype i = 0; i < index; ++i) {
        const qsizetype tab = line.indexOf(u'\t', start);
        if (tab < 0) return std::nullopt;
        start = tab + 1;
    }
    const qsizetype tab = line.indexOf(u'\t', start);
    return line.mid(start, tab < 0 ? -1 : tab - start);
}

}  // namespace

bool IsResultDataLine(QStringView line) {
    if (line.isEmpty()) return false;
    const auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    // The size test comes before line[1] is read, since a lone "-" has no second character. "-5"
    // is data; "-a", "+5", ".5" and " 5" are header text.
    return digit(line[0]) || (line[0] == u'-' && line.size() > 1 && digit(line[1]));
}

bool IsTabularResultText(QStringView text) {
    bool data = false;
    bool tabular = true;
    // A text without a data line stays tabular, the empty text included. Once data has begun, an
    // empty line counts as header text too, so "1\t2\n\n3\t4" is not tabular.
    ForEachLine(text, [&](QStringView line, QStringView) {
        if (IsResultDataLine(line)) {
            data = true;
            if (!line.contains(u'\t')) tabular = false;
        } else if (data) {
            tabular = false;
        }
    });
    return tabular;
}

bool IsTabularResultFile(const QString& path) {
    const std::optional<QString> text = tv::ReadTextFileUtf8(path);
    return !text || IsTabularResultText(*text);
}

std::optional<QString> ConvertToTabularFileText(const QString& path) {
    const std::optional<QString> text = tv::ReadTextFileUtf8(path);
    if (!text) return std::nullopt;
    return ConvertToTabularText(*text);
}

QString ConvertToTabularText(QStringView text) {
    QString out;
    out.reserve(text.size() + text.size() / 4);
    // The running number goes on across the whole text and does not restart at each line.
    int k = 0;
    ForEachLine(text, [&](QStringView line, QStringView ending) {
        if (IsResultDataLine(line) && !line.contains(u'\t')) {
            if (line.contains(u' ')) {
                // The row starts with its own line break, so "5 7\n" becomes "\n1\t5\n2\t7\n".
                // ParseResultText passes over the empty line this leaves in front, as it is not a
                // data line.
                out += u'\n' + QString::number(++k) + u'\t';
                for (const QChar c : line) {
                    if (c == u' ')
                        out += u'\n' + QString::number(++k) + u'\t';
                    else
                        out += c;
                }
            } else {
                out += QString::number(++k) + u'\t';
                out += line;
            }
        } else {
            out += line;
        }
        out += ending;
    });
    return out;
}

std::size_t ParseResultText(QStringView text, std::span<float> x, std::span<float> y, int column) {
    const std::size_t room = std::min({x.size(), y.size(), kResultFileCapacity});
    // A negative column selects the usual Y, field 1; column 0 takes X itself as Y.
    const qsizetype yField = column < 0 ? 1 : column;
    std::size_t taken = 0;
    ForEachLine(text, [&](QStringView line, QStringView) {
        if (taken >= room || !IsResultDataLine(line)) return;
        // Field 0 needs no tab before it and so exists in any line, which makes the dereference
        // valid.
        const auto xScanned = tv::ScanNumber(*Field(line, 0));
        float yValue = 0;
        if (xScanned) {
            std::optional<QStringView> field = Field(line, yField);
            // A line too short for the wanted column falls back to its first Y: for column 3,
            // "1\t2" gives 2.
            if (!field) field = Field(line, 1);
            if (field) yValue = static_cast<float>(tv::LeadingNumber(*field));
        }
        // A data line whose X does not scan still takes a place, as the point (0, 0), so the count
        // follows the data lines and not the numbers that could be read.
        x[taken] = xScanned ? static_cast<float>(xScanned->value) : 0.0f;
        y[taken] = yValue;
        ++taken;
    });
    return taken;
}

std::optional<std::size_t> ReadResultFile(const QString& path, ResultFileKind kind, int column, std::span<float> x,
                                          std::span<float> y) {
    std::optional<QString> text = tv::ReadTextFileUtf8(path);
    if (!text || text->isEmpty()) return std::nullopt;
    // The form is judged on the whole text, before any line limit. A converted text is parsed in
    // full; only a ".dtn" that is already tabular is read again, up to the limit.
    if (!IsTabularResultText(*text)) {
        *text = ConvertToTabularText(*text);
    } else if (kind == ResultFileKind::Dtn) {
        *text = tv::ReadTextFileLines(path, kDtnLineLimit);
    }
    const std::size_t count = ParseResultText(*text, x, y, column);
    if (count == 0) return std::nullopt;
    return count;
}

QString ResultFileHeader(const QString& title, const QDateTime& when) {
    // An invalid time is replaced part by part, so the header keeps its three lines in either
    // case. The hour is padded with a blank, minute and second with a zero, as in " 9:05:07".
    const bool valid = when.isValid();
    const QDate date = when.date();
    const QTime time = when.time();
    return title + u'\n' +
           QStringLiteral("Дата:   %1-%2-%3\n")
               .arg(valid ? date.day() : 0, 2, 10, QChar(u'0'))
               .arg(valid ? date.month() : 0, 2, 10, QChar(u'0'))
               .arg(valid ? date.year() : 0, 4) +
           QStringLiteral("Время:  %1:%2:%3\n")
               .arg(valid ? time.hour() : -1, 2)
               .arg(valid ? time.minute() : -1, 2, 10, QChar(u'0'))
               .arg(valid ? time.second() : -1, 2, 10, QChar(u'0'));
}

void AppendResultRow(QString& text, std::span<const double> values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The tab goes between values only, since one at the end would add an empty field to the
        // row.
        if (i > 0) text += u'\t';
        text += tv::FormatFixed(values[i]);
    }
    text += u'\n';
}

bool WriteResultFile(const QString& path, const QString& text, QString* error) {
    return tv::WriteTextFile(path, text, tv::TextEncoding::Utf8WithBom, tv::LineEnds::CrLf, error);
}

}  // namespace jov::array
