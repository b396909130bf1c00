// The typed value record that travels by RefreshDataU: a kind, an auxiliary integer, an 8-byte value, a payload that
// copies deeply, and one more integer. Receivers copy what they keep.
#pragma once

#include "platform/automation/array.h"

#include <QString>

#include <bit>
#include <cstdint>
#include <variant>
#include <vector>

namespace tv {

struct TypedValue {
    // Text (kind 4), an element record's float (kind 18), an aligned set of floats (kind 24) or a structure's bytes
    // (kind 26).
    using Payload = std::variant<std::monostate, QString, float, std::vector<float>, Block>;

    std::int32_t kind = 0;
    std::int32_t aux = 0;
    std::uint64_t value = 0;  // the 8-byte value: a double or a 64-bit integer, by kind
    Payload payload;
    std::int32_t extra = 0;

    double Double() const { return std::bit_cast<double>(value); }
    void SetDouble(double v) { value = std::bit_cast<std::uint64_t>(v); }
    std::int64_t Int64() const { return static_cast<std::int64_t>(value); }
    const QString* Text() const { return std::get_if<QString>(&payload); }

    static TypedValue FromText(QString text, std::int32_t kind = 4) {
        TypedValue v;
        v.kind = kind;
        v.payload = std::move(text);
        return v;
    }
    // A copy that shares no storage with this one.
    TypedValue DeepCopy() const {
        TypedValue copy = *this;
        if (auto* block = std::get_if<Block>(&payload)) copy.payload = block->Copy();
        return copy;
    }
};

}  // namespace tv
