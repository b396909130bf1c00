// The transform control: the last array of each input, the library's transform, and the arrays it sends.
#include "components/array/common/transforms.h"

#include "components/array/common/transforms_math.h"

namespace jov::array {

void CArrayTransformCtrl::OnCreate() {
    SetNumberedCaption(QString::fromUtf8(spec_.caption));
    for (const TransformPin& pin : spec_.pins) {
        PinSpec added = pin.input ? jov::Input(pin.number, PinType::IN_PARRAY, pin.shortName, pin.description)
                                  : jov::Output(pin.number, PinType::OUT_PARRAY, pin.shortName, pin.description);
        AddPin(added.At(pin.y).Kind(kind::kFloatArray).Flags(pin.flagA, pin.flagB));
        if (pin.input) {
            ++inputs_;
        } else if (outputs_ < kMaxOutputs) {
            outputPins_[outputs_++] = pin.number;
        }
    }
    AddPropertyManagerPin();
    for (std::size_t i = 0; i < outputs_; ++i)
        buffers_[i] = RequestFloatBuffer();
}

void CArrayTransformCtrl::DoPropExchange(tv::PropExchange& px) {
    ExchangeBaseProperties(px, spec_.version);
    ClearExchangeBaseFlag();
    SetModifiedFlag();
}

void CArrayTransformCtrl::SetRunMode(bool run) {
    CArrayComponent::SetRunMode(run);
    for (KeptArray& kept : kept_)
        kept.Forget();
}

void CArrayTransformCtrl::RefreshData2(const tv::ArrayArrival& in) {
    if (in.pin >= 1 && static_cast<std::size_t>(in.pin) <= std::min(inputs_, kMaxInputs)) {
        Keep(kept_[static_cast<std::size_t>(in.pin - 1)], in, CountRule::Raised);
        ComputeAndSend();
    }
    FinishArrival(in, CountRule::Raised);
}

std::span<const float> CArrayTransformCtrl::Kept(std::size_t index, std::int32_t minimum) {
    const KeptArray& kept = kept_[index];
    if (!kept.Holds(minimum)) return {};
    return FloatsOf(kept.array, kept.count, scratch_[index]);
}

void CArrayTransformCtrl::ComputeAndSend() {
    // A buffer the host did not give leaves nothing to send the results from.
    for (std::size_t i = 0; i < outputs_; ++i)
        if (buffers_[i].IsNull()) return;
    const std::span<float> first = buffers_[0].WritableFloats();
    const std::span<float> second = outputs_ > 1 ? buffers_[1].WritableFloats() : std::span<float>();

    std::size_t count = 0;
    switch (spec_.transform) {
        case Transform::Forward:
            count = ForwardFourier(Kept(0, 2), first, second);
            break;
        case Transform::Envelope:
            count = Envelope(Kept(0, 11), first);
            break;
        case Transform::Inverse:
        case Transform::CartesianToPolar:
        case Transform::PolarToCartesian: {
            const std::span<const float> a = Kept(0, 1);
            const std::span<const float> b = Kept(1, 1);
            if (a.empty() || b.empty()) return;
            if (spec_.transform == Transform::Inverse) {
                count = InverseFourier(a, b, first);
            } else if (spec_.transform == Transform::CartesianToPolar) {
                count = CartesianToPolar(a, b, first, second);
            } else {
                count = PolarToCartesian(a, b, first, second);
            }
            break;
        }
    }
    if (count == 0) return;
    for (std::size_t i = 0; i < outputs_; ++i)
        SendFloats(outputPins_[i], buffers_[i], count);
}

}  // namespace jov::array
