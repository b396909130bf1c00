// Edges of an array: pulse widths, front lengths and front counts, and the component that sends them.
#include "components/array/common/synchro_math.h"
#include "tests/components/array/text/text_fixture.h"

using namespace array_test;
using namespace text_array_test;
using jov::array::Edge;
using jov::array::EdgeMeasure;
using jov::array::EdgeSettings;
using jov::array::MeasureEdges;

namespace {

struct Case {
    const char* what;
    Floats p;
    EdgeSettings settings;
    Floats expected;  // worked by hand
};

TEST(MeasureEdges, Table) {
    const Floats pulse{0, 0, 1, 1, 1, 0, 0};
    const Floats ramp{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const Case cases[] = {
        {"one pulse of three", pulse, {Edge::Rising, 0.5f, 0.2f, EdgeMeasure::PulseWidth}, {3}},
        {"one rising front", pulse, {Edge::Rising, 0.5f, 0.2f, EdgeMeasure::FrontCount}, {1}},
        {"one falling front", pulse, {Edge::Falling, 0.5f, 0.2f, EdgeMeasure::FrontCount}, {1}},
        {"no pulse below the band", pulse, {Edge::Falling, 0.5f, 0.2f, EdgeMeasure::PulseWidth}, {}},
        {"a leading pulse is not measured", {1, 1, 0, 0}, {Edge::Rising, 0.5f, 0, EdgeMeasure::PulseWidth}, {}},
        {"the longest of two", {0, 1, 0, 1, 1, 1, 0, 1, 1}, {Edge::Rising, 0.5f, 0, EdgeMeasure::PulseWidth}, {3}},
        {"pulses below", {1, 0, 0, 1, 0, 1}, {Edge::Falling, 0.5f, 0, EdgeMeasure::PulseWidth}, {2}},
        // Inside the band nothing crosses: 0.55 neither rises above 0.6 nor falls below 0.4.
        {"hysteresis", {0, 0.55f, 0.45f, 0.55f, 1, 0.45f, 0}, {Edge::Rising, 0.5f, 0.2f, EdgeMeasure::FrontCount}, {1}},
        // b = 0 is the last sample below 0.9, f = 10 the first above 9.
        {"a ramp's front", ramp, {Edge::Rising, 5, 0, EdgeMeasure::FrontLength}, {10}},
        {"no front on a flat array", {2, 2, 2}, {Edge::Rising, 2, 0, EdgeMeasure::FrontCount}, {0}},
        // Range 0 .. 10: hi = 9, lo = 0.9. The fall at 5 runs from 3 (last above 9) to 7 (first below 0.9).
        {"fronts of a triangle", {0, 5, 10, 10, 6, 2, 1, 0, 0}, {Edge::Falling, 4, 0, EdgeMeasure::FrontLength}, {4}},
        {"an empty array", {}, {Edge::Rising, 0, 0, EdgeMeasure::FrontCount}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MeasureEdges(c.p, c.settings), c.expected);
    }
}

class SynchroTest : public ArrayTest {};

TEST_F(SynchroTest, SendsEachFrontAndComputesAgainWhileRunning) {
    rig::Instance& synchro = Make("JOV.ArrayAnalyzerCtrlSynchro.1");
    ASSERT_EQ(synchro.Pins().size(), 3u);
    EXPECT_EQ(synchro.Get(u"SynchroType")->ToText(), QStringLiteral("On a rising edge"));
    EXPECT_EQ(synchro.Get(u"SynchroMethod")->ToText(), QStringLiteral("Pulse Width"));
    synchro.Set(u"SynchroLevel", tv::Variant(0.5f));
    // Two rises, each a front of three samples: from the last sample below 0.09 before the crossing to the first
    // above 0.9 after it.
    synchro.SendFloats(1, {0, 0.5f, 1, 1, 0, 0.5f, 1, 1});
    EXPECT_EQ(LastNumber(synchro, 2), 2.0f);
    // Stopped, a change only stores.
    synchro.ClearSent();
    synchro.Set(u"SynchroMethod", tv::Variant(QStringLiteral("Length of the front")));
    EXPECT_TRUE(synchro.SentOn(2).empty());
    rig_.Run(true);
    synchro.Set(u"SynchroWidth", tv::Variant(0.0f));
    ASSERT_EQ(synchro.SentOn(2).size(), 2u);
    EXPECT_EQ(synchro.SentOn(2)[0].AsFloat(), 3.0f);
    EXPECT_EQ(synchro.SentOn(2)[1].AsFloat(), 3.0f);
    synchro.Set(u"SynchroMethod", tv::Variant(QStringLiteral("anything")));
    EXPECT_EQ(synchro.Get(u"SynchroMethod")->ToText(), QStringLiteral("Number of fronts"));
    EXPECT_EQ(LastNumber(synchro, 2), 2.0f);
    synchro.Set(u"SynchroType", tv::Variant(QStringLiteral("falling")));
    EXPECT_EQ(synchro.Get(u"SynchroType")->ToText(), QStringLiteral("On a falling edge"));
    EXPECT_EQ(LastNumber(synchro, 2), 1.0f);
    // A text array computes nothing.
    synchro.ClearSent();
    synchro.SendTexts(1, {QStringLiteral("1")});
    EXPECT_TRUE(synchro.SentOn(2).empty());

    synchro.Set(u"SynchroWidth", tv::Variant(0.25f));
    rig::Instance& loaded = Reopened(rig_, synchro);
    EXPECT_EQ(loaded.Get(u"SynchroType")->ToText(), QStringLiteral("On a falling edge"));
    EXPECT_EQ(loaded.Get(u"SynchroLevel")->ToFloat(), 0.5f);
    EXPECT_EQ(loaded.Get(u"SynchroWidth")->ToFloat(), 0.25f);
    EXPECT_EQ(loaded.Get(u"SynchroMethod")->ToText(), QStringLiteral("Number of fronts"));
}

}  // namespace
