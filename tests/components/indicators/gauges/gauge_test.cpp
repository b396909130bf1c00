// The needle gauge: its scale and needle angle alone, then the component on the rig: pins, defaults, the settings a
// project keeps by name, what it takes from its input, and what its face shows, also for settings without a scale.
#include "components/indicators/JovGauge/gauge.h"
#include "base/contract.h"
#include "tests/support/rig.h"

#include <gtest/gtest.h>

#include <tuple>

#include <cmath>
#include <limits>

namespace {

using jov::indicators::gauge::Dial;
using jov::indicators::gauge::ScaleFor;

// The number Send takes for the signal input, which Pins() lists at index 0.
constexpr std::int32_t kInput = 1;
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(GaugeScale, StepsOfOneTwoAndAHalfOrFiveEndingAStepBeyond) {
    // The count is of marks, not of steps, and the last mark is the first one above the end of the
    // range. For 0 to 260 that is 275, so 275 / 25 + 1 = 12 marks; for 0 to 100 the mark at 100 is
    // not enough and the scale goes on to 110. The base is the first mark: 20 to 30 in steps of 2
    // has seven marks, 20 to 32.
    const struct {
        float from, to, step, base;
        int count;
    } cases[] = {
        {0, 260, 25, 0, 12},                                                // 0, 25, ... 275
        {0, 2, 0.25f, 0, 10},                                               // 0 ... 2.25
        {0, 100, 10, 0, 12},                                                // 0 ... 110
        {-50, 50, 10, -50, 12}, {0, 1000, 100, 0, 12}, {20, 30, 2, 20, 7},  // 10 over a step of 10 is 1: a fifth
        {0, 10, 1, 0, 12},
    };
    for (const auto& c : cases) {
        const auto scale = ScaleFor(c.from, c.to);
        // Has to be fatal, because the lines below dereference the scale.
        ASSERT_TRUE(scale.has_value()) << c.from << ".." << c.to;
        EXPECT_FLOAT_EQ(scale->step, c.step) << c.from << ".." << c.to;
        EXPECT_FLOAT_EQ(scale->base, c.base) << c.from << ".." << c.to;
        EXPECT_EQ(scale->count, c.count) << c.from << ".." << c.to;
    }
}

TEST(GaugeScale, RangesOutsideItsDomainHaveNone) {
    // Being in order is not enough for a scale: -10 to -1 rises and still has none, while -50 to
    // 50 above has one. The last two rows are finite and in order, but too large.
    const std::pair<float, float> ranges[] = {{0, 0},    {5, 5},    {-10, -1},  {0, -1},    {kNan, 1},
                                              {0, kNan}, {0, kInf}, {-kInf, 1}, {-1e7f, 1}, {0, 3e38f}};
    for (const auto& [from, to] : ranges)
        EXPECT_FALSE(ScaleFor(from, to).has_value()) << from << ".." << to;
}

TEST(GaugeScale, TheNeedleFollowsTheScaleAndStopsAtItsEnds) {
    Dial dial;
    // AngleOf works from the scale stored in the dial, so it has to be filled in here before the
    // dial is asked for angles.
    dial.scale = ScaleFor(dial.valueFrom, dial.valueTo);
    // 260 degrees over 11 steps of 25: value v sits at v × 260 / 275 − 40.
    const std::pair<float, float> cases[] = {{0, -40},  {137.5f, 90},      {275, 205.818f}, {260, 205.818f},
                                             {-5, -40}, {1e30f, 205.818f}, {kNan, -40},     {-kInf, -40}};
    // 137.5 gives 130 - 40 = 90, straight up. The needle stops at the end of the value range, not
    // at the last mark: 275 gives the same angle as 260, which is 245.818 - 40. NaN rests at the
    // start together with the values below the range.
    for (const auto& [value, angle] : cases)
        EXPECT_NEAR(dial.AngleOf(value), angle, 1e-3) << value;
    dial.scale.reset();
    EXPECT_EQ(dial.AngleOf(100), -40) << "without a scale the needle rests at the start";
}

class Gauge : public ::testing::Test {
protected:
    // The rig is left stopped, since a running gauge keeps its layout. Tests that need values from
    // the input or the running state start it themselves.
    void SetUp() override { gauge = Make(); }
    rig::Instance* Make() {
        rig::Instance* made = rig.Create(u"JOV.JovGaugeCtrl.1", true);
        EXPECT_NE(made, nullptr);
        return made;
    }
    float Float(QStringView name) { return *gauge->Get(name)->Get<float>(); }
    // LLVS and NeedleWidth are text properties although they carry numbers, so they are read with
    // this and not with Float. The property must hold the type asked for, since the result is
    // dereferenced.
    QString Text(QStringView name) { return *gauge->Get(name)->Get<QString>(); }

