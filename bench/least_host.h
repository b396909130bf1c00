// The least of a host for benchmarks that wire real components by hand: the rig would record every value sent, so
// these answer only the one event that wiring needs and join the link ends themselves.
#pragma once

#include "platform/automation/control.h"
#include "platform/window/window.h"

#include <cstdint>
#include <span>

namespace bench {

inline constexpr tv::DispId kGetJovIDispatch = 109, kCaption = 210, kConnectionInfo = 228, kMeDispatch = 233;

// Answers a component's question for its peer's interface and caption.
class LeastHost final : public tv::ControlSite {
public:
    void OnControlEvent(tv::Control&, tv::DispId event, std::span<tv::Variant> args) override {
        if (event != kGetJovIDispatch || args.size() < 3) return;
        auto* peer = dynamic_cast<tv::Control*>(tv::Window::FromHandle(args[0].ToInt32().value_or(0)));
        if (peer == nullptr) return;
        peer->GetProperty(kMeDispatch, args[1].Deref());
        peer->GetProperty(kCaption, args[2].Deref());
    }
};

// Links output `out` of `a` to input `in` of `b`, telling both ends as the host does.
inline void Link(tv::Control& a, std::int32_t out, tv::Control& b, std::int32_t in) {
    const auto ha = static_cast<std::int32_t>(a.Handle()), hb = static_cast<std::int32_t>(b.Handle());
    a.Call(kConnectionInfo, {ha, out, hb, in});
    b.Call(kConnectionInfo, {hb, in, ha, out});
}

}  // namespace bench
