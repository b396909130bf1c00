// The formula language of formula channels: precedence, functions, channels by name, and the errors it reports.
#include "suite/units/programs/formula_expression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using tv::units::FormulaExpression;

// The formula at t = 0.25 with [a] = 3 and [b] = -2 (when it reads them, in the order it names them).
double At(const QString& text) {
    // Filled by Parse on failure, and printed so that a formula that should parse tells why it did
    // not.
    FormulaExpression::Error error;
    const FormulaExpression f = FormulaExpression::Parse(text, &error);
    EXPECT_TRUE(f.Valid()) << text.toStdString() << ": " << error.message.toStdString();
    const double times[] = {0.25};
    // One single-sample block per name, in the order of f.Channels(), because Evaluate matches the
    // views to the channels by position. Any name but «a» reads -2.
    std::vector<std::vector<float>> values;
    for (const QString& name : f.Channels())
        values.push_back({name == u"a" ? 3.0f : -2.0f});
    // The views point into values, which must neither change nor go away before Evaluate returns.
    std::vector<std::span<const float>> views(values.begin(), values.end());
    // None of the expected results is -999, so an Evaluate that writes nothing fails the
    // comparison.
    float out = -999;
    f.Evaluate(times, views, std::span<float>(&out, 1));
    return out;
}

// Results that are infinite, not a number or too large for a float come out as 0, so a channel
// never carries such values.
TEST(FormulaExpression, ComputesAsWritten) {
    const double pi = std::numbers::pi;
    // The less obvious sums: -2 ^ 2 is -(2 ^ 2); function names ignore case and lg is to base ten,
    // so the fourth function row is 4 + 1 + 3 + 1 = 9; the sign row is -1 + 2 + 3 = 4.
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"1 + 2 * 3", 7},
        {"(1 + 2) * 3", 9},
        {"8 / 4 / 2", 1},
        {"10 - 4 - 3", 3},
        {"2 ^ 3 ^ 2", 512},  // right to left
        {"-2 ^ 2", -4},
        {"2 ^ -1", 0.5},
        {"1.5e2 + .5", 150.5},
        {"t", 0.25},
        {"sin(2 * pi * t)", 1},
        {"SQRT(16) + Abs(-1) + lg(1000) + ln(e)", 9},
        {"max([a], [b]) * min([a], [b])", -6},
        {"pow(2, 10) + atan2(1, 1)", 1024 + pi / 4},
        {"[a] * [b] + [a]", -3},  // a channel named twice is read once
        {"sign(-3) + floor(2.7) + ceil(2.2)", 4},
        {"1 / 0", 0},      // not finite
        {"sqrt([b])", 0},  // not a number
        {"exp(1000)", 0},  // beyond a float too
    };
    // The tolerance is 1e-5 up to a magnitude of 1 and relative above it, as a float holds fewer
    // decimals of a large number: 512 may be off by about 0.005.
    for (const auto& c : cases)
        EXPECT_NEAR(At(QString::fromUtf8(c.text)), c.expected, 1e-5 * std::max(1.0, std::fabs(c.expected))) << c.text;
}

// Names come in order of first appearance. Blanks at the ends inside the brackets are dropped
// while inner ones stay, and the caller may pass no error record.
TEST(FormulaExpression, NamesTheChannelsItReadsOnce) {
    const FormulaExpression f =
        FormulaExpression::Parse(QStringLiteral("[Тон 50 Гц] - 2*[ Шум ] + [Тон 50 Гц]"), nullptr);
    EXPECT_EQ(f.Channels(), (std::vector<QString>{QStringLiteral("Тон 50 Гц"), QStringLiteral("Шум")}));
}

TEST(FormulaExpression, EvaluatesAWholeBlock) {
    const FormulaExpression f = FormulaExpression::Parse(QStringLiteral("[x] * t + 1"), nullptr);
    const double times[] = {0, 1, 2, 3};
    const std::vector<float> x = {5, 6, 7, 8};
    const std::span<const float> views[] = {x};
    // Evaluate fills a block supplied by the caller, here one value per time.
    std::vector<float> out(4);
    f.Evaluate(times, views, out);
    // Sample by sample: 5*0+1, 6*1+1, 7*2+1, 8*3+1. Small whole numbers are exact in a float, so
    // plain equality will do.
    EXPECT_EQ(out, (std::vector<float>{1, 7, 15, 25}));
}

// Positions count from 0. Text that ends too early is reported at its end («(1 + 2» gives 6), an
// unclosed channel name at its opening bracket, and a wrong number of arguments at the function's
// name.
TEST(FormulaExpression, TellsWhereAndWhyAFormulaFails) {
    const struct {
        const char* text;
        int position;
        const char* message;
    } cases[] = {
        {"", 0, "Формула пуста"},
        {"   ", 3, "Формула пуста"},
        {"1 +", 3, "Формула обрывается"},
        {"(1 + 2", 6, "Нет закрывающей скобки «)»"},
        {"2 * [Тон", 4, "Нет закрывающей скобки «]»"},
        {"[ ] + 1", 0, "Пустое имя канала"},
        {"1 2", 2, "Лишний знак «2»"},
        {"x + 1", 0, "Неизвестное имя «x»"},
        {"sin 1", 4, "После «sin» ожидается «(»"},
        {"max(1)", 0, "Функции «max» нужно аргументов: 2"},
        {"sin(1, 2)", 0, "Функции «sin» нужно аргументов: 1"},
        {"2 * #", 4, "Ожидается число, имя или «(», а не «#»"},
        {".", 0, "Неверное число «.»"},
    };
    for (const auto& c : cases) {
        FormulaExpression::Error error;
        const FormulaExpression f = FormulaExpression::Parse(QString::fromUtf8(c.text), &error);
        EXPECT_FALSE(f.Valid()) << c.text;
        EXPECT_EQ(error.position, c.position) << c.text;
        // Only the start of the message is fixed; whatever follows it is free to change.
        EXPECT_TRUE(error.message.startsWith(QString::fromUtf8(c.message)))
            << c.text << ": " << error.message.toStdString();
    }
}

}  // namespace
