// The array-to-array components: one float array in on pin 1, kept, and a result computed into the component's own
// host buffer and sent on pin 2 (the histogram also on pin 3). A library supplies its computation, its properties and
// any pins beyond the usual two; this class does the arrival, the count rule, the kept array, run and stop, and the
// property exchange around the library's own part.
#pragma once

#include "components/array/common/array_component.h"

#include <span>
#include <vector>

namespace jov::array {

struct ArrayToArraySpec {
    const char* caption;                // the caption base of new instances
    const char* outputName = "A{ Y }";  // short name of pin 2
    CountRule rule = CountRule::Raised;
    std::int32_t minimum = 1;     // the least taken count that computes
    bool forgetOnRunMode = true;  // run and stop forget the kept array
    float outputY = 0.5f;         // where pin 2 sits
};

class CArrayToArrayCtrl : public CArrayComponent {
protected:
    enum Pin { kInput = 1, kOutput };

    explicit CArrayToArrayCtrl(const ArrayToArraySpec& spec) : spec_(spec) {}

    template <class T>
    static void DescribeAbout(tv::Members<T>& m) {
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

    // The library's computation over the taken elements of the kept array (at least the minimum); it sends itself.
    // The elements never share storage with the component's own outputs.
    virtual void ComputeFrom(std::span<const float> x) = 0;
    // Pins 1 and 2 as most libraries have them; the property-manager pin follows whatever this adds.
    virtual void AddPins();
    virtual void RequestBuffers() { output_ = RequestFloatBuffer(); }
    virtual void ExchangeOwn(tv::PropExchange&) {}

    // Computes from the kept array and sends, as on an arrival.
    void Compute();
    // The end of a setter: computes again while running when asked to, and marks the component modified.
    void Changed(bool recompute) {
        if (recompute && RunFlag()) Compute();
        SetModifiedFlag();
    }

    const KeptArray& Kept() const { return kept_; }
    // The output buffer; empty when the host left the request unanswered, so nothing is written through it.
    std::span<float> Out() const { return output_.WritableFloats(); }
    void SendOut(std::size_t count) { SendFloats(kOutput, output_, count); }

    tv::ArrayView output_;
    tv::ArrayView second_;  // a second output, where a library has one

private:
    void OnCreate() final;
    void DoPropExchange(tv::PropExchange& px) final;
    void RefreshData2(const tv::ArrayArrival& in) override;
    void SetRunMode(bool run) override;

    const ArrayToArraySpec& spec_;
    KeptArray kept_;
    std::vector<float> scratch_;
};

}  // namespace jov::array
