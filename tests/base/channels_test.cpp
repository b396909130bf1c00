// The host's channel and device pushes and the comparison one second after the last one.
#include "tests/base/probe.h"

namespace probe {
namespace {

using jov::message::kDeviceAdded;
using jov::message::kDeviceRemoved;

class Channels : public Scene {
protected:
    // One push as the host makes it: channel ids, then devices as (type, number, high word).
    void Push(std::initializer_list<int> ids, std::initializer_list<jov::DeviceRecord> devices = {}) {
        c->removeAllChannels();
        for (int id : ids)
            c->fillChannels(id, QStringLiteral("Канал %1").arg(id), QStringLiteral("В"), 1000, 0.1f, 0);
        for (const auto& d : devices)
            c->fillDevices(d.type, d.number, d.idHighWord);
        c->applyChannels();
    }
    static std::vector<int> Ids(const std::vector<jov::ChannelRecord>& list) {
        std::vector<int> ids;
        for (const auto& r : list)
            ids.push_back(r.id);
        return ids;
    }
    void SetUp() override {
        Scene::SetUp();
        c = &Scheme();
    }
    Probe* c = nullptr;
};

TEST_F(Channels, ComparesOneSecondAfterTheLastPush) {
    Push({1, 2});
    tv::Clock::Advance(600);
    Push({1, 2, 3});
    tv::Clock::Advance(600);
    Push({1, 2, 3});
    tv::Clock::Advance(999);
    EXPECT_EQ(c->added, 0);
    tv::Clock::Advance(1);
    EXPECT_EQ(c->added, 3);
    EXPECT_EQ(Ids(c->ChannelLists().addedChannels), (std::vector<int>{1, 2, 3}));
    tv::Clock::Advance(5000);  // one-shot
    EXPECT_EQ(c->added, 3);

    Push({1, 2, 3});  // the same list again reports nothing
    tv::Clock::Advance(1000);
    EXPECT_EQ(c->added, 3);
    EXPECT_EQ(c->removed, 0);
    EXPECT_TRUE(c->ChannelLists().addedChannels.empty());
}

TEST_F(Channels, MatchesChannelsByIdAlone) {
    Push({1, 2, 3});
    tv::Clock::Advance(1000);
    c->removeAllChannels();
    c->fillChannels(2, QStringLiteral("Новое имя"), QStringLiteral("А"), 50, 0.5f, 7);
    c->fillChannels(4, {}, {}, 1, 0.1f, 0);
    c->fillChannels(4, {}, {}, 1, 0.1f, 0);
    c->applyChannels();
    tv::Clock::Advance(1000);
    const auto& l = c->ChannelLists();
    EXPECT_EQ(Ids(l.addedChannels), (std::vector<int>{4, 4}));
    EXPECT_EQ(Ids(l.removedChannels), (std::vector<int>{1, 3}));
    EXPECT_EQ(c->removed, 2);
    EXPECT_EQ(c->GetChannelNameById(2), QStringLiteral("Новое имя"));
    EXPECT_EQ(c->GetChannelNameById(9), QStringLiteral("-.-"));

    Push({});  // all gone
    tv::Clock::Advance(1000);
    EXPECT_EQ(Ids(l.removedChannels), (std::vector<int>{2, 4, 4}));
    EXPECT_TRUE(l.addedChannels.empty());
    EXPECT_TRUE(l.previousChannels.empty());
    EXPECT_TRUE(l.newChannels.empty());
}

TEST_F(Channels, ValidDevicesThatComeAndGoPostMessages) {
    Push({0x10001}, {{1, 0, 1}, {-1, 0, 2}});
    tv::Clock::Advance(1000);
    EXPECT_EQ(c->deviceMessages, std::vector<tv::Message>{kDeviceAdded});
    c->deviceMessages.clear();
    Push({0x10001}, {{1, 0, 1}, {-1, 0, 2}});
    tv::Clock::Advance(1000);
    EXPECT_TRUE(c->deviceMessages.empty());
    Push({}, {{1, 1, 1}, {2, 0, 3}});  // the first differs in its number
    tv::Clock::Advance(1000);
    EXPECT_EQ(c->deviceMessages, (std::vector<tv::Message>{kDeviceAdded, kDeviceAdded, kDeviceRemoved}));
    EXPECT_EQ(c->ChannelLists().removedDevices, (std::vector<jov::DeviceRecord>{{1, 0, 1}}));
}

}  // namespace
}  // namespace probe
