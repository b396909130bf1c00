// The driver's conventions over the simulated devices, as every device component and the acoustic modem use them:
// the scan's ranges, the list protocol, unbalanced opens and closes, and the UART.
#include "components/devices/common/driver_access.h"
#include "tests/components/devices/devices_fixture.h"

namespace devices_test {
namespace {

namespace adc = tv::adc;
constexpr std::int32_t k230Type = 17, k240Type = 19;

class DriverTest : public DevicesTest {};

// Numbers 0 to 3 present and 70: the scan tries 4, goes on at 67 and finds 70; numbers 5 to 66 are never opened.
TEST_F(DriverTest, TheScanJumpsToTheHighRangeAtTheFirstGap) {
    for (std::int32_t n : {1, 2, 3, 70})
        ASSERT_TRUE(Sim::AddDevice(sim::StandardModel(k230Type), n));
    std::vector<std::int32_t> found;
    const std::int32_t opens = Sim::Calls("AdqOpen");
    jov::devices::EnumerateDevices([&](const jov::devices::FoundDevice& d) { found.push_back(d.number); }, k230Type,
                                   k230Type);
    EXPECT_EQ(found, (std::vector<std::int32_t>{0, 1, 2, 3, 70}));
    EXPECT_EQ(Sim::Calls("AdqOpen") - opens, 5 + (adc::kLastDeviceNumber - adc::kHighRangeStart + 1));
    EXPECT_EQ(Sim::OpenBalance(k230Type, 70), 0);
}

TEST_F(DriverTest, AListEndsWithTheEndMarkAndAClosedDeviceAnswersNothing) {
    double value = 0;
    EXPECT_EQ(adc::AdqGetListFreqADC(k230Type, 0, 0, &value), adc::kNotOpen);
    ASSERT_EQ(adc::AdqOpen(k230Type, 0), 0);
    EXPECT_EQ(jov::devices::ReadList(&adc::AdqGetListFreqADC, k230Type, 0),
              (std::vector<double>{100000, 50000, 25000, 10000, 5000}));
    EXPECT_EQ(adc::AdqGetListFreqADC(k230Type, 0, 1, &value), adc::kEndOfList);
    EXPECT_EQ(adc::AdqClose(k230Type, 0), 0);
    EXPECT_EQ(adc::AdqClose(k230Type, 0), 0);
    EXPECT_EQ(Sim::OpenBalance(k230Type, 0), 0);
    EXPECT_EQ(adc::AdqOpen(k230Type, 5), adc::kNoDevice);
}

// 25000.6 lies within the system's tolerance of 25000 (2.5 Hz there), 25010 of nothing; a share match takes the last
// entry that the value comes near enough.
TEST(DeviceLists, ValuesAreMatchedByToleranceOrShare) {
    const std::vector<double> rates{50000, 25000};
    EXPECT_EQ(jov::devices::LastMatch(rates, 25000.6, 7), 1);
    EXPECT_EQ(jov::devices::LastMatch(rates, 25010, 7), 7);
    const std::vector<double> gains{1, 10, 100};
    EXPECT_EQ(jov::devices::LastShareMatch(gains, 96, 0.05, -1), 2);
    EXPECT_EQ(jov::devices::LastShareMatch(gains, 90, 0.05, -1), -1);
    EXPECT_EQ(jov::devices::LastShareMatch(gains, 90, 0.2, -1), 2);
}

// What the device writes reaches the peer, and the peer's answer is what it reads, in pieces of the reader's size.
TEST_F(DriverTest, TheUartCarriesBytesBothWays) {
    ASSERT_EQ(adc::AdqOpen(k240Type, 0), 0);
    std::int32_t count = 3;
    EXPECT_EQ(adc::AdqWriteUART(k240Type, 0, reinterpret_cast<const std::uint8_t*>("abc"), &count), adc::kNotSupported);
    ASSERT_EQ(adc::AdqSwitchUART(k240Type, 0, 1, 1), 0);
    EXPECT_EQ(adc::AdqWriteUART(k240Type, 0, reinterpret_cast<const std::uint8_t*>("abc"), &count), 0);
    EXPECT_EQ(Sim::TakeUartOutput(k240Type, 0), QByteArray("abc"));
    Sim::SetUartPeer(k240Type, 0, [](const QByteArray& written) { return written.toUpper() + "!"; });
    count = 2;
    EXPECT_EQ(adc::AdqWriteUART(k240Type, 0, reinterpret_cast<const std::uint8_t*>("ok"), &count), 0);
    std::uint8_t buffer[8] = {};
    count = 2;
    EXPECT_EQ(adc::AdqReadFromUART(k240Type, 0, buffer, &count), 0);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buffer), count), QByteArray("OK"));
    count = 8;
    EXPECT_EQ(adc::AdqReadFromUART(k240Type, 0, buffer, &count), 0);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buffer), count), QByteArray("!"));
    adc::AdqClose(k240Type, 0);
    // A device without a UART has none to write to.
    ASSERT_EQ(adc::AdqOpen(k230Type, 0), 0);
    count = 1;
    EXPECT_EQ(adc::AdqWriteUART(k230Type, 0, buffer, &count), adc::kNotSupported);
    adc::AdqClose(k230Type, 0);
}

}  // namespace
}  // namespace devices_test
