// The structure's checksum, and its header as a value.
#include "components/structures/common/frame.h"

#include <zlib.h>

#include <algorithm>

namespace jov {

std::uint32_t Crc32(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
    // zlib answers 0 for a null buffer, so an empty span must not reach it.
    if (bytes.empty()) return crc;
    return static_cast<std::uint32_t>(crc32_z(crc, bytes.data(), bytes.size()));
}

JovHeader JovHeader::Read(std::span<const std::uint8_t> bytes) {
    JovHeader header;
    header.size = ReadU32(bytes, kSizeOffset);
    header.type = ReadU32(bytes, kTypeOffset);
    std::ranges::copy(bytes.subspan(kSourceOffset, kSourceSize), header.source.begin());
    std::ranges::copy(bytes.subspan(kTimeStampOffset, kTimeStampSize), header.timeStamp.begin());
    return header;
}

void JovHeader::Write(std::span<std::uint8_t> bytes) const {
    WriteU32(bytes, kSizeOffset, size);
    WriteU32(bytes, kTypeOffset, type);
    std::ranges::copy(source, bytes.subspan(kSourceOffset, kSourceSize).begin());
    std::ranges::copy(timeStamp, bytes.subspan(kTimeStampOffset, kTimeStampSize).begin());
}

}  // namespace jov
