// Structures and binary schemas built byte by byte for the tests, framed with an independent CRC-32.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace structures_test {

using Bytes = std::vector<std::uint8_t>;

// The CRC-32 of ISO-HDLC by its bitwise definition, so that the tests do not check the library with itself.
inline std::uint32_t BitwiseCrc32(const std::uint8_t* data, std::size_t n) {
    std::uint32_t r = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        r ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            r = (r >> 1) ^ (0xEDB88320u & (0u - (r & 1u)));
    }
    return ~r;
}

inline void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline void Append32(Bytes& b, std::uint32_t v) {
    b.resize(b.size() + 4);
    Put32(b, b.size() - 4, v);
}

// Frames a payload: header of the given type, the payload from offset 40, zero padding and the footer.
inline Bytes Frame(std::uint32_t type, const Bytes& payload, std::uint8_t sourceByte = 0xFF) {
    const std::size_t size = (40 + payload.size() + 7) / 8 * 8 + 8;
    Bytes b(size, 0);
    Put32(b, 0, static_cast<std::uint32_t>(size));
    Put32(b, 4, type);
    for (int i = 8; i < 24; ++i)
        b[i] = sourceByte;
    std::copy(payload.begin(), payload.end(), b.begin() + 40);
    Put32(b, size - 8, static_cast<std::uint32_t>(size));
    Put32(b, size - 4, BitwiseCrc32(b.data(), size - 4));
    return b;
}

inline Bytes Record(std::uint16_t id, const Bytes& value) {
    Bytes r;
    Append32(r, static_cast<std::uint32_t>(value.size() + 4) | (std::uint32_t{id} << 16));
    r.insert(r.end(), value.begin(), value.end());
    return r;
}

inline Bytes Text(const std::string& text) {
    Bytes b(text.begin(), text.end());
    b.push_back(0);
    return b;
}

inline Bytes U32s(std::initializer_list<std::uint32_t> values) {
    Bytes b;
    for (auto v : values)
        Append32(b, v);
    return b;
}

inline Bytes Block(std::uint8_t type, std::uint8_t log2Count, std::initializer_list<Bytes> records) {
    Bytes body;
    for (const auto& r : records)
        body.insert(body.end(), r.begin(), r.end());
    Bytes b;
    Append32(b, static_cast<std::uint32_t>(body.size() + 4) | (std::uint32_t{type} << 16) |
                    (std::uint32_t{log2Count} << 24));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

inline Bytes Schema(std::uint32_t structureType, std::initializer_list<Bytes> blocks) {
    Bytes payload;
    for (const auto& block : blocks)
        payload.insert(payload.end(), block.begin(), block.end());
    return Frame(0x80000000u | structureType, payload);
}

}  // namespace structures_test
