// The variable list's settings sheet: a grid of names and values, a row added, and the list saved to and loaded from
// text files.
#pragma once

#include "platform/window/handle.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace jov::scripts {

// Shows the sheet modally over the list; the list as the grid holds it when it closes with OK. `widths` are the
// stored column widths in twips (0 until the grid gives them). A file that cannot be saved goes to `failure`, as the
// sheet shows no message for it.
std::optional<QString> EditVariableList(tv::WindowHandle owner, const QString& list,
                                        std::array<std::int32_t, 3>& widths,
                                        const std::function<void(const QString&)>& failure);

}  // namespace jov::scripts
