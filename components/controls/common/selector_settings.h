// The endless selector's dial settings as the property pane shows them, for every control that draws its dial: the
// texts of the cursor's form and fill, the ticks' style and the halo, each read back into its code. A text that
// names no choice leaves the setting as it was.
#pragma once

#include "components/controls/common/selector_face.h"

#include <QString>

#include <cstdint>

namespace jov::controls {

// The halo's two colours; any other is the page's colour, taken when "Нет" was chosen.
inline constexpr std::int32_t kDarkShade = 0, kLightShade = 0xFFFFFF;

inline QString CursorFormText(int form) {
    return form == kCircleCursor ? QStringLiteral("Окружность") : QStringLiteral("Треугольник");
}
inline void ReadCursorForm(const QString& text, int& form) {
    if (text == u"Окружность") form = kCircleCursor;
    if (text == u"Треугольник") form = kTriangleCursor;
}

inline QString CursorStyleText(int style) {
    return style == kGradientCursor ? QStringLiteral("Градиент") : QStringLiteral("С заливкой");
}
inline void ReadCursorStyle(const QString& text, int& style) {
    if (text == u"Градиент") style = kGradientCursor;
    if (text == u"С заливкой") style = kFilledCursor;
}

inline QString TickStyleText(int style) {
    return style == kEvenTicks ? QStringLiteral("Одной длины") : QStringLiteral("Разной длины");
}
inline void ReadTickStyle(const QString& text, int& style) {
    if (text == u"Одной длины") style = kEvenTicks;
    if (text == u"Разной длины") style = kGradedTicks;
}

// "Нет" takes `page`, the page's colour as it is now.
inline void ReadShade(const QString& text, std::int32_t& shade, std::int32_t page) {
    if (text == u"Нет") shade = page;
    if (text == u"Темная") shade = kDarkShade;
    if (text == u"Светлая") shade = kLightShade;
}

}  // namespace jov::controls
