// What the self-drawn indicators share: font styles chosen by name, shaded colours, the colour properties' two forms
// (COLORREF at the dispatch interface, opaque ARGB when drawing) and the text font.
#pragma once

#include <QFont>
#include <QRect>
#include <QRgb>
#include <QString>

#include <cstdint>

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

// The indicators' text font: Arial (or the generic sans-serif family where the system has no Arial) at `points`,
// with the style bits of FontStyleFromName.
QFont IndicatorFont(double points, std::int32_t style);

// `font` made smaller, where needed, until `text` fits `box` on `device`: a clipped number or caption reads as
// another one.
QFont FittedFont(QFont font, const QString& text, const QRect& box, QPaintDevice* device);

}  // namespace jov::indicators
