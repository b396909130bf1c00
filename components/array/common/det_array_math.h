// The deterministic array's own arrays: a table of (x, y) rows kept as text, and formulas over an evenly spaced X.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace jov::array {

// Where the arrays come from, as stored projects number it; 2 to 8 are formulas.
enum class FormType : std::int32_t {
    Table = 0,
    File,
    Polynomia,
    Exponent,
    OctaveRange,
    SemiOctaveRange,
    ThirdOctaveRange,
    SixOctaveRange,
    TwelveOctaveRange,
};

inline constexpr bool IsFormula(FormType form) {
    return form >= FormType::Polynomia && form <= FormType::TwelveOctaveRange;
}

struct Formula {
    FormType form = FormType::Polynomia;
    std::int32_t quantity = 0;
    float start = 0, finish = 0;
    float a = 0, b = 0, c = 0;  // of a x^2 + b x + c
    float k = 1;                // of e^(k x)
};

// Y at one X: the polynomial in single precision; for the other forms the exponent in single precision and the
// power in double, rounded to float.
float FormulaValue(const Formula& formula, float x);

// quantity elements from start to finish (a single one at start), at most as many as x and y hold; answers the count.
std::size_t MakeFormulaArrays(const Formula& formula, std::span<float> x, std::span<float> y);

struct TableRow {
    float x = 0;
    float y = 0;
    bool operator==(const TableRow&) const = default;
};

// One row per non-empty line: x from the text before the first tab, y from the field after it, 0 where either is
// missing or is no number.
std::vector<TableRow> ParseTableText(QStringView text);
// "%f\t%f\n" per row.
QString TableText(std::span<const TableRow> rows);

}  // namespace jov::array
