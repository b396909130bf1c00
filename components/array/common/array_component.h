// What every array component shares: the output buffers asked of the host, the array kept per input, the count
// rule of an arrival, the base's receive at the end of each arrival, and the senders of results.
//
// An array arrives as a view of the sender's host buffer and a count; nothing is copied on the way. A receiver keeps
// the view of the last arrival on each input so that a setter can compute again while running. Reads beyond the
// sender's elements give 0, so a count raised from 0 to 1 never reads outside a buffer.
#pragma once

#include "base/component.h"

#include <cstdint>
#include <span>
#include <vector>

namespace jov::array {

// How a library takes the count of an arrival: as received, or raised by one when below 1 (0 becomes 1).
enum class CountRule { AsReceived, Raised };

constexpr std::int32_t TakeCount(std::int32_t count, CountRule rule) {
    return rule == CountRule::Raised && count < 1 ? count + 1 : count;
}

// The array last received on one input.
struct KeptArray {
    tv::ArrayView array;
    std::int32_t count = 0;

    // A float view that is there, with at least `minimum` elements taken.
    bool Holds(std::int32_t minimum) const {
        return !array.IsNull() && array.Kind() == tv::ElementKind::Float && count >= minimum && count > 0;
    }
    void Forget() { *this = {}; }
};

// The first `count` floats of `array` as one contiguous span. When the sender's view holds fewer (or holds another
// kind), the elements are copied into `scratch` and the rest reads as 0. A count below 1 gives an empty span; one
// above the host buffer's capacity counts as that capacity.
std::span<const float> FloatsOf(const tv::ArrayView& array, std::int32_t count, std::vector<float>& scratch);

class CArrayComponent : public CJovBasicOle {
protected:
    // Output buffers from the host, asked once in OnCreate. A request the host leaves unanswered gives a null view,
    // through which nothing is ever written or sent.
    tv::ArrayView RequestFloatBuffer();
    tv::ArrayView RequestStringBuffer(std::int32_t capacity = kArrayCapacity);

    // Keeps the arrival on `kept` with the count taken by `rule`.
    static void Keep(KeptArray& kept, const tv::ArrayArrival& in, CountRule rule) {
        kept.array = in.array;
        kept.count = TakeCount(in.count, rule);
    }

    // The base's receive, which ends every arrival whatever its pin; its report in report mode carries the count the
    // library took.
    void FinishArrival(const tv::ArrayArrival& in, CountRule rule) {
        tv::ArrayArrival taken = in;
        taken.count = TakeCount(in.count, rule);
        CJovBasicOle::RefreshData2(taken);
    }

    // Senders with the component's help string as label. A null buffer sends nothing.
    void SendFloats(std::int32_t pin, const tv::ArrayView& buffer, std::size_t count);
    void SendTexts(std::int32_t pin, const tv::ArrayView& buffer, std::size_t count);
    void SendNumber(std::int32_t pin, float value) { SendValue(pin, HelpString(), value); }
};

}  // namespace jov::array
