// The bar indicators' appearance.
#include "components/indicators/common/bar_face.h"

#include "components/indicators/common/look.h"
#include "platform/drawing/drawing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace jov::indicators {

namespace {

using tv::draw::Argb;

// Draws a bar in two layers: what stays the same for a given size and look, and the bar at its
// current length. Paint puts down the kept picture made by PaintStill, has PaintFill add the bar
// for the chosen style, and ends with the percent text on a plate. PaintFill hands the box style
// on to PaintSurround. Lengths come from the caller, scaled by BarFullLength, so the insets used
// there and in the drawing code have to agree. RoundedRectPath answers sizes of zero or less with
// an empty path, which lets the fill code pass it very short lengths unchecked.
constexpr QRgb kDisabledFirst = 0xFF808080, kDisabledSecond = 0xFFC0C0C0;
constexpr QRgb kShadow = 0x96000000, kPlate = 0xFFC0C0C0, kGloss = 0x64FFFFFF, kText = 0xFF3C3C3C;
constexpr std::uint8_t kPlateAlpha = 0x64;
constexpr double kPercentPoints = 12;

// When disabled, the bar and the trough share the same two greys, so they differ in shading rather
// than in colour.
QColor FillUp(const BarLook& l) {
    return Argb(l.enabled ? l.fillUp : kDisabledFirst);
}
QColor FillDown(const BarLook& l) {
    return Argb(l.enabled ? l.fillDown : kDisabledSecond);
}
QColor TroughUp(const BarLook& l) {
    return Argb(l.enabled ? l.troughUp : kDisabledFirst);
}
QColor TroughDown(const BarLook& l) {
    return Argb(l.enabled ? l.troughDown : kDisabledSecond);
}

// The corner radius of the oblique-line style: half the height, at most 10.
double ObliqueRadius(int h) {
    // The halving is in whole numbers: a height of 15 gives 7, a height of 45 gives 10.
    return std::min(h / 2, 10);
}

// A one-pixel outline through the centres of the pixels on the path, as sharp at any pixel ratio.
void Outline(QPainter& p, const QPainterPath& path, const QBrush& brush) {
    // Moved by half a pixel, a line at x = 2 covers exactly the pixel column from 2 to 3 instead
    // of half of two columns.
    p.strokePath(path.translated(0.5, 0.5), QPen(brush, 1));
}

QPainterPath Polygon(std::initializer_list<QPointF> points) {
    QPainterPath path;
    path.addPolygon(QPolygonF(points));
    path.closeSubpath();
    return path;
}

// A texture brush over a kept picture, in logical pixels. The picture's pixels are shared, not copied.
QBrush PictureBrush(const QImage& picture) {
    // This image only points at the picture's pixels, so the picture must stay alive and unchanged
    // until the brush has been used for the last time.
    const QImage texture(picture.constBits(), picture.width(), picture.height(), picture.bytesPerLine(),
                         picture.format());
    QBrush brush(texture);
    const qreal ratio = picture.devicePixelRatio();
    // The wrapping image does not carry the pixel ratio, so the scale puts it back: at a ratio of
    // 2, a picture 400 pixels wide covers 200 logical pixels.
    brush.setTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    return brush;
}

// The four preset colours of the Vista and surround fills: the first colour at the boundary, fading to the second
// by `band`, which then holds to the centre.
tv::draw::PathGradient BandGradient(const QPainterPath& path, const BarLook& look, float band) {
    tv::draw::PathGradient g = tv::draw::PathGradient::Over(path, FillDown(look), FillUp(look));
    g.preset = {{0, FillUp(look)}, {band, FillDown(look)}, {band, FillDown(look)}, {1, FillDown(look)}};
    return g;
}

// The font of the percent text, made smaller only where the face is too small for it.
QFont PercentFont(const QString& text, double boxWidth, double boxHeight, QPaintDevice* device) {
    QFont font = IndicatorFont(kPercentPoints, font_style::kRegular);
    // Text width does not shrink exactly in step with the point size, so the font is measured
    // again after each change. A box 40 wide for text measuring 58 gives 40 / 60, and 12 points
    // become 8. Each round takes off at least 3 percent, so a scale just under 1 still makes
    // progress. After eight rounds, or at 1 point, the font is used even if it does not fit.
    for (int step = 0; step < 8; ++step) {
        const QFontMetricsF metrics(font, device);
        const double scale = std::min(boxWidth / (metrics.horizontalAdvance(text) + 2), boxHeight / metrics.height());
        if (scale >= 1.0 || font.pointSizeF() <= 1.0) break;
        font.setPointSizeF(std::max(1.0, font.pointSizeF() * std::min(scale, 0.97)));
    }
    return font;
}

void PaintStill(QPainter& p, int w, int h, const BarLook& look) {
    const int i = kBarInset;
    p.fillRect(QRectF(0, 0, w, h), Argb(look.background));
    const double r = look.style == bar_style::kObliqueLines ? ObliqueRadius(h) : 6;
    if (look.frame) {
        if (look.style == bar_style::kObliqueLines) {
            // The shadow has the trough's size but starts at 1,1 instead of 2,2, so it shows along
            // the top and left edges once the trough covers the rest.
            const QPainterPath shadow = RoundedRectPath(1, 1, w - 2 * i, h - 2 * i, r);
            p.fillPath(shadow, Argb(kShadow));
            Outline(p, shadow, Argb(kShadow));
            Outline(p, RoundedRectPath(i, i, w - 2 * i, h - 2 * i, r), Argb(kShadow));
        } else {
            // One pixel less than the face, because Outline's half-pixel shift would otherwise
            // push the right and bottom lines outside it.
            const QPainterPath plate = RoundedRectPath(0, 0, w - 1, h - 1, 6);
            p.fillPath(plate, Argb(kPlate));
            Outline(p, plate, Argb(kShadow));
        }
    }
    // The surround style has no trough: its box stands directly on the background or the plate.
    if (look.style == bar_style::kSurround) return;
    // The angle changes with the axis, so that the trough is shaded across the bar and not along
    // it.
    const float angle = look.axis == BarAxis::Horizontal ? 90 : 0;
    QLinearGradient trough = tv::draw::LinearGradient(QRectF(0, 0, w, h), TroughUp(look), TroughDown(look), angle);
    tv::draw::SetBlend(trough, TroughUp(look), TroughDown(look), tv::draw::TriangularBlend(0.9f, 0.8f));
    p.fillPath(RoundedRectPath(i, i, w - 2 * i, h - 2 * i, r), trough);
}

}  // namespace

