// The channel list on the rig: what it sends as the server's list changes, the pop-up list and its choices, the
// show-list rule while running, and the field's colours.
#include "tests/components/texts/lists/list_fixture.h"

#include "base/contract.h"
#include "components/texts/common/list_text.h"

#include <QCursor>

namespace texts_lists {
namespace {

constexpr std::int32_t kChannel = 1;

// One channel list per test, with a rig that plays the server and canned answers for the pop-up
// menu. ClearSent in SetUp makes the send history start empty.
class ChannelList : public ::testing::Test {
protected:
    void SetUp() override {
        list = rig.Create(u"JOV.JovChanList.1", true);
        ASSERT_NE(list, nullptr);
        list->ClearSent();
    }
    // Replaces the list seen by the operator's instance; the test of the scheme's instance calls
    // PushChannels itself.
    void Push(const std::vector<Channel>& channels) { PushChannels(rig, *list->Operator(), channels); }
    // Reduces each send to its label and number, oldest first, so that a whole history can be
    // compared at once. The label is the channel name with a semicolon behind it.
    std::vector<std::pair<QString, std::int32_t>> Sent() const {
        std::vector<std::pair<QString, std::int32_t>> out;
        for (const rig::Sent& s : list->SentOn(kChannel))
            out.emplace_back(s.label, s.AsInt());
        return out;
    }
    using Sends = std::vector<std::pair<QString, std::int32_t>>;

