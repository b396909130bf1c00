// The driver's 512-byte command block, with which a device is sent a command and answers it: a 16-bit command code, a
// 16-bit status (0 in a reply: accepted), a 32-bit length and 504 bytes of data, all little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace tv::adc {

class DeviceCommandBlock {
public:
    static constexpr std::size_t kSize = 512;
    static constexpr std::size_t kDataOffset = 8;
    static constexpr std::size_t kDataSize = kSize - kDataOffset;

    // A block of zeros: every byte that a command does not use goes to the device cleared.
    DeviceCommandBlock() { bytes_.fill(0); }
    explicit DeviceCommandBlock(std::uint16_t code) : DeviceCommandBlock() { SetCode(code); }

    std::uint16_t Code() const { return U16(0); }
    void SetCode(std::uint16_t code) { SetU16(0, code); }
    std::uint16_t Status() const { return U16(2); }
    void SetStatus(std::uint16_t status) { SetU16(2, status); }
    std::uint32_t Length() const { return U32(4); }
    void SetLength(std::uint32_t length) { SetU32(4, length); }

    // The data area, offsets counted from its start (byte 8 of the block).
    std::span<std::uint8_t, kDataSize> Data() {
        return std::span<std::uint8_t, kDataSize>(bytes_.data() + kDataOffset, kDataSize);
    }
    std::span<const std::uint8_t, kDataSize> Data() const {
        return std::span<const std::uint8_t, kDataSize>(bytes_.data() + kDataOffset, kDataSize);
    }
    std::span<std::uint8_t, kSize> Bytes() { return bytes_; }
    std::span<const std::uint8_t, kSize> Bytes() const { return bytes_; }

    // Little-endian fields at block offsets.
    std::uint16_t U16(std::size_t at) const { return static_cast<std::uint16_t>(bytes_[at] | bytes_[at + 1] << 8); }
    std::uint32_t U32(std::size_t at) const { return U16(at) | static_cast<std::uint32_t>(U16(at + 2)) << 16; }
    void SetU16(std::size_t at, std::uint16_t v) {
        bytes_[at] = static_cast<std::uint8_t>(v);
        bytes_[at + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    void SetU32(std::size_t at, std::uint32_t v) {
        SetU16(at, static_cast<std::uint16_t>(v));
        SetU16(at + 2, static_cast<std::uint16_t>(v >> 16));
    }
    float F32(std::size_t at) const {
        const std::uint32_t bits = U32(at);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    void SetF32(std::size_t at, float value) {
        std::uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        SetU32(at, bits);
    }

private:
    std::array<std::uint8_t, kSize> bytes_;
};

// The record that AdqGetInfo fills; bit 7 of byte 915 tells that the device's clock follows GPS.
struct DeviceInfoRecord {
    static constexpr std::size_t kSize = 1024;
    static constexpr std::size_t kGpsByte = 915;
    std::array<std::uint8_t, kSize> bytes{};
};

}  // namespace tv::adc
