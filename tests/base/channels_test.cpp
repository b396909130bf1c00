// The host's channel and device pushes and the comparison one second after the last one.
#include "tests/base/probe.h"

namespace probe {
namespace {

using jov::ListChange;
using Change = Probe::ChannelChange;
using Devices = std::vector<std::pair<ListChange, jov::DeviceRecord>>;

// Fixture with one scheme component. Its channelChanges and deviceChanges grow until a test clears
// them, so each expected list covers everything since the last clear.
class Channels : public Scene {
protected:
    // One push as the host makes it: channel ids, then devices as (type, number, high word).
    void Push(std::initializer_list<int> ids, std::initializer_list<jov::DeviceRecord> devices = {}) {
        // Emptying first makes each push a complete list, so an id left out of it counts as
        // removed.
        c->removeAllChannels();
        for (int id : ids)
            c->fillChannels(id, QStringLiteral("Канал %1").arg(id), QStringLiteral("В"), 1000, 0.1f, 0);
        for (const auto& d : devices)
            c->fillDevices(d.type, d.number, d.idHighWord);
        c->applyChannels();
    }
    void SetUp() override {
        // The windows must exist before Scheme() can create a component in one of them.
        Scene::SetUp();
        c = &Scheme();
    }
    Probe* c = nullptr;
};

// The pushes fall at 0, 600 and 1200 ms and the comparison at 2200. Had the first push kept its
// own deadline, changes would show at 1000, within the second 600 ms step.
TEST_F(Channels, ComparesOneSecondAfterTheLastPush) {
    Push({1, 2});
    tv::Clock::Advance(600);
    Push({1, 2, 3});
    tv::Clock::Advance(600);
    Push({1, 2, 3});
    tv::Clock::Advance(999);
    EXPECT_TRUE(c->channelChanges.empty());
    tv::Clock::Advance(1);
    const std::vector<Change> first{{ListChange::Added, 1}, {ListChange::Added, 2}, {ListChange::Added, 3}};
    EXPECT_EQ(c->channelChanges, first);
    tv::Clock::Advance(5000);  // one-shot
    EXPECT_EQ(c->channelChanges.size(), 3u);

    Push({1, 2, 3});  // the same list again reports nothing
    tv::Clock::Advance(1000);
    EXPECT_EQ(c->channelChanges.size(), 3u);
}

TEST_F(Channels, MatchesChannelsByIdAlone) {
    Push({1, 2, 3});
    tv::Clock::Advance(1000);
    c->removeAllChannels();
    c->fillChannels(2, QStringLiteral("Новое имя"), QStringLiteral("А"), 50, 0.5f, 7);
    c->fillChannels(4, {}, {}, 1, 0.1f, 0);
    // An id pushed twice is reported twice, both when added here and when removed later.
    c->fillChannels(4, {}, {}, 1, 0.1f, 0);
    c->applyChannels();
    // Cleared before the clock moves, so the three initial additions drop out and only the coming
    // comparison is seen.
    c->channelChanges.clear();
    tv::Clock::Advance(1000);
    const std::vector<Change> second{
        {ListChange::Added, 4}, {ListChange::Added, 4}, {ListChange::Removed, 1}, {ListChange::Removed, 3}};
    EXPECT_EQ(c->channelChanges, second);
    // Id 2 caused no change report, yet its new name is in use. An unknown id yields the
    // placeholder.
    EXPECT_EQ(c->GetChannelNameById(2), QStringLiteral("Новое имя"));
    EXPECT_EQ(c->GetChannelNameById(9), QStringLiteral("-.-"));

    c->channelChanges.clear();
    Push({});  // all gone
    tv::Clock::Advance(1000);
    const std::vector<Change> gone{{ListChange::Removed, 2}, {ListChange::Removed, 4}, {ListChange::Removed, 4}};
    EXPECT_EQ(c->channelChanges, gone);
    const auto& l = c->ChannelLists();
    EXPECT_TRUE(l.previousChannels.empty());
    EXPECT_TRUE(l.newChannels.empty());
}

TEST_F(Channels, ValidDevicesThatComeAndGoArriveWithTheirFields) {
    // The entry of type -1 is never reported, while the largest positive type and a negative high
    // word pass.
    Push({0x10001}, {{1, 0, 1}, {-1, 0, 2}, {0x7FFFFFFF, 3, -5}});
    tv::Clock::Advance(1000);
    EXPECT_EQ(c->deviceChanges, (Devices{{ListChange::Added, {1, 0, 1}}, {ListChange::Added, {0x7FFFFFFF, 3, -5}}}));
    c->deviceChanges.clear();
    Push({0x10001}, {{1, 0, 1}, {-1, 0, 2}, {0x7FFFFFFF, 3, -5}});
    tv::Clock::Advance(1000);
    EXPECT_TRUE(c->deviceChanges.empty());
    Push({}, {{1, 1, 1}, {2, 0, 3}});  // the first differs in its number
    tv::Clock::Advance(1000);
    // A device with another number is another device: (1, 1, 1) is added and (1, 0, 1) removed.
    // Additions come before removals.
    EXPECT_EQ(c->deviceChanges, (Devices{{ListChange::Added, {1, 1, 1}},
                                         {ListChange::Added, {2, 0, 3}},
                                         {ListChange::Removed, {1, 0, 1}},
                                         {ListChange::Removed, {0x7FFFFFFF, 3, -5}}}));
}

}  // namespace
}  // namespace probe
