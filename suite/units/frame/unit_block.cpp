// Reserving, reading and freeing a result record.
#include "suite/units/frame/unit_block.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace tv::units {

// Makes room for a result block and hands its bytes out again by type. Reserve comes first, then
// type and size are set along with the bytes, and each reader checks type before it looks at the
// buffer. GetArray and GetBlock15 share CopyData, which copies the whole block or nothing, while
// GetText copes with whatever length it finds.
int UnitBlockS::Reserve(std::uint32_t n) {
    if (capacity >= 0 && static_cast<std::uint32_t>(capacity) >= n) return kOk;
    if (!owns) return kNotOwner;
    // The old block goes before the new one is requested, so the two are never held together, and
    // capacity drops to 0 so that a failure below does not leave it promising room.
    buffer = Block();
    capacity = 0;
    // The capacity is a 32-bit signed field, so more than it can tell is as good as a failed allocation.
    if (n > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) return kNoMemory;
    try {
        buffer = Block(n);
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    capacity = static_cast<std::int32_t>(n);
    return kOk;
}

int UnitBlockS::CopyData(std::span<std::uint8_t> destination) const {
    if (destination.data() == nullptr) return kNoDestination;
    const std::span<const std::uint8_t> data = buffer.Bytes();
    if (size < 0 || static_cast<std::size_t>(size) > data.size() || static_cast<std::size_t>(size) > destination.size())
        return kCopyFailed;
    if (size != 0) std::memcpy(destination.data(), data.data(), static_cast<std::size_t>(size));
    return kOk;
}

int UnitBlockS::GetArray(std::span<std::uint8_t> destination) const {
    if (type < 6 || type > 8) return kWrongType;
    return CopyData(destination);
}

int UnitBlockS::GetBlock15(std::span<std::uint8_t> target) const {
    if (type != 15) return kWrongType;
    return CopyData(target);
}

int UnitBlockS::GetText(QString& text) const {
    if (type != 2) return kWrongType;
    const std::span<const std::uint8_t> data = buffer.Bytes();
    // A negative size counts as 0, and an odd last byte is dropped: 7 bytes give 3 units.
    const std::size_t bytes = std::min(data.size(), static_cast<std::size_t>(std::max(size, 0)));
    std::size_t units = bytes / sizeof(char16_t);
    std::u16string chars(units, u'\0');
    if (units != 0) std::memcpy(chars.data(), data.data(), units * sizeof(char16_t));
    // Without a NUL, find answers npos, the largest size_t, so min keeps every unit.
    units = std::min(units, chars.find(u'\0'));
    text = QString::fromUtf16(chars.data(), static_cast<qsizetype>(units));
    return kOk;
}

void UnitBlockS::Free() {
    if (!owns) return;
    buffer = Block();
    capacity = 0;
}

}  // namespace tv::units
