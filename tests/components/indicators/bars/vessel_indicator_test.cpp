// The thermometer and the flask on the rig: clamping into the scale, the scale's labels and ticks, where the liquid
// stands, and how it moves to a new value.
#include "components/indicators/common/vessel_face.h"
#include "tests/support/rig.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

constexpr std::int32_t kInput = 1;

// 2.5 and 2.25 have exact binary forms, so they are true ties and go to the even digit, giving 2
// and 2.2. Missing digits are filled with zeros.
TEST(VesselScale, LabelsHaveTheirPrecision) {
    using jov::indicators::ScaleLabel;
    EXPECT_EQ(ScaleLabel(2.5, 0), QStringLiteral("2"));
    EXPECT_EQ(ScaleLabel(2.25, 1), QStringLiteral("2.2"));
    EXPECT_EQ(ScaleLabel(-3.14159, 3), QStringLiteral("-3.142"));
    EXPECT_EQ(ScaleLabel(2.5, 6), QStringLiteral("2.500000"));
}

// The values sit on both sides of each change of step: above 10 every value is labelled, from 6 to
// 10 every second, from 2 to 5 every fifth, and at 1 just the two ends. The labels for 0 and 10
// stay in every case.
TEST(VesselScale, ShortScalesLabelFewerValues) {
    const auto labelled = [](int tenth) {
        std::vector<int> ks;
        for (int k = 0; k <= 10; ++k)
            if (jov::indicators::ScaleLabelled(tenth, k)) ks.push_back(k);
        return ks;
    };
    EXPECT_EQ(labelled(11), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(labelled(10), (std::vector<int>{0, 2, 4, 6, 8, 10}));
    EXPECT_EQ(labelled(6), (std::vector<int>{0, 2, 4, 6, 8, 10}));
    EXPECT_EQ(labelled(5), (std::vector<int>{0, 5, 10}));
    EXPECT_EQ(labelled(2), (std::vector<int>{0, 5, 10}));
    EXPECT_EQ(labelled(1), (std::vector<int>{0, 10}));
}

// Derived fixtures make their instance through Make, run the rig, and then read the liquid's
// position from a picture rather than from a property.
class Vessel : public ::testing::Test {
protected:
    rig::Instance* Make(const char16_t* progId) {
        rig::Instance* v = rig.Create(QString::fromUtf16(progId), true);
        // The ASSERT macros return without a value, so they cannot be used in a function that
        // returns a pointer.
        EXPECT_NE(v, nullptr);
        // Without the scale the vessel's width is the face's less 10, so its rows follow from the sizes alone.
        v->Set(u"LinearVisible", tv::VBool(false));
        return v;
    }
    // The first row of the liquid, in the column `x`, from the top.
    static int LiquidTop(const QImage& shot, int x, bool red) {
        // Judges by the difference between channels, not by brightness: in a grey pixel they are
        // equal, so a disabled vessel gives -1, as does a column without liquid.
        for (int y = 0; y < shot.height(); ++y) {
            const QRgb p = shot.pixel(x, y);
            if (red ? qRed(p) - qGreen(p) > 60 : qBlue(p) - qRed(p) > 100) return y;
        }
        return -1;
    }
    // Expects the property to exist and to hold a float; neither step is checked.
    float Value(rig::Instance* v) { return *v->Get(u"CurrentValue")->Get<float>(); }

    rig::Rig rig;
};

// The thermometer of 90 by 500 without its scale: B = 80, u = 13, the top of the scale at row 14 + 26 = 40, the bottom
// at 500 - 52 - 5 = 443; the liquid is 36 pixels wide from x 27.
class Thermometer : public Vessel {
protected:
    void SetUp() override {
        thermometer = Make(u"JOV.TermometrCtrl.1");
        rig.Run(true);
    }
    // Column 45 lies in the middle of the liquid, which covers x 27 to 62, so the edges of the
    // tube do not enter.
    int Top() { return LiquidTop(thermometer->Shot(), 45, true); }
    rig::Instance* thermometer = nullptr;
};

TEST_F(Thermometer, HasItsPinsDefaultsAndNames) {
    const auto& pins = thermometer->Pins();
    ASSERT_EQ(pins.size(), 2u);
    EXPECT_EQ(pins[0].shortName, QStringLiteral("Вкл\\Выкл"));
    EXPECT_EQ(pins[0].description, QStringLiteral("На выходе управляющий сигнал"));
    EXPECT_TRUE(pins[0].flagA);
    EXPECT_TRUE(pins[0].flagB);
    const std::pair<const char*, tv::Variant> defaults[] = {
        {"TextSize", std::int16_t{8}},
        {"Размер текста надписей", std::int16_t{8}},
        {"TextStyle", QStringLiteral("FontStyleItalic")},
        {"TextColor", std::int32_t{0}},
        {"CurrentValue", 5.0f},
        {"Текущее значение", 5.0f},
        {"DigitFrom", 0.0f},
        {"Начальное значение", 0.0f},
        {"DigitTo", 10.0f},
        {"Конечное значение", 10.0f},
        {"Accuracy", QStringLiteral("0.1")},
        {"Точность", QStringLiteral("0.1")},
        {"LinearsUnderline", tv::VBool(true)},
        {"LinearOrientation", QStringLiteral("left")},
        {"BackColorUp", std::int32_t{0}},
        {"BackColorDown", std::int32_t{0x808080}},
        {"LiquidUpColor", std::int32_t{0x0000F4}},
        {"LiquidDownColor", std::int32_t{0x00007F}},
        {"Enabled", tv::VBool(true)},
        {"Measuring", QStringLiteral("°C")},
        {"AnimationEnable", tv::VBool(true)},
    };
    // Several settings appear twice in the table, under an English and a Russian name, and both
    // must give the same value.
    for (const auto& [name, value] : defaults)
        EXPECT_EQ(thermometer->Get(QString::fromUtf8(name)), value) << name;
    EXPECT_EQ(thermometer->Operator()->WindowRect(), tv::Rect::FromSize(0, 0, 90, 500));
}

TEST_F(Thermometer, TheLiquidStandsAtTheValuesRow) {
    // The scale is 443 - 40 = 403 rows long, and half of it is cut to 201, so the liquid starts at
    // row 241.
    EXPECT_EQ(Top(), 40 + 403 / 2) << "5 on a scale from 0 to 10";
    // With animation on, the picture taken right after a Send would still show the old row.
    thermometer->Set(u"AnimationEnable", tv::VBool(false));
    // A value's row is 40 plus its distance from the top: for 2.5 that is 0.75 * 403 = 302.25, cut
    // to 302. 12 and -3 lie off the scale and stand at its ends.
    const std::pair<float, int> cases[] = {{10, 40}, {12, 40}, {2.5f, 40 + 302}, {-3, 443}};
    for (const auto& [value, row] : cases) {
        thermometer->Send(kInput, value);
        EXPECT_EQ(Top(), row) << value;
    }
    // The last case sent -3, so the stored value itself is clamped, not just the drawing.
    EXPECT_FLOAT_EQ(Value(thermometer), 0.0f);
    thermometer->Send(kInput, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(Value(thermometer), 0.0f);
    // Infinity is clamped to the upper end like any large number, whereas the NaN before it was
    // dropped and left 0 in place.
    thermometer->Send(kInput, std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(Value(thermometer), 10.0f);
    thermometer->Set(u"Enabled", tv::VBool(false));
    thermometer->Send(kInput, 5.0f);
    EXPECT_FLOAT_EQ(Value(thermometer), 10.0f) << "ignored while disabled";
    EXPECT_EQ(Top(), -1) << "greys in place of the colours";
}

// DigitFrom belongs to the bottom of the scale even when it is the larger end. Clamping therefore
// has to sort the two ends first: 12 becomes 10 at row 443, and -3 becomes 0 at row 40.
TEST_F(Thermometer, AnInvertedScaleClampsBothWays) {
    thermometer->Set(u"AnimationEnable", tv::VBool(false));
    thermometer->Set(u"DigitFrom", 10.0f);
    thermometer->Set(u"DigitTo", 0.0f);
    thermometer->Send(kInput, 12.0f);
    EXPECT_FLOAT_EQ(Value(thermometer), 10.0f);
    EXPECT_EQ(Top(), 443) << "the scale's bottom shows 10";
    thermometer->Send(kInput, -3.0f);
    EXPECT_FLOAT_EQ(Value(thermometer), 0.0f);
    EXPECT_EQ(Top(), 40);
}

TEST_F(Thermometer, MovesFarInOneSecondAndJumpsTenRowsOrLess) {
    // The property takes the target at once while the liquid travels from 241 to 80, passing (241
    // + 80) / 2 = 160.5, cut to 160, after half a second.
    thermometer->Send(kInput, 9.0f);  // row 40 + 40 = 80, from 241
    EXPECT_EQ(Top(), 241);
    EXPECT_FLOAT_EQ(Value(thermometer), 9.0f) << "the target while animations are on";
    rig.Wait(500);
    EXPECT_EQ(Top(), 160);
    rig.Wait(500);
    EXPECT_EQ(Top(), 80);
    // 9.1 stands at 40 + 36 = 76, four rows from 80, which is within the ten that are covered
    // without a move.
    thermometer->Send(kInput, 9.1f);  // row 76
    EXPECT_EQ(Top(), 76);

    // For 1 the distance is 0.9 * 403 = 362.7, cut to 362. The jump is far longer than ten rows,
    // so it is the first put, not closeness, that skips the move.
    thermometer->Set(u"CurrentValue", 1.0f);
    EXPECT_EQ(Top(), 40 + 362) << "the first value put is shown at once";
    thermometer->Set(u"CurrentValue", 9.0f);
    EXPECT_EQ(Top(), 402) << "later ones move";
    rig.Wait(1000);
    EXPECT_EQ(Top(), 80);
    // Destroys the instance a tenth of a second into a move and lets the time of that move run
    // out, so that a step still pending would strike a destroyed object. The fixture's pointer
    // must not be used after this.
    thermometer->Send(kInput, 1.0f);
    rig.Wait(100);
    rig.Destroy(thermometer);
    rig.Wait(1000);
}

TEST_F(Thermometer, SettingsReadBackAsTheRulesHaveThem) {
    // A text size below the minimum is raised to 5 rather than refused.
    thermometer->Set(u"TextSize", std::int16_t{2});
    EXPECT_EQ(thermometer->Get(u"TextSize"), tv::Variant(std::int16_t{5}));
    thermometer->Set(u"Accuracy", QStringLiteral("0.000001"));
    // 0.5 is not among the accepted texts, and the property reads 0.000001 after it.
    thermometer->Set(u"Accuracy", QStringLiteral("0.5"));
    EXPECT_EQ(thermometer->Get(u"Accuracy"), tv::Variant(QStringLiteral("0.000001")));
    // The comparison is case-sensitive: "Left" does not match "left" and reads back as "right",
    // although "left" was the default.
    thermometer->Set(u"LinearOrientation", QStringLiteral("Left"));
    EXPECT_EQ(thermometer->Get(u"LinearOrientation"), tv::Variant(QStringLiteral("right")));
    // An end of the scale that is not finite is refused and the earlier one stays, so no row is
    // ever worked out from a NaN or an infinity put here.
    thermometer->Set(u"DigitTo", std::numeric_limits<float>::quiet_NaN());
    thermometer->Set(u"DigitFrom", -std::numeric_limits<float>::infinity());
    EXPECT_EQ(thermometer->Get(u"DigitTo"), tv::Variant(10.0f));
    EXPECT_EQ(thermometer->Get(u"DigitFrom"), tv::Variant(0.0f));
}

TEST_F(Thermometer, EqualEndsPutEveryValueInTheMiddleWithoutAScale) {
    thermometer->Set(u"LinearVisible", tv::VBool(true));
    // The unit's text would otherwise count as ink next to the ticks and labels.
    thermometer->Set(u"Measuring", QString());
    // Dark pixels left of the tube and above the bulb.
    const auto ink = [&] {
        const QImage shot = thermometer->Shot();
        int n = 0;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 34; ++x)
                if (qRed(shot.pixel(x, y)) + qGreen(shot.pixel(x, y)) + qBlue(shot.pixel(x, y)) < 200) ++n;
        return n;
    };
    EXPECT_GT(ink(), 100) << "ticks and labels left of the tube";
    // DigitFrom is still 0, so both ends are now equal and the scale has no length: ticks and
    // labels disappear although LinearVisible stays on.
    thermometer->Set(u"DigitTo", 0.0f);
    EXPECT_EQ(ink(), 0);
    thermometer->Set(u"AnimationEnable", tv::VBool(false));
    // A value's share of the scale would be 0 / 0 here, so the middle stands in for it.
    thermometer->Send(kInput, 0.0f);
    const QImage shot = thermometer->Shot();
    // The rows noted for the fixture hold without the scale, which is switched on in this test,
    // hence the wide tolerance.
    EXPECT_NEAR(LiquidTop(shot, 45, true), 250, 30) << "the middle of the tube";
}

// The flask of 150 by 250 without its scale: B = 140, the rim e = 46, the scale from row 25 to row 223; the surface
// is an ellipse 46 high centred on the level's row.
class Flask : public Vessel {
protected:
    void SetUp() override {
        flask = Make(u"JOV.ColbaCtrl.1");
        rig.Run(true);
    }
    // Column 75 is the middle of the face, where the surface ellipse reaches highest: half of its
    // 46 rows above the level. Adding 23 gives the level's own row.
    int Surface() { return LiquidTop(flask->Shot(), 75, false) + 23; }
    rig::Instance* flask = nullptr;
};

TEST_F(Flask, HasItsDefaultsAndAnimatesEveryChange) {
    EXPECT_EQ(flask->Get(u"LiquidUpColor"), tv::Variant(std::int32_t{0xFFF400}));
    EXPECT_EQ(flask->Get(u"LiquidDownColor"), tv::Variant(std::int32_t{0xFF7F00}));
    EXPECT_EQ(flask->Get(u"AnimationEnabled"), tv::Variant(tv::VBool(true)));
    EXPECT_FALSE(flask->Get(u"Measuring").has_value());
    EXPECT_EQ(flask->Operator()->WindowRect(), tv::Rect::FromSize(0, 0, 150, 250));

    EXPECT_NEAR(Surface(), 25 + 99, 1);
    // 5.2 stands at 25 + 0.48 * 198 = 120, four rows above 124. The thermometer would jump so
    // short a way; the flask takes its second.
    flask->Send(kInput, 5.2f);  // row 120: close, yet it moves
    EXPECT_NEAR(Surface(), 124, 1);
    rig.Wait(1000);
    EXPECT_NEAR(Surface(), 120, 1);
    // Unlike the thermometer, where puts after the first one move, the flask shows the new level
    // at once, here 223 from 120.
    flask->Set(u"CurrentValue", 0.0f);
    EXPECT_NEAR(Surface(), 223, 1) << "a put never animates";
    EXPECT_FLOAT_EQ(Value(flask), 0.0f);
}

// The instances come straight from the rig, not from Make, so LinearVisible keeps its default. The
// smallest faces leave less than nothing once margins are taken off, and the ends of 1e30 stretch
// the scale arithmetic. The picture must still have the size of the window, even 0 by 0.
TEST(VesselFaces, TinyAndHugeFacesDrawWithoutFault) {
    rig::Rig rig;
    for (const char16_t* id : {u"JOV.TermometrCtrl.1", u"JOV.ColbaCtrl.1"}) {
        rig::Instance* v = rig.Create(QString::fromUtf16(id), true);
        ASSERT_NE(v, nullptr);
        v->Set(u"DigitFrom", -1e30f);
        v->Set(u"DigitTo", 1e30f);
        for (const QSize size : {QSize(1, 1), QSize(8, 3), QSize(0, 0), QSize(900, 1600)}) {
            v->Operator()->MoveWindow(0, 0, size.width(), size.height());
            EXPECT_EQ(v->Shot().size(), size);
        }
    }
}

}  // namespace
