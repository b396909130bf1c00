// The sound source locator in a rig: its pins, a source placed among microphones located within 1 % of the array,
// the gates that keep it silent, the microphone count taken from the shortest array, and its settings.
#include "tests/support/rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr auto kProgId = u"JOV.SoundSourceDetector.1";
enum Pin { kX = 1, kY, kZ, kT, kSourceX, kSourceY, kSourceZ };

struct Array {
    std::vector<float> x, y, t;
};

// Microphones at the given points and the times of a sound from the source at the given speed.
Array Heard(const std::vector<std::pair<float, float>>& microphones, float sx, float sy, float speed) {
    Array a;
    for (auto [x, y] : microphones) {
        a.x.push_back(x);
        a.y.push_back(y);
        a.t.push_back(0.25f + std::hypot(x - sx, y - sy) / speed);
    }
    return a;
}

const std::vector<std::pair<float, float>> kSquare{{0, 0}, {40, 0}, {0, 40}, {40, 40}};

class SoundSourceTest : public ::testing::Test {
protected:
    rig::Rig rig_;
};

TEST_F(SoundSourceTest, PinsAsPublished) {
    rig::Instance& r = rig_.Make(kProgId);
    const std::vector<rig::PublishedPin>& pins = r.Pins();
    ASSERT_EQ(pins.size(), 8u);
    const struct {
        const char* name;
        float x, y;
        jov::PinType type;
        std::int32_t kind;
    } expected[] = {{"{ X }", 0, 0.2f, jov::PinType::IN_PARRAY, 101}, {"{ Y }", 0, 0.4f, jov::PinType::IN_PARRAY, 101},
                    {"{ Z }", 0, 0.6f, jov::PinType::IN_PARRAY, 101}, {"{ T }", 0, 0.8f, jov::PinType::IN_PARRAY, 101},
                    {"X", 1, 0.25f, jov::PinType::OUT_SIGNAL, 1},     {"Y", 1, 0.5f, jov::PinType::OUT_SIGNAL, 1},
                    {"Z", 1, 0.75f, jov::PinType::OUT_SIGNAL, 1}};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(pins[i].number, i + 1);
        EXPECT_EQ(pins[i].shortName, QString::fromUtf8(expected[i].name));
        EXPECT_EQ(pins[i].x, expected[i].x) << i;
        EXPECT_EQ(pins[i].y, expected[i].y) << i;
        EXPECT_EQ(pins[i].type, expected[i].type) << i;
        EXPECT_EQ(pins[i].kind, expected[i].kind) << i;
        EXPECT_EQ(pins[i].flagA, i >= 4) << i;
    }
    EXPECT_EQ(pins[7].type, jov::PinType::IN_MANAGE);
    EXPECT_EQ(pins[7].number, 8);
}

TEST_F(SoundSourceTest, KnownSourceIsLocatedAndZChangesNothing) {
    rig::Instance& r = rig_.Make(kProgId);
    r.Set(u"Velocity", 340.0f);
    const Array a = Heard(kSquare, 13, 29, 340);
    r.SendFloats(kX, a.x);
    r.SendFloats(kY, a.y);
    r.SendFloats(kT, a.t);
    ASSERT_EQ(r.SentOn(kSourceX).size(), 1u);
    ASSERT_EQ(r.SentOn(kSourceY).size(), 1u);
    const rig::Sent& x = *r.Last(kSourceX);
    EXPECT_EQ(x.kind, jov::kind::kFloat);
    EXPECT_TRUE(x.label.startsWith(QStringLiteral("Определитель источника звука_"))) << x.label.toStdString();
    const float fx = x.AsFloat(), fy = r.Last(kSourceY)->AsFloat();
    EXPECT_LT(std::hypot(fx - 13, fy - 29), 0.01 * 40 * std::sqrt(2.0)) << fx << ", " << fy;

    // Heights of the microphones do not move the source; the Z output stays silent.
    r.SendFloats(kZ, {5, -3, 12, 100});
    r.SendFloats(kT, a.t);
    ASSERT_EQ(r.SentOn(kSourceX).size(), 2u);
    EXPECT_EQ(r.Last(kSourceX)->AsFloat(), fx);
    EXPECT_EQ(r.Last(kSourceY)->AsFloat(), fy);
    EXPECT_TRUE(r.SentOn(kSourceZ).empty());
}

