// State that is one per component library: the list of scheme instances ever created here and the library's name.
#pragma once

#include "platform/automation/library.h"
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
inline QString LibraryName() {
    return tv::ThisLibraryName();
}

}  // namespace jov::module
