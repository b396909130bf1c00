// What the cell component sends of a cell: its content as text, and the integer and the number that the text begins
// with, read with the decimal separator that the component uses (the user's, or the point).
#pragma once

#include "platform/automation/variant.h"

#include <QString>

#include <optional>

namespace jov::services {

// The content as text: an empty cell gives the empty text, a number its shortest form with `separator` before its
// decimals. Null for a value that has no text.
std::optional<QString> CellText(const tv::Variant& value, QChar separator);

// The number that the text begins with, after blanks, with `separator` before its decimals; 0 when none.
float LeadingNumber(const QString& text, QChar separator);

}  // namespace jov::services
