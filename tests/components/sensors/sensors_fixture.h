// A rig with a fresh measurement server and the simulated device server on it, and a view of its device area as a
// component has one.
#pragma once

#include "components/sensors/common/device_memory.h"
#include "suite/sensors/simulated_sensor_server.h"
#include "suite/server/server.h"
#include "tests/support/rig.h"

#include <gtest/gtest.h>

#include <memory>

namespace sensors_test {

namespace sensors = jov::sensors;
using Sim = tv::sensors::SimulatedSensorServer;

class SensorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        tv::server::Server::Instance().Reset();
        sim_ = std::make_unique<Sim>(StandardBus());
        ASSERT_TRUE(sim_->Created());
        ASSERT_TRUE(view_.Ensure());
    }
    void TearDown() override {
        view_.Close();
        sim_.reset();
    }
    virtual bool StandardBus() const { return true; }

    rig::Rig rig_;
    std::unique_ptr<Sim> sim_;
    sensors::AreaView view_{sensors::kDeviceAreaName};
};

}  // namespace sensors_test
