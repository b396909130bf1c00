// The layout of a structure from its elements: fixed fields in schema order with natural alignment from the end of
// the header, then the open arrays as one record that repeats from the tail's start.
#include "components/structures/common/schema_description.h"

#include <algorithm>

namespace jov::configuration::schema {
namespace {

// A multiple of 0 or 1 returns the value unchanged, which also avoids dividing by zero.
// RoundUp(45, 4) is 48.
constexpr std::uint64_t RoundUp(std::uint64_t value, std::uint64_t multiple) {
    return multiple <= 1 ? value : (value + multiple - 1) / multiple * multiple;
}

}  // namespace

// Needs `type` to be set already, and must be called again if the type changes. The shift is done
// in 64 bits: exponent 31 on an 8-byte type gives 2^34 bytes, which ComputeLayout can then refuse.
void FieldDescription::SetLog2Count(std::uint8_t log2) {
    log2Count = log2 >= 32 && log2 != kOpenArray ? 0 : log2;
    byteSize = IsOpenArray() ? 0 : std::uint64_t{ElementSize(type)} << log2Count;
}

// Offsets handed out by ComputeLayout start at 40, so the 0 it gives to elements without a place
// fails this test.
bool IsPlaced(const FieldDescription& field) {
    return IsDataType(field.type) && field.offset >= kHeaderSize;
}

StructureDescription::StructureDescription() {
    header.source.fill(0xFF);
}

// Starts afresh on each call, so it can be run after each added element. When it returns false,
// some elements may already have new offsets.
bool ComputeLayout(StructureDescription& d) {
    std::uint64_t a = kHeaderSize;
    d.fieldCount = 0;
    const auto isTail = [](const FieldDescription& e) { return IsDataType(e.type) && e.IsOpenArray(); };
    // The first open array splits the elements: fixed fields are placed before it, the tail record
    // from it onwards.
    auto element = std::ranges::find_if(d.elements, isTail);
    for (auto fixed = d.elements.begin(); fixed != element; ++fixed) {
        if (!IsDataType(fixed->type)) {
            fixed->offset = fixed->index = 0;
            continue;
        }
        // A 1-byte field followed by a 4-byte one lands at offsets 40 and 44, and `a` becomes 48.
        const std::uint64_t offset = RoundUp(a, ElementSize(fixed->type));
        a = offset + fixed->byteSize;
        // Checked before the offset is narrowed to 32 bits, and at each field so that the sum
        // cannot overflow.
        if (a > kMaxStructureSize) return false;
        fixed->offset = static_cast<std::uint32_t>(offset);
        fixed->index = d.fieldCount++;
    }
    d.tailFieldCount = 0;
    d.tailRecordSize = 0;
    d.tailAlignment = 1;
    if (element != d.elements.end()) {
        const auto first = element;
        std::uint32_t alignment = ElementSize(first->type);
        for (auto later = first + 1; later != d.elements.end(); ++later)
            if (isTail(*later)) alignment = std::max(alignment, ElementSize(later->type));
        d.tailAlignment = std::max<std::uint32_t>(alignment, 1);
        // The start and the record size both use the largest alignment in the tail, so each field
        // stays aligned in every repeated record.
        const std::uint64_t start = RoundUp(a, d.tailAlignment);
        first->offset = static_cast<std::uint32_t>(start);
        first->index = d.fieldCount++;
        d.tailFieldCount = 1;
        a = start;
        // `f` runs through one record. Open arrays of a 4-byte and a 1-byte type from 48 get
        // offsets 48 and 52, and the 5 bytes used are rounded up to a record size of 8.
        std::uint64_t f = start + ElementSize(first->type);
        for (auto later = first + 1; later != d.elements.end(); ++later) {
            if (!IsDataType(later->type)) {
                later->offset = later->index = 0;
            } else if (later->IsOpenArray()) {
                const std::uint64_t offset = RoundUp(f, ElementSize(later->type));
                later->offset = static_cast<std::uint32_t>(offset);
                later->index = d.fieldCount++;
                ++d.tailFieldCount;
                f = offset + ElementSize(later->type);
            } else {
                // A fixed field after the first open array has no place of its own.
                later->offset = 0;
            }
        }
        d.tailRecordSize = static_cast<std::uint32_t>(RoundUp(f - start, d.tailAlignment));
    }
    const std::uint64_t size = RoundUp(a, kStructureAlignment) + kFooterSize;
    if (size > kMaxStructureSize) return false;
    d.size = static_cast<std::uint32_t>(size);
    return true;
}

// Before an element is open, any property belongs to the structure. For an element without storage
// the name depends on kConst, so kConst must be stored before this is asked about kName.
bool IsStructureLevel(const FieldDescription& element, std::int16_t propertyId) {
    if (IsDataType(element.type)) return false;
    if (element.type == kNoElement) return true;
    if (element.type != kNoStorage) return false;
    switch (propertyId) {
        case kTitle:
        case kDescription:
        case kHidden:
        case kReadonly:
            return true;
        case kName:
            return !element.properties.contains(kConst);
        default:
            return false;
    }
}

// Compares character ranges itself, so the result does not depend on the locale.
bool IsIdentifier(std::string_view text) {
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (text.empty() || !letter(text.front())) return false;
    return std::ranges::all_of(text, [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

// The fallback uses the index from ComputeLayout, so the layout must be up to date. Index 3 gives
// "_field3".
std::string FieldDisplayName(const FieldDescription& element) {
    if (element.type == kNoStorage) return {};
    if (IsIdentifier(element.name)) return element.name;
    return "_field" + std::to_string(element.index);
}

}  // namespace jov::configuration::schema
