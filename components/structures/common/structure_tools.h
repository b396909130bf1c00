// Making, finishing, checking and copying structures in their frame. Every function takes the buffer as a span and
// never reads or writes outside it.
#pragma once

#include "components/structures/common/time_stamp.h"

#include <cstdint>
#include <span>

namespace jov::configuration::schema {

// What CopyStructure throws when the two structures differ in type or size; the target then holds what both share.
class Exception : public jov::Exception {
public:
    using jov::Exception::Exception;
};

// Makes the first `size` bytes of the buffer an empty structure of that type: zero payload, zero source and time stamp,
// the footer written. Throws jov::Exception when the size is below 48, not a multiple of 8 or beyond the buffer.
void OpenStructure(std::span<std::uint8_t> structure, std::uint32_t type, std::uint32_t size);

// Writes the footer (size and CRC-32) of a structure whose header is in place, so that IsStructureValid holds.
// Throws jov::Exception when the header's size does not fit the buffer or the frame.
void CloseStructure(std::span<std::uint8_t> structure);

// True for a complete structure: a size of at least 48, a multiple of 8 and within the span, the footer's size equal
// to the header's, and the CRC-32 of all its bytes the residue. Callers may then trust its size and type.
bool IsStructureValid(std::span<const std::uint8_t> structure);

// Copies the source into an opened target. Of the same type and size, the target becomes a byte-for-byte copy.
// Otherwise the target keeps its own type and size, takes the source's producer bytes, time stamp and the payload
// bytes that both hold, is closed, and Exception is thrown so that the caller drops it.
void CopyStructure(std::span<std::uint8_t> target, std::span<const std::uint8_t> source);

}  // namespace jov::configuration::schema