    rig::Rig rig;
    rig::Instance* gauge = nullptr;
};

TEST_F(Gauge, HasItsPinsDefaultsAndSize) {
    const auto& pins = gauge->Pins();
    ASSERT_EQ(pins.size(), 2u);
    EXPECT_EQ(pins[0].shortName, QStringLiteral("Число (Yn)"));
    EXPECT_EQ(pins[0].description, QStringLiteral("Входное значение"));
    EXPECT_EQ(pins[0].type, jov::PinType::IN_SIGNAL);
    EXPECT_EQ(pins[0].kind, jov::kind::kFloat);
    EXPECT_FLOAT_EQ(pins[0].x, 1.0f);
    EXPECT_FLOAT_EQ(pins[0].y, 0.5f);
    EXPECT_TRUE(pins[0].flagA);
    EXPECT_FALSE(pins[0].flagB);
    EXPECT_EQ(pins[1].type, jov::PinType::IN_MANAGE);
    EXPECT_EQ(gauge->Operator()->WindowRect(), tv::Rect::FromSize(0, 0, 260, 260));

    // Colours have red in the low byte: the needle's 0x0A00FA is red FA, green 00, blue 0A.
    // NeedleWidth and LLVS are given as text because that is how these properties hold their
    // numbers.
    const std::pair<const char*, tv::Variant> defaults[] = {
        {"CurrentValue", 0.0f},
        {"Style", QStringLiteral("Объемный")},
        {"DrawBorder", tv::VBool(false)},
        {"BorderColor", std::int32_t{0x663300}},
        {"GaugeColor", std::int32_t{0xB9B9B9}},
        {"DialBackColor", std::int32_t{0xA5A5A5}},
        {"DigitsColor", std::int32_t{0}},
        {"BigLinesColor", std::int32_t{0x663300}},
        {"LittleLinesColor", std::int32_t{0x663300}},
        {"NeedleColor", std::int32_t{0x0A00FA}},
        {"UnderlineColor", std::int32_t{0x0AFAFA}},
        {"UnderlineVisible", tv::VBool(false)},
        {"DigitsVisible", tv::VBool(true)},
        {"BigLinesLength", std::int32_t{10}},
        {"LittleLinesLength", std::int32_t{5}},
        {"BiglinesWidth", std::int32_t{2}},
        {"LittleLinesWidth", std::int32_t{1}},
        {"UnderlineWidth", std::int32_t{1}},
        {"NeedleLength", std::int32_t{74}},
        {"NeedleWidth", QStringLiteral("6")},
        {"NeedleArrowWidth", std::int32_t{1}},
        {"AngleFrom", std::int32_t{-40}},
        {"AngleTo", std::int32_t{220}},
        {"ValueFrom", 0.0f},
        {"ValueTo", 260.0f},
        {"Multiplexor", std::int32_t{1000}},
        {"FontStyle", QStringLiteral("FontStyleBold")},
        {"FontSize", std::int32_t{10}},
        {"WidthZoneLine", std::int32_t{10}},
        {"GradientZoneColorTone", std::int32_t{0xA5A5A5}},
        {"DigitsPos", QStringLiteral("Числа над рисками")},
        {"LLVS", QStringLiteral("10")},
        {"ZoneDialType", QStringLiteral("Отдельно градиентная")},
        {"NeedleStyle", QStringLiteral("Стиль_2")},
    };
    for (const auto& [name, value] : defaults)
        EXPECT_EQ(gauge->Get(QString::fromUtf8(name)), value) << name;
    // Compared with a tolerance because the zones are kept in degrees and turned back into
    // percentages when read. Over the default sweep of 260 degrees these are 78, 65 and 117
    // degrees, which together fill it.
    EXPECT_NEAR(Float(u"RedZonePercent"), 30, 1e-4);
    EXPECT_NEAR(Float(u"YellowZonePercent"), 25, 1e-4);
    EXPECT_NEAR(Float(u"GreenZonePercent"), 45, 1e-4);
}

TEST_F(Gauge, TakesValuesWhileRunningThatDifferFromTheShownOne) {
    gauge->Send(kInput, 50);
    EXPECT_EQ(Float(u"CurrentValue"), 0) << "stopped";
    gauge->Set(u"CurrentValue", 7.0f);
    EXPECT_EQ(Float(u"CurrentValue"), 7) << "a put counts in any state";
    rig.Run(true);
    // Each row starts from the value the row before it left. 100.004 is too close to 100 to be
    // taken and 100.02 is not, yet 1e-20 is taken after 0, so the limit cannot be one fixed
    // difference. -3 is kept although the range starts at 0: the limits apply to the needle's
    // angle, not to CurrentValue.
    const std::pair<float, float> cases[] = {{100, 100}, {100.004f, 100}, {100.02f, 100.02f}, {kNan, 100.02f},
                                             {-3, -3},   {0, 0},          {1e-20f, 1e-20f}};
    for (const auto& [in, shown] : cases) {
        gauge->Send(kInput, in);
        EXPECT_EQ(Float(u"CurrentValue"), shown) << in;
    }
}

TEST_F(Gauge, ZonesAreKeptInDegreesOfTheSweepTheyWereSetIn) {
    // 30 % of the 260 degrees from -40 to 220 is 78 degrees. Those 78 degrees stay when the sweep
    // shrinks to 180, so the percentage read back rises to 43.3.
    gauge->Set(u"RedZonePercent", 30.0f);
    gauge->Set(u"AngleTo", std::int32_t{140});
    EXPECT_NEAR(Float(u"RedZonePercent"), 78.0f / 180 * 100, 1e-3);
    // Both ends at -40 leave a sweep of 0, for which the percentage reads 0 instead of being
    // divided by it.
    gauge->Set(u"AngleTo", std::int32_t{-40});
    EXPECT_EQ(Float(u"RedZonePercent"), 0) << "no sweep";
}

TEST_F(Gauge, ChoicesTakeTheirExactNamesOnly) {
    // The invalid texts are near misses: another letter case, a shortened name, a number one past
    // the last style. Each is put after a valid choice and must leave that one in place, so the
    // valid texts differ from the defaults to show that the first put worked.
    const struct {
        const char* property;
        const char* valid;
        const char* invalid;
    } choices[] = {
        {"Style", "Плоский", "плоский"},
        {"DigitsPos", "Числа под рисками", "Числа"},
        {"ZoneDialType", "На рисках только красная", "На рисках "},
        {"NeedleStyle", "Стиль_7", "Стиль_8"},
        {"FontStyle", "FontStyleStrikeout", "fontstylebold"},
    };
    for (const auto& c : choices) {
        const QString property = QString::fromUtf8(c.property);
        gauge->Set(property, QString::fromUtf8(c.valid));
        gauge->Set(property, QString::fromUtf8(c.invalid));
        EXPECT_EQ(Text(property), QString::fromUtf8(c.valid)) << c.property;
    }
    // These two properties read the number at the start of the text, past leading spaces, and give
    // it back as plain text: " 7 px" becomes "7". A text without a number becomes "0", and one too
    // large stops at the highest 32-bit value.
    const std::pair<const char*, const char*> numbers[] = {{"12", "12"}, {" 7 px", "7"}, {"-3", "-3"},
                                                           {"abc", "0"}, {"", "0"},      {"99999999999", "2147483647"}};
    for (const auto& [put, got] : numbers) {
        gauge->Set(u"LLVS", QString::fromUtf8(put));
        gauge->Set(u"NeedleWidth", QString::fromUtf8(put));
        EXPECT_EQ(Text(u"LLVS"), QString::fromUtf8(got)) << put;
        EXPECT_EQ(Text(u"NeedleWidth"), QString::fromUtf8(got)) << put;
    }
}

// A project keeps the gauge's settings by their dispatch names and puts them back in the order of its members.
TEST_F(Gauge, SettingsSurviveSavingAndOpeningByName) {
    // The angles come before RedZonePercent on purpose. The zone is kept in degrees, so 20 % is
    // stored as 36 of the 180 degrees; changing the angles afterwards would change the percentage
    // read back.
    const std::pair<const char*, tv::Variant> settings[] = {
        {"Style", QStringLiteral("Плоский")},
        {"DrawBorder", tv::VBool(true)},
        {"BorderColor", std::int32_t{0x112233}},
        {"NeedleColor", std::int32_t{0x00FF00}},
        {"BigLinesLength", std::int32_t{14}},
        {"NeedleWidth", QStringLiteral("4")},
        {"AngleFrom", std::int32_t{0}},
        {"AngleTo", std::int32_t{180}},
        {"ValueFrom", -10.0f},
        {"ValueTo", 10.0f},
        {"FontStyle", QStringLiteral("FontStyleItalic")},
        {"RedZonePercent", 20.0f},
        {"DigitsPos", QStringLiteral("Числа под рисками")},
        {"LLVS", QStringLiteral("5")},
        {"ZoneDialType", QStringLiteral("На рисках")},
        {"NeedleStyle", QStringLiteral("Стиль_4")},
        {"CurrentValue", 3.5f},
    };
    for (const auto& [name, value] : settings)
        gauge->Set(QString::fromUtf8(name), value);
    rig::Instance* opened = &rig.SaveAndOpen(*gauge);
    const tv::TypeInfo& info = gauge->Target().GetTypeInfo();
    // Variable returns null past the last member, which ends the loop. Members with ids of 200 and
    // above are not copied.
    for (std::size_t i = 0; const tv::VarInfo* v = info.Variable(i); ++i)
        if (v->id < 200) opened->Set(v->name, *gauge->Get(v->name));
    for (const auto& [name, value] : settings) {
        const auto got = opened->Get(QString::fromUtf8(name));
        // Floats get a tolerance because the zone goes through degrees and back; all other types
        // must match exactly.
        if (const float* f = value.Get<float>())
            EXPECT_NEAR(*got->Get<float>(), *f, 1e-4) << name;
        else
            EXPECT_EQ(got, value) << name;
    }
}

// Red has to lead both other channels by more than 60, so greys and yellow fail. An orange such as
// FF8000 passes.
bool Reddish(QRgb p) {
    return qRed(p) > qGreen(p) + 60 && qRed(p) > qBlue(p) + 60;
}

// At the default 260 × 260 the gauge's square is 258: its centre is at 129, the dial's at 128.5.
TEST_F(Gauge, TheNeedlePointsAtTheValueOverTheFace) {
    // The page is a colour that Reddish accepts. The checks for no red below therefore also show
    // that the face covers the page there.
    gauge->Operator()->SendMessage(jov::message::kBackColor, 0x0080FF);  // an orange page
    const QImage rest = gauge->Shot();
    ASSERT_EQ(rest.size(), QSize(260, 260));
    EXPECT_EQ(rest.pixel(259, 0), 0xFFFF8000u) << "the page's colour in the corners";
    // At 0 the needle points 40 degrees below the left; at 130 nearly straight up (82.9 degrees).
    const auto along = [](double degrees, double distance) {
        // Degrees are counted from the left, clockwise on the screen: 0 is left and 90 is up. At
        // distance 30, -40 degrees gives the point (106, 148) and 82.9 degrees gives (125, 99).
        const double r = degrees * M_PI / 180;
        return QPoint(static_cast<int>(129 - distance * std::cos(r)), static_cast<int>(129 - distance * std::sin(r)));
    };
    EXPECT_TRUE(Reddish(rest.pixel(along(-40, 30))));
    EXPECT_FALSE(Reddish(rest.pixel(along(82.9, 30))));
    gauge->Set(u"CurrentValue", 130.0f);
    const QImage up = gauge->Shot(2.0);
    ASSERT_EQ(up.size(), QSize(520, 520));
    // The shot is twice as large, so the logical points are doubled. Both directions are checked
    // again to show that the needle left its old place.
    EXPECT_TRUE(Reddish(up.pixel(along(82.9, 30) * 2)));
    EXPECT_FALSE(Reddish(up.pixel(along(-40, 30) * 2)));
}

TEST_F(Gauge, StyleAndZonesShowOnTheFace) {
    const QPoint ring(3, 129);                    // in the bezel, outside the inner disc
    // 55 to the right and 32 down is about 30 degrees below the right, which is 210 in the dial's
    // degrees and close to the scale's end at 220. Mirrored to the left, the same offsets lie near
    // its start.
    const QPoint nearTheEnd(128 + 55, 128 + 32);  // on the zone's arc at 210 degrees
    const QImage gradient = gauge->Shot();
    EXPECT_NE(gradient.pixel(ring), 0xFFB9B9B9u);
    EXPECT_FALSE(Reddish(gradient.pixel(128 - 55, 128 + 32))) << "the gradient zone starts bluish";

    gauge->Set(u"Style", QStringLiteral("Плоский"));
    gauge->Set(u"ZoneDialType", QStringLiteral("Отдельно четкие границы"));
    const QImage bands = gauge->Shot();
    EXPECT_EQ(bands.pixel(ring), 0xFFB9B9B9u) << "a flat bezel is one colour";
    EXPECT_TRUE(Reddish(bands.pixel(nearTheEnd))) << "red at the end of the scale";

    gauge->Set(u"ZoneDialType", QStringLiteral("Отсутствует"));
    // Without a zone the point loses its red, so the red seen before came from the band and not
    // from the needle or the face.
    EXPECT_FALSE(Reddish(gauge->Shot().pixel(nearTheEnd)));
}

// Red and yellow bands wider than the scale leave the green band no sweep: it is not drawn, not even backwards from
// the scale's start over the part of the dial that has no scale.
TEST_F(Gauge, ZonesWiderThanTheScaleDrawNoBandBackwards) {
    gauge->Set(u"ZoneDialType", QStringLiteral("Отдельно четкие границы"));
    const auto green = [](const QImage& shot) {
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (const QRgb p = shot.pixel(x, y); qGreen(p) > 200 && qRed(p) < 90 && qBlue(p) < 90) ++n;
        return n;
    };
    // 10 % and 20 % leave the green band most of the sweep. This first count proves that the test
    // can see green, without which the 0 below would mean nothing.
    gauge->Set(u"RedZonePercent", 10.0f);
    gauge->Set(u"YellowZonePercent", 20.0f);
    EXPECT_GT(green(gauge->Shot()), 50);
    // 60 % and 60 % together are 156 + 156 = 312 of 260 degrees, so the rest left for green is
    // -52.
    gauge->Set(u"RedZonePercent", 60.0f);
    gauge->Set(u"YellowZonePercent", 60.0f);
    EXPECT_EQ(green(gauge->Shot()), 0);
}

TEST_F(Gauge, ReversedSettingsAreSwappedWhenDrawn) {
    gauge->Set(u"AngleFrom", std::int32_t{220});
    gauge->Set(u"AngleTo", std::int32_t{-40});
    gauge->Set(u"ValueFrom", 260.0f);
    gauge->Set(u"ValueTo", 0.0f);
    // The picture is not used; drawing is what puts the ends in order. The swap is written back to
    // the properties, so a setting can read differently after a shot than it was put.
    gauge->Shot();
    EXPECT_EQ(gauge->Get(u"AngleFrom"), tv::Variant(std::int32_t{-40}));
    EXPECT_EQ(gauge->Get(u"AngleTo"), tv::Variant(std::int32_t{220}));
    EXPECT_EQ(Float(u"ValueFrom"), 0);
    EXPECT_EQ(Float(u"ValueTo"), 260);
}

TEST_F(Gauge, SettingsWithoutAScaleStillDrawTheGauge) {
    const QImage normal = gauge->Shot();
    // The rows cover ranges that are empty, reversed, not finite or too large, a sweep of 0, and
    // sizes and counts that are zero, negative or huge. Each goes to a gauge of its own, so the
    // effects do not mix.
    const std::pair<const char*, tv::Variant> bad[] = {
        {"ValueTo", 0.0f},
        {"ValueTo", -5.0f},
        {"ValueFrom", 260.0f},
        {"ValueTo", kNan},
        {"ValueTo", kInf},
        {"ValueFrom", -1e9f},
        {"AngleTo", std::int32_t{-40}},
        {"LLVS", QStringLiteral("0")},
        {"LLVS", QStringLiteral("2000000000")},
        {"NeedleWidth", QStringLiteral("0")},
        {"CurrentValue", kNan},
        {"CurrentValue", -kInf},
        {"FontSize", std::int32_t{0}},
        {"WidthZoneLine", std::int32_t{-4}},
        {"NeedleLength", std::int32_t{100000}},
    };
    for (const auto& [name, value] : bad) {
        rig::Instance* odd = Make();
        odd->Set(QString::fromUtf8(name), value);
        const QImage shot = odd->Shot();
        ASSERT_EQ(shot.size(), normal.size()) << name;
        // This point lies in the bezel, which has to come out the same whether or not there is a
        // scale.
        EXPECT_EQ(shot.pixel(3, 129), normal.pixel(3, 129)) << name << ": the bezel is there";
    }
    // Far from zero a float step no longer moves the angle on; the little ticks are counted, so this paints at all.
    for (const auto& [from, to, llvs] : {std::tuple{100000000, 100000260, "10"}, std::tuple{10000, 10001, "400"}}) {
        rig::Instance* far = Make();
        // The upper end is put first, so the two angles stay in order between the puts. Near
        // 100000000 neighbouring floats are 8 apart, so adding less than 4 leaves an angle where
        // it was; near 10000 they are about 0.001 apart. A loop that waited for the angle to pass
        // the end could then run forever.
        far->Set(u"AngleTo", std::int32_t{to});
        far->Set(u"AngleFrom", std::int32_t{from});
        far->Set(u"LLVS", QString::fromUtf8(llvs));
        EXPECT_EQ(far->Shot().size(), normal.size());
    }
    for (const QSize size : {QSize(1, 1), QSize(12, 12), QSize(30, 400), QSize(700, 700)}) {
        gauge->Operator()->MoveWindow(0, 0, size.width(), size.height());
        EXPECT_EQ(gauge->Shot().size(), size);
    }
    gauge->Operator()->MoveWindow(0, 0, 0, 0);
    // Nothing is compared for an empty window; the call just has to return.
    gauge->Shot();
}

// A gauge never drawn before the start has no layout to keep: it is laid out once, or it would show no face all run.
TEST_F(Gauge, AGaugeFirstShownWhileRunningIsLaidOutOnce) {
    const QImage stopped = gauge->Shot();
    // Must not be drawn before the start, since a shot while stopped would give it the layout this
    // test wants it to lack.
    rig::Instance* fresh = Make();
    rig.Run(true);
    EXPECT_EQ(fresh->Shot().pixel(3, 129), stopped.pixel(3, 129)) << "the bezel";
}

TEST_F(Gauge, WhileRunningTheLayoutWaitsForTheNextStop) {
    // Gives the gauge a layout for 260 × 260 while stopped, so that there is one to keep once it
    // runs. Without this shot the first one while running would lay it out for the new size.
    gauge->Shot();
    rig.Run(true);
    gauge->Operator()->MoveWindow(0, 0, 400, 400);
    // In the bezel of a 400 × 400 gauge, 10 from the right edge, and outside a face still laid out
    // for 260.
    const QPoint ring(390, 200);
    const QImage running = gauge->Shot();
    rig.Run(false);
    const QImage stopped = gauge->Shot();
    EXPECT_NE(running.pixel(ring), stopped.pixel(ring));
    // The tolerance is wide because the default style shades the bezel instead of filling it with
    // 0xB9B9B9.
    EXPECT_NEAR(qRed(stopped.pixel(ring)), 0xB9, 40) << "the bezel, laid out anew";
}

}  // namespace
