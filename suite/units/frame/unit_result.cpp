// Result blocks built from floats, a value, a text or raw bytes.
#include "suite/units/frame/unit_result.h"

#include <algorithm>
#include <cstring>

namespace tv::units {

// Packs floats, a single value, a text or raw bytes into a block that owns its copy, and reads
// floats back out. Value goes through Floats and changes only the type, which is why CopyFloats
// can serve both.
UnitResult UnitResult::Floats(std::int32_t kind, std::span<const float> values) {
    UnitResult r{BlockType::FloatArray, kind, static_cast<std::int32_t>(values.size()), {}};
    r.bytes.resize(values.size_bytes());
    if (!values.empty()) std::memcpy(r.bytes.data(), values.data(), values.size_bytes());
    return r;
}

UnitResult UnitResult::Value(std::int32_t kind, float value) {
    UnitResult r = Floats(kind, std::span<const float>(&value, 1));
    r.type = BlockType::Value;
    return r;
}

UnitResult UnitResult::Text(std::int32_t kind, const QString& text) {
    UnitResult r{BlockType::Text, kind, static_cast<std::int32_t>(text.size()), {}};
    const std::size_t bytes = static_cast<std::size_t>(text.size()) * sizeof(char16_t);
    // The NUL is in the bytes but not in count: a text of 5 characters has count 5 and 12 bytes.
    r.bytes.resize(bytes + sizeof(char16_t), 0);  // the terminating NUL
    if (bytes != 0) std::memcpy(r.bytes.data(), text.utf16(), bytes);
    return r;
}

UnitResult UnitResult::Raw(BlockType type, std::int32_t kind, std::span<const std::uint8_t> bytes, std::int32_t count) {
    return UnitResult{type, kind, count, std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
}

std::size_t UnitResult::CopyFloats(std::span<float> destination) const {
    if (!HoldsFloats()) return 0;
    // Whole floats only, and no more than either side holds: 10 bytes yield 2 floats, and a
    // destination of one float gets 1.
    const std::size_t n = std::min(destination.size(), bytes.size() / sizeof(float));
    if (n != 0) std::memcpy(destination.data(), bytes.data(), n * sizeof(float));
    return n;
}

}  // namespace tv::units
