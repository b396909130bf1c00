// The colour choice and the colour from components on the rig.
#include "tests/components/scalar/dates/fixture.h"

#include "base/contract.h"
#include "platform/window/questions.h"

#include <optional>

namespace scalar_dates_test {
namespace {

using ::testing::ElementsAre;

// Answers the colour dialog with the next colour given, or as cancelled, and records what it was shown.
class ColourAnswers : public tv::UnattendedQuestions {
public:
    // An empty answer stands for a cancelled dialog. The answer is not used up by a call, so it
    // holds until a test changes or resets it.
    std::optional<std::uint32_t> ChooseColor(tv::WindowHandle, std::uint32_t initial) override {
        shown.push_back(initial);
        return answer;
    }
    std::optional<std::uint32_t> answer;
    std::vector<std::uint32_t> shown;
};

class ColourTest : public RigTest {
protected:
    // The installed pointer refers to a member, so the destructor must uninstall it in its body,
    // before answers_ is destroyed.
    ColourTest() { tv::Questions::Install(&answers_); }
    ~ColourTest() override { tv::Questions::Install(nullptr); }
    ColourAnswers answers_;
};

TEST_F(ColourTest, PulseWhileRunningAsksAndSendsAlsoOnCancel) {
    rig::Instance& colour = Make("JOV.Color.1");
    colour.SendInt(1, 1);  // stopped
    rig_.Run(true);
    colour.SendInt(1, 0);
    EXPECT_TRUE(answers_.shown.empty());
    EXPECT_TRUE(colour.SentOn(2).empty());

    // The first dialog opens on 0, the second on the colour chosen before. Cancelling keeps that
    // colour and sends it again: 0x0080FF = 128 * 256 + 255 = 33023.
    answers_.answer = 0x0080FF;
    colour.SendInt(1, 1);
    answers_.answer.reset();
    colour.SendInt(1, 1);
    EXPECT_THAT(answers_.shown, ElementsAre(0u, 0x0080FFu));
    EXPECT_THAT(Floats(colour, 2), ElementsAre(33023.0f, 33023.0f));
    EXPECT_EQ(colour.Last(2)->kind, jov::kind::kFloat);
}

TEST_F(ColourTest, SettingsCommandOnlyAsks) {
    rig::Instance& colour = Make("JOV.Color.1");
    answers_.answer = 0xFF0000;
    // The command works while stopped and keeps the chosen colour without sending it. The
    // cancelled pulse below proves that: its dialog opens on 0xFF0000, and 16711680 goes out.
    colour.Scheme().SendMessage(jov::message::kOpenSettings);
    EXPECT_EQ(answers_.shown.size(), 1u);
    EXPECT_TRUE(colour.SentOn(2).empty());
    rig_.Run(true);
    answers_.answer.reset();
    colour.SendInt(1, 1);
    EXPECT_THAT(answers_.shown, ElementsAre(0u, 0xFF0000u));
    EXPECT_THAT(Floats(colour, 2), ElementsAre(16711680.0f));
}

TEST_F(RigTest, RgbComposesTheLowBytes) {
    rig::Instance& rgb = Make("JOV.ColorRGB.1");
    // Pins 1, 2 and 3 are red, green and blue, and each value sends the colour even while stopped,
    // so eight sends give eight results. Blue 1 weighs 65536; red -1 has the low byte 255; 12.9 is
    // cut to 12. The property keeps the whole integer, and the low byte is taken only when
    // composing, so the NaN reads back as the minimum yet adds 0.
    rgb.Send(1, 255);
    rgb.Send(1, 0);
    rgb.Send(3, 1);
    rgb.Send(3, 0);
    rgb.Send(2, 256);  // only the low 8 bits count
    rgb.Send(1, -1);
    rgb.Send(1, 12.9f);
    rgb.Send(1, std::numeric_limits<float>::quiet_NaN());
    EXPECT_THAT(Floats(rgb, 4), ElementsAre(255.0f, 0.0f, 65536.0f, 0.0f, 0.0f, 255.0f, 12.0f, 0.0f));
    EXPECT_EQ(rgb.Get(u"Red")->ToInt32(), std::numeric_limits<std::int32_t>::min());  // a NaN truncates to indefinite
}

TEST_F(RigTest, RgbSettersSendOnlyWhileRunning) {
    rig::Instance& rgb = Make("JOV.ColorRGB.1");
    // Set while stopped, green is stored silently. It shows up as the 256 in the sum once setting
    // blue sends the colour.
    rgb.Set(u"Green", 1);
    EXPECT_TRUE(rgb.SentOn(4).empty());
    rig_.Run(true);
    rgb.Set(u"Blue", 2);
    EXPECT_THAT(Floats(rgb, 4), ElementsAre(2.0f * 65536 + 256));
}

}  // namespace
}  // namespace scalar_dates_test