// Matches the geometry of PaintFill and PaintSurround. A 200 by 45 face gives 196 horizontally,
// which is the width less the inset on both sides. In the surround style it gives 200 - 22 - 1 =
// 177, the right edge of the box's front. The result can be zero or negative on a tiny face, so
// callers must check before dividing by it.
int BarFullLength(BarAxis axis, std::int32_t style, int width, int height) {
    if (axis == BarAxis::Vertical) return height - kBarInset - 2;
    if (style == bar_style::kSurround) return width - height / 2 - 1;
    return width - kBarInset - 2;
}

float BarMinimumLength(std::int32_t style) {
    return style == bar_style::kObliqueLines ? 20.0f : 10.0f;
}

QPainterPath RoundedRectPath(double x, double y, double width, double height, double r, int cornerMode) {
    QPainterPath path;
    // The negated comparisons also catch NaN. PaintFill relies on the empty result, since it
    // subtracts insets from the length and can arrive at zero or less.
    if (cornerMode > 4 || !(width > 0) || !(height > 0)) return path;
    if (cornerMode < 0) cornerMode = 0;
    const bool topLeft = cornerMode == 0 || cornerMode == 2 || cornerMode == 3;
    const bool topRight = cornerMode == 0 || cornerMode == 3 || cornerMode == 4;
    const bool bottomRight = cornerMode == 0 || cornerMode == 1 || cornerMode == 4;
    const bool bottomLeft = cornerMode == 0 || cornerMode == 1 || cornerMode == 2;
    // Corners larger than the figure would fold it over itself.
    r = std::clamp(std::isfinite(r) ? r : 0.0, 0.0, std::min(width, height) / 2);
    // From here on r is at most half the shorter side: a figure 6 wide and 40 high asked for a
    // radius of 10 gets 3.
    const double d = 2 * r;
    const double right = x + width, bottom = y + height;
    if (r <= 0) {
        path.addRect(QRectF(x, y, width, height));
        return path;
    }
    // The outline runs clockwise from the top edge. Qt counts angles anticlockwise from three
    // o'clock, hence the sweeps of -90. A square corner is a plain line to the corner point, so
    // every branch leaves the path where the next side begins.
    path.moveTo(topLeft ? x + r : x, y);
    if (topRight) {
        path.lineTo(right - r, y);
        path.arcTo(QRectF(right - d, y, d, d), 90, -90);
    } else {
        path.lineTo(right, y);
    }
    if (bottomRight) {
        path.lineTo(right, bottom - r);
        path.arcTo(QRectF(right - d, bottom - d, d, d), 0, -90);
    } else {
        path.lineTo(right, bottom);
    }
    if (bottomLeft) {
        path.lineTo(x + r, bottom);
        path.arcTo(QRectF(x, bottom - d, d, d), 270, -90);
    } else {
        path.lineTo(x, bottom);
    }
    if (topLeft) {
        path.lineTo(x, y + r);
        path.arcTo(QRectF(x, y, d, d), 180, -90);
    } else {
        path.lineTo(x, y);
    }
    path.closeSubpath();
    return path;
}

