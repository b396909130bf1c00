// Reading a schema file for the components that build their pins from one: the extension chooses the format (".bin"
// and ".jbinary1" binary, ".schema" and ".jschema1" text, compared with case), and a text file gives its first
// structure.
#pragma once

#include "components/structures/common/schema_description.h"

#include <QString>

namespace jov::configuration::schema {

enum class SchemaFileResult {
    kNotRead,  // another extension, or a file that cannot be opened
    kInvalid,  // read, but no usable structure came of it
    kLoaded,
};

SchemaFileResult ReadSchemaFile(const QString& path, StructureDescription& description);

}  // namespace jov::configuration::schema
