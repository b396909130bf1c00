// Mouse and key input as a control receives it: small structs of our own, so that a component that handles input
// needs no widget header. Keys carry the virtual-key numbers that the components' key handling is written against.
#pragma once

#include <QString>

#include <cstdint>

namespace tv {

// Mouse buttons and modifier keys, as bit sets.
namespace button {
inline constexpr std::uint32_t kLeft = 1;
inline constexpr std::uint32_t kRight = 2;
inline constexpr std::uint32_t kMiddle = 4;
}  // namespace button

namespace modifier {
inline constexpr std::uint32_t kShift = 1;
inline constexpr std::uint32_t kControl = 2;
inline constexpr std::uint32_t kAlt = 4;
}  // namespace modifier

struct MouseInput {
    enum class Type { Press, Release, DoubleClick, Move, Wheel, Leave };
    Type type = Type::Move;
    int x = 0, y = 0;           // in the control's own coordinates, in logical pixels
    std::uint32_t button = 0;   // the button that changed (Press, Release, DoubleClick)
    std::uint32_t buttons = 0;  // the buttons held after the change
    std::uint32_t modifiers = 0;
    int wheel = 0;  // Wheel: 120 for one notch away from the user
};

// Virtual-key numbers of the keys that are not a letter or a digit; letters and digits are their upper-case
// character codes ('A', '7').
namespace key {
inline constexpr int kBack = 0x08, kTab = 0x09, kReturn = 0x0D, kShift = 0x10, kControl = 0x11, kAlt = 0x12;
inline constexpr int kEscape = 0x1B, kSpace = 0x20, kPageUp = 0x21, kPageDown = 0x22, kEnd = 0x23, kHome = 0x24;
inline constexpr int kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28, kInsert = 0x2D, kDelete = 0x2E;
inline constexpr int kNumpad0 = 0x60, kMultiply = 0x6A, kAdd = 0x6B, kSubtract = 0x6D, kDecimal = 0x6E;
inline constexpr int kDivide = 0x6F, kF1 = 0x70, kF12 = 0x7B;
}  // namespace key

struct KeyInput {
    enum class Type { Press, Release };
    Type type = Type::Press;
    int key = 0;   // a virtual-key number; 0 for a key that has none
    QString text;  // what the key types, empty for keys that type nothing
    std::uint32_t modifiers = 0;
    bool autoRepeat = false;
};

}  // namespace tv
