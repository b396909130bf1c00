// The vertical slider on the rig: its pin and names, the button steps, the held button's pixel repeat, puts that
// send nothing, and its upright face with the track narrowed by the widest label.
#include "base/contract.h"
#include "tests/support/rig.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr std::int32_t kOutput = 1;
// At the default 55 × 500: the scale runs from y 27 (the upper bound) over 444 pixels; the track lies about x 40.
constexpr int kColumn = 40, kUpper = 10, kLower = 485, kC = 27, kSpan = 444;
constexpr QRgb kPage = 0xFFFF8000;

bool Bluish(QRgb p) {
    return qBlue(p) > qRed(p) + 100;
}
bool Reddish(QRgb p) {
    return qRed(p) > qGreen(p) + 60 && qRed(p) > qBlue(p) + 60 && qGreen(p) < 100;
}

class VertSlider : public ::testing::Test {
protected:
    void SetUp() override {
        slider = rig.Create(u"JOV.VertSliderCtrl.1", true);
        ASSERT_NE(slider, nullptr);
        slider->Operator()->SendMessage(jov::message::kBackColor, 0x0080FF);  // an orange page
        rig.Run(true);
    }
    void Range(float from, float to, float value, float quantum = 0) {
        slider->Set(u"DigitFrom", from);
        slider->Set(u"DigitTo", to);
        slider->Set(u"CurrentValue", value);
        slider->Set(u"ScrollStep", quantum);
        slider->ClearSent();
    }
    float Last() const {
        const rig::Sent* sent = slider->Last(kOutput);
        return sent != nullptr ? sent->AsFloat() : std::numeric_limits<float>::quiet_NaN();
    }
    std::size_t Sends() const { return slider->SentOn(kOutput).size(); }
    // The track's thickness on a row between marks: the run of painted pixels in from the right margin.
    int TrackThickness() {
        const QImage shot = slider->Shot();
        int x = shot.width() - 1;
        while (x > 0 && shot.pixel(x, kC + 20) == kPage)
            --x;
        int n = 0;
        for (; x > 0 && shot.pixel(x, kC + 20) != kPage; --x)
            ++n;
        return n;
    }

    rig::Rig rig;
    rig::Instance* slider = nullptr;
};

TEST_F(VertSlider, HasItsPinDefaultsAndNames) {
    const auto& pins = slider->Pins();
    ASSERT_EQ(pins.size(), 2u);
    EXPECT_EQ(pins[0].shortName, QStringLiteral("Значение"));
    EXPECT_EQ(pins[0].type, jov::PinType::OUT_SIGNAL);
    EXPECT_EQ(pins[0].kind, jov::kind::kFloat);
    EXPECT_EQ(pins[1].type, jov::PinType::IN_MANAGE);
    EXPECT_EQ(slider->Get(u"LinearOrientation"), tv::Variant(QStringLiteral("left")));
    EXPECT_EQ(slider->Get(u"BackColorDown"), tv::Variant(std::int32_t{0x808080}));
    EXPECT_EQ(slider->Get(u"Шаг курсора"), tv::Variant(0.0f));
    EXPECT_FALSE(slider->Target().GetIdOfName(u"CurrentValVisible").has_value());
    EXPECT_FALSE(slider->Target().GetIdOfName(u"Scale").has_value());
    EXPECT_EQ(slider->Operator()->WindowRect(), tv::Rect::FromSize(0, 0, 55, 500));
    slider->Set(u"LinearOrientation", QStringLiteral("LEFT"));
    EXPECT_EQ(slider->Get(u"LinearOrientation"), tv::Variant(QStringLiteral("right")));
}

TEST_F(VertSlider, ButtonsStepByTheQuantumOrAHundredthOfTheRange) {
    const struct {
        float from, to, quantum;
        int y;
        float sent;
    } cases[] = {
        {0, 10, 0, kUpper, 5.1f},    {0, 10, 0, kLower, 4.9f}, {0, 10, 0.5f, kUpper, 5.5f},
        {0, 10, 0.5f, kLower, 4.5f}, {10, 0, 0, kUpper, 4.9f},  // the top shows 0: up is toward it
    };
    for (const auto& c : cases) {
        Range(c.from, c.to, 5, c.quantum);
        slider->Click(kColumn, c.y);
        ASSERT_EQ(Sends(), 1u);
        EXPECT_FLOAT_EQ(Last(), c.sent) << c.from << ".." << c.to << " " << c.y;
    }
    Range(0, 10, 5);
    slider->Set(u"CurrentValue", 8.0f);
    EXPECT_EQ(Sends(), 0u) << "a put moves the thumb only";
    EXPECT_TRUE(Bluish(slider->Shot().pixel(kColumn, kC + kSpan / 5)));
}

TEST_F(VertSlider, AHeldButtonMovesTheThumbToItsEnd) {
    for (const int y : {kUpper, kLower}) {
        Range(0, 10, 5);
        slider->Press(kColumn, y);
        rig.Wait(500);
        EXPECT_EQ(Sends(), 1u) << "the step of the press only";
        rig.Wait(10);
        ASSERT_EQ(Sends(), 2u);
        // 2 pixels a step during the first second.
        EXPECT_NEAR(Last(), y == kUpper ? 5.1f + 0.045f : 4.9f - 0.045f, 0.025f);
        rig.Wait(3000);
        EXPECT_EQ(Last(), y == kUpper ? 10.0f : 0.0f);
        // The upper arrow stops at the top; the lower one goes on sending the bottom value until it is released.
        const std::size_t sends = Sends();
        rig.Wait(1000);
        if (y == kUpper)
            EXPECT_EQ(Sends(), sends);
        else
            EXPECT_GE(Sends(), sends + 90);
        EXPECT_EQ(Last(), y == kUpper ? 10.0f : 0.0f);
        slider->Release(kColumn, y);
        const std::size_t released = Sends();
        rig.Wait(1000);
        EXPECT_EQ(Sends(), released) << "nothing after the release";
    }
    // Released early, the thumb stays where it got to.
    Range(0, 10, 5);
    slider->Press(kColumn, kUpper);
    rig.Wait(600);
    slider->Release(kColumn, kUpper);
    const std::size_t sends = Sends();
    rig.Wait(1000);
    EXPECT_EQ(Sends(), sends);
    EXPECT_LT(Last(), 10.0f);
}

TEST_F(VertSlider, DragsItsThumbUpright) {
    Range(0, 10, 5);
    slider->Press(kColumn, kC + kSpan / 2);
    slider->Move(kColumn, kC + 111, tv::button::kLeft);
    EXPECT_FLOAT_EQ(Last(), 7.5f);
    slider->Move(kColumn, 0, tv::button::kLeft);
    EXPECT_EQ(Last(), 10.0f);
    slider->Release(kColumn, 0);
}

TEST_F(VertSlider, ShowsAnUprightFaceNarrowedByItsWidestLabel) {
    const QImage shot = slider->Shot();
    ASSERT_EQ(shot.size(), QSize(55, 500));
    EXPECT_TRUE(Reddish(shot.pixel(kColumn, 23)));
    EXPECT_TRUE(Bluish(shot.pixel(kColumn, kC + kSpan))) << "the thumb at 0, at the bottom";
    EXPECT_EQ(slider->Shot(2.0).size(), QSize(110, 1000));

    const int narrow = TrackThickness();
    Range(-1000, 10, 0);
    EXPECT_LT(TrackThickness(), narrow) << "the label of 1000 is wider than that of 10";
    slider->Set(u"LinearVisible", tv::VBool(false));
    EXPECT_EQ(TrackThickness(), 55 - 10);
}

}  // namespace
