// A schema in memory: the header image, the structure's name and properties, its elements in schema order, and the
// byte layout of the structures it describes.
#pragma once

#include "components/structures/common/frame.h"
#include "components/structures/common/schema_values.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace jov::configuration::schema {

using PropertyMap = std::map<std::int16_t, Property>;

// Bigger structures are refused: no pin, copy or file could hold them.
inline constexpr std::uint64_t kMaxStructureSize = 64u << 20;

inline constexpr std::uint8_t kOpenArray = 255;

struct FieldDescription {
    std::uint8_t type = kNoElement;
    std::uint8_t log2Count = 0;  // 2^log2Count elements; kOpenArray for an array of the structure's tail
    std::string name;
    PropertyMap properties;
    std::uint64_t byteSize = 0;  // 0 for an open array and for an element without storage
    std::uint32_t offset = 0;    // from the first header byte; 0 where the field has no place
    std::uint32_t index = 0;     // among the elements with storage

    // Sets the count (exponents of 32 or more are taken as 0) and the byte size that follows from it.
    void SetLog2Count(std::uint8_t log2);
    bool IsOpenArray() const { return log2Count == kOpenArray; }

    bool operator==(const FieldDescription&) const = default;
};

// Whether the field has bytes of its own in a structure. A fixed field written after an open array has none: the
// tail repeats after the fixed part, so the field keeps its pin but is never read or written.
bool IsPlaced(const FieldDescription& field);

struct StructureDescription {
    StructureDescription();

    JovHeader header;
    std::string name;
    PropertyMap properties;
    std::vector<FieldDescription> elements;
    std::uint32_t fieldCount = 0;
    std::uint32_t size = kEmptyStructureSize;  // without tail records
    std::uint32_t tailFieldCount = 0;
    std::uint32_t tailRecordSize = 0;
    std::uint32_t tailAlignment = 1;

    // The structure type of the data structures, without the schema flag.
    std::uint32_t DataType() const { return header.type & ~kSchemaFlag; }

    bool operator==(const StructureDescription&) const = default;
};

// Places the elements and sets the counts and sizes. False, with the layout unusable, when the structure would be
// larger than kMaxStructureSize.
bool ComputeLayout(StructureDescription& description);

// Whether a property met on the element belongs to the structure instead.
bool IsStructureLevel(const FieldDescription& element, std::int16_t propertyId);

// The element's name when it is an identifier, else "_field" and its index; empty for an element without storage.
std::string FieldDisplayName(const FieldDescription& element);

// An ASCII letter or "_", then ASCII letters, digits and "_".
bool IsIdentifier(std::string_view text);

}  // namespace jov::configuration::schema
