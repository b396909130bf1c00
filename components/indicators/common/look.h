// What the self-drawn indicators share: font styles chosen by name, shaded colours, the colour properties' two forms
// (COLORREF at the dispatch interface, opaque ARGB when drawing), the text font and the sunken panel under a face.
#pragma once

#include "platform/window/window.h"

#include <QFont>
#include <QRect>
#include <QRgb>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

class QPainter;

namespace jov::indicators {

// Font style bits, as stored projects name them.
namespace font_style {
inline constexpr std::int32_t kRegular = 0;
inline constexpr std::int32_t kBold = 1;
inline constexpr std::int32_t kItalic = 2;
inline constexpr std::int32_t kBoldItalic = 3;
inline constexpr std::int32_t kUnderline = 4;
inline constexpr std::int32_t kStrikeout = 8;
}  // namespace font_style

// "FontStyleRegular", "FontStyleBold", "FontStyleItalic", "FontStyleBoldItalic", "FontStyleUnderline" or
// "FontStyleStrikeout", compared exactly; any other text is regular.
std::int32_t FontStyleFromName(const QString& name);

// Each of red, green and blue less `percent` per cent of itself, in integers; the top byte is cleared. Only the low
// eight bits of the percent count, and above 100 a byte wraps.
std::uint32_t DarkenColor(std::uint32_t colorRef, std::uint8_t percent);

// 0x00BBGGRR to an ARGB colour with the given alpha, and back (red, green and blue only).
constexpr QRgb ArgbFromColorRef(std::uint32_t colorRef, std::uint8_t alpha = 0xFF) {
    return (static_cast<QRgb>(alpha) << 24) | ((colorRef & 0xFF) << 16) | (colorRef & 0xFF00) |
           ((colorRef >> 16) & 0xFF);
}
constexpr std::uint32_t ColorRefFromArgb(QRgb argb) {
    return ((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16);
}

// The texts of a choice of decimals, by their number: "1" (none), "0.1" ... "0.000001" (six).
const std::array<QString, 7>& DecimalsTexts();
// The number of decimals a text names exactly; none for any other text.
std::optional<std::int32_t> DecimalsFromText(const QString& text);

// The sunken panel under a face: `background` over the whole client rectangle, a shadowed edge inside it and lit
// bottom and right edges.
void PaintSunkenPanel(QPainter& painter, const tv::Rect& bounds, QRgb background);

// The indicators' text font: Arial (or the generic sans-serif family where the system has no Arial) at `points`,
// with the style bits of FontStyleFromName.
QFont IndicatorFont(double points, std::int32_t style);

// `font` made smaller, where needed, until `text` fits `box` on `device`: a clipped number or caption reads as
// another one.
QFont FittedFont(QFont font, const QString& text, const QRect& box, QPaintDevice* device);

}  // namespace jov::indicators
