// What the synchronisers share of their on/off pin: a synchroniser whose switch loses its last link is on again.
#pragma once

#include "base/records.h"

#include <algorithm>
#include <span>

namespace jov::network {

inline bool PinLinked(std::span<const jov::LinkRecord> links, std::int32_t pin) {
    return std::any_of(links.begin(), links.end(),
                       [pin](const jov::LinkRecord& l) { return !l.IsBlank() && l.ownPin == pin; });
}

}  // namespace jov::network
