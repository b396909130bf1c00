// The array-to-array control: the kept input, the library's computation into the own buffer, and the sends.
#include "components/array/common/array_to_array.h"

#include <algorithm>

namespace jov::array {

void CArrayToArrayCtrl::OnCreate() {
    SetNumberedCaption(QString::fromUtf8(spec_.caption));
    AddPins();
    AddPropertyManagerPin();
    RequestBuffers();
}

void CArrayToArrayCtrl::AddPins() {
    AddPin(Input(kInput, PinType::IN_PARRAY, "{ Y }", "Входной массив").Kind(kind::kFloatArray).Flags(false, false));
    AddPin(Output(kOutput, PinType::OUT_PARRAY, spec_.outputName, "Выходной массив")
               .Kind(kind::kFloatArray)
               .At(spec_.outputY));
}

void CArrayToArrayCtrl::DoPropExchange(tv::PropExchange& px) {
    ExchangeBaseProperties(px, 0x30000);
    ExchangeOwn(px);
    ClearExchangeBaseFlag();
    SetModifiedFlag();
}

void CArrayToArrayCtrl::RefreshData2(const tv::ArrayArrival& in) {
    if (in.pin == kInput) {
        Keep(kept_, in, spec_.rule);
        Compute();
    }
    FinishArrival(in, spec_.rule);
}

void CArrayToArrayCtrl::SetRunMode(bool run) {
    CArrayComponent::SetRunMode(run);
    if (spec_.forgetOnRunMode) kept_.Forget();
}

void CArrayToArrayCtrl::Compute() {
    if (!kept_.Holds(spec_.minimum)) return;
    const std::int32_t count = std::min(kept_.count, kArrayCapacity);
    // An array from the component's own output (a link back to itself) is read from a copy, since the result
    // overwrites it.
    if (kept_.array.SameStorage(output_) || kept_.array.SameStorage(second_)) {
        const std::span<const float> held = kept_.array.Floats();
        scratch_.assign(static_cast<std::size_t>(count), 0.0f);
        std::copy_n(held.begin(), std::min(held.size(), scratch_.size()), scratch_.begin());
        ComputeFrom(scratch_);
        return;
    }
    ComputeFrom(FloatsOf(kept_.array, count, scratch_));
}

}  // namespace jov::array
