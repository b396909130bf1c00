// One result block of a unit program as it waits to be read: what it holds (a block type), which result it is (a
// kind numbered by the program), its element count and its bytes, little-endian.
#pragma once

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

namespace tv::units {

// The block types that readers look at. Readers of the second unit control switch on these numbers.
enum class BlockType : std::int32_t {
    None = 0,
    Text = 2,         // a NUL-terminated UTF-16 string
    Value = 3,        // one 32-bit float at the start
    Int32Array = 6,   // 32-bit integers
    FloatArray = 7,   // 32-bit floats
    DoubleArray = 8,  // 64-bit floats
    Record = 10,      // a small fixed record of a meter's readings, laid out by the program and its reader
    Bytes = 15,       // bytes whose layout the program and its reader agree on
};

struct UnitResult {
    BlockType type = BlockType::None;
    std::int32_t kind = 0;
    std::int32_t count = 0;  // elements of the type; 1 for a value, the characters before the NUL for a text
    std::vector<std::uint8_t> bytes;

    static UnitResult Floats(std::int32_t kind, std::span<const float> values);
    static UnitResult Value(std::int32_t kind, float value);
    static UnitResult Text(std::int32_t kind, const QString& text);
    static UnitResult Raw(BlockType type, std::int32_t kind, std::span<const std::uint8_t> bytes,
                          std::int32_t count = 1);

    // True when the block reads as 32-bit floats: a float array or a single value.
    bool HoldsFloats() const { return type == BlockType::FloatArray || type == BlockType::Value; }
    // The first `destination.size()` floats at most; answers how many were copied. Nothing for other types.
    std::size_t CopyFloats(std::span<float> destination) const;
};

}  // namespace tv::units