void BarFace::Paint(QPainter& p, const tv::Rect& bounds, const BarLook& look, float length,
                    const std::optional<QString>& percentText) {
    // Only the size of the bounds is used; the face is drawn from the painter's origin.
    const int w = bounds.Width(), h = bounds.Height();
    if (w <= 0 || h <= 0) return;
    // The picture may depend on nothing but the size and the look. The length is not part of the
    // key, so anything drawn from it here would go stale.
    still_.Draw(p, QSize(w, h), look, [&](QPainter& still) { PaintStill(still, w, h, look); });
    // With a length that is infinite or NaN the trough stays empty, but the text is still painted.
    if (std::isfinite(length)) PaintFill(p, w, h, look, length);
    if (!percentText) return;

    const bool vertical = look.axis == BarAxis::Vertical;
    // The box is measured along the text, so for a vertical bar, whose text is turned, width and
    // height change places.
    const double boxW = vertical ? h - 2 : w - 2, boxH = vertical ? w - 2 : h - 2;
    if (boxW <= 0 || boxH <= 0) return;
    const QFont font = PercentFont(*percentText, boxW, boxH, p.device());
    const QFontMetricsF metrics(font, p.device());
    const double bw = metrics.horizontalAdvance(*percentText), bh = metrics.height();
    // The background colour with its alpha replaced, so the bar shows through the plate behind the
    // text.
    const QColor plate = Argb((look.background & 0xFFFFFF) | (QRgb{kPlateAlpha} << 24));
    if (vertical)
        p.fillPath(RoundedRectPath(w / 2 - bh / 2 - 1, h / 2 - bw / 2 - 1, bh + 2, bw + 2, 5), plate);
    else
        p.fillPath(RoundedRectPath(w / 2 - bw / 2 - 1, h / 2 - bh / 2 - 1, bw + 2, bh + 2, 5), plate);
    // The font, pen and transform are changed only for the text, and restore gives the caller its
    // painter back.
    p.save();
    p.setFont(font);
    p.setPen(Argb(kText));
    // The vertical bar's text runs downwards, turned a quarter clockwise.
    p.translate(1 + (w - 2) / 2.0, 1 + (h - 2) / 2.0);
    if (vertical) p.rotate(90);
    p.drawText(QRectF(-boxW / 2, -boxH / 2, boxW, boxH), Qt::AlignCenter | Qt::TextSingleLine, *percentText);
    p.restore();
}

