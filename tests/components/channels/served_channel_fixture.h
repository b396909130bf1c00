// Components whose channel the host's channel service makes (the filter, the formula channel): the service over a
// unit control of its own, and the settings the components tell routed to it as the program routes them.
#pragma once

#include "tests/components/channels/published_fixture.h"

#include "host/services/channel_service.h"

#include <map>
#include <memory>

namespace channels_test {

class ServedChannelTest : public PublishedChannelsTest {
protected:
    using Service = tv::services::ChannelUnitService;

    // `registration` is the event by which a component tells the service a setting; `unitId` the unit control's id.
    ServedChannelTest(Service::Kind kind, std::int32_t unitId, tv::DispId registration)
        : kind_(kind), unitId_(unitId), registration_(registration) {}

    void SetUp() override {
        PublishedChannelsTest::SetUp();
        ASSERT_TRUE(unit_.Create(nullptr, &site_, unitId_, {}, false));
        service_ = std::make_unique<Service>(kind_, unit_);
    }
    void TearDown() override {
        service_->Close();
        service_.reset();
        unit_.Destroy();
        PublishedChannelsTest::TearDown();
    }

    // A component registered with the service, as the host does when it creates one.
    rig::Instance& Served(const char* progId) {
        rig::Instance& c = Make(progId);
        service_->Register(c.Scheme().Handle(), static_cast<int>(Service::Mode::Register));
        routed_[&c] = 0;
        return c;
    }

    // Steps the clock in unit periods; the settings told meanwhile reach the service as the host routes them.
    void Step(std::int64_t ms) {
        for (std::int64_t t = 0; t < ms; t += 100) {
            rig_.Wait(std::min<std::int64_t>(100, ms - t));
            for (auto& [c, done] : routed_) {
                const auto events = c->EventsOf(registration_);
                for (; done < events.size(); ++done) {
                    const std::vector<tv::Variant>& a = events[done]->args;
                    service_->OnSettingEvent(static_cast<tv::WindowHandle>(a[0].ToInt32().value_or(0)),
                                             a[1].ToInt32().value_or(-1), a[2].ToFloat().value_or(0),
                                             a[3].ToText().value_or(QString()));
                }
            }
        }
        rig_.Wait(0);
    }

    tv::CDUnit unit_;
    std::unique_ptr<Service> service_;
    std::map<rig::Instance*, std::size_t> routed_;

private:
    Service::Kind kind_;
    std::int32_t unitId_;
    tv::DispId registration_;
};

}  // namespace channels_test
