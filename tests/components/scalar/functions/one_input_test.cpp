// The one-input functions: results by member and setting, domains, property rules and resend answers.
#include "tests/components/scalar/scalar_fixture.h"

#include <utility>

namespace scalar_test {
namespace {

struct FunctionCase {
    const char* progId;
    // The settings are applied in this order before the input is sent; a variant lets one list mix
    // texts and numbers.
    std::vector<std::pair<const char*, tv::Variant>> settings;
    float input;
    float expected;  // an integer for kind 0
    // Cases that expect an integer pass 0 here, which makes the test compare with AsInt instead of
    // AsFloat.
    std::int32_t kind = jov::kind::kFloat;
};

void PrintTo(const FunctionCase& c, std::ostream* os) {
    *os << c.progId;
    for (const auto& [name, value] : c.settings)
        *os << " " << name << "=" << value.ToText().value_or(QString()).toStdString();
    *os << " (" << c.input << ")";
}

class FunctionResult : public ScalarTest, public ::testing::WithParamInterface<FunctionCase> {};

TEST_P(FunctionResult, SendsTheFunctionOfItsInput) {
    const FunctionCase& c = GetParam();
    rig::Instance& f = Make(c.progId);
    for (const auto& [name, value] : c.settings)
        f.Set(QString::fromUtf8(name), value);
    // The input goes in after all settings, because the result is computed from the settings in
    // force when a value arrives.
    f.Send(1, c.input);
    const rig::Sent* out = f.Last(2);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->kind, c.kind);
    EXPECT_EQ(out->label, HelpString(f));
    // The expected value is held as a float for both kinds, so it is cast back for the exact
    // integer comparison; the integers used here are 0 and 1.
    if (c.kind == jov::kind::kInteger)
        EXPECT_EQ(out->AsInt(), static_cast<std::int32_t>(c.expected));
    else if (std::isnan(c.expected))
        EXPECT_TRUE(std::isnan(out->AsFloat())) << out->AsFloat();
    else
        EXPECT_FLOAT_EQ(out->AsFloat(), c.expected);
}

// Any nonzero input counts as true: 5 gives 0, and 0 gives 1. Module is the absolute value and
// passes infinity on.
INSTANTIATE_TEST_SUITE_P(Simple, FunctionResult,
                         ::testing::Values(FunctionCase{"JOV.LogicalNot.1", {}, 0, 1, 0},
                                           FunctionCase{"JOV.LogicalNot.1", {}, 5, 0, 0},
                                           FunctionCase{"JOV.Module.1", {}, -2.5f, 2.5f},
                                           FunctionCase{"JOV.Module.1", {}, -kInf, kInf}));

// Degrees are the default, so the same 30 gives 0.5 without a setting and about -0.988 as radians.
// Inputs of the inverse functions are limited to -1..1 first: 2 counts as 1 and gives 0, and -7
// counts as -1 and gives -90. NaN has to pass through this limit unchanged.
INSTANTIATE_TEST_SUITE_P(Angles, FunctionResult,
                         ::testing::Values(FunctionCase{"JOV.Sinus.1", {}, 30, 0.5f},
                                           FunctionCase{"JOV.Sinus.1", {{"AngleType", "radians"}}, 30, -0.98803162f},
                                           FunctionCase{"JOV.Tangent.1", {}, 45, 1},
                                           FunctionCase{"JOV.Tangent.1", {{"AngleType", "radians"}}, 1, 1.5574077f},
                                           FunctionCase{"JOV.Arccosinus.1", {}, 2, 0},
                                           FunctionCase{"JOV.Arccosinus.1", {}, -1, 180},
                                           FunctionCase{"JOV.Arccosinus.1", {{"AngleType", "radians"}}, 0, 1.5707964f},
                                           FunctionCase{"JOV.Arcsinus.1", {}, -7, -90},
                                           FunctionCase{"JOV.Arcsinus.1", {}, 0.5f, 30},
                                           FunctionCase{"JOV.Arcsinus.1", {}, kNaN, kNaN}));

// Precision is the number of decimals kept. With 2, the input 2.345 is about 234.5 hundredths, so
// the nearest and upward methods give 2.35 and the other two 2.34. Negative inputs tell those two
// apart: -2.4 goes down to -3 with "в меньшую сторону", but "отсечение дробной части" drops the
// fraction and gives -2.
FunctionCase Round(float input, std::int32_t precision, const char* method, float expected) {
    return {"JOV.Round.1", {{"Precision", precision}, {"Method", method}}, input, expected};
}

// Method 0 rounds to the nearest with halves away from zero, and no method turns NaN or huge values into garbage.
INSTANTIATE_TEST_SUITE_P(
    Rounding, FunctionResult,
    ::testing::Values(Round(2.345f, 2, "округление", 2.35f), Round(2.345f, 2, "в большую сторону", 2.35f),
                      Round(2.345f, 2, "в меньшую сторону", 2.34f), Round(2.345f, 2, "отсечение дробной части", 2.34f),
                      Round(2.5f, 0, "округление", 3), Round(-2.4f, 0, "округление", -2),
                      Round(-2.0f, 0, "округление", -2), Round(-2.5f, 0, "округление", -3),
                      Round(-2.4f, 0, "в меньшую сторону", -3), Round(-2.4f, 0, "отсечение дробной части", -2),
                      Round(kNaN, 2, "округление", kNaN), Round(kInf, 0, "отсечение дробной части", kInf),
                      Round(1e30f, 0, "округление", 1e30f), Round(-3e20f, 0, "отсечение дробной части", -3e20f)));

// The span from Min to Max is mapped to -1..1 around its middle. With 0 and 10 the middle is 5 and
// the half-span 5, so 10 gives (10 - 5) / 5 = 1. The result is not limited: 20 gives 3. An
// infinite input gives NaN, and so does an input of 1 with the default bounds.
INSTANTIATE_TEST_SUITE_P(Scaling, FunctionResult,
                         ::testing::Values(FunctionCase{"JOV.Scaling.1", {{"Min", 0.0f}, {"Max", 10.0f}}, 5, 0},
                                           FunctionCase{"JOV.Scaling.1", {{"Min", 0.0f}, {"Max", 10.0f}}, 10, 1},
                                           FunctionCase{"JOV.Scaling.1", {{"Min", 0.0f}, {"Max", 10.0f}}, 0, -1},
                                           FunctionCase{"JOV.Scaling.1", {{"Min", 0.0f}, {"Max", 10.0f}}, 20, 3},
                                           FunctionCase{"JOV.Scaling.1", {{"Min", 0.0f}, {"Max", 10.0f}}, kInf, kNaN},
                                           FunctionCase{"JOV.Scaling.1", {}, 1, kNaN}));

// The trailing 0 is the integer kind, so the hit is compared as an integer after its detour
// through a float.
FunctionCase Range(float start, float end, float input, std::int32_t hit) {
    return {"JOV.Range.1", {{"fRangeStart", start}, {"fRangeEnd", end}}, input, static_cast<float>(hit), 0};
}

// Both bounds belong to the range, so 1 and 2 hit and 2.0001 does not. Reversed bounds are not
// swapped: with 2 and 1, even 1.5 lies outside.
INSTANTIATE_TEST_SUITE_P(RangeHit, FunctionResult,
                         ::testing::Values(Range(1, 2, 1, 1), Range(1, 2, 2, 1), Range(1, 2, 2.0001f, 0),
                                           Range(1, 2, 0.5f, 0), Range(2, 1, 1.5f, 0)));

TEST_F(ScalarTest, RangeHitSendsNothingForNonFiniteValues) {
    rig::Instance& range = Make("JOV.Range.1");
    range.Set(u"fRangeEnd", 2.0f);
    range.Send(1, kNaN);
    // The second half tests a non-finite bound with an ordinary input; neither half may send even
    // a 0, which would read as a miss.
    range.Set(u"fRangeStart", kInf);
    range.Send(1, 1);
    EXPECT_EQ(Count(range, 2), 0u);
}

TEST_F(ScalarTest, RangeBoundsRecomputeOnlyWhileRunning) {
    rig::Instance& range = Make("JOV.Range.1");
    range.Set(u"fRangeEnd", 2.0f);
    range.Send(1, 1.5f);
    range.ClearSent();
    // The held input 1.5 now lies below the new start, but the rig is not running, so the changed
    // outcome is not sent.
    range.Set(u"fRangeStart", 1.8f);
    EXPECT_EQ(Count(range, 2), 0u);
    rig_.Run(true);
    // The bound alone triggers the output here: no new input arrives, and the held 1.5 is tested
    // against 1 to 2 and hits.
    range.Set(u"fRangeStart", 1.0f);
    ASSERT_EQ(Count(range, 2), 1u);
    EXPECT_EQ(range.Last(2)->AsInt(), 1);
}

TEST_F(ScalarTest, OneInputPropertiesTakeOnlyTheirOwnValues) {
    rig::Instance& sine = Make("JOV.Sinus.1");
    // The wrong case leaves the property reading "degrees"; only the exact name below changes it.
    sine.Set(u"AngleType", "Degrees");
    EXPECT_EQ(sine.Get(u"AngleType")->ToText(), u"degrees");
    sine.Set(u"AngleType", "radians");
    EXPECT_EQ(sine.Get(u"AngleType")->ToText(), u"radians");

    rig::Instance& round = Make("JOV.Round.1");
    EXPECT_EQ(round.Get(u"Method")->ToText(), u"округление");
    // An unknown method name is ignored, whereas a Precision out of range is moved to the nearest
    // bound, 6 or 0.
    round.Set(u"Method", "вверх");
    EXPECT_EQ(round.Get(u"Method")->ToText(), u"округление");
    round.Set(u"Precision", 9);
    EXPECT_EQ(GetInt(round, u"Precision"), 6);
    round.Set(u"Precision", -3);
    EXPECT_EQ(GetInt(round, u"Precision"), 0);
}

// Members that record their output answer a resend with it; the others answer nothing.
TEST_F(ScalarTest, OneInputResendAnswersWithTheRecordedResult) {
    rig::Instance& logicalNot = Make("JOV.LogicalNot.1");
    logicalNot.SendInt(1, 0, jov::kind::kInteger, QStringLiteral("ключ"));
    // The ordinary result is dropped, so the count of one below can only come from the answer to
    // the request.
    logicalNot.ClearSent();
    logicalNot.RequestResend(2);
    ASSERT_EQ(Count(logicalNot, 2), 1u);
    EXPECT_EQ(logicalNot.Last(2)->AsInt(), 1);
    EXPECT_EQ(logicalNot.Last(2)->label, u"ключ") << "the record keeps the sender's label";

    rig::Instance& module = Make("JOV.Module.1");
    module.Send(1, -4);
    module.ClearSent();
    // The request is answered with the recorded result 4, not with the input -4.
    module.RequestResend(2);
    ASSERT_EQ(Count(module, 2), 1u);
    EXPECT_EQ(module.Last(2)->AsFloat(), 4);

    rig::Instance& sine = Make("JOV.Sinus.1");
    // The sine has a result of 0.5 by now, so the silence after the request comes from the missing
    // record and not from a missing input.
    sine.Send(1, 30);
    sine.ClearSent();
    sine.RequestResend(2);
    EXPECT_EQ(Count(sine, 2), 0u);
}

}  // namespace
}  // namespace scalar_test