// Horizontal bars grow from the left and vertical ones from the bottom, so vertical figures work
// out their top from h - n. With h = 100 and a full length of 96, the oblique bar starts at 100 -
// 96 - 2 = 2 and is 96 high, leaving the inset at both ends.
void BarFace::PaintFill(QPainter& p, int w, int h, const BarLook& look, float n) {
    const int i = kBarInset;
    const bool horizontal = look.axis == BarAxis::Horizontal;
    const double whole = std::floor(n);
    switch (look.style) {
        case bar_style::kObliqueLines: {
            // The tile does not depend on the length, so the pattern stays in place while the bar
            // grows over it.
            const QRectF tile = horizontal ? QRectF(0, 0, 20, h) : QRectF(0, 0, 20, 20);
            QLinearGradient g =
                tv::draw::LinearGradient(tile, FillUp(look), FillDown(look), horizontal ? 150 : 65, false);
            tv::draw::SetBlend(g, FillUp(look), FillDown(look), tv::draw::TriangularBlend(0.5f, 0.6f));
            const double r = ObliqueRadius(h);
            p.fillPath(horizontal ? RoundedRectPath(i, i, n, h - 2 * i, r)
                                  : RoundedRectPath(i, h - n - 2, w - 2 * i, n - i + 2, r),
                       g);
            return;
        }
        case bar_style::kFragmented:
        case bar_style::kConvex: {
            QLinearGradient g = horizontal
                                    ? tv::draw::LinearGradient(QRectF(0, 0, 20, h), FillUp(look), FillDown(look), 90)
                                    : tv::draw::LinearGradient(QRectF(0, 0, w, h), FillUp(look), FillDown(look), 0);
            tv::draw::SetBlend(g, FillUp(look), FillDown(look), tv::draw::TriangularBlend(0.3f, 0.9f));
            QPainterPath figure;
            if (look.style == bar_style::kConvex) {
                // Inset two pixels more than the trough. The radius grows with the length up to 6:
                // a bar of 10 is 6 pixels wide here with a radius of 3, which makes its end fully
                // round.
                figure = horizontal ? RoundedRectPath(i + 2, i + 2, n - i - 2, h - 2 * i - 4,
                                                      std::min(static_cast<int>(whole) / 3, 6))
                                    : RoundedRectPath(i + 2, h - n, w - 2 * i - 4, n - i - 2,
                                                      std::floor(std::min(n / 3.0, 6.0)));
            } else if (horizontal) {
                // Segments of 4 pixels, 2 apart, then a closing piece up to the bar's end.
                double x = i + 4;
                // For a length of 30 this places segments at 6, 12 and 18 and stops at 24.
                for (; x < whole - i - 4; x += 6)
                    figure.addPath(RoundedRectPath(x, i + 2, 4, h - 4 * i, 1));
                if (x < n - i) {
                    // In the same example the closing piece starts at 24 and is 30 - 2 - 24 - 2 =
                    // 2 wide. The loop leaves a rest of at most 2, so the radius comes out as 0
                    // and the piece has square corners. At a length of 28 the width is 0 and
                    // nothing is added.
                    const int rest = static_cast<int>(whole) - i - static_cast<int>(x) - 2;
                    figure.addPath(RoundedRectPath(x, i + 2, n - i - x - 2, h - 4 * i, std::min(rest / 4, 10)));
                }
            } else {
                // Upwards there is no closing piece, so the bar grows by whole segments: a length
                // of 30 shows four, at 6, 12, 18 and 24 from the bottom.
                for (double k = i + 4; k < n - i; k += 6)
                    figure.addPath(RoundedRectPath(i + 2, h - k - 4, w - 4 * i, 4, 1));
            }
            p.fillPath(figure, g);
            return;
        }
        case bar_style::kVista: {
            // The gradient is drawn for the whole face and the bar uncovers part of it, so the
            // shading does not squeeze together on a short bar. The surround's front uses the same
            // cache; the style in the key keeps the two pictures apart.
            const QImage& fill = fill_.Get(p, QSize(w, h), look, [&](QPainter& q) {
                tv::draw::Fill(q, BandGradient(Polygon({{double(i), double(i)},
                                                        {double(i), double(h - i)},
                                                        {double(w - i), double(h - i)},
                                                        {double(w - i), double(i)}}),
                                               look, 0.25f));
            });
            if (horizontal) {
                p.fillPath(RoundedRectPath(i, i, n, h - 2 * i, 6), PictureBrush(fill));
                // The gloss covers a third of the bar's thickness and rounds only the corners it
                // shares with the bar's outer edge.
                p.fillPath(RoundedRectPath(i, i, n, (h - 2 * i) / 3.0, 6, 3), Argb(kGloss));
            } else {
                p.fillPath(RoundedRectPath(i, h - n - 2, w - 2 * i, n - i + 2, 6), PictureBrush(fill));
                p.fillPath(RoundedRectPath(i, h - n - 2, (w - 2 * i) / 3.0, n - i + 2, 6, 2), Argb(kGloss));
            }
            return;
        }
        case bar_style::kSurround:
            if (horizontal) PaintSurround(p, w, h, look, n);
            return;
        default:
            return;
    }
}

