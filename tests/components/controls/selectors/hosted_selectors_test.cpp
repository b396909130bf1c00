// The three hosted selectors on the rig with the suite's displays inside them: what they push into the display, what
// they send when the operator picks a value on it, and the limits they keep.
#include "tests/support/rig.h"

#include <gtest/gtest.h>

namespace {

// Picks out the sends of the selected value, for all three selectors.
constexpr std::int32_t kValue = 1;

// The display a selector hosts in its operator instance.
tv::Control* Hosted(tv::Control* selector) {
    if (selector == nullptr) return nullptr;
    // The display is found by its control id. The result is null when no child has that id or when
    // the child is not a control, so callers that expect a display check it first.
    for (tv::Window* child : selector->Children())
        if (child->ControlId() == 1001) return dynamic_cast<tv::Control*>(child);
    return nullptr;
}

// Reads straight from the display by member number, which shows what the selector has pushed into
// it and not what the selector itself reports. The outcome of Invoke is not looked at, so a failed
// read shows up as a wrong value.
tv::Variant Read(tv::Control* control, tv::DispId id) {
    tv::Variant result;
    control->Invoke(id, tv::InvokeKind::PropertyGet, {}, &result);
    return result;
}

std::vector<float> Sent(const rig::Instance* i) {
    std::vector<float> out;
    for (const rig::Sent& s : i->SentOn(kValue))
        out.push_back(s.AsFloat());
    return out;
}

// There is no common SetUp because the tests host different selectors. Each starts stopped, and a
// test calls Run itself once it has checked what happens before that.
class HostedSelectors : public ::testing::Test {
protected:
    rig::Instance* Make(const char16_t* progId) {
        rig::Instance* i = rig.Create(progId, true);
        // ASSERT_NE cannot be used in a function that returns a value, so a failure is recorded
        // here and the null goes back to the caller.
        EXPECT_NE(i, nullptr);
        return i;
    }
    rig::Rig rig;
};

TEST_F(HostedSelectors, EachHasOnePinAndItsDisplayWhereItShows) {
    const struct {
        const char16_t* progId;
        const char* description;
        int width, height;
        bool inScheme;
    } cases[] = {
        {u"JOV.Selector.1", "Выходное значение", 100, 40, false},
        {u"JOV.LineSelector.1", "Выходное значение селектора", 110, 110, true},
        {u"JOV.Knob.1", "Выходное значение", 70, 70, true},
    };
    for (const auto& c : cases) {
        rig::Instance* s = Make(c.progId);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->Pins().size(), 2u);
        EXPECT_EQ(s->Pins()[0].shortName, QStringLiteral("Число (Yn)"));
        EXPECT_EQ(s->Pins()[0].description, QString::fromUtf8(c.description));
        EXPECT_EQ(s->Pins()[0].kind, jov::kind::kFloat);
        EXPECT_EQ(s->Operator()->WindowRect(), tv::Rect::FromSize(0, 0, c.width, c.height));
        ASSERT_NE(Hosted(s->Operator()), nullptr);
        EXPECT_TRUE(Hosted(s->Operator())->IsWindowVisible());
        // The dial selector has no display in the scheme, while the other two have one that stays
        // hidden.
        tv::Control* inScheme = Hosted(&s->Scheme());
        EXPECT_EQ(inScheme != nullptr, c.inScheme);
        if (inScheme != nullptr) {
            EXPECT_FALSE(inScheme->IsWindowVisible());
        }
        EXPECT_FALSE(Hosted(s->Operator())->IsWindowEnabled()) << "until the run";
    }
}

