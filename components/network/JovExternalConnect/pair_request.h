// The message by which one inter-page link asks a partner to join it, and asks itself to do its own half.
#pragma once

#include "platform/window/messages.h"

#include <cstdint>

namespace jov::relay {

// Posted to both ends of a pairing: wParam which end (kFirstEnd or kSecondEnd), lParam the pin to join.
inline constexpr tv::Message kPairRequest = tv::UserMessage(247);
inline constexpr std::int32_t kFirstEnd = 1, kSecondEnd = 2;

}  // namespace jov::relay
