// Formulas and table text of the deterministic array.
#include "components/array/common/det_array_math.h"

#include "platform/files/numbers.h"

#include <QList>

#include <algorithm>
#include <cmath>

namespace jov::array {

// Turns a formula description into sampled arrays and converts a two-column table between text and
// rows. MakeFormulaArrays spaces x evenly and calls FormulaValue for each y, while ParseTableText
// and TableText are opposite directions of one tab and newline format. The functions share no
// state, so they can be called in any order.
float FormulaValue(const Formula& f, float x) {
    switch (f.form) {
        case FormType::Polynomia:
            return f.a * x * x + f.b * x + f.c;
        case FormType::Exponent:
            return static_cast<float>(std::exp(static_cast<double>(x * f.k)));
        case FormType::OctaveRange:
            // For x = 10 the exponent is 3 and the result 1000; the next case halves the exponent
            // to 1.5, about 31.6.
            return static_cast<float>(std::pow(10.0, static_cast<double>(x * 3.0f / 10.0f)));
        case FormType::SemiOctaveRange:
            return static_cast<float>(std::pow(10.0, static_cast<double>(x * 3.0f / 20.0f)));
        case FormType::ThirdOctaveRange:
            return static_cast<float>(std::pow(10.0, static_cast<double>(x / 10.0f)));
        case FormType::SixOctaveRange:
            return static_cast<float>(std::pow(10.0, static_cast<double>(x / 20.0f)));
        case FormType::TwelveOctaveRange:
            return static_cast<float>(std::pow(10.0, static_cast<double>(x / 40.0f)));
        case FormType::Table:
        case FormType::File:
            break;
    }
    return 0;
}

std::size_t MakeFormulaArrays(const Formula& f, std::span<float> x, std::span<float> y) {
    // A negative quantity is raised to 0 before the cast, which would otherwise wrap it to a huge
    // count.
    const std::size_t n = std::min({static_cast<std::size_t>(std::max(f.quantity, 0)), x.size(), y.size()});
    // One element is the start alone; there is no step to divide out.
    const float step = f.quantity > 1 ? (f.finish - f.start) / static_cast<float>(f.quantity - 1) : 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        // Multiplying by i keeps rounding errors from adding up. The step comes from quantity, not
        // n, so short spans cut the range off instead of squeezing it: 0 to 10 in 5 gives 0, 2.5,
        // 5 and so on.
        x[i] = static_cast<float>(i) * step + f.start;
        y[i] = FormulaValue(f, x[i]);
    }
    return n;
}

std::vector<TableRow> ParseTableText(QStringView text) {
    std::vector<TableRow> rows;
    for (const QStringView line : text.split(u'\n')) {
        if (line.isEmpty()) continue;
        const qsizetype tab = line.indexOf(u'\t');
        TableRow row{static_cast<float>(tv::LeadingNumber(line.left(tab < 0 ? line.size() : tab))), 0};
        if (tab >= 0) {
            // A second tab ends y, so "1\t2\t3" gives (1, 2).
            const QStringView rest = line.mid(tab + 1);
            row.y = static_cast<float>(
                tv::LeadingNumber(rest.left(rest.indexOf(u'\t') < 0 ? rest.size() : rest.indexOf(u'\t'))));
        }
        rows.push_back(row);
    }
    return rows;
}

QString TableText(std::span<const TableRow> rows) {
    QString text;
    for (const TableRow& row : rows)
        text += tv::FormatFixed(row.x) + u'\t' + tv::FormatFixed(row.y) + u'\n';
    return text;
}

}  // namespace jov::array
