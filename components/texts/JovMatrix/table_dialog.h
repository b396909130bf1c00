// The matrix's settings dialog: the table in a grid, its size in two fields, and saving and loading it as a text
// file. The dialog edits a copy; only OK hands the new text back.
#pragma once

#include "platform/window/handle.h"

#include <QString>

#include <optional>

namespace jov::texts {

// Shows the dialog modally over the active window; the matrix text as confirmed, or nothing when it is cancelled or
// nothing was changed. `owner` asks the questions.
std::optional<QString> EditMatrix(const QString& text, tv::WindowHandle owner);

}  // namespace jov::texts
