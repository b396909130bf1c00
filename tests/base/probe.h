// A small component and a host around it: the component records what arrives and can pass its input on, the host
// answers the events that the base fires at creation and wiring, and keeps the rest.
#pragma once

#include "base/component.h"
#include "platform/window/clock.h"
#include "platform/window/post.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace probe {

using jov::PinType;

enum Pin { kIn = 1, kOut, kFlag, kTextOut, kDoubleOut, kManageIn, kManager };

class Probe : public CJovBasicOle {
public:
    struct Got {
        std::int32_t pin;
        std::uint32_t bits;
        std::int32_t kind;
        QString label;
        tv::WindowHandle sender;
    };
    std::vector<Got> values;
    std::vector<std::int32_t> arrayCounts;
    std::vector<double> doubles;
    // What the list comparison told: each channel's change with its id, and each device's change as its notice arrived.
    struct ChannelChange {
        jov::ListChange change;
        std::int32_t id;
        bool operator==(const ChannelChange&) const = default;
    };
    std::vector<ChannelChange> channelChanges;
    std::vector<std::pair<jov::ListChange, jov::DeviceRecord>> deviceChanges;
    int resendRequests = 0;
    bool forward = false;                 // passes pin 1 on to pin 2
    std::function<void(Probe&)> onValue;  // runs after a value is recorded

    using CJovBasicOle::AddPin;
    using CJovBasicOle::AddScriptObject;
    using CJovBasicOle::ApplyStandardSize;
    using CJovBasicOle::CaptionToScriptName;
    using CJovBasicOle::CreateInnerControl;
    using CJovBasicOle::GetChannelNameById;
    using CJovBasicOle::RemoveAllPins;
    using CJovBasicOle::RequestPinRefresh;
    using CJovBasicOle::SendArray;
    using CJovBasicOle::SendDouble;
    using CJovBasicOle::SendTypedValue;
    using CJovBasicOle::SendValue;
    using CJovBasicOle::SetBorderFlags;
    using CJovBasicOle::SetScriptMode;
    using CJovBasicOle::StoreFirstPinFloat;
    using CJovBasicOle::StoreFirstPinInt;
    using CJovBasicOle::StorePinDouble;
    using CJovBasicOle::StorePinFloat;
    using CJovBasicOle::StorePinInt;
    using CJovBasicOle::StorePinTexts;

    void RefreshData(const tv::Arrival& in) override {
        values.push_back({in.pin, in.bits, in.kind, in.label, in.sender});
        if (forward && in.pin == kIn) SendValue(kOut, in.label, in.AsInt(), in.kind);
        if (onValue) onValue(*this);
        CJovBasicOle::RefreshData(in);
    }
    void RefreshData2(const tv::ArrayArrival& in) override {
        arrayCounts.push_back(in.count);
        CJovBasicOle::RefreshData2(in);
    }
    void RefreshData5(const tv::DoubleArrival& in) override { doubles.push_back(in.value); }
    void GetUncertainData(tv::WindowHandle requester, std::int32_t requesterPin, std::int32_t outputPin) override {
        ++resendRequests;
        CJovBasicOle::GetUncertainData(requester, requesterPin, outputPin);
    }

protected:
    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Проба"));
        AddPin(jov::Input(kIn, PinType::IN_SIGNAL, "Вход", "Входное значение"));
        AddPin(jov::Output(kOut, PinType::OUT_SIGNAL, "Выход", "Выходное значение"));
        AddPin(jov::Output(kFlag, PinType::OUT_BOOL, "Флаг", "Логический выход"));
        AddPin(jov::Output(kTextOut, PinType::OUT_STRING, "Текст", "Текстовый выход"));
        AddPin(jov::Output(kDoubleOut, PinType::OUT_DOUBLE, "Точно", "Выход двойной точности"));
        AddPin(jov::Input(kManageIn, PinType::IN_MANAGE, "Упр", "Управляющий вход"));
        AddPropertyManagerPin();
    }
    void OnChannelChange(jov::ListChange change, const jov::ChannelRecord& channel) override {
        channelChanges.push_back({change, channel.id});
    }
    void OnDeviceChange(jov::ListChange change, const jov::DeviceRecord& device) override {
        deviceChanges.emplace_back(change, device);
    }
};

jov::ComponentFactory<Probe>& ProbeFactory();

// An inner control with no members, created by class id as a component creates one.
class InnerBox final : public tv::Control {};
const QUuid& InnerBoxClassId();

// The host: answers defineView and GetJovIDispatch as the page views do, records every event.
struct Host : tv::ControlSite {
    struct Event {
        tv::Control* sender;
        tv::DispId id;
        std::vector<tv::Variant> args;
    };
    std::int32_t viewAnswer = 0;
    std::vector<Event> events;

    void OnControlEvent(tv::Control& sender, tv::DispId id, std::span<tv::Variant> args) override;
    std::vector<Event> Of(tv::DispId id) const;
};

// A page frame with its design and run views, and the components on them.
class Scene : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A scheme instance on `view` (the design view unless another is given), or an operator instance.
    Probe& Scheme(tv::Window* view = nullptr);
    Probe& Operator();
    // Wires a link as the host does: both ends, each with its own view of it.
    void Link(Probe& from, std::int32_t fromPin, Probe& to, std::int32_t toPin);

    tv::Window frame, design, run;
    tv::Window otherFrame, otherDesign;
    Host host;
    std::vector<std::unique_ptr<tv::Control>> components;

private:
    Probe& Make(tv::Window& view, std::int32_t answer);
};

inline tv::LResult Send(tv::Window& window, tv::Message message, tv::WParam wParam = 0, tv::LParam lParam = 0) {
    return window.SendMessage(message, wParam, lParam);
}

inline float AsFloat(std::uint32_t bits) {
    return std::bit_cast<float>(bits);
}
inline std::uint32_t Bits(float f) {
    return std::bit_cast<std::uint32_t>(f);
}

}  // namespace probe