// A box seen from the front and above: its front, its top and its end, each shaded from the edges in.
void BarFace::PaintSurround(QPainter& p, int w, int h, const BarLook& look, float n) {
    // Whole pixels: a height of 45 gives 22, whereas h / 2.0 below gives 22.5.
    const double m = h / 2;
    const double whole = std::floor(n);
    const QSize size(w, h);
    // Front and top describe the box at full length. They shape the gradients and the frame, while
    // the bar covers only the part up to its length.
    const QPainterPath front = Polygon({{0, h - 1.0}, {w - m - 1, h - 1.0}, {w - m - 1, m}, {0, m}});
    const QPainterPath top = Polygon({{-1, m + 1}, {m - 1, 1}, {w - 1.0, 1}, {w - m - 1, m + 1}});

    const QImage& frontFill =
        fill_.Get(p, size, look, [&](QPainter& q) { tv::draw::Fill(q, BandGradient(front, look, 0.4f)); });
    p.fillRect(QRectF(0, h / 2.0, n, h / 2.0 - 1), PictureBrush(frontFill));

    const QBrush topBrush =
        PictureBrush(top_.Get(p, size, look, [&](QPainter& q) { tv::draw::Fill(q, BandGradient(top, look, 0.4f)); }));
    // The top face of the bar itself: the full top with its right side moved back to the
    // whole-pixel length, keeping the same slant.
    const QPainterPath topFace = Polygon({{-1, m + 1}, {m - 1, 1}, {whole + m - 1, 1}, {whole - 1, m + 1}});
    Outline(p, topFace, topBrush);
    p.fillPath(topFace, topBrush);

    // The end face keeps its shape as the bar moves: it is kept at the left and drawn where the bar ends.
    const int depth = static_cast<int>(std::floor(n + h / 2.0) - whole);
    const auto endAt = [&](double x) { return Polygon({{x, h - 1.0}, {x + depth, m}, {x + depth, 1}, {x, m}}); };
    constexpr int kMargin = 1;
    const QImage& end = end_.Get(p, QSize(depth + 2 * kMargin + 1, h), EndKey{look, depth},
                                 [&](QPainter& q) { tv::draw::Fill(q, BandGradient(endAt(kMargin), look, 0.4f)); });
    // The face sits one margin inside its picture, so the picture is drawn that much further left
    // to put the face's edge on the bar's end.
    p.drawImage(QPointF(whole - kMargin, 0), end);

    if (!look.frame) return;
    const QBrush shadow = Argb(kShadow);
    // The frame marks the end of the bar as well as the whole box, so the empty part of the scale
    // stays visible.
    Outline(p, endAt(whole), shadow);
    Outline(p, front, shadow);
    Outline(p, top, shadow);
    // Closes the far end of the box with the two edges that neither the front nor the top outline
    // includes.
    QPainterPath open(QPointF(std::floor(w - h / 2.0), h - 1.0));
    open.lineTo(w - 1.0, m);
    open.lineTo(w - 1.0, 1);
    p.strokePath(open.translated(0.5, 0.5), QPen(shadow, 1));
}

}  // namespace jov::indicators
