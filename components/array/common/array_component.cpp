// The shared array component: asking the host for output buffers, keeping each input's array, and sending results.
#include "components/array/common/array_component.h"
#include "base/host_buffer.h"

#include <algorithm>

namespace jov::array {

std::span<const float> FloatsOf(const tv::ArrayView& array, std::int32_t count, std::vector<float>& scratch) {
    if (count < 1) return {};
    // No host buffer holds more, so a larger count is a sender's error, not a request for gigabytes of zeros.
    const auto wanted = static_cast<std::size_t>(std::min(count, kArrayCapacity));
    const std::span<const float> held = array.Floats();
    if (held.size() >= wanted) return held.first(wanted);
    scratch.assign(wanted, 0.0f);
    std::copy(held.begin(), held.end(), scratch.begin());
    return scratch;
}

tv::ArrayView CArrayComponent::RequestFloatBuffer() {
    tv::ArrayView buffer;
    jov::RequestHostBuffer(*this, event::kGetFloatBuffer, kArrayCapacity, buffer);
    return buffer.Kind() == tv::ElementKind::Float ? buffer : tv::ArrayView();
}

tv::ArrayView CArrayComponent::RequestStringBuffer(std::int32_t capacity) {
    tv::ArrayView buffer;
    jov::RequestHostBuffer(*this, event::kGetStringBuffer, capacity, buffer);
    return buffer.Kind() == tv::ElementKind::String ? buffer : tv::ArrayView();
}

void CArrayComponent::SendFloats(std::int32_t pin, const tv::ArrayView& buffer, std::size_t count) {
    if (buffer.IsNull()) return;
    count = std::min({count, buffer.Count(), static_cast<std::size_t>(kArrayCapacity)});
    SendArray(pin, HelpString(), buffer, static_cast<std::int32_t>(count), kind::kFloatArray);
}

void CArrayComponent::SendTexts(std::int32_t pin, const tv::ArrayView& buffer, std::size_t count) {
    if (buffer.IsNull()) return;
    count = std::min({count, buffer.Count(), static_cast<std::size_t>(kArrayCapacity)});
    SendArray(pin, HelpString(), buffer, static_cast<std::int32_t>(count), kind::kStringArray);
}

}  // namespace jov::array
