// Font styles by name, darkened colours, the indicators' text font and its fitting to a box.
#include "components/indicators/common/look.h"

#include <QFontMetricsF>

#include <algorithm>
#include <array>
#include <utility>

namespace jov::indicators {

std::int32_t FontStyleFromName(const QString& name) {
    static const std::array<std::pair<QString, std::int32_t>, 6> kStyles{{
        {QStringLiteral("FontStyleRegular"), font_style::kRegular},
        {QStringLiteral("FontStyleBold"), font_style::kBold},
        {QStringLiteral("FontStyleItalic"), font_style::kItalic},
        {QStringLiteral("FontStyleBoldItalic"), font_style::kBoldItalic},
        {QStringLiteral("FontStyleUnderline"), font_style::kUnderline},
        {QStringLiteral("FontStyleStrikeout"), font_style::kStrikeout},
    }};
    for (const auto& [text, style] : kStyles)
        if (name == text) return style;
    return font_style::kRegular;
}

std::uint32_t DarkenColor(std::uint32_t colorRef, std::uint8_t percent) {
    auto darken = [percent](std::uint32_t c) { return (c - c * percent / 100) & 0xFF; };
    return darken(colorRef & 0xFF) | (darken((colorRef >> 8) & 0xFF) << 8) | (darken((colorRef >> 16) & 0xFF) << 16);
}

QFont IndicatorFont(double points, std::int32_t style) {
    QFont font(QStringLiteral("Arial"));
    // Where no Arial is installed, the font system's substitute for it (or the plain sans-serif face) serves.
    font.setStyleHint(QFont::SansSerif);
    if (points > 0) font.setPointSizeF(points);
    font.setBold((style & font_style::kBold) != 0);
    font.setItalic((style & font_style::kItalic) != 0);
    font.setUnderline((style & font_style::kUnderline) != 0);
    font.setStrikeOut((style & font_style::kStrikeout) != 0);
    return font;
}

// Glyph widths do not scale exactly with the size, so the fit is checked again after each step.
QFont FittedFont(QFont font, const QString& text, const QRect& box, QPaintDevice* device) {
    for (int step = 0; step < 8; ++step) {
        const QFontMetricsF metrics(font, device);
        // The ink's bounds, so that an italic overhang counts, and a pixel to spare on each side.
        const QRectF ink = metrics.boundingRect(text);
        const double width = std::max(ink.width(), metrics.horizontalAdvance(text)) + 2;
        const double scale = std::min(box.width() / width, box.height() / metrics.height());
        if (scale >= 1.0 || font.pointSizeF() <= 1.0) break;
        font.setPointSizeF(std::max(1.0, font.pointSizeF() * std::min(scale, 0.97)));
    }
    return font;
}

}  // namespace jov::indicators
