// The variable list's settings sheet: a grid of names and values, a row added, and the list saved to and loaded from
// text files.
#pragma once

#include "platform/window/handle.h"

#include <QString>

#include <array>
#include <optional>

namespace jov::scripts {

// Shows the sheet modally over the list; the list as the grid holds it when it closes with OK. `widths` are the
// stored column widths in twips (0 until the grid gives them).
std::optional<QString> EditVariableList(tv::WindowHandle owner, const QString& list,
                                        std::array<std::int32_t, 3>& widths);

}  // namespace jov::scripts
