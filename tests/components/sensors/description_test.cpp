// The description streams: pairing, the bounds of a damaged stream, serialization back, and the read request
// against the simulated device server, answered, for another device, unanswered, and behind another's exchange.
#include "tests/components/sensors/sensors_fixture.h"

#include "components/sensors/common/description.h"
#include "components/sensors/common/network_lock.h"
#include "platform/window/worker.h"

#include <optional>

namespace sensors_test {
namespace {

// A stream of structures, each given as (type, payload size).
std::vector<std::uint8_t> Stream(std::initializer_list<std::pair<std::uint32_t, std::size_t>> parts) {
    std::vector<std::uint8_t> bytes;
    for (auto [type, payload] : parts) {
        const auto header = static_cast<std::uint32_t>((8 + payload) | type << 12 | 0x3u << 22);
        const std::size_t at = bytes.size();
        bytes.resize(at + 8 + payload);
        std::memcpy(bytes.data() + at, &header, 4);
        for (std::size_t i = 0; i < payload; ++i)
            bytes[at + 8 + i] = static_cast<std::uint8_t>(type + i);
    }
    return bytes;
}

TEST(DescriptionTest, StructuresArePairedByTypeAndAnExtraOneStaysInTheFirstList) {
    const auto first = Stream(
        {{sensors::kNodeStructure, 24}, {412, 72}, {sensors::kChannelStructure, 48}, {sensors::kChannelStructure, 48}});
    const auto second =
        Stream({{sensors::kNodeStructure, 24}, {sensors::kChannelStructure, 48}, {sensors::kChannelStructure, 48}});
    sensors::DeviceDescription d;
    sensors::ParseDescription(d, first, second);
    ASSERT_EQ(d.first.size(), 4u);
    EXPECT_EQ(d.second.size(), 3u);
    EXPECT_EQ(d.channelCount, 2);
    EXPECT_EQ(d.Find(412)->payload.size(), 72u);
    EXPECT_EQ(d.Find(sensors::kChannelStructure, 1), &d.first[3]);
    EXPECT_EQ(d.Find(sensors::kChannelStructure, 2), nullptr);
    // Unchanged, the lists give both streams back byte for byte.
    std::vector<std::uint8_t> a(first.size()), b(second.size());
    EXPECT_EQ(sensors::SerializeDescription(d, a, b), 4);
    EXPECT_EQ(a, first);
    EXPECT_EQ(b, second);
    // An area too small for a list takes nothing.
    std::vector<std::uint8_t> small(first.size() - 1, 0xEE);
    EXPECT_EQ(sensors::SerializeDescription(d, small, b), -1);
    EXPECT_EQ(small, std::vector<std::uint8_t>(first.size() - 1, 0xEE));
}

TEST(DescriptionTest, TheWalkStopsAtTheFirstStructureThatDoesNotFit) {
    auto first = Stream({{sensors::kNodeStructure, 24}, {412, 72}});
    auto second = first;
    // A size of 5 in the second structure: nothing from there on is taken.
    first[32] = 5;
    first[33] = static_cast<std::uint8_t>((412 & 0xF) << 4);
    sensors::DeviceDescription d;
    sensors::ParseDescription(d, first, second);
    EXPECT_EQ(d.first.size(), 1u);
    // A length that cuts a structure short leaves it out too.
    sensors::ParseDescription(d, std::span(second).first(second.size() - 1), second);
    EXPECT_EQ(d.first.size(), 1u);
    // A size of 0 stands for a header of 8 bytes.
    std::vector<std::uint8_t> empty(8, 0);
    empty[1] = 0x30;
    sensors::ParseDescription(d, empty, empty);
    ASSERT_EQ(d.first.size(), 1u);
    EXPECT_TRUE(d.first[0].payload.empty());
}

TEST(DescriptionTest, AChannelNameIsCutTo31CharactersAndTerminated) {
    sensors::StructureRecord r{.header = 56 | sensors::kChannelStructure << 12,
                               .payload = std::vector<std::uint8_t>(48, 0xFF)};
    const QString name31 = QString(31, u'Ж');
    ASSERT_TRUE(r.PutText(sensors::kChannelNameOffset, sensors::kNameField, name31 + QStringLiteral("лишнее")));
    EXPECT_EQ(r.payload[16], 0xC6);  // Ж in code page 1251
    EXPECT_EQ(r.payload[46], 0xC6);
    EXPECT_EQ(r.payload[47], 0);
    EXPECT_EQ(r.Text(sensors::kChannelNameOffset, sensors::kNameField), name31);
    // A device's field without its zero reads as 31 characters.
    std::fill(r.payload.begin() + 16, r.payload.end(), 'a');
    EXPECT_EQ(r.Text(sensors::kChannelNameOffset, sensors::kNameField).size(), 31);
}

class ExchangeTest : public SensorsTest {
protected:
    // One request on a worker, as a component's worker makes it, while the clock runs.
    sensors::ExchangeResult Read(std::int32_t ordinal, sensors::DeviceDescription& answer, std::int64_t runMs) {
        sensors::ExchangeResult result = sensors::ExchangeResult::Stopped;
        tv::Worker worker;
        worker.Start([&](std::stop_token stop) { result = sensors::RequestDescription(view_, ordinal, stop, answer); });
        rig_.Wait(runMs);
        worker.Stop();
        return result;
    }
};

TEST_F(ExchangeTest, TheServerAnswersWithTheDevicesStructures) {
    sensors::DeviceDescription d;
    ASSERT_EQ(Read(0, d, 100), sensors::ExchangeResult::Answered);  // ordinal 0: the gauge at node index 1
    EXPECT_EQ(d.ordinal, 0);
    EXPECT_EQ(d.node5, 2);
    EXPECT_EQ(static_cast<std::uint32_t>(d.node1), static_cast<std::uint32_t>(Sim::kGaugeSerial));
    ASSERT_NE(d.Find(412), nullptr);
    EXPECT_EQ(d.Find(412)->Get<float>(16), 4.0f);
    EXPECT_EQ(d.channelCount, 2);
}

TEST_F(ExchangeTest, ASilentServerMakesTheReadGiveUpAfterItsChecks) {
    sim_->SetSilent(true);
    sensors::DeviceDescription d;
    // 500 checks of 20 ms: still waiting before 10 s, given up after.
    EXPECT_EQ(Read(0, d, 9900), sensors::ExchangeResult::Stopped);
    EXPECT_EQ(Read(0, d, 10100), sensors::ExchangeResult::NoAnswer);
    EXPECT_TRUE(d.Empty());
}

// An exchange waits while another holds the network lock, as another component's exchange does until its answer
// comes: the other's request stays in the block as it was written, and this one goes in once the lock is free.
TEST_F(ExchangeTest, AReadWaitsWhileAnotherExchangeHoldsTheLock) {
    std::optional<sensors::NetworkLock> other(sensors::NetworkLock::TryTake());
    ASSERT_TRUE(other->Held());
    view_.StoreWord(sensors::kOrdinalWord, 4);
    sensors::DeviceDescription d;
    sensors::ExchangeResult result = sensors::ExchangeResult::Stopped;
    tv::Worker worker;
    worker.Start([&](std::stop_token stop) { result = sensors::RequestDescription(view_, 0, stop, d); });
    rig_.Wait(200);
    EXPECT_EQ(view_.LoadWord(sensors::kOrdinalWord), 4);
    other.reset();
    rig_.Wait(200);
    worker.Stop();
    EXPECT_EQ(result, sensors::ExchangeResult::Answered);
    EXPECT_EQ(d.ordinal, 0);
}

TEST_F(ExchangeTest, AnAnswerForAnotherDeviceIsNotTaken) {
    sim_->SetSilent(true);
    sensors::DeviceDescription d;
    sensors::ExchangeResult result = sensors::ExchangeResult::Stopped;
    tv::Worker worker;
    worker.Start([&](std::stop_token stop) { result = sensors::RequestDescription(view_, 1, stop, d); });
    rig_.Wait(40);
    // Another requester's answer lands in the block.
    view_.StoreWord(sensors::kOrdinalWord, 4);
    view_.StoreWord(sensors::kDoneWord, 1);
    rig_.Wait(40);
    worker.Stop();
    EXPECT_EQ(result, sensors::ExchangeResult::OtherOrdinal);
    EXPECT_TRUE(d.Empty());
}

TEST_F(ExchangeTest, AServerThatKeepsAnsweringForAnotherDeviceEndsTheReadAfterItsRetries) {
    sim_->SetSilent(true);
    sensors::DeviceDescription d;
    std::atomic<int> asked = 0;
    std::atomic<bool> ended = false;
    sensors::ExchangeResult result = sensors::ExchangeResult::Stopped;
    tv::Worker worker;
    worker.Start([&](std::stop_token stop) {
        result = sensors::ReadDevice(
            view_,
            [&] {
                ++asked;
                return 1;
            },
            stop, d);
        ended = true;
    });
    for (int step = 0; step < 400 && !ended; ++step) {
        rig_.Wait(20);
        view_.StoreWord(sensors::kOrdinalWord, 4);
        view_.StoreWord(sensors::kDoneWord, 1);
    }
    EXPECT_TRUE(ended);
    worker.Stop();
    EXPECT_EQ(result, sensors::ExchangeResult::OtherOrdinal);
    EXPECT_EQ(asked, sensors::kMaxCollisions);
    EXPECT_TRUE(d.Empty());
}

TEST_F(ExchangeTest, ADescriptionTooLargeForTheStreamsIsRefusedAsSuch) {
    sensors::DeviceDescription d;
    sensors::StructureRecord big;
    big.header = (0x18Cu << 12) | 0xFFF;
    big.payload.resize(sensors::kFirstStreamSize);  // more than the first stream holds
    d.first.push_back(big);
    EXPECT_EQ(sensors::WriteDescription(view_, d, 0, -1, {}), sensors::ExchangeResult::TooLarge);
    EXPECT_EQ(view_.LoadWord(sensors::kRequestWord), 0);
}

TEST_F(ExchangeTest, AnAbsentDeviceIsNotAskedFor) {
    sensors::DeviceDescription d;
    tv::Worker worker;
    sensors::ExchangeResult result = sensors::ExchangeResult::Stopped;
    worker.Start([&](std::stop_token stop) {
        result = sensors::ReadDevice(
            view_, [] { return -1; }, stop, d);
    });
    rig_.Wait(20);
    worker.Stop();
    EXPECT_EQ(result, sensors::ExchangeResult::Absent);
    EXPECT_EQ(view_.LoadWord(sensors::kRequestWord), 0);
}

// Lengths past the stream areas, or negative, read no byte outside them.
TEST_F(ExchangeTest, StreamLengthsOutsideTheAreasAreBounded) {
    sim_->SetSilent(true);
    sensors::DeviceDescription d;
    sensors::ExchangeResult result = sensors::ExchangeResult::Stopped;
    tv::Worker worker;
    worker.Start([&](std::stop_token stop) { result = sensors::RequestDescription(view_, 2, stop, d); });
    rig_.Wait(40);
    const std::vector<std::uint8_t> node = Stream({{sensors::kNodeStructure, 24}});
    ASSERT_TRUE(view_.Write(sensors::kFirstStream, std::as_bytes(std::span(node))));
    ASSERT_TRUE(view_.Write(sensors::kSecondStream, std::as_bytes(std::span(node))));
    view_.Store<std::int32_t>(sensors::kFirstLengthWord, 0x7FFFFFFF);
    view_.Store<std::int32_t>(sensors::kSecondLengthWord, -5);
    view_.StoreWord(sensors::kDoneWord, 1);
    rig_.Wait(40);
    worker.Stop();
    ASSERT_EQ(result, sensors::ExchangeResult::Answered);
    EXPECT_TRUE(d.first.empty());  // a second stream of no bytes pairs nothing
    view_.Store<std::int32_t>(sensors::kSecondLengthWord, 0x7FFFFFFF);
    worker.Start([&](std::stop_token stop) { result = sensors::RequestDescription(view_, 2, stop, d); });
    rig_.Wait(40);
    view_.Store<std::int32_t>(sensors::kFirstLengthWord, 0x7FFFFFFF);
    view_.Store<std::int32_t>(sensors::kSecondLengthWord, 0x7FFFFFFF);
    view_.StoreWord(sensors::kDoneWord, 1);
    rig_.Wait(40);
    worker.Stop();
    ASSERT_EQ(result, sensors::ExchangeResult::Answered);
    // The rest of each area is zeros, which stand for headers of 8 bytes: the walk takes them up to the area's end.
    ASSERT_FALSE(d.first.empty());
    EXPECT_EQ(d.first.front().Type(), sensors::kNodeStructure);
    EXPECT_EQ(d.first.size(), 1 + (sensors::kFirstStreamSize - 32) / 8);
}

}  // namespace
}  // namespace sensors_test
