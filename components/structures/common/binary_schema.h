// Reading a binary schema: a structure with the schema flag whose payload holds one block of property records per
// element.
#pragma once

#include "components/structures/common/schema_description.h"

#include <cstdint>
#include <span>
#include <string>

namespace jov::configuration::schema {

// Reads the schema in `data` (a whole file or resource) into `description`. On failure `error` holds the message of
// the first problem and the description is a new one. Nothing outside `data` is read.
bool ReadBinarySchema(std::span<const std::uint8_t> data, StructureDescription& description, std::string& error);

}  // namespace jov::configuration::schema
