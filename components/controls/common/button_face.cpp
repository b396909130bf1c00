// The buttons' appearance.
#include "components/controls/common/button_face.h"

#include "components/indicators/common/look.h"
#include "platform/drawing/drawing.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace jov::controls {

using indicators::ArgbFromColorRef;
using indicators::DarkenColor;

std::uint32_t LightenColor(std::uint32_t colorRef, int percent) {
    auto lighten = [percent](std::uint32_t v) {
        // Signed arithmetic, truncated: 100 at 30 per cent gains 155 * 30 / 100 = 46 and becomes
        // 146. `percent` belongs in 0 to 100; above that the mask wraps the result, so 0 at 120
        // per cent gives 306 & 0xFF = 50.
        return static_cast<std::uint32_t>(static_cast<int>(v) + (255 - static_cast<int>(v)) * percent / 100) & 0xFF;
    };
    return lighten(colorRef & 0xFF) | (lighten((colorRef >> 8) & 0xFF) << 8) | (lighten((colorRef >> 16) & 0xFF) << 16);
}

QPainterPath RoundRectPath(int x, int y, int width, int height, int radius, Corners corners) {
    QPainterPath path;
    // A button shrunk below its corners gets smaller corners, and one of no size no outline at all.
    if (width <= 0 || height <= 0) return path;
    // Half the shorter side is the limit, so opposite arcs can't overlap: radius 4 on a 6 by 6 box
    // becomes 3.
    radius = std::clamp(radius, 0, std::min(width, height) / 2);
    const qreal l = x, t = y, r = x + width, b = y + height, q = radius, d = 2.0 * radius;
    // A quarter circle in the box whose top left is (ax, ay). Angles run clockwise from the
    // right-hand side, so 270 starts at the top and 180 at the left.
    auto arc = [&](qreal ax, qreal ay, float start) { tv::draw::AddArc(path, QRectF(ax, ay, d, d), start, 90); };
    auto line = [&](qreal x1, qreal y1, qreal x2, qreal y2) {
        // The first segment opens the path and later ones join on from the current point, so the
        // cases below must list their pieces in clockwise order.
        if (path.elementCount() == 0)
            path.moveTo(x1, y1);
        else
            path.lineTo(x1, y1);
        path.lineTo(x2, y2);
    };
    // Edges stop `q` short of a round corner, where an arc takes over, and run right into a square
    // one.
    switch (corners) {
        case Corners::All:
            // Ends at r - d although the arc starts at r - q; the remaining stretch lies on the
            // same straight edge, so the outline is unchanged.
            line(l + q, t, r - d, t);
            arc(r - d, t, 270);
            line(r, t + q, r, b - q);
            arc(r - d, b - d, 0);
            line(r - q, b, l + q, b);
            arc(l, b - d, 90);
            line(l, b - q, l, t + q);
            arc(l, t, 180);
            break;
        case Corners::Bottom:
            line(l, t, r, t);
            line(r, t, r, b - q);
            arc(r - d, b - d, 0);
            line(r - q, b, l + q, b);
            arc(l, b - d, 90);
            line(l, b - q, l, t + q);
            break;
        case Corners::Left:
            line(l + q, t, r - q, t);
            line(r, t, r, b);
            line(r, b, l + q, b);
            arc(l, b - d, 90);
            line(l, b - q, l, t + q);
            arc(l, t, 180);
            break;
        case Corners::Top:
            line(l + q, t, r - d, t);
            arc(r - d, t, 270);
            line(r, t + q, r, b - q);
            line(r, b, l, b);
            line(l, b, l, t + q);
            arc(l, t, 180);
            break;
        case Corners::Right:
            line(l, t, r - q, t);
            arc(r - d, t, 270);
            line(r, t + q, r, b - q);
            arc(r - d, b - d, 0);
            line(r - q, b, l, b);
            line(l, b, l, t);
            break;
    }
    // For Corners::Bottom this also supplies the rest of the left edge, from (l, t + q) up to the
    // square corner at (l, t).
    path.closeSubpath();
    return path;
}

namespace {

// One outline: its pen and its fill in the plan's order.
void Outline(QPainter& p, const QPainterPath& path, const QPen& pen, const QBrush& brush, bool fillFirst) {
    // The order shows in the border: a fill painted after the pen covers the inner half of the
    // line, while a pen drawn last keeps its full width.
    if (fillFirst && brush.style() != Qt::NoBrush) p.fillPath(path, brush);
    if (pen.style() != Qt::NoPen) p.strokePath(path, pen);
    if (!fillFirst && brush.style() != Qt::NoBrush) p.fillPath(path, brush);
}

QBrush Solid(QRgb argb) {
    // Zero alpha becomes NoBrush, which makes Outline skip the fill. A plan that leaves
    // `frameBrush` at 0 relies on this to get a bare frame.
    return qAlpha(argb) == 0 ? QBrush(Qt::NoBrush) : QBrush(QColor::fromRgba(argb));
}

QRect Rect(int x, int y, int w, int h) {
    return QRect(x, y, w, h);
}

}  // namespace

