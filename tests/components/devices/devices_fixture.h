// A rig with the measurement server and the simulated devices started afresh, their stored calibration in a folder
// of the test's own, and the reads of a device's server channels.
#pragma once

#include "platform/window/questions.h"
#include "suite/adc/driver.h"
#include "suite/adc/simulation.h"
#include "suite/server/server.h"
#include "tests/support/rig.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace devices_test {

namespace sim = tv::adc::sim;
using Sim = sim::Simulation;

// The device menus answered with one command, the items offered and the place they opened at kept.
class MenuAnswer final : public tv::UnattendedQuestions {
public:
    explicit MenuAnswer(int command) : command_(command) { tv::Questions::Install(this); }
    ~MenuAnswer() override { tv::Questions::Install(nullptr); }
    MenuAnswer(const MenuAnswer&) = delete;
    MenuAnswer& operator=(const MenuAnswer&) = delete;
    int PopupMenu(tv::WindowHandle, const std::vector<tv::MenuItem>& offered, int x, int y) override {
        items = offered;
        at = {x, y};
        return command_;
    }
    std::vector<tv::MenuItem> items;
    std::pair<int, int> at{-1, -1};  // where it opened, on the screen

private:
    int command_;
};

// The devices of the standard simulation in the order of a scan over every type.
enum ScanIndex { kScan210, kScan110, kScan0did4, kScan0zir2, kScan220, kScan230, kScan240 };

class DevicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(storage_.isValid());
        tv::server::Server::Instance().Reset();
        Sim::Reset(storage_.path());
    }

    rig::Instance& Make(const char* progId) { return rig_.Make(QString::fromUtf8(progId)); }
    static void OpenSettings(rig::Instance& c) { c.Scheme().SendMessage(jov::message::kOpenSettings); }

    // The last `count` samples of a device's ADC channel (from 0) after `ms` of the clock.
    std::vector<float> Samples(std::int32_t type, std::int32_t number, std::int32_t channel, std::int32_t count,
                               std::int64_t ms = 200) {
        rig_.Wait(ms);
        tv::server::Server& server = tv::server::Server::Instance();
        const auto c = server.ChannelById(Sim::ChannelId(type, number, channel));
        if (c == nullptr) return {};
        std::vector<float> out(static_cast<std::size_t>(count));
        const std::int64_t now = server.NowMs();
        if (c->Read(0, c->Time(now), count, out, now) != 0) return {};
        return out;
    }
    static double Rms(const std::vector<float>& v) {
        const double sum =
            std::accumulate(v.begin(), v.end(), 0.0, [](double s, float x) { return s + double(x) * x; });
        return v.empty() ? 0 : std::sqrt(sum / static_cast<double>(v.size()));
    }
    static double Peak(const std::vector<float>& v) {
        double p = 0;
        for (float x : v)
            p = std::max(p, std::abs(double(x)));
        return p;
    }

    QTemporaryDir storage_;
    rig::Rig rig_;
};

}  // namespace devices_test
