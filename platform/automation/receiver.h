// The typed receive side of a link: what one component calls on another when it sends a value. A link end resolves
// its peer's receiver when it is wired, so a send is a liveness test and one virtual call.
#pragma once

#include "platform/automation/array.h"
#include "platform/automation/typed_value.h"
#include "platform/window/handle.h"

#include <QString>

#include <bit>
#include <cstddef>
#include <cstdint>

namespace tv {

// A scalar: 32 raw bits and the value kind that came with them. They are never coerced by pin type.
struct Arrival {
    WindowHandle sender;
    std::int32_t pin;
    const QString& label;
    std::uint32_t bits;
    std::int32_t kind;

    float AsFloat() const { return std::bit_cast<float>(bits); }
    std::int32_t AsInt() const { return static_cast<std::int32_t>(bits); }
};

// An array: the view (bounded, shared) and the count as the sender gave it, which may be below 1.
struct ArrayArrival {
    WindowHandle sender;
    std::int32_t pin;
    const QString& label;
    const ArrayView& array;
    std::int32_t count;
    std::int32_t kind;
};

struct DoubleArrival {
    WindowHandle sender;
    std::int32_t pin;
    const QString& label;
    double value;
    std::int32_t kind;
};

// A typed value; null when the sender passed none. It is valid only during the call.
struct TypedArrival {
    WindowHandle sender;
    std::int32_t pin;
    const QString& label;
    const TypedValue* value;
};

class ValueReceiver {
public:
    virtual void RefreshData(const Arrival& in) = 0;         // dispatch id 227
    virtual void RefreshData2(const ArrayArrival& in) = 0;   // 244
    virtual void RefreshData5(const DoubleArrival& in) = 0;  // 253
    virtual void RefreshDataU(const TypedArrival& in) = 0;   // 256
    // A peer linked to `outputPin` asks for its value again (251).
    virtual void GetUncertainData(WindowHandle requester, std::int32_t requesterPin, std::int32_t outputPin) = 0;

protected:
    ~ValueReceiver() = default;
};

// Guards the depth of chained sends on one thread: a loop of links must not exhaust the stack. When the stack runs
// low, every send is dropped until the outermost one has unwound; each such episode is logged once.
class SendScope {
public:
    SendScope() {
        State& s = state;
        ++s.depth;
        // One comparison on the way in: the floor is the lowest frame a send may have, and lies above every frame
        // while the stack is not yet known or while an episode drops sends.
        const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
        allowed_ = here >= s.floor || Check(s, here);
    }
    ~SendScope() {
        State& s = state;
        if (--s.depth == 0) s.floor = s.lowestFrame;
    }
    SendScope(const SendScope&) = delete;
    SendScope& operator=(const SendScope&) = delete;
    bool Allowed() const { return allowed_; }

    // Sends dropped on this thread since it started; for tests.
    static std::uint64_t DroppedOnThisThread() { return state.dropped; }

    struct State {
        static constexpr std::uintptr_t kUnknown = UINTPTR_MAX;
        int depth = 0;
        std::uintptr_t floor = kUnknown;        // what the next send compares its frame with
        std::uintptr_t lowestFrame = kUnknown;  // the floor outside an episode: the stack's low end and the reserve
        std::uint64_t dropped = 0;
    };

private:
    static constexpr std::uintptr_t kReserve = std::uintptr_t{512} * 1024;  // what must stay free below a send
    // The slow path: finds the thread's stack on first use; starts or counts a dropping episode. True when the send
    // may go on.
    static bool Check(State& s, std::uintptr_t here);
    // Constant-initialised, so that no access pays a guard; the program's threads know this library from the start,
    // so the fast initial-exec model serves.
    [[gnu::tls_model("initial-exec")]] static constinit thread_local State state;
    bool allowed_;
};

}  // namespace tv
