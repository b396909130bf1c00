// The array shaping components, through the real libraries: each sends one float array derived from the one it
// received.
#include "tests/components/array/array_fixture.h"

#include <cmath>
#include <initializer_list>
#include <utility>

using namespace array_test;

namespace {

using Settings = std::vector<std::pair<const char16_t*, tv::Variant>>;

class ShapingTest : public ArrayTest {
protected:
    static void Apply(rig::Instance& c, const Settings& settings) {
        for (const auto& [name, value] : settings)
            ASSERT_TRUE(tv::Succeeded(c.Set(name, value))) << QString::fromUtf16(name).toStdString();
    }
    // The last array sent on pin 2, as its receiver reads it.
    static std::vector<float> LastArray(rig::Instance& c, std::int32_t pin = 2) {
        const rig::Sent* sent = c.Last(pin);
        return sent != nullptr ? sent->Floats() : std::vector<float>{};
    }
    static void ExpectNear(const std::vector<float>& actual, const std::vector<float>& expected, float tolerance) {
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
    }
};

struct Case {
    const char* progId;
    Settings settings;
    std::vector<float> input;
    std::vector<float> expected;  // worked by hand
};

TEST_F(ShapingTest, EachComponentShapesItsArray) {
    const Case cases[] = {
        {"JOV.ArrayAnalyzerCtrlAbs.1", {}, {-1.5f, 0, 2}, {1.5f, 0, 2}},
        {"JOV.ArrayAnalyzerDiff.1", {}, {1, 4, 9}, {3, 5}},
        {"JOV.ArrayAnalyzerInteg.1", {{u"dTime", 0.5f}}, {1, 1, 1}, {0, 0.5f, 1}},
        {"JOV.ArrayAnalyzerInteg.1",
         {{u"dTime", 0.5f}, {u"MeanSubstruction", tv::VBool(true)}},
         {1, 1, 1},
         {-0.5f, 0, 0.5f}},
        // Divided by the signed maximum 4, not by the largest magnitude.
        {"JOV.ArrayAnalyzerNorm.1", {}, {2, 4, -8}, {0.5f, 1, -2}},
        // A maximum of 0 cannot divide: the input goes on unchanged.
        {"JOV.ArrayAnalyzerNorm.1", {}, {0, -1, -3}, {0, -1, -3}},
        {"JOV.ArrayAnalyzerRestrict.1", {{u"Level", 0.0f}, {u"LevelWidth", 2.0f}}, {-3, 0.2f, 3}, {-1, 0.2f, 1}},
        {"JOV.ArrayAnalyzerRestrict.1",
         {{u"Level", 0.0f}, {u"LevelWidth", 2.0f}, {u"ChangeType", QStringLiteral("Level")}},
         {-3, 0.2f, 3},
         {0, 0.2f, 0}},
        // Levels are capped at the reference: whatever lies above it reads 0 dB.
        {"JOV.ArrayAnalyzerDB.1", {{u"Referense", 1.0f}, {u"factor", 20.0f}}, {0.1f, 1, 10}, {-20, 0, 0}},
        {"JOV.ArrayAnalyzerDB.1", {{u"Referense", 2.0f}, {u"factor", 10.0f}}, {200, 0.2f}, {0, -10}},
        {"JOV.ArrayAnalyzerConst.1", {{u"Constant", 1.5f}}, {1, -2}, {2.5f, -0.5f}},
        {"JOV.ArrayAnalyzerConst.1",
         {{u"Constant", 1.5f}, {u"OperationType", QStringLiteral("Subtraction")}},
         {1, -2},
         {-0.5f, -3.5f}},
        {"JOV.ArrayAnalyzerConst.1",
         {{u"Constant", 3.0f}, {u"OperationType", QStringLiteral("Multiplication")}},
         {1, -2},
         {3, -6}},
        {"JOV.ArrayAnalyzerConst.1",
         {{u"Constant", 4.0f}, {u"OperationType", QStringLiteral("Division")}},
         {2, 8},
         {0.5f, 2}},
        {"JOV.ArrayAnalyzerConst.1",
         {{u"Constant", 2.0f}, {u"OperationType", QStringLiteral("Constant in degrees of the elements of the array")}},
         {3, -1},
         {8, 0.5f}},
        {"JOV.ArrayAnalyzerConst.1",
         {{u"Constant", 2.0f}, {u"OperationType", QStringLiteral("Array Elements in the degree of constants")}},
         {3, -1},
         {9, 1}},
        {"JOV.ArrayAnalyzerConst.1",
         {{u"Constant", 2.0f},
          {u"OperationType", QStringLiteral("Logarithm of the array elements on the basis of constant")}},
         {8, 0.5f},
         {3, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progId);
        rig::Instance& component = Make(c.progId);
        Apply(component, c.settings);
        component.SendFloats(1, c.input, QStringLiteral("x"));
        ASSERT_EQ(component.SentOn(2).size(), 1u);
        const rig::Sent& sent = *component.Last(2);
        EXPECT_EQ(sent.kind, jov::kind::kFloatArray);
        EXPECT_EQ(sent.label, component.Get(u"sHelpString")->ToText());
        EXPECT_EQ(sent.count, static_cast<std::int32_t>(c.expected.size()));
        ExpectNear(LastArray(component), c.expected, 1e-5f);
    }
}

TEST_F(ShapingTest, PinsOfTheFamily) {
    for (const char* progId : {"JOV.ArrayAnalyzerCtrlAbs.1", "JOV.ArrayAnalyzerDiff.1", "JOV.ArrayAnalyzerInteg.1",
                               "JOV.ArrayAnalyzerNorm.1", "JOV.ArrayAnalyzerTrim.1", "JOV.ArrayAnalyzerRestrict.1",
                               "JOV.ArrayAnalyzerDB.1"}) {
        SCOPED_TRACE(progId);
        const auto& pins = Make(progId).Pins();
        ASSERT_EQ(pins.size(), 3u);
        EXPECT_EQ(pins[0].type, jov::PinType::IN_PARRAY);
        EXPECT_FALSE(pins[0].flagA);
        EXPECT_EQ(pins[1].type, jov::PinType::OUT_PARRAY);
        EXPECT_EQ(pins[1].shortName, std::string_view(progId).find("Abs") != std::string_view::npos
                                         ? QStringLiteral("Модуль{ Y }")
                                         : QStringLiteral("A{ Y }"));
        EXPECT_FLOAT_EQ(pins[1].y, std::string_view(progId).find("Integ") != std::string_view::npos ? 1.0f / 3 : 0.5f);
        EXPECT_EQ(pins[2].type, jov::PinType::IN_MANAGE);
    }
    const auto& constant = Make("JOV.ArrayAnalyzerConst.1").Pins();
    ASSERT_EQ(constant.size(), 4u);
    EXPECT_TRUE(constant[0].flagA);
    EXPECT_FLOAT_EQ(constant[0].y, 1.0f / 3);
    EXPECT_EQ(constant[2].shortName, QStringLiteral("Константа"));
    EXPECT_EQ(constant[2].type, jov::PinType::IN_SIGNAL);
    EXPECT_EQ(constant[3].type, jov::PinType::IN_MANAGE);
}

TEST_F(ShapingTest, CountRulesMinimumsAndWrongKinds) {
    // Count 0 from a sender's buffer of three: the raised rule takes its first element.
    const tv::ArrayView buffer = tv::ArrayView::FromFloats(std::vector<float>{-7, 8, 9});
    rig::Instance& abs = Make("JOV.ArrayAnalyzerCtrlAbs.1");
    abs.SetReportMode(true);
    abs.SendArray(1, buffer, 0, jov::kind::kFloatArray);
    EXPECT_EQ(LastArray(abs), std::vector<float>{7});
    EXPECT_EQ(ReportedCounts(abs).front(), 1);
    // An empty view raised to one element reads 0 beyond it.
    abs.SendArray(1, tv::ArrayView::NewFloats(0), 0, jov::kind::kFloatArray);
    EXPECT_EQ(abs.Last(2)->count, 1);
    EXPECT_EQ(abs.Last(2)->array.FloatAt(0), 0.0f);
    // A count beyond what the sender's view holds reads 0 for the rest.
    abs.SendArray(1, buffer.WithCount(2), 4, jov::kind::kFloatArray);
    EXPECT_EQ(LastArray(abs), (std::vector<float>{7, 8, 0, 0}));

    // The difference needs two elements, as received.
    rig::Instance& diff = Make("JOV.ArrayAnalyzerDiff.1");
    diff.SendFloats(1, {5});
    diff.SendArray(1, buffer, 0, jov::kind::kFloatArray);
    diff.SendArray(1, tv::ArrayView(), 3, jov::kind::kFloatArray);
    EXPECT_TRUE(diff.SentOn(2).empty());

    // A text array on a float input computes nothing.
    rig::Instance& norm = Make("JOV.ArrayAnalyzerNorm.1");
    norm.SendTexts(1, {QStringLiteral("1"), QStringLiteral("2")});
    EXPECT_TRUE(norm.SentOn(2).empty());
}

TEST_F(ShapingTest, SettersComputeAgainOnlyWhileRunningAndRunModeForgets) {
    rig::Instance& db = Make("JOV.ArrayAnalyzerDB.1");
    db.Set(u"Referense", 100.0f);
    db.SendFloats(1, {10});
    db.ClearSent();
    db.Set(u"factor", 10.0f);  // stopped: stored only
    EXPECT_TRUE(db.SentOn(2).empty());
    // Run and stop forget the kept array, so a setter computes nothing until a new array arrives.
    rig_.Run(true);
    db.Set(u"factor", 20.0f);
    EXPECT_TRUE(db.SentOn(2).empty());
    db.SendFloats(1, {10});
    db.Set(u"factor", 10.0f);
    ASSERT_EQ(db.SentOn(2).size(), 2u);
    EXPECT_NEAR(LastArray(db).at(0), -10.0f, 1e-5f);

    // The restriction's change type takes effect with the next array.
    rig::Instance& restrict = Make("JOV.ArrayAnalyzerRestrict.1");
    restrict.SendFloats(1, {3});
    restrict.ClearSent();
    restrict.Set(u"ChangeType", QStringLiteral("Level"));
    EXPECT_TRUE(restrict.SentOn(2).empty());
    EXPECT_EQ(restrict.Get(u"ChangeType")->ToText(), QStringLiteral("Level"));
    restrict.Set(u"ChangeType", QStringLiteral("extremum"));  // only the exact word selects the bound
    EXPECT_EQ(restrict.Get(u"ChangeType")->ToText(), QStringLiteral("Level"));

    // The absolute value keeps its array across run and stop.
    rig::Instance& abs = Make("JOV.ArrayAnalyzerCtrlAbs.1");
    abs.SendFloats(1, {-2});
    rig_.Run(false);
    rig_.Run(true);
    EXPECT_EQ(abs.SentOn(2).size(), 1u);
}

TEST_F(ShapingTest, ConstantFromItsPinAndOperationWords) {
    rig::Instance& c = Make("JOV.ArrayAnalyzerConst.1");
    c.Set(u"OperationType", QStringLiteral("Multiplication"));
    c.SendFloats(1, {1, 2});
    // A constant on pin 3 computes at once, even while stopped, whatever kind it came with.
    c.SendInt(3, static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(3.0f)), jov::kind::kInteger);
    EXPECT_EQ(LastArray(c), (std::vector<float>{3, 6}));
    EXPECT_EQ(c.Get(u"Constant")->ToFloat(), 3.0f);
    // Any other word is the logarithm.
    c.Set(u"OperationType", QStringLiteral("division"));
    EXPECT_EQ(c.Get(u"OperationType")->ToText(),
              QStringLiteral("Logarithm of the array elements on the basis of constant"));
    // Zero divisors are not guarded: non-positive elements give minus infinity or NaN.
    c.Send(3, 10.0f);
    c.SendFloats(1, {0, -1, 100});
    const std::vector<float> y = LastArray(c);
    ASSERT_EQ(y.size(), 3u);
    EXPECT_TRUE(std::isinf(y[0]) && y[0] < 0);
    EXPECT_TRUE(std::isnan(y[1]));
    EXPECT_NEAR(y[2], 2.0f, 1e-6f);
}

TEST_F(ShapingTest, IntegrationStepIsPositive) {
    rig::Instance& integ = Make("JOV.ArrayAnalyzerInteg.1");
    EXPECT_EQ(integ.Get(u"dTime")->ToFloat(), 1.0f);
    integ.Set(u"dTime", 0.0f);
    EXPECT_EQ(integ.Get(u"dTime")->ToFloat(), 2e-6f);
    integ.Set(u"dTime", -3.0f);
    EXPECT_EQ(integ.Get(u"dTime")->ToFloat(), 2e-6f);
}

TEST_F(ShapingTest, TrimmingSendsAPartOfTheReceivedArray) {
    const std::vector<float> x{1, 2, 3, 4, 5};
    rig::Instance& trim = Make("JOV.ArrayAnalyzerTrim.1");
    EXPECT_EQ(trim.Call(u"GetValueFromIndex", {std::int32_t{0}})->ToFloat(), 0.0f);  // nothing sent yet
    trim.Set(u"CutSize", std::int32_t{2});
    trim.SendFloats(1, x);
    EXPECT_EQ(LastArray(trim), (std::vector<float>{1, 2, 3}));
    rig_.Run(true);
    trim.SendFloats(1, x);
    trim.Set(u"CutType", QStringLiteral("Left"));
    EXPECT_EQ(LastArray(trim), (std::vector<float>{3, 4, 5}));
    // The elements are the sender's own, not a copy.
    EXPECT_EQ(trim.Last(2)->array.Floats().data(), trim.SentOn(2)[1].array.Floats().data() + 2);

    // Read back by index from the part sent: the left offset counts, and nothing beyond the part is read.
    const auto at = [&](std::int32_t i) { return trim.Call(u"GetValueFromIndex", {i})->ToFloat(); };
    EXPECT_EQ(at(0), 3.0f);
    EXPECT_EQ(at(-4), 3.0f);
    EXPECT_EQ(at(2), 5.0f);
    EXPECT_EQ(at(3), 0.0f);
    EXPECT_EQ(at(499999), 0.0f);

    trim.Set(u"CutSize", std::int32_t{5});
    EXPECT_EQ(trim.Last(2)->count, 0);
    trim.ClearSent();
    trim.Set(u"CutSize", std::int32_t{6});
    EXPECT_TRUE(trim.SentOn(2).empty());
    EXPECT_EQ(at(0), 0.0f);  // the empty part is still the last sent
    trim.Set(u"CutSize", std::int32_t{-3});
    EXPECT_EQ(trim.Get(u"CutSize")->ToInt32(), 0);
    EXPECT_EQ(trim.Get(u"CutType")->ToText(), QStringLiteral("Left"));
}

TEST_F(ShapingTest, SettingsSurviveSavingAndOpening) {
    const std::pair<const char*, Settings> cases[] = {
        {"JOV.ArrayAnalyzerTrim.1", {{u"CutType", QStringLiteral("Left")}, {u"CutSize", std::int32_t{7}}}},
        {"JOV.ArrayAnalyzerRestrict.1",
         {{u"Level", 2.5f}, {u"LevelWidth", 0.25f}, {u"ChangeType", QStringLiteral("Level")}}},
        {"JOV.ArrayAnalyzerDB.1", {{u"Referense", 2e-5f}, {u"factor", 10.0f}}},
        {"JOV.ArrayAnalyzerConst.1",
         {{u"Constant", -4.5f}, {u"OperationType", QStringLiteral("Array Elements in the degree of constants")}}},
    };
    for (const auto& [progId, settings] : cases) {
        SCOPED_TRACE(progId);
        rig::Instance& saved = Make(progId);
        Apply(saved, settings);
        rig::Instance& loaded = rig_.SaveAndOpen(saved);
        for (const auto& [name, value] : settings)
            EXPECT_EQ(loaded.Get(name)->ToText(), saved.Get(name)->ToText()) << QString::fromUtf16(name).toStdString();
    }
}

TEST_F(ShapingTest, AKeptArrayOutlivesItsSender) {
    rig::Instance* abs = &Make("JOV.ArrayAnalyzerCtrlAbs.1");
    rig::Instance& trim = Make("JOV.ArrayAnalyzerTrim.1");
    rig_.Connect(*abs, 2, trim, 1);
    rig_.Run(true);
    abs->SendFloats(1, {-1, -2, -3, -4});
    rig_.Destroy(abs);
    // The trimmer still holds the dead sender's result, and computes from it again.
    trim.Set(u"CutSize", std::int32_t{1});
    trim.Set(u"CutType", QStringLiteral("Left"));
    EXPECT_EQ(LastArray(trim), (std::vector<float>{2, 3, 4}));
    EXPECT_EQ(trim.Call(u"GetValueFromIndex", {std::int32_t{2}})->ToFloat(), 4.0f);
}

}  // namespace
