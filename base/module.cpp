// The library's one list of the scheme instances made in it.
#include "base/module.h"

namespace jov::module {

std::vector<InstanceEntry>& Instances() {
    static std::vector<InstanceEntry> instances;
    return instances;
}

}  // namespace jov::module
