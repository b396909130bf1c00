// The simulated sensor network as the program runs it: off unless the user's setting turns it on, then serving the
// standard bus while the measurement server's control lives, and gone with the last control.
#include "components/sensors/common/device_memory.h"
#include "platform/files/settings.h"
#include "suite/clients/ostrel.h"
#include "suite/sensors/simulated_sensor_server.h"
#include "suite/server/server.h"
#include "tests/support/rig.h"

#include <gtest/gtest.h>

namespace sensors_test {
namespace {

namespace sensors = jov::sensors;
using Sim = tv::sensors::SimulatedSensorServer;

struct QuietSite final : tv::ControlSite {
    void OnControlEvent(tv::Control&, tv::DispId, std::span<tv::Variant>) override {}
};

class ProgramSensorsTest : public ::testing::Test {
protected:
    void SetUp() override { tv::server::Server::Instance().Reset(); }
    void TearDown() override { tv::Settings(QStringLiteral("Server/Simulated sensors")).Remove(QString()); }
    // A measurement-server control, as the program's main window makes one.
    void Make(tv::CDOstrel& ostrel) {
        QString error;
        ASSERT_TRUE(ostrel.Create(nullptr, &site_, 1700, {}, false, &error)) << error.toStdString();
    }
    static bool GaugeChannelPublished() {
        const std::int32_t id = sensors::MakeDeviceChannelId(3, Sim::kGaugeSerial, 0);
        return tv::server::Server::Instance().PositionOf(id) >= 0;
    }

    rig::Rig rig_;
    QuietSite site_;
};

TEST_F(ProgramSensorsTest, WithoutTheSettingThereIsNoNetwork) {
    tv::CDOstrel ostrel;
    Make(ostrel);
    EXPECT_FALSE(tv::sensors::SimulatedSensorsHold::Running());
    sensors::AreaView view(sensors::kDeviceAreaName);
    EXPECT_FALSE(view.Ensure());
    EXPECT_FALSE(GaugeChannelPublished());
    ostrel.Destroy();
}

TEST_F(ProgramSensorsTest, TheSettingStartsTheStandardBusUntilTheLastControlGoes) {
    tv::Settings(QStringLiteral("Server/Simulated sensors")).SetValue(QStringLiteral("On"), 1);
    tv::CDOstrel first, second;
    Make(first);
    Make(second);
    EXPECT_TRUE(tv::sensors::SimulatedSensorsHold::Running());
    sensors::AreaView view(sensors::kDeviceAreaName);
    ASSERT_TRUE(view.Ensure());
    EXPECT_GE(sensors::FindDeviceEntry(view, Sim::kGaugeSerial), 0);
    EXPECT_TRUE(GaugeChannelPublished());
    first.Destroy();
    EXPECT_TRUE(tv::sensors::SimulatedSensorsHold::Running());
    second.Destroy();
    EXPECT_FALSE(tv::sensors::SimulatedSensorsHold::Running());
    EXPECT_FALSE(GaugeChannelPublished());
    rig_.Wait(sensors::AreaView::kRetryMs);
    EXPECT_FALSE(view.Ensure());  // the areas went with the server
}

}  // namespace
}  // namespace sensors_test
