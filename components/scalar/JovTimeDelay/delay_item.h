// One value waiting in the time delay's queue. It owns deep copies of everything it carries, since a sender's
// arrays, texts and structures are guaranteed only during its call.
#pragma once

#include "base/contract.h"
#include "platform/automation/receiver.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <span>
#include <variant>
#include <vector>

namespace jov::scalar {

struct DelayedScalar {
    std::uint32_t bits;
    std::int32_t kind;
};
using DelayedFloats = std::vector<float>;
using DelayedTexts = std::vector<QString>;

struct DelayItem {
    QString label;
    std::variant<DelayedScalar, DelayedFloats, DelayedTexts, tv::TypedValue> value;

    static DelayItem Of(const tv::Arrival& in) { return {in.label, DelayedScalar{in.bits, in.kind}}; }

    // At most what the output buffers hold; a count below 1 queues an empty array.
    static DelayItem Of(const tv::ArrayArrival& in) {
        const auto count =
            std::min<std::size_t>(static_cast<std::size_t>(std::max(in.count, 0)),
                                  std::min<std::size_t>(in.array.Count(), static_cast<std::size_t>(kArrayCapacity)));
        if (in.array.Kind() == tv::ElementKind::String) {
            DelayedTexts texts;
            texts.reserve(count);
            for (std::size_t i = 0; i < count; ++i)
                texts.push_back(in.array.StringAt(i));
            return {in.label, std::move(texts)};
        }
        const std::span<const float> floats = in.array.Floats().first(std::min(count, in.array.Floats().size()));
        return {in.label, DelayedFloats(floats.begin(), floats.end())};
    }

    static DelayItem Of(const tv::TypedArrival& in) { return {in.label, in.value->DeepCopy()}; }
};

}  // namespace jov::scalar
