// The structure tools over the frame.
#include "components/structures/common/structure_tools.h"

#include "components/structures/common/frame.h"

#include <algorithm>

namespace jov::configuration::schema {
namespace {

// Both failures carry the code -1, so a caller tells them apart by type: jov::Exception for a bad
// frame, the derived Exception for two structures that differ.
constexpr std::int32_t kBadFrame = -1;
constexpr std::int32_t kDifferentStructure = -1;

// The lower bound also keeps the callers' subtraction of kFooterSize from wrapping around.
bool FitsFrame(std::size_t size, std::size_t room) {
    return size >= kEmptyStructureSize && size % kStructureAlignment == 0 && size <= room;
}

// The header's size when it frames a structure inside the buffer; throws otherwise.
std::uint32_t FramedSize(std::span<const std::uint8_t> structure, const char* what) {
    // A buffer too short for a header counts as size 0, which FitsFrame rejects, so nothing is
    // read past its end.
    const std::uint32_t size = structure.size() >= kHeaderSize ? ReadU32(structure, kSizeOffset) : 0;
    if (!FitsFrame(size, structure.size())) throw jov::Exception(what, kBadFrame);
    return size;
}

}  // namespace

void OpenStructure(std::span<std::uint8_t> structure, std::uint32_t type, std::uint32_t size) {
    if (!FitsFrame(size, structure.size())) throw jov::Exception("OpenStructure, Invalid structure size.", kBadFrame);
    const auto bytes = structure.first(size);
    std::ranges::fill(bytes, 0);
    WriteU32(bytes, kSizeOffset, size);
    WriteU32(bytes, kTypeOffset, type);
    // The header must be written first: CloseStructure takes the size from it and includes the
    // type in the CRC.
    CloseStructure(bytes);
}

void CloseStructure(std::span<std::uint8_t> structure) {
    const std::uint32_t size = FramedSize(structure, "CloseStructure, Invalid structure size.");
    const auto bytes = structure.first(size);
    WriteU32(bytes, size - kFooterSize, size);
    // The CRC comes last because it covers the footer's size too. With size 48 it runs over bytes
    // 0 to 43 and lies at 44.
    WriteU32(bytes, size - 4, Crc32(0, bytes.first(size - 4)));
}

bool IsStructureValid(std::span<const std::uint8_t> structure) {
    if (structure.size() < kEmptyStructureSize) return false;
    const std::uint32_t size = ReadU32(structure, kSizeOffset);
    if (!FitsFrame(size, structure.size())) return false;
    const auto bytes = structure.first(size);
    // A CRC-32 run over data followed by its own stored CRC ends in a fixed residue, so one pass
    // checks both.
    return ReadU32(bytes, size - kFooterSize) == size && Crc32(0, bytes) == kCrcResidue;
}

void CopyStructure(std::span<std::uint8_t> target, std::span<const std::uint8_t> source) {
    // Both frames are checked before the first write, so a bad one leaves the target untouched.
    const std::uint32_t targetSize = FramedSize(target, "CopyStructure, Invalid target structure.");
    const std::uint32_t sourceSize = FramedSize(source, "CopyStructure, Invalid source structure.");
    const bool same = targetSize == sourceSize && ReadU32(target, kTypeOffset) == ReadU32(source, kTypeOffset);
    if (same) {
        std::ranges::copy(source.first(sourceSize), target.begin());
        return;
    }
    // Producer bytes, time stamp and the payload up to the shorter footer.
    const std::size_t shared = std::min(targetSize, sourceSize) - kFooterSize;
    // Starting at kSourceOffset spares the target's own size and type.
    std::ranges::copy(source.subspan(kSourceOffset, shared - kSourceOffset), target.begin() + kSourceOffset);
    // The footer is renewed before the throw, so the target is valid even when Exception leaves
    // here.
    CloseStructure(target);
    throw Exception("CopyStructure, The structures differ in type or size.", kDifferentStructure);
}

}  // namespace jov::configuration::schema
