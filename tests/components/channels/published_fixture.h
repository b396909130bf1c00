// A rig for components whose unit programs publish channels: finding a channel by name, stepping the clock while
// the units compute, and comparing a published channel with a closed form.
#pragma once

#include "tests/components/channels/channels_fixture.h"

#include "base/contract.h"
#include "suite/units/frame/unit_program.h"

#include <functional>
#include <memory>
#include <vector>

namespace channels_test {

class PublishedChannelsTest : public ChannelsTest {
protected:
    std::int32_t PositionOf(const QString& name) {
        for (std::int32_t i = 0; i < server_.GetChannelCount(); ++i)
            if (server_.GetChannelName(i) == name) return i;
        return -1;
    }
    std::int32_t IdOf(const QString& name) {
        std::int32_t id = 0;
        server_.GetChannelId(PositionOf(name), id);
        return id;
    }

    // A test channel on the server at `rate`, with `reference` for its decibels.
    void AddChannel(const char* name, std::shared_ptr<const tv::server::Source> source, double rate,
                    float reference = tv::server::ChannelSpec{}.reference) {
        tv::server::ChannelSpec spec;
        spec.name = QString::fromUtf8(name);
        spec.rate = rate;
        spec.reference = reference;
        ASSERT_NE(tv::server::Server::Instance().AddTestChannel(spec, std::move(source)), 0) << name;
    }

    // The floats last sent on a pin; none when nothing was.
    static std::vector<float> Last(rig::Instance& c, std::int32_t pin) {
        const rig::Sent* sent = c.Last(pin);
        return sent != nullptr ? sent->Floats() : std::vector<float>{};
    }

    // Steps the clock a unit period at a time and lets the units compute in each.
    void Settle(std::int64_t ms) {
        for (std::int64_t t = 0; t < ms; t += 100) {
            rig_.Wait(std::min<std::int64_t>(100, ms - t));
        }
        rig_.Wait(0);
    }

    // The newest `count` samples of a channel compared with f at their times.
    void ExpectChannel(const QString& name, std::int32_t count, const std::function<double(double)>& f,
                       double tolerance = 1e-4) {
        const std::int32_t position = PositionOf(name);
        ASSERT_GE(position, 0) << name.toStdString();
        const double rate = server_.GetChannelFrequency(position);
        const double last = server_.GetChannelTime(position);
        tv::ArrayView buffer = tv::ArrayView::NewFloats(static_cast<std::size_t>(count));
        ASSERT_EQ(server_.GetData(position, 0, last, count, buffer), 0) << name.toStdString();
        const auto values = buffer.Floats();
        for (std::int32_t i = 0; i < count; ++i) {
            const double t = last - static_cast<double>(count - 1 - i) / rate;
            ASSERT_NEAR(values[static_cast<std::size_t>(i)], f(t), tolerance) << name.toStdString() << " at " << t;
        }
    }
};

}  // namespace channels_test
