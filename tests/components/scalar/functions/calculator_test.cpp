// The ten-operation calculator: each operation's result and domain, names, and the reset input.
#include "tests/components/scalar/scalar_fixture.h"

namespace scalar_test {
namespace {

struct CalcCase {
    const char* operation;
    float a, b, expected;
};

// GoogleTest finds this overload by argument type and uses it to show the parameter in messages;
// without it the struct would appear as raw bytes.
void PrintTo(const CalcCase& c, std::ostream* os) {
    *os << c.operation << "(" << c.a << ", " << c.b << ")";
}

class CalculatorResult : public ScalarTest, public ::testing::WithParamInterface<CalcCase> {};

TEST_P(CalculatorResult, SendsTheOperationOfBothInputs) {
    const CalcCase& c = GetParam();
    rig::Instance& calc = Make("JOV.Calc.1");
    // The operation is set before the inputs so that the last result uses it. The first input may
    // already send a result with the default second operand, so the test reads only the last one.
    calc.Set(u"Operation", c.operation);
    calc.Send(1, c.a);
    calc.Send(2, c.b);
    const rig::Sent* out = calc.Last(3);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->kind, jov::kind::kFloat);
    EXPECT_EQ(out->label, HelpString(calc));
    // NaN never compares equal to itself, so an expected NaN needs its own check.
    if (std::isnan(c.expected))
        EXPECT_TRUE(std::isnan(out->AsFloat())) << out->AsFloat();
    else
        EXPECT_FLOAT_EQ(out->AsFloat(), c.expected);
}

// Operands outside an operation's domain give 0, as with division by 0 or NaN, a logarithm to base
// 1, or a root of -8. Maximum and Minimum treat a NaN second operand differently: the first
// returns NaN, the second keeps 2. Module is the vector length, so 3 and 4 give the root of 9 +
// 16, which is 5.
INSTANTIATE_TEST_SUITE_P(
    Operations, CalculatorResult,
    ::testing::Values(CalcCase{"Addition", 2, 3, 5}, CalcCase{"Subtraction", 2, 5, -3},
                      CalcCase{"Multiplication", 2.5f, -4, -10}, CalcCase{"Division", 7, 2, 3.5f},
                      CalcCase{"Division", 7, 0, 0}, CalcCase{"Division", 7, kNaN, 0}, CalcCase{"Degree", 2, 10, 1024},
                      CalcCase{"Logarithm", 8, 2, 3}, CalcCase{"Logarithm", 8, 1, 0}, CalcCase{"Logarithm", -8, 2, 0},
                      CalcCase{"Root", 27, 3, 3}, CalcCase{"Root", -8, 3, 0}, CalcCase{"Root", 8, 0, 0},
                      CalcCase{"Maximum", 2, kNaN, kNaN}, CalcCase{"Maximum", 2, 1, 2}, CalcCase{"Minimum", 2, kNaN, 2},
                      CalcCase{"Minimum", 2, 1, 1}, CalcCase{"Module", 3, 4, 5}, CalcCase{"Module", -3, -4, 5}));

TEST_F(ScalarTest, CalculatorNamesItsOperations) {
    rig::Instance& calc = Make("JOV.Calc.1");
    EXPECT_EQ(calc.Get(u"Operation")->ToText(), u"Addition");
    calc.Set(u"Operation", "Root");
    EXPECT_EQ(calc.Get(u"Operation")->ToText(), u"Root");
    // Names are case-sensitive; anything else is the vector length.
    calc.Set(u"Operation", "addition");
    EXPECT_EQ(calc.Get(u"Operation")->ToText(), u"Module");
}

TEST_F(ScalarTest, CalculatorStartsWithOperandsOfOne) {
    rig::Instance& calc = Make("JOV.Calc.1");
    // Only the first input is sent, so the result 3 + 1 = 4 reveals the default of the second.
    calc.Send(1, 3);
    ASSERT_NE(calc.Last(3), nullptr);
    EXPECT_EQ(calc.Last(3)->AsFloat(), 4);
}

TEST_F(ScalarTest, CalculatorResetClearsWithoutSending) {
    rig::Instance& calc = Make("JOV.Calc.1");
    calc.Send(2, 7);
    // The 7 has already sent a result, which must not count against the reset.
    calc.ClearSent();
    calc.SendInt(4, 0);
    EXPECT_EQ(Count(calc, 3), 0u);
    EXPECT_EQ(GetFloat(calc, u"First"), 0);
    EXPECT_EQ(GetFloat(calc, u"Second"), 0);
    calc.Send(1, 5);
    // The reset leaves operands of 0, not the initial 1, so the sum is 5 and not 6.
    EXPECT_EQ(calc.Last(3)->AsFloat(), 5);
}

TEST_F(ScalarTest, CalculatorReactionOffKeepsTheResultUnsent) {
    rig::Instance& calc = Make("JOV.Calc.1");
    calc.Set(u"FirstReaction", false);
    calc.Send(1, 10);
    EXPECT_EQ(Count(calc, 3), 0u);
    // The 10 was stored although it sent nothing, so the second input gives 10 + 1 = 11.
    calc.Send(2, 1);
    EXPECT_EQ(calc.Last(3)->AsFloat(), 11);
    // No input is recorded, so a resend request gets nothing.
    calc.ClearSent();
    calc.RequestResend(3);
    EXPECT_EQ(Count(calc, 3), 0u);
}

}  // namespace
}  // namespace scalar_test
