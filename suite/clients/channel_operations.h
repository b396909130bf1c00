// The operations of channel arithmetic as its front-end and its unit program both number them: their names, the
// prefix that names the result channel after the first channel, and the sample-by-sample mathematics. Header-only:
// the front-end names the result that the program makes, so both read the one table.
#pragma once

#include <QString>

#include <algorithm>
#include <array>
#include <cmath>

namespace tv::units::arithmetic {

enum class Operation : int {
    Sum,
    Difference,
    Product,
    Quotient,
    Maximum,
    Minimum,
    Mean,
    Modulus,
    GeometricMean,
};

struct OperationName {
    const char16_t* text;    // as the operator chooses it
    const char16_t* prefix;  // put before the first channel's name to name the result
};

inline constexpr std::array<OperationName, 9> kOperations = {{
    {u"Сложение", u"А+ "},
    {u"Вычитание", u"А- "},
    {u"Умножение", u"А* "},
    {u"Деление", u"А: "},
    {u"Максимум", u"Макс "},
    {u"Минимум", u"Мин "},
    {u"Среднее арифметическое", u"СР "},
    {u"Модуль", u"Мо "},
    {u"Среднее геометрическое", u"СГ "},
}};

// A code outside the table is the last operation.
inline Operation OperationOf(int code) {
    return code >= 0 && code < static_cast<int>(kOperations.size()) ? static_cast<Operation>(code)
                                                                    : Operation::GeometricMean;
}

inline QString OperationText(Operation op) {
    return QString::fromUtf16(kOperations[static_cast<std::size_t>(op)].text);
}

inline QString ResultPrefix(Operation op) {
    return QString::fromUtf16(kOperations[static_cast<std::size_t>(op)].prefix);
}

// The code of an operation's text; the last operation for any other text.
inline Operation OperationOfText(const QString& text) {
    for (std::size_t i = 0; i < kOperations.size(); ++i)
        if (text == QString::fromUtf16(kOperations[i].text)) return static_cast<Operation>(i);
    return Operation::GeometricMean;
}

// One sample of the result before the constants. The modulus is the length of the vector (a, b); the geometric mean
// is taken of the product's magnitude. A quotient by zero, like any result that is not finite, is 0.
inline double Combine(Operation op, double a, double b) {
    double r = 0;
    switch (op) {
        case Operation::Sum:
            r = a + b;
            break;
        case Operation::Difference:
            r = a - b;
            break;
        case Operation::Product:
            r = a * b;
            break;
        case Operation::Quotient:
            r = b != 0 ? a / b : 0;
            break;
        case Operation::Maximum:
            r = std::max(a, b);
            break;
        case Operation::Minimum:
            r = std::min(a, b);
            break;
        case Operation::Mean:
            r = 0.5 * (a + b);
            break;
        case Operation::Modulus:
            r = std::hypot(a, b);
            break;
        case Operation::GeometricMean:
            r = std::sqrt(std::fabs(a * b));
            break;
    }
    return std::isfinite(r) ? r : 0;
}

}  // namespace tv::units::arithmetic
