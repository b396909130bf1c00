// The host's table of pin types: names, mark letters, colours of contacts and links, and the value text of a contact.
#pragma once

#include "base/contract.h"

#include <QString>

#include <cstdint>

namespace tv {

// A colour as 0x00BBGGRR.
using ColorRef = std::uint32_t;

inline constexpr ColorRef kDefaultLinkColor = 0xFF8000;
inline constexpr ColorRef kManageLinkColor = 0x098AFF;

// What a contact slot receives when its pin is published; types without a row leave both colours unset (0).
struct ContactLook {
    const char* mark = "";
    ColorRef linkColor = 0;
    ColorRef fillColor = 0;
};

// A published side or pin type stays the number that the component sent, since any number may arrive; these compare
// it with the contract's names.
constexpr bool Is(int number, jov::PinSide side) {
    return number == static_cast<int>(side);
}
constexpr bool Is(int number, jov::PinType type) {
    return number == static_cast<int>(type);
}
// The number that a side or a pin type is published as.
constexpr int Number(jov::PinSide side) {
    return static_cast<int>(side);
}
constexpr int Number(jov::PinType type) {
    return static_cast<int>(type);
}
constexpr bool IsOutputSide(int side) {
    return Is(side, jov::PinSide::Right) || Is(side, jov::PinSide::Bottom);
}
constexpr bool IsInputSide(int side) {
    return Is(side, jov::PinSide::Left) || Is(side, jov::PinSide::Top);
}

QString GetPinTypeName(int type);
ColorRef GetLinkColor(int type);
ColorRef GetContactFillColor(int type);
ContactLook ContactLookOf(int type);

// The colour and direction of a link from its two ends' pin types: an ALL end takes the other end's colour, and a
// link touching a manage pin is drawn vertically in the manage colour.
struct LinkLook {
    ColorRef color = kDefaultLinkColor;
    bool vertical = false;
};
LinkLook LinkLookOf(int firstType, int secondType);

}  // namespace tv
