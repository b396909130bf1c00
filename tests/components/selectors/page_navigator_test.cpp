// The page navigator on the rig: which pulses ask the host for a page, and with what name.
#include "tests/support/rig.h"

#include "base/contract.h"

#include <gtest/gtest.h>

#include <bit>

namespace {

constexpr std::int32_t kPulse = 1;

TEST(PageNavigator, AnIntegerOneAsksForThePageWhateverTheRunState) {
    rig::Rig rig;
    rig::Instance* nav = rig.Create(u"JOV.PageNavigator.1");
    ASSERT_NE(nav, nullptr);
    ASSERT_EQ(nav->Pins().size(), 2u);
    EXPECT_EQ(nav->Pins()[0].shortName, QStringLiteral("Импульс"));
    EXPECT_EQ(nav->Pins()[0].type, jov::PinType::IN_BOOL);
    EXPECT_EQ(nav->Pins()[1].type, jov::PinType::IN_MANAGE);
    EXPECT_EQ(nav->Operator(), nullptr);

    nav->SendInt(kPulse, 1);  // an empty name goes out as it is
    nav->Set(u"PageNameToGo", QStringLiteral("Обзор"));
    const struct {
        std::uint32_t bits;
        std::int32_t kind;
    } ignored[] = {{0, 0}, {2, 0}, {std::bit_cast<std::uint32_t>(1.0f), 1}, {1, 1}, {1, 4}};
    for (const auto& v : ignored)
        nav->SendBits(kPulse, v.bits, v.kind);
    nav->SendInt(2, 1);  // the property manager's pin
    rig.Run(true);
    nav->SendInt(kPulse, 1);
    nav->SendInt(kPulse, 0);

    const auto shown = nav->EventsOf(jov::event::kShowPage);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]->args[0].ToText(), QString());
    EXPECT_EQ(shown[1]->args[0].ToText(), QStringLiteral("Обзор"));
}

TEST(PageNavigator, KeepsTheNameOnlyInTheHostsFile) {
    rig::Rig rig;
    rig::Instance* nav = rig.Create(u"JOV.PageNavigator.1");
    ASSERT_NE(nav, nullptr);
    nav->Set(u"PageNameToGo", QStringLiteral("Обзор"));
    // Its exchange leaves the name out; the project file keeps it by name.
    rig::Instance* reloaded = &rig.SaveAndOpen(*nav);
    EXPECT_EQ(reloaded->Get(u"PageNameToGo"), tv::Variant(QStringLiteral("Обзор")));
}

}  // namespace
