// Font styles by name, darkened colours, the indicators' text font and its fitting to a box.
#include "components/indicators/common/look.h"

#include <QFontMetricsF>
#include <QPainter>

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

namespace {

// A one-pixel line through the centres of the pixels it names, so that it stays sharp with antialiasing on and at
// any pixel ratio.
void Line(QPainter& p, int x1, int y1, int x2, int y2) {
    p.drawLine(QPointF(x1 + 0.5, y1 + 0.5), QPointF(x2 + 0.5, y2 + 0.5));
}

}  // namespace

const std::array<QString, 7>& DecimalsTexts() {
    static const std::array<QString, 7> kTexts{
        QStringLiteral("1"),      QStringLiteral("0.1"),     QStringLiteral("0.01"),    QStringLiteral("0.001"),
        QStringLiteral("0.0001"), QStringLiteral("0.00001"), QStringLiteral("0.000001")};
    return kTexts;
}

std::optional<std::int32_t> DecimalsFromText(const QString& text) {
    const auto& texts = DecimalsTexts();
    const auto* found = std::find(texts.begin(), texts.end(), text);
    if (found == texts.end()) return std::nullopt;
    return static_cast<std::int32_t>(found - texts.begin());
}

void PaintSunkenPanel(QPainter& p, const tv::Rect& bounds, QRgb background) {
    const int l = bounds.left, t = bounds.top, r = bounds.right, b = bounds.bottom;
    const int x0 = l - 1, y0 = t - 1, w = r - l + 1, h = b - t + 1;
    if (w <= 1 || h <= 1) return;
    p.save();
    p.fillRect(QRect(x0, y0, w, h), QColor::fromRgba(background));

    // The shadowed edge, then the lit bottom and right edges over it.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor::fromRgba(0x96000000), 1));
    p.drawRect(QRectF(x0 + 3 + 0.5, y0 + 3 + 0.5, w - 5, h - 5));
    p.setPen(QPen(QColor::fromRgba(0xE6FFFFFF), 1));
    Line(p, x0 + 2, b - 2, r - 2, b - 2);
    Line(p, r - 2, y0 + 2, r - 2, b - 2);
    p.setPen(QPen(QColor::fromRgba(0xC8FFFFFF), 1));
    Line(p, x0 + 1, b - 1, r - 1, b - 1);
    Line(p, r - 1, y0 + 1, r - 1, b - 1);
    p.restore();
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