TEST_F(HostedSelectors, DialSelectorKeepsItsValueWithinItsLimits) {
    rig::Instance* s = Make(u"JOV.Selector.1");
    tv::Control* dial = Hosted(s->Operator());
    ASSERT_NE(dial, nullptr);
    EXPECT_EQ(Read(dial, 12), tv::Variant(1.0f));
    EXPECT_EQ(Read(dial, 14), tv::Variant(std::int16_t{7}));

    // The dial starts at 1, so two halves give 1.5 and then 2.
    s->Call(u"Increment", {0.5f});
    s->Call(u"Increment", {0.5f});
    EXPECT_EQ(Sent(s), (std::vector<float>{1.5f, 2.0f})) << "even when stopped";
    // Raising Min above the value 2 pulls the value up to 5 without a send.
    s->Set(u"Min", 5.0f);
    EXPECT_EQ(s->Get(u"Value"), tv::Variant(5.0f));
    EXPECT_EQ(Sent(s).size(), 2u) << "a put sends only while running";
    rig.Run(true);
    // Max goes below Min here, 4 against 5, and the value follows the limit put last.
    s->Set(u"Max", 4.0f);
    EXPECT_EQ(Sent(s).back(), 4.0f);
    EXPECT_EQ(Read(dial, 12), tv::Variant(4.0f));
    // Opens the range to 0..100, so that 500 stops at 100 and the step of -1000 from there stops
    // at 0.
    s->Set(u"Max", 100.0f);
    s->Set(u"Min", 0.0f);
    s->Set(u"Value", 500.0f);
    EXPECT_EQ(Sent(s).back(), 100.0f) << "held at the upper limit";
    s->Call(u"Increment", {-1000.0f});
    EXPECT_EQ(Sent(s).back(), 0.0f);
    // A NaN compares false with both limits, so a plain clamp could let it through. The value has
    // to stay 0.
    s->Set(u"Value", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(s->Get(u"Value"), tv::Variant(0.0f));
}

TEST_F(HostedSelectors, DialSelectorSendsWhatTheOperatorDialsAndKeepsIt) {
    rig::Instance* s = Make(u"JOV.Selector.1");
    rig.Run(true);
    // Seven drums across 100 pixels, five before the point: the fifth holds the units.
    const int unitsX = 2 + 4 * 14 + 6;
    // A click high on the drum adds one and a click low on it takes one away. From 1 the value
    // goes to 2, 1 and 0, and the last of the four clicks sends nothing, which leaves three sends.
    s->Click(unitsX, 8);
    ASSERT_FALSE(Sent(s).empty());
    EXPECT_EQ(Sent(s).back(), 2.0f);
    s->Click(unitsX, 34);
    s->Click(unitsX, 34);
    s->Click(unitsX, 34);
    EXPECT_EQ(Sent(s).back(), 0.0f) << "not below the lower limit";
    EXPECT_EQ(Sent(s).size(), 3u);
    // With the list emptied, the single send that follows can only come from the resend request,
    // and it repeats the current value.
    s->ClearSent();
    s->RequestResend(kValue);
    ASSERT_EQ(Sent(s).size(), 1u);
    EXPECT_EQ(Sent(s).back(), 0.0f);
}

TEST_F(HostedSelectors, DialSelectorStatusGreysAndLocksTheDial) {
    rig::Instance* s = Make(u"JOV.Selector.1");
    rig.Run(true);
    tv::Control* dial = Hosted(s->Operator());
    EXPECT_TRUE(dial->IsWindowEnabled());
    s->Set(u"Status", tv::VBool(false));
    EXPECT_FALSE(dial->IsWindowEnabled());
    EXPECT_EQ(Read(dial, 6), tv::Variant(std::uint32_t{0xD2D2D2}));
    EXPECT_EQ(s->Shot().pixel(1, 1), 0xFFD2D2D2);
    // The same spot turned the units drum in the test above, so silence here comes from the lock.
    s->Click(62, 8);
    EXPECT_TRUE(Sent(s).empty());
    // Activate lifts the grey that Status put on: member 6 goes from 0xD2D2D2 to 0.
    s->Set(u"Activate", tv::VBool(true));
    EXPECT_EQ(s->Get(u"Activate")->Get<tv::VBool>()->raw, 1);
    EXPECT_EQ(Read(dial, 6), tv::Variant(std::uint32_t{0}));
    EXPECT_EQ(Read(dial, 5), tv::Variant(std::uint32_t{0x8000}));
}

TEST_F(HostedSelectors, LineSelectorSendsPutsAndPicksOnlyWhileRunning) {
    rig::Instance* s = Make(u"JOV.LineSelector.1");
    tv::Control* line = Hosted(s->Operator());
    ASSERT_NE(line, nullptr);
    // Unlike the dial selector, this one sends a put even while stopped.
    s->Set(u"Value", 3.0f);
    EXPECT_EQ(Sent(s), (std::vector<float>{3.0f}));
    EXPECT_EQ(Read(line, 3), tv::Variant(3.0));
    s->Click(64, 60);
    EXPECT_EQ(Sent(s).size(), 1u) << "stopped";
    rig.Run(true);
    // The upright scale runs from y 102 (the minimum) up to y 24 (the maximum).
    s->Click(64, 24);
    ASSERT_EQ(Sent(s).size(), 2u);
    EXPECT_FLOAT_EQ(Sent(s).back(), 9.0f);
    // The scale's 78 pixels hold nine intervals of about 8.67, so y 75, 27 pixels above the
    // minimum, is 3.1 and Fix brings it to 3.
    s->Set(u"Fix", tv::VBool(true));
    s->Press(64, 102);
    s->Move(64, 75, tv::button::kLeft);  // 3.1 of the nine intervals up
    s->Release(64, 75);
    EXPECT_FLOAT_EQ(Sent(s).back(), 3.0f) << "fixed to the nearest main mark";
    s->Set(u"Value", -5.0f);
    EXPECT_EQ(Sent(s).back(), 0.0f) << "held at the minimum";

    s->Set(u"Unit", QStringLiteral("мм"));
    s->Set(u"Mark", std::int32_t{5});
    rig::Instance* reloaded = &rig.SaveAndOpen(*s);
    EXPECT_EQ(reloaded->Get(u"Unit"), tv::Variant(QStringLiteral("мм")));
    EXPECT_EQ(reloaded->Get(u"Mark"), tv::Variant(std::int32_t{5}));
    EXPECT_EQ(reloaded->Get(u"Fix")->Get<tv::VBool>()->raw, -1);
}

TEST_F(HostedSelectors, KnobScalesItsPositionAndClampsItsRange) {
    rig::Instance* s = Make(u"JOV.Knob.1");
    tv::Control* knob = Hosted(s->Operator());
    ASSERT_NE(knob, nullptr);
    // Limits are held to the 16-bit range, as the knob takes them as int16. The last pair leaves
    // Min at -5 for the rest of the test.
    const std::pair<std::int32_t, std::int32_t> mins[] = {{-40000, -32768}, {40000, 32767}, {-5, -5}};
    for (const auto& [put, got] : mins) {
        s->Set(u"Min", put);
        EXPECT_EQ(s->Get(u"Min"), tv::Variant(got)) << put;
        EXPECT_EQ(Read(knob, 1), tv::Variant(static_cast<std::int16_t>(got)));
    }
    // A Max below Min is accepted as put. The last pair leaves 100, which bounds the positions
    // below.
    const std::pair<std::int32_t, std::int32_t> maxes[] = {{40000, 32767}, {-40000, -32768}, {100, 100}};
    for (const auto& [put, got] : maxes) {
        s->Set(u"Max", put);
        EXPECT_EQ(s->Get(u"Max"), tv::Variant(got)) << put;
    }
    s->Set(u"Scale", 0.1f);
    // What goes out is position times scale, 25 * 0.1 = 2.5, and reading Position back gives that
    // product as a whole number, not the 25 that was put.
    s->Set(u"Position", std::int32_t{25});
    EXPECT_FLOAT_EQ(Sent(s).back(), 2.5f);
    EXPECT_EQ(s->Get(u"Position"), tv::Variant(std::int32_t{2})) << "reads the scaled value";
    // The limit applies to the position before scaling: 500 becomes 100, which is sent as 10.
    s->Set(u"Position", std::int32_t{500});
    EXPECT_FLOAT_EQ(Sent(s).back(), 10.0f) << "held at the maximum position";
    EXPECT_TRUE(s->Scheme().GetIdOfName(u"BackColor").has_value());

    rig.Run(true);
    // Gives the drag a known start: eight pixels up make two steps, from 25 to 27, sent as 2.7.
    s->Set(u"Position", std::int32_t{25});
    s->Press(35, 35);
    s->Move(35, 27, tv::button::kLeft);  // two steps up
    s->Release(35, 27);
    EXPECT_FLOAT_EQ(Sent(s).back(), 2.7f);
    EXPECT_FLOAT_EQ(*s->Get(u"Scale")->Get<float>(), 0.1f);
    s->Set(u"Status", tv::VBool(false));
    s->Wheel(35, 35, 120);
    EXPECT_FLOAT_EQ(Sent(s).back(), 2.7f) << "an inactive knob does not turn";
}

TEST_F(HostedSelectors, DisplaysDrawSomethingSaneAtAnySize) {
    for (const char16_t* progId : {u"JOV.Selector.1", u"JOV.LineSelector.1", u"JOV.Knob.1"}) {
        rig::Instance* s = Make(progId);
        // Equal limits leave a range of zero width, which a display must draw without dividing by
        // it.
        s->Set(u"Min", 5.0f);
        s->Set(u"Max", 5.0f);
        for (auto [w, h] : {std::pair{0, 0}, {3, 3}, {400, 300}}) {
            s->Set(u"Width", static_cast<std::uint32_t>(w));
            s->Set(u"Height", static_cast<std::uint32_t>(h));
            // Only the image size is checked, doubled by the scale of 2, and a 0 x 0 window must
            // give an empty image.
            EXPECT_EQ(s->Shot(2.0).size(), QSize(2 * w, 2 * h));
        }
    }
}

}  // namespace
