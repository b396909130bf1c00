// The check box on the rig: clicks while running, puts of the state, the enable flag, the background's two sources and
// persistence.
#include "tests/support/rig.h"

#include "base/contract.h"

#include <gtest/gtest.h>

namespace {

// Picks out the sends of the state, 1 for checked and 0 for unchecked.
constexpr std::int32_t kState = 1;

// SetUp clears no sends, so the tests also rely on creation sending nothing: one expects an empty
// list before the run, another exactly one entry after a put.
class CheckBox : public ::testing::Test {
protected:
    void SetUp() override {
        box = rig.Create(u"JOV.CheckBox.1", true);
        ASSERT_NE(box, nullptr);
    }
    // Gives everything sent since creation, oldest first, so the counts in a test are running
    // totals.
    std::vector<std::int32_t> Sent() {
        std::vector<std::int32_t> out;
        for (const rig::Sent& s : box->SentOn(kState))
            out.push_back(s.AsInt());
        return out;
    }
    rig::Rig rig;
    rig::Instance* box = nullptr;
};

TEST_F(CheckBox, HasItsPinDefaultsAndSize) {
    const auto& pins = box->Pins();
    ASSERT_EQ(pins.size(), 2u);
    EXPECT_EQ(pins[0].shortName, QStringLiteral("Вкл\\Выкл"));
    EXPECT_EQ(pins[0].type, jov::PinType::OUT_BOOL);
    EXPECT_EQ(pins[0].kind, jov::kind::kInteger);
    EXPECT_EQ(pins[1].type, jov::PinType::IN_MANAGE);
    EXPECT_EQ(box->Get(u"Name"), tv::Variant(QStringLiteral("Check")));
    EXPECT_EQ(box->Get(u"Color"), tv::Variant(std::int32_t{0xC0C0C0}));
    // The raw number is compared, so a true kept as -1 would fail here.
    EXPECT_EQ(box->Get(u"Enable")->Get<tv::VBool>()->raw, 1);
    EXPECT_EQ(box->Operator()->WindowRect(), tv::Rect::FromSize(0, 0, 60, 20));
}

TEST_F(CheckBox, ClicksWhileRunningSendTheNewState) {
    box->Click(8, 10);
    EXPECT_TRUE(Sent().empty()) << "stopped: the box is disabled";
    rig.Run(true);
    box->Click(8, 10);
    box->Click(8, 10);
    EXPECT_EQ(Sent(), (std::vector<std::int32_t>{1, 0}));
    EXPECT_EQ(box->Last(kState)->kind, jov::kind::kInteger);
    EXPECT_EQ(box->Last(kState)->label, box->Get(u"Caption")->ToText());
    // The third click leaves the box checked with three sends, the total that the disabled clicks
    // below must not change.
    box->Click(8, 10);
    EXPECT_EQ(box->Get(u"Check")->Get<tv::VBool>()->raw, 1);

    box->Set(u"Enable", tv::VBool(false));
    box->Click(8, 10);
    EXPECT_EQ(Sent().size(), 3u) << "Enable off disables the box at once";
    rig.Run(false);
    // The box needs both the run and Enable, so setting the flag after the stop is not enough.
    box->Set(u"Enable", tv::VBool(true));
    box->Click(8, 10);
    EXPECT_EQ(Sent().size(), 3u) << "and Enable on while stopped leaves it disabled";
}

TEST_F(CheckBox, APutOfTheStateChecksTheBoxAndSendsIt) {
    const QImage unchecked = box->Shot();
    // This put is made while stopped, and unlike a click it still sends.
    box->Set(u"Check", tv::VBool(true));
    EXPECT_EQ(Sent(), (std::vector<std::int32_t>{1}));
    EXPECT_NE(box->Shot(), unchecked);
}

TEST_F(CheckBox, PaintsItsColourOrThePagesWhenTransparent) {
    box->Set(u"Name", QString());
    box->Set(u"Color", std::int32_t{0x0000FF});
    // Color has red in its low byte while a QImage pixel is 0xAARRGGBB, so 0x0000FF comes out as
    // 0xFFFF0000.
    EXPECT_EQ(box->Shot().pixel(55, 10), 0xFFFF0000);
    box->Set(u"Transparent", tv::VBool(true));
    box->Operator()->SendMessage(jov::message::kBackColor, 0x00FF00);
    EXPECT_EQ(box->Shot().pixel(55, 10), 0xFF00FF00);
    box->Operator()->SendMessage(jov::message::kBackColor, 0xFF0000);
    // The new colour is stored but not shown until Transparent goes off, when 0x00FFFF appears as
    // yellow.
    box->Set(u"Color", std::int32_t{0x00FFFF});
    EXPECT_EQ(box->Shot().pixel(55, 10), 0xFF0000FF) << "follows the page; the colour waits";
    box->Set(u"Transparent", tv::VBool(false));
    EXPECT_EQ(box->Shot().pixel(55, 10), 0xFFFFFF00);
}

TEST_F(CheckBox, SettingsSurviveSaving) {
    box->Set(u"Name", QStringLiteral("Насос"));
    box->Set(u"Check", tv::VBool(true));
    box->Set(u"Color", std::int32_t{0x123456});
    box->Set(u"Transparent", tv::VBool(true));
    // The checks must read the reopened instance, as the old one would pass without anything being
    // saved.
    rig::Instance* reloaded = &rig.SaveAndOpen(*box);
    EXPECT_EQ(reloaded->Get(u"Name"), tv::Variant(QStringLiteral("Насос")));
    EXPECT_EQ(reloaded->Get(u"Check")->Get<tv::VBool>()->raw, 1);
    EXPECT_EQ(reloaded->Get(u"Color"), tv::Variant(std::int32_t{0x123456}));
    EXPECT_EQ(reloaded->Get(u"Transparent")->Get<tv::VBool>()->raw, 1);
}

}  // namespace
