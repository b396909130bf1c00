// Reading and writing a binary schema: a structure with the schema flag whose payload holds one block of property
// records per element.
#pragma once

#include "components/structures/common/schema_description.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace jov::configuration::schema {

// Reads the schema in `data` (a whole file or resource) into `description`. On failure `error` holds the message of
// the first problem and the description is a new one. Nothing outside `data` is read.
bool ReadBinarySchema(std::span<const std::uint8_t> data, StructureDescription& description, std::string& error);

// The compiled form of `description`, as ReadBinarySchema reads it back: the structure's own properties in a first
// block without storage, then one block per element with its name first. The type word carries the schema flag, the
// identity bytes are all 0xFF and the time stamp is zero. Empty when a block or record would not fit its 16-bit size.
std::vector<std::uint8_t> WriteBinarySchema(const StructureDescription& description);

}  // namespace jov::configuration::schema
