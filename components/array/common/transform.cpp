#include "components/array/common/transform.h"

#include <algorithm>

namespace jov::array {

void CArrayTransformCtrl::OnCreate() {
    SetNumberedCaption(QString::fromUtf8(spec_.caption));
    AddPins();
    AddPropertyManagerPin();
    RequestBuffers();
}

void CArrayTransformCtrl::AddPins() {
    AddPin(Input(kInput, PinType::IN_PARRAY, "{ Y }", "Входной массив").Kind(kind::kFloatArray).Flags(false, false));
    AddPin(Output(kOutput, PinType::OUT_PARRAY, spec_.outputName, "Выходной массив")
               .Kind(kind::kFloatArray)
               .At(spec_.outputY));
}

void CArrayTransformCtrl::DoPropExchange(tv::PropExchange& px) {
    ExchangeBaseProperties(px, 0x30000);
    ExchangeOwn(px);
    ClearExchangeBaseFlag();
    SetModifiedFlag();
}

void CArrayTransformCtrl::RefreshData2(const tv::ArrayArrival& in) {
    if (in.pin == kInput) {
        Keep(kept_, in, spec_.rule);
        Compute();
    }
    FinishArrival(in, spec_.rule);
}

void CArrayTransformCtrl::SetRunMode(bool run) {
    CArrayComponent::SetRunMode(run);
    if (spec_.forgetOnRunMode) kept_.Forget();
}

void CArrayTransformCtrl::Compute() {
    if (!kept_.Holds(spec_.minimum)) return;
    const std::int32_t count = std::min(kept_.count, kArrayCapacity);
    // An array from the component's own output (a link back to itself) is read from a copy, since the result
    // overwrites it.
    if (kept_.array.SameStorage(output_) || kept_.array.SameStorage(second_)) {
        const std::span<const float> held = kept_.array.Floats();
        scratch_.assign(static_cast<std::size_t>(count), 0.0f);
        std::copy_n(held.begin(), std::min(held.size(), scratch_.size()), scratch_.begin());
        Transform(scratch_);
        return;
    }
    Transform(FloatsOf(kept_.array, count, scratch_));
}

}  // namespace jov::array
