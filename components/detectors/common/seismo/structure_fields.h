// Little-endian fields of a structure in place, read and written within its bounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace jov::detectors::seismo {

// Reads and writes outside the span do nothing (a read gives 0).
template <typename T>
T ReadField(std::span<const std::uint8_t> s, std::size_t offset) {
    T value{};
    if (offset <= s.size() && s.size() - offset >= sizeof(T)) std::memcpy(&value, s.data() + offset, sizeof(T));
    return value;
}

template <typename T>
void WriteField(std::span<std::uint8_t> s, std::size_t offset, T value) {
    if (offset <= s.size() && s.size() - offset >= sizeof(T)) std::memcpy(s.data() + offset, &value, sizeof(T));
}

}  // namespace jov::detectors::seismo
