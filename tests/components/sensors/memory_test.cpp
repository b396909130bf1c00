// The device server's areas as components read them: the channel ids, the table look-ups, command posting under
// the lock with a full queue, and the event rings with their bounds.
#include "tests/components/sensors/sensors_fixture.h"

#include <limits>

#include "components/sensors/common/network_lock.h"

namespace sensors_test {
namespace {

TEST(ChannelIdTest, TheCrcIsModbusAndTheIdPacksItWithTheTypeAndChannel) {
    std::uint16_t crc = 0xFFFF;
    for (char c : std::string("123456789"))
        crc = sensors::Crc16Modbus(static_cast<std::uint8_t>(c), crc);
    EXPECT_EQ(crc, 0x4B37);  // the standard check value of CRC-16/MODBUS
    const std::uint64_t serial = Sim::kGaugeSerial;
    EXPECT_EQ(sensors::SerialCrc(serial), tv::sensors::SerialCrc16(serial));
    const auto id = static_cast<std::uint32_t>(sensors::MakeDeviceChannelId(3, serial, 2));
    EXPECT_EQ(id >> 16, sensors::SerialCrc(serial));
    EXPECT_EQ((id >> 8) & 0xFF, 23u);
    EXPECT_EQ(id & 0xFF, 2u);
    EXPECT_TRUE(sensors::IsDeviceChannel(sensors::MakeDeviceChannelId(3, serial, 3), 3, serial));
    EXPECT_FALSE(sensors::IsDeviceChannel(sensors::MakeDeviceChannelId(3, serial, 4), 3, serial));
}

class MemoryTest : public SensorsTest {
protected:
    bool StandardBus() const override { return false; }
    void Entry(std::size_t index, std::int32_t type, std::uint64_t serial, std::int32_t board, std::int32_t node) {
        const std::size_t at = sensors::kDeviceOffset + index * sensors::kDeviceSize;
        view_.Store(at, type);
        view_.Store(at + 4, serial);
        view_.Store(at + 24, board);
        view_.Store(at + 28, node);
    }
};

TEST_F(MemoryTest, LookUpsTakeTheFirstMatchAndNeverSerialZero) {
    Entry(4, 3, 0x1122334455667788, 0, 1);
    Entry(9, 4, 0x1122334455667788, 0, 2);
    EXPECT_EQ(sensors::FindDeviceEntry(view_, 0x1122334455667788), 4);
    EXPECT_EQ(sensors::FindDeviceEntry(view_, 0), -1);  // empty entries hold 0
    EXPECT_EQ(sensors::FindDeviceEntry(view_, 0x8000000000000001), -1);
    EXPECT_EQ(sensors::FindInterfaceRecord(view_, 0), -1);
}

// Boards with low serial words 8 and 3: three devices on board 3 come first, then the one before it on board 8.
TEST_F(MemoryTest, TheExchangeOrderGoesBoardByBoardThenByNode) {
    const auto board8 = sim_->AddBoard({.serial = 8}), board3 = sim_->AddBoard({.serial = 3});
    for (std::int32_t node : {1, 2, 3})
        sim_->AddDevice({.type = 52, .serial = 0x300u + static_cast<unsigned>(node), .board = board3, .node = node});
    sim_->AddDevice({.type = 52, .serial = 0x802, .board = board8, .node = 2});
    sim_->AddDevice({.type = 16, .serial = 0x801, .board = board8, .node = 1});
    sim_->AddDevice({.type = 52, .serial = 0x900, .board = board8, .node = 0});  // node index 0 is left out
    EXPECT_EQ(sensors::TableOrdinal(view_, 4), 3);
    EXPECT_EQ(sensors::TableOrdinal(view_, 3), 4);
    EXPECT_EQ(sensors::TableOrdinal(view_, 0), 0);
}

TEST_F(MemoryTest, ACommandFillsTheFirstFreeSlotAndAFullQueueTakesNone) {
    const std::int32_t board = sim_->AddBoard({.serial = 0xABCD00001234});
    sim_->AddDevice({.type = 52, .serial = 0x77, .model = "7161", .board = board, .node = 5});
    sim_->SetCommandsHeld(true);
    const std::int32_t entry = sensors::FindDeviceEntry(view_, 0x77);
    ASSERT_GE(entry, 0);
    const std::vector<std::uint32_t> eight{1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(sensors::PostCommand(view_, entry, 192, eight));
    ASSERT_TRUE(sensors::PostCommand(view_, entry, 220, std::vector<std::uint32_t>{9}));
    const std::size_t first = sensors::SlotOffset(static_cast<std::size_t>(board), 0);
    const std::size_t second = sensors::SlotOffset(static_cast<std::size_t>(board), 1);
    EXPECT_EQ(view_.Load<std::int32_t>(first), 1);
    EXPECT_EQ(view_.Load<std::int32_t>(first + 4), 5);
    EXPECT_EQ(view_.Load<std::int32_t>(first + 8), 192);
    EXPECT_EQ(view_.Load<std::int32_t>(first + 12), 32);
    EXPECT_EQ(view_.Load<std::uint32_t>(first + 16), 0x1234u);
    EXPECT_EQ(view_.Load<std::uint32_t>(first + 20 + 28), 8u);
    EXPECT_EQ(view_.Load<std::uint32_t>(first + 20 + 32), 0u);
    EXPECT_EQ(view_.Load<std::int32_t>(second + 12), 4);
    for (std::size_t slot = 2; slot < sensors::kSlotsPerQueue; ++slot)
        ASSERT_TRUE(sensors::PostCommand(view_, entry, 192, eight));
    const std::int32_t before = view_.Load<std::int32_t>(second + 8);
    EXPECT_FALSE(sensors::PostCommand(view_, entry, 200, eight));
    EXPECT_EQ(view_.Load<std::int32_t>(second + 8), before);
    // The device server frees the slots; then the queue takes commands again.
    sim_->SetCommandsHeld(false);
    sim_->Serve();
    for (std::size_t slot = 0; slot < sensors::kSlotsPerQueue; ++slot)
        EXPECT_EQ(view_.Load<std::int32_t>(sensors::SlotOffset(static_cast<std::size_t>(board), slot)), 0) << slot;
    EXPECT_EQ(view_.Load<std::int32_t>(first), 0);
    EXPECT_EQ(sim_->Device(0x77)->commands, 20);
    EXPECT_EQ(sim_->Device(0x77)->parameters[48], 1u);  // address 192
}

// A post never waits for the lock: while another holds it the post writes nothing, and once it is free the same
// post goes in.
TEST_F(MemoryTest, APostFailsWhileAnotherHoldsTheLockAndGoesInOnceItIsFree) {
    const std::int32_t board = sim_->AddBoard({.serial = 0x10});
    sim_->AddDevice({.type = 52, .serial = 0x78, .model = "7161", .board = board, .node = 1});
    sim_->SetCommandsHeld(true);
    const std::int32_t entry = sensors::FindDeviceEntry(view_, 0x78);
    const std::size_t slot = sensors::SlotOffset(static_cast<std::size_t>(board), 0);
    {
        const sensors::NetworkLock held = sensors::NetworkLock::TryTake();
        ASSERT_TRUE(held.Held());
        EXPECT_FALSE(sensors::NetworkLock::TryTake().Held());
        EXPECT_FALSE(sensors::PostCommand(view_, entry, 208, std::vector<std::uint32_t>{1}));
        EXPECT_EQ(view_.Load<std::int32_t>(slot), 0);
        EXPECT_EQ(view_.Load<std::int32_t>(slot + 8), 0);
    }
    EXPECT_TRUE(sensors::PostCommand(view_, entry, 208, std::vector<std::uint32_t>{1}));
    EXPECT_EQ(view_.Load<std::int32_t>(slot), 1);
    EXPECT_EQ(view_.Load<std::int32_t>(slot + 8), 208);
}

class RingTest : public MemoryTest {
protected:
    static constexpr std::int32_t kBoard = 2, kNode = 7;
    // The server has no event sensor, so it leaves the rings to the test.
    void SetUp() override {
        MemoryTest::SetUp();
        ASSERT_TRUE(ring_.Ensure());
    }
    void TearDown() override {
        ring_.Close();
        MemoryTest::TearDown();
    }
    // Slot 3 keyed (kBoard, kNode) with two channels; the record at position p holds p as its seconds.
    void Shape(std::int32_t head, std::int64_t firstNumber, std::int32_t channels = 2) {
        const std::size_t base = 3 * sensors::kEventSlotSize;
        ring_.Store<std::int32_t>(base, kBoard);
        ring_.Store<std::int32_t>(base + 4, kNode);
        ring_.Store<std::int32_t>(base + 8, channels);
        ring_.Store<std::int32_t>(base + 12, head);
        for (std::size_t p = 0; p < sensors::kRingLength; ++p) {
            // Wrapped: positions head.. hold the older numbers, 0..head-1 the newer ones.
            const std::int64_t n = head == 0 ? firstNumber + static_cast<std::int64_t>(p)
                                   : p >= static_cast<std::size_t>(head)
                                       ? firstNumber + static_cast<std::int64_t>(p) - head
                                       : firstNumber + static_cast<std::int64_t>(sensors::kRingLength) - head +
                                             static_cast<std::int64_t>(p);
            ring_.Store<std::int64_t>(base + sensors::kNumbersOffset + 8 * p, n);
            ring_.Store<std::uint32_t>(base + sensors::kRecordsOffset + sensors::kEventRecordSize * p,
                                       static_cast<std::uint32_t>(p));
        }
    }
    sensors::AreaView ring_{sensors::kEventAreaName};
};

TEST_F(RingTest, AnUnwrappedRingIsBoundedByItsFirstAndLastNumbers) {
    Shape(0, 100);
    const sensors::EventCopy e = sensors::ReadEvent(ring_, kBoard, kNode, 105);
    EXPECT_EQ(e.number, 105);
    EXPECT_EQ(e.seconds, 5u);
    EXPECT_EQ(e.length, 18);
    EXPECT_EQ(sensors::ReadEvent(ring_, kBoard, kNode, 99).number, -1);
    EXPECT_EQ(sensors::ReadEvent(ring_, kBoard, kNode, 20100).number, -1);
    EXPECT_EQ(sensors::OldestEventNumber(ring_, kBoard, kNode), 100);
}

TEST_F(RingTest, AWrappedRingReadsItsOlderAndNewerParts) {
    Shape(3, 5000);
    const std::int64_t oldest = 5000, newest = 5000 + 19999;
    EXPECT_EQ(sensors::ReadEvent(ring_, kBoard, kNode, oldest).seconds, 3u);
    EXPECT_EQ(sensors::ReadEvent(ring_, kBoard, kNode, newest).seconds, 2u);
    EXPECT_EQ(sensors::ReadEvent(ring_, kBoard, kNode, newest).number, newest);
    EXPECT_EQ(sensors::ReadEvent(ring_, kBoard, kNode, newest + 1).number, -1);
    EXPECT_EQ(sensors::OldestEventNumber(ring_, kBoard, kNode), oldest);
}

TEST_F(RingTest, RingsOutsideTheirRangesAndUnkeyedSlotsAreNotRead) {
    Shape(0, 1);
    EXPECT_EQ(sensors::ReadEvent(ring_, kBoard, 0, 1).number, -1);       // node 0 finds no slot
    ring_.Store<std::int32_t>(3 * sensors::kEventSlotSize + 12, 20000);  // a head past the ring
    EXPECT_EQ(sensors::ReadEvent(ring_, kBoard, kNode, 5).number, -1);
    Shape(0, 1, 24);  // more channels than a record holds
    EXPECT_EQ(sensors::ReadEvent(ring_, kBoard, kNode, 5).number, -1);
    // Numbers far apart in an unwrapped ring give no position past it.
    Shape(0, 1);
    ring_.Store<std::int64_t>(3 * sensors::kEventSlotSize + sensors::kNumbersOffset + 8 * (sensors::kRingLength - 1),
                              std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(sensors::ReadEvent(ring_, kBoard, kNode, 19999).number, 19999);
    EXPECT_EQ(sensors::ReadEvent(ring_, kBoard, kNode, 20000).number, -1);  // its place holds another number
    EXPECT_EQ(sensors::ReadEvent(ring_, kBoard, kNode, 20001).number, -1);
    EXPECT_EQ(sensors::ReadEvent(ring_, kBoard, kNode, std::numeric_limits<std::int64_t>::max() - 1).number, -1);
    EXPECT_EQ(sensors::GetEventStatus(ring_, kBoard, kNode, 20), 0);
}

TEST(MissingAreaTest, AViewOfAMissingAreaStaysClosedAndTriesAgainLater) {
    rig::Rig rig;
    sensors::AreaView view(sensors::kDeviceAreaName);
    EXPECT_FALSE(view.Ensure());
    EXPECT_EQ(sensors::FindDeviceEntry(view, 1), -1);
    EXPECT_FALSE(sensors::PostCommand(view, 0, 0, std::vector<std::uint32_t>{1}));
    Sim sim(false);
    EXPECT_FALSE(view.Ensure());  // not before the retry interval
    rig.Wait(sensors::AreaView::kRetryMs);
    EXPECT_TRUE(view.Ensure());
    EXPECT_EQ(view.Size(), sensors::kDeviceAreaSize);
}

TEST(MissingAreaTest, AViewFollowsAServerThatEndedAndStartedAgain) {
    rig::Rig rig;
    sensors::AreaView view(sensors::kDeviceAreaName);
    auto sim = std::make_unique<Sim>(false);
    ASSERT_TRUE(view.Ensure());
    sim.reset();
    sim = std::make_unique<Sim>(false);
    const std::int32_t board = sim->AddBoard({.serial = 0x10});
    sim->AddDevice({.type = 52, .serial = 0x78, .model = "7161", .board = board, .node = 1});
    EXPECT_EQ(sensors::FindDeviceEntry(view, 0x78), -1);  // still the ended server's copy
    rig.Wait(sensors::AreaView::kRetryMs);
    ASSERT_TRUE(view.Ensure());
    EXPECT_EQ(sensors::FindDeviceEntry(view, 0x78), 0);
    sim.reset();
    rig.Wait(sensors::AreaView::kRetryMs);
    EXPECT_FALSE(view.Ensure());  // the name is gone: no more reading of a dead copy
}

}  // namespace
}  // namespace sensors_test
