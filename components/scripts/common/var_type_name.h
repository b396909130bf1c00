// The display text of a variant type code, as the editors show argument and result types; empty for codes without
// one and for codes with flag bits other than the array and reference flags alone.
#pragma once

#include <QString>

#include <cstdint>

namespace jov::scripts {

QString VarTypeName(std::uint32_t code);

}  // namespace jov::scripts
