// The node address change on the rig against the simulated bus: the device on the converter of exactly the given
// serial and the present address gets the channel names and the new address; another converter whose serial only
// contains those digits is left alone.
#include "tests/components/sensors/sensors_fixture.h"

#include "platform/files/cp1251.h"

namespace sensors_test {
namespace {

constexpr std::uint64_t kNeighbour = 0x0000555500000003;

class ChangeNodeTest : public SensorsTest {
protected:
    QString ChannelName(std::uint64_t serial, std::size_t n) {
        const std::optional<tv::sensors::SimDevice> device = sim_->Device(serial);
        if (!device) return {};
        std::size_t seen = 0;
        for (const auto& s : device->structures)
            if (s.type == 0xD0 && seen++ == n)
                return tv::DecodeCp1251(QByteArrayView(reinterpret_cast<const char*>(s.payload.data()) + 16));
        return {};
    }
    static QString Text(const rig::Instance& c) {
        const rig::Sent* s = c.Last(4);
        return s != nullptr && s->typed && s->typed->Text() != nullptr ? *s->typed->Text() : u"<none>"_qs;
    }
};

TEST_F(ChangeNodeTest, OnlyTheDeviceOnTheConverterOfExactlyThatSerialIsReaddressed) {
    // A converter with the low serial word 40971, which holds the digits 4097, and a device at the same node.
    const std::int32_t board = sim_->AddBoard({.serial = 0x000077770000a00b});
    sim_->AddDevice({.type = 3, .serial = kNeighbour, .model = "7010", .board = board, .node = 1});
    rig::Instance& change = rig_.Make(u"JOV.Jov7xxxChangeNode.1");
    change.Set(u"ChannelName", u"Давление на входе"_qs);
    change.Set(u"Channel2Name", QString(40, u'Щ'));
    change.Send(1, 2.0f);     // node number 2: node index 1
    change.Send(2, 4097.0f);  // the converter of board 0
    change.Send(3, 6.0f);
    // The worker's first pass may come before the numbers: then the search starts with the next, 2 s later.
    rig_.Wait(2500);
    EXPECT_EQ(Text(change), u"Адрес устройства меняется"_qs);
    rig_.Wait(46000);
    EXPECT_EQ(sim_->Device(Sim::kGaugeSerial)->node, 5);
    EXPECT_EQ(sim_->Device(Sim::kGaugeSerial)->writes, 3);  // two names, then the address
    EXPECT_EQ(ChannelName(Sim::kGaugeSerial, 0), u"Давление на входе"_qs);
    EXPECT_EQ(ChannelName(Sim::kGaugeSerial, 1), QString(31, u'Щ'));
    EXPECT_EQ(sim_->Device(kNeighbour)->node, 1);
    EXPECT_EQ(sim_->Device(kNeighbour)->writes, 0);
    // Under its old address the device is no longer found.
    EXPECT_EQ(Text(change), u"Устройство не найдено"_qs);
}

TEST_F(ChangeNodeTest, NothingIsLookedUpWhileANumberIsZero) {
    rig::Instance& change = rig_.Make(u"JOV.Jov7xxxChangeNode.1");
    change.Send(1, 2.0f);
    change.Send(2, 4097.0f);
    rig_.Wait(5000);
    EXPECT_EQ(Text(change), u"Устройство не найдено"_qs);
    EXPECT_EQ(sim_->Device(Sim::kGaugeSerial)->writes, 0);
    EXPECT_EQ(sim_->Device(Sim::kGaugeSerial)->node, 1);
}

}  // namespace
}  // namespace sensors_test
