// The quality marker on the rig: the stamp and separator before the text, the colour of the last marker, texts only
// while running, and its settings through a saved project.
#include "tests/support/rig.h"

#include "platform/window/clock.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <limits>

namespace {

// Settings are changed on a live component and take effect on the next text sent.
class QualityMarker : public ::testing::Test {
protected:
    // Starts the run before returning, because a stopped component sends nothing on pin 3 and Mark
    // would have no result to read.
    rig::Instance& Make() {
        rig::Instance& c = rig_.Make(u"JOV.TextLogQualMark.1");
        rig_.Run(true);
        return c;
    }
    // The text and colour sent for `text`.
    static std::pair<QString, std::int32_t> Mark(rig::Instance& c, const QString& text) {
        c.SendText(1, text);
        const rig::Sent* s = c.Last(3);
        if (s == nullptr || !s->typed || !s->typed->Text()) return {QStringLiteral("<none>"), -1};
        EXPECT_EQ(s->typed->kind, jov::kind::kText);
        return {*s->typed->Text(), s->typed->aux};
    }

    rig::Rig rig_;
};

TEST_F(QualityMarker, StampSeparatorAndText) {
    rig::Instance& c = Make();
    c.Set(u"devider", QStringLiteral("Табуляция"));
    // Read once and reused for the three stamps below, so the expected texts match only while the
    // wall clock stays within this second.
    const QDateTime now = tv::Clock::WallNow();
    EXPECT_EQ(Mark(c, u"Насос включён"_qs).first, now.toString(u"dd.MM.yyyy - HH:mm:ss") + u"\tНасос включён"_qs);
    c.Set(u"AddTime", tv::VBool(false));
    EXPECT_EQ(Mark(c, u"a"_qs).first, now.toString(u"dd.MM.yyyy") + u"\ta"_qs);
    c.Set(u"AddTime", tv::VBool(true));
    c.Set(u"AddDate", tv::VBool(false));
    c.Set(u"devider", QStringLiteral("Пробел"));
    EXPECT_EQ(Mark(c, u"a"_qs).first, now.toString(u"HH:mm:ss") + u" a"_qs);
    // The divider is still the space set above, so a text without a leading space shows that the
    // separator depends on there being a stamp.
    c.Set(u"AddTime", tv::VBool(false));
    EXPECT_EQ(Mark(c, u"без метки"_qs).first, u"без метки") << "no stamp: the text alone";
    // Control characters travel as they came.
    const QString controls = QString::fromUtf16(u"\x01\x02\t\n\r\x1b\x7f");
    EXPECT_EQ(Mark(c, controls).first, controls);

    const tv::TypedValue notText;
    c.SendTyped(1, &notText);
    ASSERT_NE(c.Last(3), nullptr);
    // The message before this one held the control characters, so an empty text can only come from
    // a new message.
    EXPECT_EQ(*c.Last(3)->typed->Text(), QString()) << "a value that is no text sends an empty message";
}

TEST_F(QualityMarker, TheColourOfTheLastMarker) {
    rig::Instance& c = Make();
    c.Set(u"EventColor", 0x123456);
    // The fraction is cut toward zero before the choice: 2.9 counts as 2 and gives 255, -0.5
    // counts as 0 and gives 16777215. Whole numbers outside 0 to 3 give 0.
    for (auto [marker, colour] : {std::pair{0.0f, 16777215},
                                  {1.0f, 0x123456},
                                  {2.9f, 255},
                                  {3.0f, 65280},
                                  {-0.5f, 16777215},
                                  {4.0f, 0},
                                  {-1.0f, 0},
                                  // Markers no 32-bit integer holds give black, not a wrapped-around colour.
                                  {4294967296.0f, 0},
                                  {4294967297.0f * 2, 0},
                                  {std::numeric_limits<float>::quiet_NaN(), 0},
                                  {std::numeric_limits<float>::infinity(), 0}}) {
        // The marker is only remembered here; its colour leaves with the next text, in the
        // message's aux.
        c.Send(2, marker);
        EXPECT_EQ(Mark(c, u"x"_qs).second, colour) << marker;
    }
    rig_.Run(false);
    // Without this the messages of the loop above would still be listed on pin 3.
    c.ClearSent();
    c.SendText(1, u"x"_qs);
    EXPECT_TRUE(c.SentOn(3).empty()) << "stopped";
}

TEST_F(QualityMarker, DividerNamesAndSettings) {
    rig::Instance& c = rig_.Make(u"JOV.TextLogQualMark.1");
    EXPECT_EQ(c.Get(u"devider")->ToText().value(), u"Не добавлять символ");
    c.Set(u"devider", QStringLiteral("Табуляция"));
    c.Set(u"devider", QStringLiteral(";"));
    EXPECT_EQ(c.Get(u"devider")->ToText().value(), u"Табуляция") << "any other text leaves it";
    c.Set(u"AddDate", tv::VBool(false));
    c.Set(u"AlarmColor", 0x00ABCDEF);
    rig::Instance& opened = rig_.SaveAndOpen(c);
    EXPECT_EQ(opened.Get(u"devider")->ToText().value(), u"Табуляция");
    EXPECT_EQ(opened.Get(u"AddDate")->ToBool().value(), false);
    // Never set in this test, so it must come back as the default, unaffected by the saved
    // AddDate.
    EXPECT_EQ(opened.Get(u"AddTime")->ToBool().value(), true);
    EXPECT_EQ(opened.Get(u"AlarmColor")->ToInt32().value(), 0x00ABCDEF);
    EXPECT_EQ(opened.Get(u"PerfectColor")->ToInt32().value(), 65280);
}

}  // namespace
