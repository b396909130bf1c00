// The two-operand components: results, reaction flags, setters, resend answers and persistence.
#include "tests/components/scalar/scalar_fixture.h"

#include "platform/automation/prop_exchange.h"

namespace scalar_test {
namespace {

struct Case {
    const char* progId;
    float a, b;
    float expected;  // an integer result for kind 0
    std::int32_t kind = jov::kind::kFloat;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.progId << "(" << c.a << ", " << c.b << ")";
}

class TwoOperandResult : public ScalarTest, public ::testing::WithParamInterface<Case> {};

// Both operands arrive, both reactions on: the last value on the output is the result, with the component's label.
TEST_P(TwoOperandResult, SendsResultOfBothOperands) {
    const Case& c = GetParam();
    rig::Instance& component = Make(c.progId);
    component.Send(1, c.a, QStringLiteral("источник"));
    component.Send(2, c.b, QStringLiteral("источник"));
    const rig::Sent* out = component.Last(3);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->kind, c.kind);
    EXPECT_EQ(out->label, HelpString(component));
    if (c.kind == jov::kind::kInteger)
        EXPECT_EQ(out->AsInt(), static_cast<std::int32_t>(c.expected));
    else if (std::isnan(c.expected))
        EXPECT_TRUE(std::isnan(out->AsFloat())) << out->AsFloat();
    else
        EXPECT_EQ(out->AsFloat(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Arithmetic, TwoOperandResult,
    ::testing::Values(
        Case{"JOV.Sum.1", 2.5f, 4, 6.5f}, Case{"JOV.Subtraction.1", 2, 5, -3},
        Case{"JOV.Multiplication.1", 2.5f, -4, -10}, Case{"JOV.Division.1", 7, 2, 3.5f},
        Case{"JOV.Division.1", 7, 0, 0}, Case{"JOV.Division.1", 7, kNaN, 0}, Case{"JOV.DivisionRem.1", 7.9f, 2.5f, 1},
        Case{"JOV.DivisionRem.1", -7, 2, -1}, Case{"JOV.DivisionRem.1", 5, 0.5f, 0},
        Case{"JOV.DivisionRem.1", 5, kNaN, 0}, Case{"JOV.DivisionRem.1", 7, -1.5f, 0},
        // Beyond the 32-bit range: 1e10 is exact in single precision and 1e10 ≡ 1 (mod 3).
        Case{"JOV.DivisionRem.1", 1e10f, 3, 1}, Case{"JOV.DivisionRem.1", -1e10f, 3, -1},
        Case{"JOV.DivisionRem.1", 5, 1e10f, 5}, Case{"JOV.Degree.1", 2, 10, 1024}, Case{"JOV.Degree.1", 9, 0.5f, 3},
        Case{"JOV.Degree.1", -8, 1.0f / 3, kNaN}, Case{"JOV.Degree.1", 0, -1, kInf},
        Case{"JOV.Logarithm.1", 10, 1000, 3}, Case{"JOV.Logarithm.1", 2, 0.25f, -2}, Case{"JOV.Logarithm.1", 1, 5, 0},
        Case{"JOV.Logarithm.1", 0.99995f, 5, 0}, Case{"JOV.Logarithm.1", -2, 8, 0}, Case{"JOV.Logarithm.1", 10, 0, 0}));

// The divisor 3.1415925 makes each angle slightly larger than the exact one.
INSTANTIATE_TEST_SUITE_P(Arctangent, TwoOperandResult,
                         ::testing::Values(Case{"JOV.Atan.1", 1, 1, 45.000004f}, Case{"JOV.Atan.1", -1, 0, 180.000015f},
                                           Case{"JOV.Atan.1", 0, 5, 90}, Case{"JOV.Atan.1", 0, -5, -90},
                                           Case{"JOV.Atan.1", 0, 0, 90}, Case{"JOV.Atan.1", 3, 0, 0}));

INSTANTIATE_TEST_SUITE_P(Tests, TwoOperandResult,
                         ::testing::Values(Case{"JOV.Comparison.1", 2, 2, 1, 0}, Case{"JOV.Comparison.1", 1, 2, 0, 0},
                                           Case{"JOV.Comparison.1", -1, -2, 1, 0},
                                           Case{"JOV.Equal.1", 1.0f, 1.00004f, 1, 0},
                                           Case{"JOV.Equal.1", 1.0f, 1.0002f, 0, 0}, Case{"JOV.Equal.1", 0, 0, 1, 0}));

// One operand against the other's default: 1.0 for most, 0.0 for the product, 0 for the arctangent's Y.
TEST_F(ScalarTest, NewComponentsUseTheDefaultOperand) {
    const struct {
        const char* progId;
        float a, expected;
    } cases[] = {{"JOV.Sum.1", 2.5f, 3.5f},
                 {"JOV.Multiplication.1", 2.5f, 0},
                 {"JOV.Degree.1", 3, 3},
                 {"JOV.Atan.1", -2, 180.000015f}};
    for (const auto& c : cases) {
        rig::Instance& component = Make(c.progId);
        component.Send(1, c.a);
        ASSERT_NE(component.Last(3), nullptr) << c.progId;
        EXPECT_EQ(component.Last(3)->AsFloat(), c.expected) << c.progId;
    }
}

// Subtraction takes a − b whichever input arrived last.
TEST_F(ScalarTest, SubtractionKeepsOperandOrder) {
    rig::Instance& sub = Make("JOV.Subtraction.1");
    sub.Send(2, 5);
    sub.Send(1, 2);
    EXPECT_EQ(sub.Last(3)->AsFloat(), -3);
}

// A value on an input whose flag is off is kept, not sent, and goes out with the next value on the other input.
TEST_F(ScalarTest, ReactionFlagOffKeepsTheOperandSilent) {
    const struct {
        const char* progId;
        const char16_t* flag;
        std::int32_t silentPin;
        float silent, other, expected;
    } cases[] = {{"JOV.Sum.1", u"FirstReaction", 1, 3, 4, 7},
                 {"JOV.Multiplication.1", u"SecondRection", 2, 3, 4, 12},
                 {"JOV.Atan.1", u"SecondReaction", 2, -5, 0, -90}};
    for (const auto& c : cases) {
        rig::Instance& component = Make(c.progId);
        ASSERT_EQ(component.Set(c.flag, false), tv::HResult::Ok) << c.progId;
        component.Send(c.silentPin, c.silent);
        EXPECT_EQ(Count(component, 3), 0u) << c.progId;
        component.Send(3 - c.silentPin, c.other);
        ASSERT_EQ(Count(component, 3), 1u) << c.progId;
        EXPECT_EQ(component.Last(3)->AsFloat(), c.expected) << c.progId;
    }
}

// The arctangent persists nothing; its flags start on and its reaction getters answer true.
TEST_F(ScalarTest, ArctangentStartsWithFlagsOn) {
    rig::Instance& atan = Make("JOV.Atan.1");
    EXPECT_EQ(atan.Get(u"FirstReaction")->ToBool(), true);
    EXPECT_EQ(atan.Get(u"SecondReaction")->ToBool(), true);
    EXPECT_EQ(GetFloat(atan, u"First"), 0);
    EXPECT_EQ(GetFloat(atan, u"Second"), 0);
}

// The setters of most members only store; Comparison and Equality compute and send while running.
TEST_F(ScalarTest, SettersSendOnlyForComparisonAndEqualityWhileRunning) {
    const struct {
        const char* progId;
        bool sendsWhileRunning;
    } cases[] = {{"JOV.Sum.1", false},
                 {"JOV.Subtraction.1", false},
                 {"JOV.Division.1", false},
                 {"JOV.Comparison.1", true},
                 {"JOV.Equal.1", true}};
    for (const auto& c : cases) {
        rig::Instance& component = Make(c.progId);
        component.Set(u"First", 5.0f);
        EXPECT_EQ(Count(component, 3), 0u) << c.progId << " stopped";
        rig_.Run(true);
        component.ClearSent();
        component.Set(u"First", 0.5f);
        EXPECT_EQ(Count(component, 3), c.sendsWhileRunning ? 1u : 0u) << c.progId << " running";
        if (c.sendsWhileRunning) {
            EXPECT_EQ(component.Last(3)->AsInt(), 0) << c.progId;  // 0.5 against 1.0
        }
        rig_.Run(false);
    }
}

// A set operand with its flag off is stored and sent with nothing.
TEST_F(ScalarTest, ComparisonSetterRespectsTheReactionFlag) {
    rig::Instance& cmp = Make("JOV.Comparison.1");
    cmp.Set(u"FirstReaction", false);
    rig_.Run(true);
    cmp.ClearSent();
    cmp.Set(u"First", 7.0f);
    EXPECT_EQ(Count(cmp, 3), 0u);
    cmp.Set(u"Second", 8.0f);
    ASSERT_EQ(Count(cmp, 3), 1u);
    EXPECT_EQ(cmp.Last(3)->AsInt(), 0);
}

TEST_F(ScalarTest, ComparisonIsSilentWhileAnOperandIsNotFinite) {
    rig::Instance& cmp = Make("JOV.Comparison.1");
    cmp.Send(1, kNaN);
    cmp.Send(2, 0);
    cmp.Send(2, -kInf);
    EXPECT_EQ(Count(cmp, 3), 0u);
    cmp.Send(1, 1);
    ASSERT_EQ(Count(cmp, 3), 0u);  // the second operand is still infinite
    cmp.Send(2, 1);
    ASSERT_EQ(Count(cmp, 3), 1u);
    EXPECT_EQ(cmp.Last(3)->AsInt(), 1);
}

TEST_F(ScalarTest, ComparisonRunsInTheSecondGroup) {
    EXPECT_EQ(GetInt(Make("JOV.Comparison.1"), u"QueOnRun"), 2);
    EXPECT_EQ(GetInt(Make("JOV.Equal.1"), u"QueOnRun"), 3);
}

// Sum recomputes on a request; a connected input that stays silent holds the answer back.
TEST_F(ScalarTest, SumAnswersResendOnlyWhenItsInputsAnswer) {
    rig::Instance& sum = Make("JOV.Sum.1");
    rig_.Run(true);
    sum.ClearSent();
    sum.AnswerResend(1, 2);
    sum.RequestResend(3);
    EXPECT_EQ(Count(sum, 3), 1u);  // the answer on pin 1 is sent as it arrives; pin 2 stays silent
    sum.ClearSent();
    sum.AnswerResend(2, 5);
    sum.RequestResend(3);
    ASSERT_NE(sum.Last(3), nullptr);
    EXPECT_EQ(sum.Last(3)->AsFloat(), 7);
}

// With both inputs recorded, the request is answered at once, whatever the flags say.
TEST_F(ScalarTest, SumAnswersResendFromRecordedInputs) {
    rig::Instance& sum = Make("JOV.Sum.1");
    sum.Set(u"FirstReaction", false);
    sum.Set(u"SecondReaction", false);
    sum.Send(1, 2);
    sum.Send(2, 3);
    EXPECT_EQ(Count(sum, 3), 0u);
    sum.RequestResend(3);
    ASSERT_EQ(Count(sum, 3), 1u);
    EXPECT_EQ(sum.Last(3)->AsFloat(), 5);
}

// Subtraction never records its inputs, so a request always goes to its sources; their answers send the result.
TEST_F(ScalarTest, SubtractionResendAsksItsSources) {
    rig::Instance& sub = Make("JOV.Subtraction.1");
    rig_.Run(true);
    sub.ClearSent();
    sub.RequestResend(3);
    EXPECT_EQ(Count(sub, 3), 0u);
    sub.AnswerResend(1, 9);
    sub.AnswerResend(2, 4);
    sub.RequestResend(3);
    ASSERT_NE(sub.Last(3), nullptr);
    EXPECT_EQ(sub.Last(3)->AsFloat(), 5);
}

// Comparison answers with its recorded result once both inputs have a recorded value; Division answers nothing.
TEST_F(ScalarTest, ComparisonResendsItsRecordedResult) {
    rig::Instance& cmp = Make("JOV.Comparison.1");
    rig_.Run(true);
    cmp.Send(1, 3, QStringLiteral("a"));
    cmp.RequestResend(3);
    EXPECT_EQ(Count(cmp, 3), 1u);  // pin 2 has no value, its source does not answer
    cmp.Send(2, 2, QStringLiteral("b"));
    cmp.ClearSent();
    cmp.RequestResend(3);
    ASSERT_EQ(Count(cmp, 3), 1u);
    EXPECT_EQ(cmp.Last(3)->AsInt(), 1);
    EXPECT_EQ(cmp.Last(3)->kind, jov::kind::kInteger);
    EXPECT_EQ(cmp.Last(3)->label, HelpString(cmp));

    // Inputs recorded but no result computed: nothing is resent rather than a 0.
    rig::Instance& silent = Make("JOV.Comparison.1");
    silent.Send(1, kNaN);
    silent.Send(2, 1);
    silent.RequestResend(3);
    EXPECT_EQ(Count(silent, 3), 0u);

    rig::Instance& div = Make("JOV.Division.1");
    div.Send(1, 3);
    div.Send(2, 2);
    div.ClearSent();
    div.RequestResend(3);
    EXPECT_EQ(Count(div, 3), 0u);
}

TEST_F(ScalarTest, PowerPinsAreNamedForNumberAndExponent) {
    const auto& pins = Make("JOV.Degree.1").Pins();
    ASSERT_EQ(pins.size(), 4u);
    EXPECT_EQ(pins[0].shortName, QStringLiteral("Число"));
    EXPECT_EQ(pins[0].description, QStringLiteral("На вход подается число, возводимое в степень"));
    EXPECT_EQ(pins[1].shortName, QStringLiteral("Степень"));
    EXPECT_EQ(pins[1].description, QStringLiteral("На вход подается степень, в которую будет возводиться число"));
    EXPECT_EQ(pins[1].y, 2.0f / 3);
    EXPECT_EQ(pins[2].description, QStringLiteral("На выходе первый операнд в степени второго"));
    EXPECT_EQ(pins[3].number, 4);
    EXPECT_EQ(pins[3].side, jov::PinSide::Bottom);
    EXPECT_EQ(pins[3].type, jov::PinType::IN_MANAGE);
}

TEST_F(ScalarTest, ComparisonOutputIsABoolean) {
    const auto& pins = Make("JOV.Comparison.1").Pins();
    ASSERT_EQ(pins.size(), 4u);
    for (int i : {0, 1}) {
        EXPECT_EQ(pins[i].number, i + 1);
        EXPECT_EQ(pins[i].side, jov::PinSide::Left);
        EXPECT_EQ(pins[i].type, jov::PinType::IN_SIGNAL);
        EXPECT_EQ(pins[i].kind, jov::kind::kFloat);
        EXPECT_EQ(pins[i].x, 0);
    }
    EXPECT_EQ(pins[2].number, 3);
    EXPECT_EQ(pins[2].side, jov::PinSide::Right);
    EXPECT_EQ(pins[2].type, jov::PinType::OUT_BOOL);
    EXPECT_EQ(pins[2].kind, jov::kind::kInteger);
    EXPECT_TRUE(pins[2].flagA);
    EXPECT_FALSE(pins[2].flagB);
    EXPECT_EQ(pins[2].shortName, QStringLiteral("Выход"));
    EXPECT_EQ(pins[2].description, QStringLiteral("На выходе результат сравнения чисел"));
}

// Operands and flags survive a save and a load; the product's defaults are 0.
TEST_F(ScalarTest, MultiplicationSettingsSurviveSaveAndLoad) {
    rig::Instance& saved = Make("JOV.Multiplication.1");
    EXPECT_EQ(GetFloat(saved, u"First"), 0);
    saved.Set(u"First", 2.5f);
    saved.Set(u"Second", -4.0f);
    saved.Set(u"SecondRection", false);
    rig::Instance& loaded = Reloaded(saved);
    EXPECT_EQ(GetFloat(loaded, u"First"), 2.5f);
    EXPECT_EQ(GetFloat(loaded, u"Second"), -4.0f);
    EXPECT_EQ(loaded.Get(u"FirstReaction")->ToBool(), true);
    EXPECT_EQ(loaded.Get(u"SecondRection")->ToBool(), false);
    loaded.Send(1, 3);
    ASSERT_EQ(Count(loaded, 3), 1u);
    EXPECT_EQ(loaded.Last(3)->AsFloat(), -12);
    loaded.Send(2, 2);  // its flag is off
    EXPECT_EQ(Count(loaded, 3), 1u);
}

}  // namespace
}  // namespace scalar_test
