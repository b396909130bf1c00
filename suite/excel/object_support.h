// What the files of the object model share beyond its objects: the shape of a member, a whole-number argument of a
// call, and the cell that a value put into it makes.
#pragma once

#include "suite/excel/objects.h"

#include <optional>

namespace tv::excel {

using Shape = DispatchTable::Shape;
using office::CellValue;

std::optional<std::int32_t> IntArg(const MemberCall& call, std::size_t i);

// A value put into a cell: numbers stay numbers, a text that starts with "=" is a formula, kept as its text.
std::optional<CellValue> CellOf(const Variant& value);

}  // namespace tv::excel