    rig::Rig rig;
    MenuAnswers answers;  // after the rig, which installs its own answers
    rig::Instance* list = nullptr;
};

TEST_F(ChannelList, HasItsPinDefaultsAndSize) {
    ASSERT_EQ(list->Pins().size(), 2u);
    EXPECT_EQ(list->Pins()[0].type, jov::PinType::OUT_POLYSIGNAL);
    EXPECT_EQ(list->Pins()[0].kind, jov::kind::kLabelledText);
    EXPECT_EQ(list->Get(u"Channel")->ToText(), QStringLiteral("вх.канал"));
    EXPECT_EQ(list->Get(u"ActiveColor")->ToInt32(), 0xA0E1A0);
    EXPECT_EQ(list->Get(u"InactiveColor")->ToInt32(), 0xA0A0E1);
    EXPECT_EQ(list->Get(u"ShowList")->ToText(), QStringLiteral("Yes"));
    EXPECT_EQ(list->Operator()->WindowRect(), tv::Rect::FromSize(0, 0, 140, 25));
}

TEST_F(ChannelList, AFreshListSendsItsNameOnlyAtRunAndOnANewLink) {
    Push({{"U1", 0x10001}});
    EXPECT_TRUE(Sent().empty()) << "no channel chosen yet";
    rig.Run(true);
    ASSERT_FALSE(Sent().empty());
    // The default name is not among the pushed channels, so it goes out with the number 0.
    EXPECT_EQ(Sent().back(), std::make_pair(QStringLiteral("вх.канал;"), 0));
    EXPECT_EQ(list->Last(kChannel)->kind, jov::kind::kLabelledText);
    list->ClearSent();
    // A new link gets the current name again although neither the channel nor the run state
    // changed.
    list->RelinkPins();
    EXPECT_EQ(Sent().back(), std::make_pair(QStringLiteral("вх.канал;"), 0));
}

TEST_F(ChannelList, TheListOffersUsableChannelsAndAChoiceSendsOnce) {
    // The last value of the second record is the channel's type.
    Push({{"U1", 11}, {"Тахометр", 12, "", 5}, {"U2", 13}});
    rig.Run(true);  // stopped, the run view takes the clicks for arranging
    list->ClearSent();
    // The menu is answered while the click is being handled, so the choice has to be set
    // beforehand.
    answers.ChooseText("U2");
    list->Click(20, 12);
    ASSERT_EQ(answers.menus.size(), 1u);
    const auto& items = answers.menus[0];
    ASSERT_EQ(items.size(), 2u) << "type 5 is left out";
    EXPECT_EQ(items[0].text, QStringLiteral("U1"));
    // U2 is the second item shown but the third record pushed. The id counts records from 0, so it
    // ends in 2; counting items would pick the wrong channel after a gap.
    EXPECT_EQ(items[1].id, 1002) << "the command keeps the record's place";
    EXPECT_EQ(Sent(), (Sends{{"U2;", 13}}));
    EXPECT_EQ(list->Get(u"IsActive")->ToBool(), true);
    // The view offsets are asked for once for the one menu opened so far.
    EXPECT_EQ(list->EventsOf(jov::event::kGetViewOffsets).size(), 1u);

    list->Click(20, 12);
    // The second menu marks the channel chosen through the first.
    EXPECT_TRUE(answers.menus[1][1].checked);
    EXPECT_EQ(Sent().size(), 1u) << "the same channel again sends nothing";
}

TEST_F(ChannelList, EveryListedChannelCanBeChosenHoweverLongTheList) {
    std::vector<Channel> many;
    // The number is 100 plus the index, so K310 must come out as 410 and a slip by one record
    // would show.
    for (int i = 0; i < 320; ++i)
        many.push_back({QStringLiteral("K%1").arg(i), 100 + i});
    Push(many);
    rig.Run(true);
    list->ClearSent();
    answers.ChooseText("K310");
    list->Click(20, 12);
    EXPECT_EQ(Sent(), (Sends{{"K310;", 410}}));
    EXPECT_EQ(list->Get(u"Channel")->ToText(), QStringLiteral("K310"));
}

TEST_F(ChannelList, FollowsTheServersList) {
    // The name is set before the server knows it; the push below then connects it by name.
    list->Set(u"Channel", QStringLiteral("U1"));
    list->ClearSent();
    Push({{"U1", 21}, {"U1", 22}});
    // Two records match, but only one send leaves.
    EXPECT_EQ(Sent(), (Sends{{"U1;", 22}})) << "the later of two equal names";
    // At the default size of 140 by 25 this is the middle column, two pixels above the bottom.
    const QRgb active = list->Shot().pixel(70, 23);
    // Name and number stay the same and only the type changes, yet the channel counts as lost.
    Push({{"U1", 22, "", 5}});
    EXPECT_EQ(Sent().back(), std::make_pair(QStringLiteral(";"), 0)) << "a channel of type 5 is not usable";
    EXPECT_EQ(list->Get(u"IsActive")->ToBool(), false);
    const QRgb inactive = list->Shot().pixel(70, 23);
    // The bottom of the gradient is the state colour: light green, then light red.
    EXPECT_GT(qGreen(active), qRed(active));
    EXPECT_GT(qRed(inactive), qGreen(inactive));
    // back() looks only at the newest send, so this check holds whether or not the empty list
    // sends again.
    Push({});
    EXPECT_EQ(Sent().back(), std::make_pair(QStringLiteral(";"), 0));
    // The chosen name outlives the loss, so the channel is found again and its new number 30 goes
    // out.
    Push({{"U1", 30}});
    EXPECT_EQ(Sent().back(), std::make_pair(QStringLiteral("U1;"), 30)) << "back again";
}

TEST_F(ChannelList, EmptyListOpensNothing) {
    list->Click(20, 12);
    EXPECT_TRUE(answers.menus.empty());
    EXPECT_TRUE(list->EventsOf(jov::event::kGetViewOffsets).empty());
}

TEST_F(ChannelList, WhileRunningOnlyShowListYesOpensTheList) {
    Push({{"U1", 1}});
    rig.Run(true);
    // The value is compared exactly: "yes" in lower case keeps the list shut just like "No" or an
    // empty text.
    for (const char* setting : {"yes", "No", ""}) {
        list->Set(u"ShowList", QString::fromUtf8(setting));
        list->Click(20, 12);
        list->Click(20, 12, tv::button::kRight);
    }
    EXPECT_TRUE(answers.menus.empty());
    list->Set(u"ShowList", QStringLiteral("Yes"));
    list->Click(20, 12);
    list->Click(20, 12, tv::button::kRight);
    // One menu from the left button and one from the right.
    EXPECT_EQ(answers.menus.size(), 2u);
}

TEST_F(ChannelList, TheSchemeInstanceOpensTheListOnTheSettingsRequest) {
    PushChannels(rig, list->Scheme(), {{"U1", 7}});
    answers.ChooseText("U1");
    // Set before the request, because the menu takes its place from the pointer when it opens.
    QCursor::setPos(321, 123);
    list->Scheme().SendMessage(jov::message::kOpenSettings);
    EXPECT_EQ(answers.menus.size(), 1u);
    // At the pointer, where the block was clicked, not at the parent window's corner plus the view's offsets.
    EXPECT_EQ(answers.at, std::pair(321, 123));
    ASSERT_NE(list->Last(kChannel), nullptr);
    EXPECT_EQ(list->Last(kChannel)->label, QStringLiteral("U1;"));
    // The choice was made on the scheme's side, so the send must come from that instance.
    EXPECT_FALSE(list->Last(kChannel)->fromOperator);
}

TEST(FitInMiddle, KeepsBothEndsAndStopsWhenNothingIsLeft) {
    // Accepts texts of up to n characters, so the expected cut can be counted by hand: with 6, the
    // two dots leave room for four letters, two from each end.
    const auto upTo = [](qsizetype n) { return [n](const QString& t) { return t.size() <= n; }; };
    EXPECT_EQ(jov::texts::FitInMiddle("ABCDEFGHIJ", upTo(10)), QStringLiteral("ABCDEFGHIJ"));
    EXPECT_EQ(jov::texts::FitInMiddle("ABCDEFGHIJ", upTo(6)), QStringLiteral("AB..IJ"));
    // Even the dots do not fit here, but they are returned all the same, so the shortening ends
    // instead of going on forever.
    EXPECT_EQ(jov::texts::FitInMiddle("ABCDEFGHIJ", upTo(0)), QStringLiteral(".."));
}

TEST_F(ChannelList, TheNewStyleShortensALongNameInItsMiddle) {
    list->Set(u"NewStyle", tv::VBool(true));
    // Pure green reads the same whether red or blue comes first in the number, so the pixel checks
    // do not depend on the byte order.
    list->Operator()->SendMessage(jov::message::kBackColor, 0x00FF00);
    list->Set(u"Channel", QStringLiteral("Очень_длинное_имя_канала_номер_семь"));
    const QImage shot = list->Shot();
    // The left border at half height.
    const QRgb edge = shot.pixel(0, 12);
    EXPECT_GT(qGreen(edge), 200) << "the page colour at the softened edge";
    EXPECT_LT(qBlue(edge), 80);
    // The drop-down mark: dark at (W - 12, H/2).
    EXPECT_LT(qGray(shot.pixel(140 - 12, 12)), 90);
}

}  // namespace
}  // namespace texts_lists
