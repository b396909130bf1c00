// The display text of a type code of the type information, as the program editor's member list and the property
// manager show it.
#pragma once

#include <QString>

#include <cstdint>

namespace jov::scripts {

// Empty for an unknown code and for a code combined with flag bits other than those of the table.
QString VarTypeName(std::uint32_t code);

}  // namespace jov::scripts
