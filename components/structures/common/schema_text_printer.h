// Writes a structure description as schema text that the text parser reads back to the same description.
#pragma once

#include "components/structures/common/schema_description.h"

#include <ostream>
#include <string>

namespace jov::configuration::schema {

class SchemaTextPrinter {
public:
    // Replaces `text` with the schema text of the description.
    bool PrintSchema(const StructureDescription& description, std::string& text) const;

    bool PrintStructure(const StructureDescription& description, std::ostream& out) const;
    bool PrintField(const FieldDescription& element, std::ostream& out) const;
    bool PrintProperty(const Property& property, std::ostream& out, const std::string& prefix) const;

private:
    std::string indent_ = "\t";
};

}  // namespace jov::configuration::schema
