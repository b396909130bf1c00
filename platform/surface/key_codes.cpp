// Qt's key numbers turned into the virtual-key numbers that controls handle.
#include "platform/surface/control_widget.h"

#include <Qt>

#include <array>
#include <utility>

namespace tv {

// Ranges are tried first, then the keypad cases, then a table scan; ToKeyInput stores the result
// beside the event's text and modifiers, so a key that yields 0 still brings its text.
int VirtualKeyOf(int qtKey, bool keypad) {
    // Qt numbers digits and letters by their ASCII codes, which virtual keys share, so they pass
    // unchanged; keypad 5 becomes kNumpad0 + 5.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return keypad ? key::kNumpad0 + (qtKey - Qt::Key_0) : qtKey;
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return qtKey;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return key::kF1 + (qtKey - Qt::Key_F1);
    // Backtab maps to kTab, so Shift+Tab differs from Tab only by its modifiers.
    static constexpr std::array<std::pair<int, int>, 23> kTable{{
        {Qt::Key_Backspace, key::kBack},  {Qt::Key_Tab, key::kTab},       {Qt::Key_Backtab, key::kTab},
        {Qt::Key_Return, key::kReturn},   {Qt::Key_Enter, key::kReturn},  {Qt::Key_Shift, key::kShift},
        {Qt::Key_Control, key::kControl}, {Qt::Key_Alt, key::kAlt},       {Qt::Key_Escape, key::kEscape},
        {Qt::Key_Space, key::kSpace},     {Qt::Key_PageUp, key::kPageUp}, {Qt::Key_PageDown, key::kPageDown},
        {Qt::Key_End, key::kEnd},         {Qt::Key_Home, key::kHome},     {Qt::Key_Left, key::kLeft},
        {Qt::Key_Up, key::kUp},           {Qt::Key_Right, key::kRight},   {Qt::Key_Down, key::kDown},
        {Qt::Key_Insert, key::kInsert},   {Qt::Key_Delete, key::kDelete}, {Qt::Key_Asterisk, key::kMultiply},
        {Qt::Key_Plus, key::kAdd},        {Qt::Key_Slash, key::kDivide},
    }};
    // This must precede the scan: the table's asterisk, plus and slash entries hold for the keypad
    // only.
    if (keypad) {
        if (qtKey == Qt::Key_Minus) return key::kSubtract;
        // Keyboard layouts differ in which character the keypad's decimal key types.
        if (qtKey == Qt::Key_Period || qtKey == Qt::Key_Comma) return key::kDecimal;
    } else if (qtKey == Qt::Key_Asterisk || qtKey == Qt::Key_Plus || qtKey == Qt::Key_Slash) {
        return 0;  // typed characters; their text says what they are
    }
    for (const auto& [qt, vk] : kTable)
        if (qt == qtKey) return vk;
    return 0;
}

}  // namespace tv
