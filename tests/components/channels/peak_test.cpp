// The peak detector: peaks and their times in a window wholly in the past, the detection mode, the decade menu, a
// window not begun yet and a read that fails, and the settings in a saved component.
#include "tests/components/channels/channels_fixture.h"

#include "base/contract.h"
#include "platform/window/questions.h"

#include <QCursor>

#include <utility>

namespace channels_test {
namespace {

constexpr std::int32_t kTime = 2, kDelay = 3, kInterval = 4, kMinimum = 5, kMaximum = 6, kMinimumTime = 7,
                       kMaximumTime = 8;

class PeakTest : public ChannelsTest {
protected:
    rig::Instance& Peak() {
        rig::Instance& c = Make("JOV.Peak.1");
        PushChannels(c);
        Choose(c, kToneName, toneId_);
        c.Send(kDelay, 0.25f);
        c.Send(kInterval, 1.0f);
        return c;
    }
};

// One period of sin(2π t) from t + Delay = 1 s: 1024 samples ending at 2 s, the peak of +1 a quarter period in, -1
// three quarters in; sample i stands at 1 + i / 1024 by the window's own time scale.
TEST_F(PeakTest, FindsBothPeaksOfAPastWindow) {
    rig_.Wait(3000);
    rig::Instance& c = Peak();
    c.Send(kTime, 0.75f);
    ASSERT_EQ(c.SentOn(kMaximum).size(), 1u);
    EXPECT_NEAR(c.Last(kMaximum)->AsFloat(), 1.0, 1e-6);
    EXPECT_NEAR(c.Last(kMinimum)->AsFloat(), -1.0, 1e-6);
    EXPECT_NEAR(c.Last(kMaximumTime)->AsFloat(), 1 + 255 / 1024.0, 1e-6);
    EXPECT_NEAR(c.Last(kMinimumTime)->AsFloat(), 1 + 767 / 1024.0, 1e-6);
}

TEST_F(PeakTest, TheModeChoosesThePins) {
    rig_.Wait(3000);
    rig::Instance& c = Peak();
    c.Set(u"Maximum", tv::VBool(false));
    EXPECT_EQ(c.Get(u"Minimum")->ToBool(), true);
    c.Send(kTime, 0.75f);
    EXPECT_EQ(c.SentOn(kMinimum).size(), 1u);
    EXPECT_EQ(c.SentOn(kMinimumTime).size(), 1u);
    EXPECT_TRUE(c.SentOn(kMaximum).empty());
    c.Set(u"Minimum", tv::VBool(false));
    c.Send(kTime, 0.75f);
    EXPECT_EQ(c.SentOn(kMinimum).size(), 1u) << "with neither peak chosen nothing is sent";
}

TEST_F(PeakTest, SendsNothingWithoutAFreshWindow) {
    rig_.Wait(3000);
    rig::Instance& c = Peak();
    c.Send(kTime, static_cast<float>(ToneTime() + 1));  // the window has not begun
    EXPECT_TRUE(c.SentOn(kMaximum).empty());
    c.Send(kDelay, -1e6f);  // a window of a thousand million samples, longer than any history
    c.Send(kInterval, 1e6f + 1);
    c.Send(kTime, 0.75f);
    EXPECT_TRUE(c.SentOn(kMaximum).empty());
    c.Send(kDelay, 0.25f);
    c.Send(kInterval, 1.0f);
    ASSERT_TRUE(tv::server::Server::Instance().RemoveChannel(toneId_));
    c.Send(kTime, 0.75f);
    EXPECT_TRUE(c.SentOn(kMaximum).empty()) << "a failed read must not pass its block off as peaks";
}

struct PickDecade final : tv::UnattendedQuestions {
    int PopupMenu(tv::WindowHandle, const std::vector<tv::MenuItem>& items, int x, int y) override {
        shown = items;
        at = {x, y};
        return answer;
    }
    std::vector<tv::MenuItem> shown;
    std::pair<int, int> at;
    int answer = 0;
};

TEST_F(PeakTest, TheDecadeMenuShowsTheRatesAndIsSaved) {
    rig::Instance& c = Peak();
    PickDecade questions;
    tv::Questions::Install(&questions);
    questions.answer = 1002;
    QCursor::setPos(321, 123);
    c.Scheme().SendMessage(jov::message::kOpenSettings);
    ASSERT_EQ(questions.shown.size(), 5u);
    EXPECT_EQ(questions.at, std::pair(321, 123)) << "the menu opens at the pointer, where the block was clicked";
    EXPECT_EQ(questions.shown[0].text, QStringLiteral("  1.0 кГц"));
    EXPECT_EQ(questions.shown[4].text, QStringLiteral("0.102 Гц"));
    EXPECT_TRUE(questions.shown[0].checked);
    c.Scheme().SendMessage(jov::message::kOpenSettings);
    EXPECT_TRUE(questions.shown[2].checked);

    c.Set(u"Delay", 0.5f);
    c.Set(u"Minimum", tv::VBool(false));
    rig::Instance& loaded = rig_.SaveAndOpen(c);
    EXPECT_FLOAT_EQ(loaded.Get(u"Delay")->ToFloat().value_or(0), 0.5f);
    EXPECT_FLOAT_EQ(loaded.Get(u"Interval")->ToFloat().value_or(0), 1.0f);
    EXPECT_EQ(loaded.Get(u"Minimum")->ToBool(), false);
    EXPECT_EQ(loaded.Get(u"Maximum")->ToBool(), true);
    questions.answer = 0;
    loaded.Scheme().SendMessage(jov::message::kOpenSettings);
    EXPECT_TRUE(questions.shown[2].checked) << "the decade came back";
    tv::Questions::Install(nullptr);
}

}  // namespace
}  // namespace channels_test
