// What the front-ends of the laboratory devices (power supply, micrometer, scales) share: they start their device's
// unit at run, write the few settings it needs, hide the unit's window, and send the measured values of every
// result block to their output pins as floats. A member gives its unit client, its settings writer and its outputs.
#pragma once

#include "base/component.h"
#include "components/channels/common/unit_front.h"

#include <array>
#include <span>

namespace jov::generators {

class CDeviceFrontCtrl : public channels::CUnitFrontCtrl {
protected:
    // The pins that values 0, 1, ... of a result block go to; a zero ends the list.
    using Outputs = std::array<std::int32_t, 2>;
    struct Profile {
        const char* caption;   // the default caption
        const char* unitName;  // the device's unit program
        Outputs outputs;
        int hideDelayMs = 0;  // after a successful start; 0 hides the unit's window at once
    };

    explicit CDeviceFrontCtrl(Profile profile) : profile_(profile) {}

    // The area that a result block fills; a longer block is cut to it.
    virtual std::span<float> ResultArea() = 0;
    // Writes the device's settings after a successful start.
    virtual void OnStarted() {}
    // A stop, or a start that failed.
    virtual void OnNotStarted() {}
    // The pins of the member, before the unit client is set up.
    virtual void AddPins() = 0;

    void OnCreate() override {
        SetNumberedCaption(QString::fromUtf8(profile_.caption));
        AddPins();
        Unit().SetUnitName(QString::fromUtf8(profile_.unitName));
        Unit().SetParent(this, this);
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        if (Unit().Connect(run ? 1 : 0) != 1) {
            OnNotStarted();
            return;
        }
        OnStarted();
        if (profile_.hideDelayMs > 0) {
            KillTimer(kHideTimer);
            SetTimer(kHideTimer, profile_.hideDelayMs);
        } else {
            Unit().ShowUnitWindow(0);
        }
    }

    void OnTimer(std::uint32_t id) override {
        if (id == kHideTimer && profile_.hideDelayMs > 0) {
            KillTimer(kHideTimer);
            Unit().ShowUnitWindow(0);
        }
        CJovBasicOle::OnTimer(id);
    }

    void OnClose() override {
        KillTimer(kHideTimer);
        CJovBasicOle::OnClose();
    }

    // One block per event; its count and kind say nothing that the outputs need.
    void OnUnitResult() override {
        const std::span<float> area = ResultArea();
        std::int32_t count = 0, kind = 0;
        if (Unit().ReadResult(count, area, kind) == 0) {
            for (std::size_t i = 0; i < profile_.outputs.size() && i < area.size(); ++i)
                if (profile_.outputs[i] != 0) SendValue(profile_.outputs[i], HelpString(), area[i]);
        }
    }

private:
    static constexpr std::uint32_t kHideTimer = 1;

    const Profile profile_;
};

}  // namespace jov::generators
