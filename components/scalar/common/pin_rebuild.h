// What components whose pin count is a property do when they rebuild their pins.
#pragma once

#include "base/component.h"

namespace jov::scalar {

// Tells the host that a pin number no longer exists (empty names, all numbers 0); a later full notice replaces it.
inline void FireVanishedPin(CJovBasicOle& c, std::int32_t number) {
    if (c.IsOperatorInstance() || c.UniqueIdent() == 0) return;
    tv::Fire(c, event::kContactPinInformation, c.UniqueIdent(), number, QString(), QString(), 0.0f, 0.0f,
             std::int32_t{0}, std::int32_t{0}, std::int32_t{0}, tv::VBool(false), tv::VBool(false));
}

}  // namespace jov::scalar