void PaintButtonFace(QPainter& p, const ButtonFacePlan& s, int width, int height) {
    p.fillRect(QRect(0, 0, width, height), QColor::fromRgba(s.background));
    p.save();
    // Shapes sit on pixel centres, so that their one-pixel pens stay sharp.
    p.translate(0.5, 0.5);
    Outline(p, RoundRectPath(s.frame.x(), s.frame.y(), s.frame.width(), s.frame.height(), 4),
            QPen(QColor::fromRgba(s.framePen), 1), Solid(s.frameBrush), s.fillFirst);

    // The end point uses top + height because QRect::bottom() is one less. Past the span the
    // repeat spread starts again from white, so the gradient rectangle should reach the bottom of
    // the face.
    QLinearGradient gradient(s.gradient.topLeft(), QPointF(s.gradient.left(), s.gradient.top() + s.gradient.height()));
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, QColor::fromRgba(s.faceColor));
    gradient.setSpread(QGradient::RepeatSpread);
    QPen facePen(Qt::NoPen);
    if (s.facePen == ButtonFacePlan::FacePen::Solid) facePen = QPen(QColor::fromRgba(s.facePenColor), 1);
    // The pen shares the face's gradient, so the border changes colour along with the fill beside
    // it.
    if (s.facePen == ButtonFacePlan::FacePen::Gradient) facePen = QPen(QBrush(gradient), 1);
    Outline(p, RoundRectPath(s.face.x(), s.face.y(), s.face.width(), s.face.height(), 4), facePen, QBrush(gradient),
            s.fillFirst);
    // Only the top corners are round, as the gloss ends in a straight edge across the face. An
    // empty gloss rectangle gives an empty path and paints nothing.
    p.fillPath(RoundRectPath(s.gloss.x(), s.gloss.y(), s.gloss.width(), s.gloss.height(), 4, Corners::Top),
               QColor::fromRgba(s.glossColor));
    p.restore();

    // The point size can reach 0 here: the plans take one point off for a button that is on or
    // pressed, so a text size of 1 loses its caption in that state.
    if (s.captionBox.width() <= 0 || s.captionBox.height() <= 0 || s.caption.isEmpty() || s.points <= 0) return;
    p.setFont(
        indicators::FittedFont(indicators::IndicatorFont(s.points, s.style), s.caption, s.captionBox, p.device()));
    p.setPen(QColor::fromRgba(s.textColor));
    p.drawText(s.captionBox, Qt::AlignCenter | Qt::TextSingleLine, s.caption);
}

// `kept` is both input and output, so the caller has to hold it between drawings. If the button is
// disabled before any enabled drawing has set it, an empty rectangle stays empty and neither face
// nor gloss appears.
ButtonFacePlan LatchingFace(const LatchingState& st, const tv::Rect& bounds, QRect& kept) {
    const int w = bounds.Width(), h = bounds.Height();
    ButtonFacePlan s;
    s.background = st.background;
    const std::uint32_t colour = st.on ? st.onColor : st.offColor;
    // The plain colour under the mouse (or the fading one), 30 per cent lighter elsewhere.
    const std::uint32_t shade = !st.hover ? LightenColor(colour, 30) : st.animation ? st.animatedColor : colour;
    // Stays transparent for an enabled button that is neither on nor pressed, so its frame is not
    // filled.
    QRgb shadow = 0;
    // Equal channels read the same as COLORREF or RGB, so this matches the ARGB grey of the
    // disabled frame below.
    std::uint32_t face = 0xC0C0C0;
    if (!st.enabled) {
        shadow = 0xFFC0C0C0;
    } else if (st.on || st.pressed) {
        face = shade;
        // Darkened from the plain colour rather than `shade`, so the shadow does not change as the
        // mouse comes and goes.
        shadow = ArgbFromColorRef(DarkenColor(colour, 60));
        // The top left moves in by one pixel while the right and bottom edges stay put: at width
        // 100 the face spans 4 to 97 here and 3 to 97 when released. The filled frame shows
        // through the gap as a shadow.
        kept = Rect(4, 4, w - 7, h - 7);
    } else {
        face = shade;
        kept = Rect(3, 3, w - 6, h - 6);
    }
    s.frame = Rect(2, 2, w - 4, h - 4);
    s.framePen = 0xFF646464;
    s.frameBrush = shadow;
    s.gradient = kept;
    s.face = kept;
    s.faceColor = ArgbFromColorRef(face);
    // The pen has the gradient's bottom colour, so it stands out most against the white top. It
    // depends on `on` alone: a button held down but still off keeps its border.
    s.facePen = st.on ? ButtonFacePlan::FacePen::None : ButtonFacePlan::FacePen::Solid;
    s.facePenColor = s.faceColor;
    s.gloss = Rect(kept.x(), kept.y(), kept.width(), kept.height() / 2);
    s.glossColor = 0x64FFFFFF;
    // Takes the right and bottom edges as sizes, so `bounds` is expected to start at (0, 0), where
    // PaintButtonFace draws too.
    s.captionBox = Rect(2, 2, bounds.right - 4, bounds.bottom - 4);
    s.caption = st.on ? st.onCaption : st.offCaption;
    s.points = st.textSize - (st.on ? 1 : 0);
    s.style = st.style;
    s.textColor = st.enabled ? 0xFF000000 : 0xFF646464;
    return s;
}

