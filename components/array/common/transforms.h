// The transform family: the forward and inverse Fourier transforms, the envelope and the two coordinate
// conversions. One control class, configured by a spec per library, keeps the last array of each input, computes
// again on every arrival and sends each result from its own host buffer.
#pragma once

#include "components/array/common/array_component.h"

#include <array>
#include <span>

namespace jov::array {

enum class Transform { Forward, Inverse, Envelope, CartesianToPolar, PolarToCartesian };

struct TransformPin {
    std::int32_t number;
    bool input;
    float y;
    const char* shortName;
    const char* description;
    bool flagA;
    bool flagB;
};

struct TransformSpec {
    Transform transform;
    const char* caption;  // the caption base of new instances
    std::uint32_t version;
    std::span<const TransformPin> pins;  // inputs first, in pin order
};

class CArrayTransformCtrl : public CArrayComponent {
protected:
    explicit CArrayTransformCtrl(const TransformSpec& spec) : spec_(spec) {}

private:
    static constexpr std::size_t kMaxInputs = 2;
    static constexpr std::size_t kMaxOutputs = 2;

    void OnCreate() override;
    void DoPropExchange(tv::PropExchange& px) override;
    void RefreshData2(const tv::ArrayArrival& in) override;
    void SetRunMode(bool run) override;
    void ComputeAndSend();
    // The kept input as floats, or an empty span when it does not hold `minimum` elements.
    std::span<const float> Kept(std::size_t index, std::int32_t minimum);

    const TransformSpec& spec_;
    std::size_t inputs_ = 0;
    std::size_t outputs_ = 0;
    std::array<KeptArray, kMaxInputs> kept_;
    std::array<std::vector<float>, kMaxInputs> scratch_;
    std::array<tv::ArrayView, kMaxOutputs> buffers_;
    std::array<std::int32_t, kMaxOutputs> outputPins_{};
};

template <const TransformSpec& Spec>
class CTransformCtrl : public CArrayTransformCtrl {
public:
    CTransformCtrl() : CArrayTransformCtrl(Spec) {}
};

}  // namespace jov::array
