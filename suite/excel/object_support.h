// What the files of the object model share beyond its objects: the shape of a member, a whole-number argument of a
// call, the cell that a value put into it makes, and the values of error cells.
#pragma once

#include "suite/excel/objects.h"

#include <optional>

namespace tv::excel {

using Shape = DispatchTable::Shape;
using office::CellValue;

std::optional<std::int32_t> IntArg(const MemberCall& call, std::size_t i);

// A value put into a cell: numbers stay numbers, a text that starts with "=" is a formula, kept as its text; an
// error value makes an error cell.
std::optional<CellValue> CellOf(const Variant& value);

// The error value that an error cell ("#N/A") reads as, as the object model gives it: the facility 0x800A with the
// error's number (2042 for "#N/A", also for a code it does not know).
Variant ErrorValueOf(const QString& code);

}  // namespace tv::excel
