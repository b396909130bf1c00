// The frame of every structure: a 40-byte header, the payload, zero padding and an 8-byte footer whose CRC-32 covers
// everything before it. All multi-byte values are little-endian.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace jov {

static_assert(std::endian::native == std::endian::little, "structures are read and written in place");

inline constexpr std::size_t kHeaderSize = 40;
inline constexpr std::size_t kFooterSize = 8;
inline constexpr std::size_t kEmptyStructureSize = kHeaderSize + kFooterSize;
inline constexpr std::size_t kStructureAlignment = 8;

// Header fields by offset.
inline constexpr std::size_t kSizeOffset = 0;
inline constexpr std::size_t kTypeOffset = 4;
inline constexpr std::size_t kSourceOffset = 8;
inline constexpr std::size_t kTimeStampOffset = 24;
inline constexpr std::size_t kSourceSize = 16;
inline constexpr std::size_t kTimeStampSize = 16;

// Bit 31 of the type word marks a schema that describes structures of the type in the other bits.
inline constexpr std::uint32_t kSchemaFlag = 0x80000000u;

// The CRC-32 of a whole structure whose footer is correct.
inline constexpr std::uint32_t kCrcResidue = 0x2144DF1Cu;

// Continues a CRC-32 (the common one of ISO-HDLC and IEEE 802.3) over `bytes`: Crc32(0, a + b) equals
// Crc32(Crc32(0, a), b), and no bytes leave `crc` as it is.
std::uint32_t Crc32(std::uint32_t crc, std::span<const std::uint8_t> bytes);

inline std::uint32_t ReadU32(std::span<const std::uint8_t> bytes, std::size_t offset) {
    std::uint32_t value;
    std::memcpy(&value, bytes.subspan(offset, 4).data(), 4);
    return value;
}

inline void WriteU32(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value) {
    std::memcpy(bytes.subspan(offset, 4).data(), &value, 4);
}

// The header as a value, for descriptions that keep one beside their fields.
struct JovHeader {
    std::uint32_t size = kEmptyStructureSize;
    std::uint32_t type = 0;
    std::array<std::uint8_t, kSourceSize> source{};
    std::array<std::uint8_t, kTimeStampSize> timeStamp{};

    // `bytes` holds at least a header.
    static JovHeader Read(std::span<const std::uint8_t> bytes);
    void Write(std::span<std::uint8_t> bytes) const;

    bool operator==(const JovHeader&) const = default;
};

}  // namespace jov
