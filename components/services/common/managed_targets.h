// What the property managers share: the requests to the host that set a property of every linked instance of the
// managed component.
#pragma once

#include "base/jov_basic_ole.h"

#include <cstdint>

namespace jov::services {

// The managers' link to the managed component and the host's four set requests.
inline constexpr std::int32_t kManagedPin = 1;

// Fires the request once for every link end of the manager's pin, with that end's window as the target, in the order
// of the link list; the host sets the property and answers nothing.
template <class Value>
void RequestSetForEachTarget(CJovBasicOle& manager, tv::DispId request, tv::DispId member, const Value& value) {
    // A request may run code that changes the links, so the list is read anew for each end.
    for (std::size_t i = 0; i < manager.Links().size(); ++i) {
        const jov::LinkRecord& link = manager.Links()[i];
        if (link.ownPin != kManagedPin || link.peerWindow == 0) continue;
        tv::Fire(manager, request, static_cast<std::int32_t>(link.peerWindow), member, value);
    }
}

}  // namespace jov::services