// Arrays that fail a gate send nothing.
TEST_F(SoundSourceTest, GatesKeepItSilent) {
    const Array a = Heard(kSquare, 10, 10, 1000);
    struct Case {
        const char* what;
        float maxDeltaT;
        bool coordinates;
        std::vector<float> times;
    };
    const float spread = a.t[3] - a.t[0];
    const Case cases[] = {
        {"one time", 1, true, {0.5f}},
        {"spread equal to the largest", spread, true, a.t},
        {"largest spread 0", 0, true, a.t},
        {"no coordinates", 1, false, a.t},
    };
    for (const Case& c : cases) {
        rig::Instance& r = rig_.Make(kProgId);
        r.Set(u"MaxDeltaT", c.maxDeltaT);
        if (c.coordinates) {
            r.SendFloats(kX, a.x);
            r.SendFloats(kY, a.y);
        }
        r.SendFloats(kZ, {1});  // a single element does not count as present
        r.SendFloats(kT, c.times);
        EXPECT_TRUE(r.SentOn(kSourceX).empty()) << c.what;
        EXPECT_TRUE(r.SentOn(kSourceY).empty()) << c.what;
        rig_.Destroy(&r);
    }
}

// Only Y present: X is taken as 0, so microphones on the Y axis find a source on it.
TEST_F(SoundSourceTest, OnlyYTakesXAsZero) {
    rig::Instance& r = rig_.Make(kProgId);
    r.SendFloats(kY, {0, 10, 20, 30});
    const Array a = Heard({{0, 0}, {0, 10}, {0, 20}, {0, 30}}, 0, 13, 1000);
    r.SendFloats(kT, a.t);
    ASSERT_EQ(r.SentOn(kSourceX).size(), 1u);
    EXPECT_NEAR(r.Last(kSourceX)->AsFloat(), 0, 0.3);
    EXPECT_NEAR(r.Last(kSourceY)->AsFloat(), 13, 0.3);
}

// The shortest present array sets the number of microphones: extra coordinates are unused, extra times too (here
// far outside the largest spread, which would otherwise silence it), and so is a count beyond the sender's buffer.
TEST_F(SoundSourceTest, MicrophoneCountFromTheShortestArray) {
    const Array a = Heard(kSquare, 30, 12, 1000);
    const float fx = 30, fy = 12;
    {
        rig::Instance& r = rig_.Make(kProgId);
        std::vector<float> x = a.x, y = a.y;
        for (int i = 0; i < 6; ++i) {
            x.push_back(500.0f + i);
            y.push_back(-700.0f);
        }
        r.SendFloats(kX, x);
        r.SendFloats(kY, y);
        r.SendFloats(kT, a.t);
        ASSERT_EQ(r.SentOn(kSourceX).size(), 1u);
        EXPECT_LT(std::hypot(r.Last(kSourceX)->AsFloat() - fx, r.Last(kSourceY)->AsFloat() - fy), 0.57);
        rig_.Destroy(&r);
    }
    {
        rig::Instance& r = rig_.Make(kProgId);
        std::vector<float> t = a.t;
        for (int i = 0; i < 6; ++i)
            t.push_back(90.0f);
        r.SendFloats(kX, a.x);
        r.SendFloats(kY, a.y);
        r.SendFloats(kT, t);
        ASSERT_EQ(r.SentOn(kSourceX).size(), 1u);
        EXPECT_LT(std::hypot(r.Last(kSourceX)->AsFloat() - fx, r.Last(kSourceY)->AsFloat() - fy), 0.57);
        rig_.Destroy(&r);
    }
    {
        // A count beyond what the sender's buffer holds: only the elements that exist are used.
        rig::Instance& r = rig_.Make(kProgId);
        r.SendArray(kX, tv::ArrayView::FromFloats(a.x), 2'000'000'000, jov::kind::kFloatArray);
        r.SendArray(kY, tv::ArrayView::FromFloats(a.y), 2'000'000'000, jov::kind::kFloatArray);
        r.SendArray(kT, tv::ArrayView::FromFloats(a.t), 2'000'000'000, jov::kind::kFloatArray);
        ASSERT_EQ(r.SentOn(kSourceX).size(), 1u);
        EXPECT_LT(std::hypot(r.Last(kSourceX)->AsFloat() - fx, r.Last(kSourceY)->AsFloat() - fy), 0.57);
    }
}

TEST_F(SoundSourceTest, SettingsAndAProject) {
    rig::Instance& r = rig_.Make(kProgId);
    EXPECT_EQ(r.Get(u"MaxDeltaT")->ToFloat(), 1.0f);
    EXPECT_EQ(r.Get(u"Velocity")->ToFloat(), 1000.0f);
    r.Set(u"MaxDeltaT", -1.0f);
    EXPECT_EQ(r.Get(u"MaxDeltaT")->ToFloat(), 0.0f);
    r.Set(u"MaxDeltaT", 0.125f);
    r.Set(u"Velocity", 343.5f);
    rig::Instance& opened = rig_.SaveAndOpen(r);
    EXPECT_EQ(opened.Get(u"MaxDeltaT")->ToFloat(), 0.125f);
    EXPECT_EQ(opened.Get(u"Velocity")->ToFloat(), 343.5f);
}

}  // namespace