ButtonFacePlan PushFace(const PushState& st, const tv::Rect& bounds) {
    const int w = bounds.Width(), h = bounds.Height();
    ButtonFacePlan s;
    s.background = st.background;
    s.fillFirst = true;
    // Pressed is tested before enabled, so a pressed button gets `buttonColor` even when disabled.
    // The hover-only branch below ignores this value.
    const std::uint32_t face = st.pressed ? st.buttonColor : st.enabled ? st.faceColor : 0xC0C0C0;
    s.frame = Rect(2, 2, bounds.right - 4, bounds.bottom - 4);
    s.facePen = ButtonFacePlan::FacePen::Gradient;
    s.glossColor = 0x82FFFFFF;
    // A press without hover falls through to the last branch: it keeps the released shape but has
    // the pressed colour and the smaller caption.
    if (st.hover && st.pressed) {
        s.framePen = ArgbFromColorRef(st.dark);
        s.frameBrush = ArgbFromColorRef(st.middle);
        s.gradient = Rect(3, 3, w - 6, h - 6);
        s.faceColor = ArgbFromColorRef(face);
        s.face = Rect(4, 4, w - 7, h - 7);
        s.gloss = Rect(4, 4, w - 7, (h - 7) / 2);
    } else if (st.hover) {
        s.framePen = ArgbFromColorRef(st.middle);
        // One pixel taller than the face, so the full colour is not quite reached: at height 45
        // the gradient runs from 3 to 43 and the face ends at 42.
        s.gradient = Rect(3, 3, w - 5, h - 5);
        s.faceColor = ArgbFromColorRef(st.animation ? st.animatedColor : st.light);
        s.face = Rect(3, 3, w - 6, h - 6);
        s.gloss = Rect(3, 3, w - 6, (h - 6) / 2);
    } else {
        s.framePen = 0xFF808080;
        s.gradient = Rect(3, 3, w - 6, h - 6);
        s.faceColor = ArgbFromColorRef(face);
        s.face = s.gradient;
        s.gloss = Rect(3, 3, w - 6, (h - 6) / 2);
    }
    s.captionBox = Rect(2, 2, bounds.right - 4, bounds.bottom - 4);
    s.caption = st.caption;
    s.points = st.textSize - (st.pressed ? 1 : 0);
    s.style = st.style;
    s.textColor = st.enabled ? 0xFF000000 : 0xFF646464;
    return s;
}

int PictureInset(int width, int height, bool pressed) {
    // The floor of 2 keeps the press visible on small buttons: 40 by 20 gives 60 / 40 = 1, raised
    // to 2, while 70 by 70 gives 3.
    return pressed ? std::max(2, (width + height) / 40) : 0;
}

void PaintPictureFace(QPainter& p, const tv::Rect& bounds, QRgb background, const Picture& picture, bool pressed) {
    const int w = bounds.Width(), h = bounds.Height();
    p.fillRect(QRect(0, 0, w, h), QColor::fromRgba(background));
    p.save();
    p.translate(0.5, 0.5);
    // With the half-pixel shift, the two-pixel pen covers 0.5 to 2.5 at the left and w - 2.5 to w
    // - 0.5 at the right, so it is not cut off at the edges.
    const QPainterPath panel = RoundRectPath(1, 1, w - 3, h - 3, 2);
    p.fillPath(panel, QColor::fromRgba(0xFF46AAFF));
    p.strokePath(panel, QPen(QColor::fromRgba(0xFF646464), 2));
    p.restore();
    const int i = PictureInset(w, h, pressed);
    const QRectF target(i, i, w - 2 * i, h - 2 * i);
    // The inset can use up a small control: a width of 4 held down leaves 4 - 2 * 2 = 0.
    if (target.width() <= 0 || target.height() <= 0) return;
    // A built-in image is drawn as its artwork is made: the tile with a margin of the panel around it.
    const qreal margin = std::max(2.0, std::min(target.width(), target.height()) * 0.08);
    // A glyph wins over an image when both are set. The image gets no margin and is stretched to
    // the whole target, whatever its proportions.
    if (!picture.glyph.isEmpty())
        tv::draw::GlyphTile(p, target.adjusted(margin, margin, -margin, -margin), picture.glyph,
                            QColor::fromRgba(picture.tile));
    else if (!picture.image.isNull())
        p.drawImage(target, picture.image);
}

}  // namespace jov::controls
