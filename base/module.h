// State that is one per component library: the list of scheme instances ever created here and the library's name.
#pragma once

#include "platform/window/handle.h"

#include <QString>

#include <cstddef>
#include <vector>

namespace jov::module {

struct InstanceEntry {
    tv::WindowHandle window;  // null once the instance closed; entries are never removed
    std::size_t index;
};

std::vector<InstanceEntry>& Instances();
// Defined once in each library by its component declaration.
QString LibraryName();

}  // namespace jov::module
