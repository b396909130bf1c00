// Writing and reading the gramma file.
#include "suite/displays/gramma_file.h"

#include "platform/files/numbers.h"

#include <QStringList>

#include <cmath>

namespace tv::displays {

namespace {

// Turns a GrammaContent into tab-separated text and back. GrammaText() writes the title, the
// comment, the counts, the X range, the spacing, optional X values and then one row per line.
// ParseGramma() insists on the title, reads header rows by their first field until one is unknown,
// and takes the rest as data up to the declared count or the first bad row.
constexpr QStringView kTitle = u"Грамма";
// A file never makes a picture larger than this.
constexpr long long kMostCells = 20'000'000;
constexpr int kMostPoints = 1'000'000;

QString Number(double v) {
    // Nine significant digits bring any float back exactly; a double is rounded to them, so
    // 1234567.891 is written as 1234567.89. Infinities become nan as well.
    return std::isfinite(v) ? QString::number(v, 'g', 9) : QStringLiteral("nan");
}

}  // namespace

QString GrammaText(const GrammaContent& c) {
    QString text = kTitle.toString() + u'\n';
    // Each comment line gets its own mark, so a line break in the comment can't be taken for a
    // header or data row.
    for (const QString& line : c.comment.split(u'\n'))
        text += QStringLiteral("#\t") + line + u'\n';
    text += QStringLiteral("Точек\t%1\nСтрок\t%2\n").arg(c.points).arg(c.lines.size());
    text += QStringLiteral("X\t") + Number(c.xFirst) + u'\t' + Number(c.xLast) + u'\n';
    text += QStringLiteral("Шаг\t") + Number(c.spacing) + u'\n';
    if (!c.markup.empty()) {
        text += QStringLiteral("Разметка");
        for (float v : c.markup)
            text += u'\t' + Number(v);
        text += u'\n';
    }
    for (const auto& line : c.lines) {
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (i > 0) text += u'\t';
            text += Number(line[i]);
        }
        text += u'\n';
    }
    return text;
}

std::optional<GrammaContent> ParseGramma(QStringView text) {
    const QList<QStringView> rows = text.split(u'\n');
    if (rows.isEmpty() || rows[0].trimmed() != kTitle) return std::nullopt;
    GrammaContent c;
    // Stays -1 when the file has no line count, which is refused below; a declared 0 is accepted
    // and gives a picture without lines.
    long long declared = -1;
    qsizetype at = 1;
    for (; at < rows.size(); ++at) {
        const QStringView row = rows[at].trimmed();
        const QList<QStringView> f = row.split(u'\t');
        if (row.startsWith(u'#')) {
            // The first two characters, the mark and its tab, are cut from the untrimmed row,
            // which keeps the comment's own spaces.
            c.comment += (c.comment.isEmpty() ? QString() : QStringLiteral("\n")) + rows[at].mid(2).toString();
        } else if (f[0] == u"Точек" && f.size() > 1) {
            c.points = ParseIntegerAs<int>(f[1]).value_or(0);
        } else if (f[0] == u"Строк" && f.size() > 1) {
            declared = ParseInteger(f[1]).value_or(0);
        } else if (f[0] == u"X" && f.size() > 2) {
            c.xFirst = ParseNumber(f[1]).value_or(0), c.xLast = ParseNumber(f[2]).value_or(1);
        } else if (f[0] == u"Шаг" && f.size() > 1) {
            c.spacing = ParseNumber(f[1]).value_or(1);
        } else if (f[0] == u"Разметка") {
            for (qsizetype i = 1; i < f.size() && i <= kMostPoints; ++i)
                c.markup.push_back(static_cast<float>(ParseNumber(f[i]).value_or(NAN)));
        } else {
            // The first unknown row ends the header; at stays on it, so the loop below reads it as
            // the first data row.
            break;
        }
    }
    if (c.points <= 0 || c.points > kMostPoints || declared < 0) return std::nullopt;
    // A bad spacing or X range is replaced by a default and doesn't cost the whole file; users of
    // the content can divide by the spacing.
    if (!std::isfinite(c.spacing) || c.spacing <= 0) c.spacing = 1;
    if (!std::isfinite(c.xFirst) || !std::isfinite(c.xLast)) c.xFirst = 0, c.xLast = 1;
    // The cell limit is shared out by line length: 1,000 points allow 20,000 lines, 1,000,000
    // points allow 20.
    const long long most = std::min(declared, kMostCells / c.points);
    for (; at < rows.size() && static_cast<long long>(c.lines.size()) < most; ++at) {
        const QList<QStringView> f = rows[at].trimmed().split(u'\t');
        // A line cut short or not of numbers ends the picture.
        if (f.size() != c.points) break;
        std::vector<float> line(static_cast<std::size_t>(c.points));
        bool ok = true;
        for (int i = 0; i < c.points && ok; ++i) {
            const auto v = ParseNumber(f[i]);
            ok = v.has_value();
            line[static_cast<std::size_t>(i)] = static_cast<float>(v.value_or(0));
        }
        if (!ok) break;
        c.lines.push_back(std::move(line));
    }
    // X values are matched to points by index, so a set of another length is dropped whole and the
    // even X range applies.
    if (c.markup.size() != static_cast<std::size_t>(c.points)) c.markup.clear();
    return c;
}

}  // namespace tv::displays
