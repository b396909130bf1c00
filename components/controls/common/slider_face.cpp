// The sliders' appearance. Shapes are drawn in track coordinates (along, across); the vertical slider's painter
// exchanges the two axes, and only the texts are placed in the window's own coordinates.
#include "components/controls/common/slider_face.h"

#include "components/indicators/common/look.h"
#include "platform/drawing/drawing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace jov::controls {

namespace {

using tv::draw::Argb;

// Corners of a rounded shape, as bits.
enum Corner : unsigned { kStartNear = 1, kStartFar = 2, kEndNear = 4, kEndFar = 8 };
// Buttons use these pairs to round their outer ends and stay square where they meet the track.
constexpr unsigned kStartCorners = kStartNear | kStartFar, kEndCorners = kEndNear | kEndFar;

// A rectangle with the chosen corners rounded by quarter arcs of `radius`.
QPainterPath RoundedShape(const QRectF& r, qreal radius, unsigned corners) {
    // Held to half the shorter side so that two arcs on one side cannot overlap. An inset button
    // face 3 pixels thick turns a radius of 6 into 1.5.
    radius = std::clamp<qreal>(radius, 0, std::min(r.width(), r.height()) / 2);
    const qreal d = 2 * radius;
    QPainterPath path;
    // The outline runs from the near start corner along the near side to the end, and back along
    // the far side. Qt measures angles counter-clockwise, so the sweeps of -90 follow that
    // direction, and arcTo itself draws the straight line to where its arc begins.
    if (corners & kStartNear) {
        path.moveTo(r.left(), r.top() + radius);
        path.arcTo(QRectF(r.left(), r.top(), d, d), 180, -90);
    } else {
        path.moveTo(r.topLeft());
    }
    if (corners & kEndNear)
        path.arcTo(QRectF(r.right() - d, r.top(), d, d), 90, -90);
    else
        path.lineTo(r.topRight());
    if (corners & kEndFar)
        path.arcTo(QRectF(r.right() - d, r.bottom() - d, d, d), 0, -90);
    else
        path.lineTo(r.bottomRight());
    if (corners & kStartFar)
        path.arcTo(QRectF(r.left(), r.bottom() - d, d, d), 270, -90);
    else
        path.lineTo(r.bottomLeft());
    path.closeSubpath();
    return path;
}

// A two-colour gradient across the track over `band` (an across extent): the edge colour at both sides, the middle
// colour at the middle with the given share.
QBrush AcrossGradient(qreal from, qreal to, QColor edge, QColor middle, float share) {
    // The extent is held to at least 1 so that a band of no thickness still gives the gradient a
    // length.
    QLinearGradient gradient = tv::draw::LinearGradient(QRectF(0, from, 1, std::max<qreal>(to - from, 1)), edge, middle,
                                                        90, false, tv::draw::Wrap::Tile);
    tv::draw::SetBlend(gradient, edge, middle, tv::draw::TriangularBlend(0.5f, share));
    return QBrush(gradient);
}

QColor WithAlpha(QRgb rgb, std::uint8_t alpha) {
    QColor c = Argb(rgb);
    c.setAlpha(alpha);
    return c;
}

// One pixel wide, through the centres of the pixels it covers.
void Mark(QPainter& p, qreal along, qreal acrossFrom, qreal acrossTo) {
    p.drawLine(QPointF(along + 0.5, acrossFrom), QPointF(along + 0.5, acrossTo));
}

// The box is the thumb's full extent, which the gradient and the grip are laid out in. The shape
// is the outline drawn inside it, and may be smaller: the ellipse leaves 3 pixels free on both
// sides across.
struct Thumb {
    QRectF box;
    QPainterPath shape;
};

// Builds the outline for the thumb's form from its near edge `lead`. It overhangs the track by 4
// pixels on both sides, so a track 5 thick gives a box 13 high. PaintStill shades the buttons over
// the same overhang; change the two together.
Thumb ThumbShape(const SliderLook& look, int lead) {
    const SliderGeometry& g = look.geometry;
    const qreal x = lead, y = g.trackAt - 4, w = g.thumb, h = g.thickness + 8;
    Thumb thumb{QRectF(x, y, w, h), {}};
    const bool near = look.scaleNear;
    const int w2 = g.thumb / 2;
    const int h4 = (g.thickness + 8) / 4;
    switch (look.form) {
        case ThumbForm::Arrow:
            // The tip points toward the scale, and the opposite side is notched by a quarter of
            // the height: 3 pixels for a box 13 high.
            thumb.shape.addPolygon(near ? QPolygonF{{x, y + h}, {x + w2, y}, {x + w, y + h}, {x + w2, y + h - h4}}
                                        : QPolygonF{{x, y}, {x + w2, y + h}, {x + w, y}, {x + w2, y + h4}});
            break;
        case ThumbForm::Ellipse:
            thumb.shape.addEllipse(QRectF(x, y + 3, w, h - 6));
            break;
        case ThumbForm::Rectangle:
            thumb.shape.addRect(QRectF(x, y + 2, w, h - 4));
            break;
        case ThumbForm::Triangle:
            thumb.shape.addPolygon(near ? QPolygonF{{x, y + h - 2}, {x + w2, y + 2}, {x + w, y + h - 2}}
                                        : QPolygonF{{x, y + 2}, {x + w2, y + h - 2}, {x + w, y + 2}});
            break;
    }
    // addPolygon leaves its path open, so without this the outline would lack its last edge.
    thumb.shape.closeSubpath();
    return thumb;
}

// The raised dots on the thumb: rows of dots in a band of the thumb, as many to a row as the shape holds.
void PaintGrip(QPainter& p, const SliderLook& look, const Thumb& thumb, const QBrush& brush) {
    const int w = static_cast<int>(thumb.box.width()), h = static_cast<int>(thumb.box.height());
    const qreal x = thumb.box.x(), y = thumb.box.y();
    const bool pointed = look.form == ThumbForm::Arrow || look.form == ThumbForm::Triangle;
    // No grip on a thumb that is both short and thin, nor on a pointed one at least three times as
    // long as it is high. A thumb of 20 on a track 5 thick is 20 by 13 and stays plain.
    if ((w < 25 && h < 15) || (pointed && w / 3 >= h) || w <= 0) return;
    int pitch = w > 24 ? w / 5 : 4;
    // Long thumbs on thin tracks would space the dots too far apart for the band. With 100 by 30
    // the pitch of 20 becomes 15.
    if (pitch / 2 >= h / 3) pitch = h / 2;
    // A pitch of 0 would divide by zero below and keep the row loop from advancing.
    if (pitch <= 0) return;
    const bool near = look.scaleNear;
    // Ellipse and rectangle take the middle third. The pointed forms replace this band with one on
    // the wide side of their middle, away from the tip.
    qreal top = y + h / 3, bottom = y + h / 1.5;
    if (look.form == ThumbForm::Arrow) {
        top = near ? y + h / 2 : y + h / 4 + pitch / 2;
        bottom = near ? y + h - pitch / 2 - h / 4 : y + h / 2;
    } else if (look.form == ThumbForm::Triangle) {
        top = near ? y + h / 2 : y + pitch;
        bottom = near ? y + h - pitch : y + h / 2;
    }
    const qreal dot = w > 10 ? pitch / 2 : 2;
    const qreal centre = x + w / 2.0;
    // Counted generously to both sides of the centre, as the containment test drops the dots that
    // fall outside. A thumb of 10 pixels or less gets one column.
    const int columns = w > 10 ? w / pitch + 1 : 0;
    for (qreal row = top; row + dot <= bottom + 0.5; row += pitch)
        for (int k = -columns; k <= columns; ++k) {
            const QRectF spot(centre - dot / 2 + k * pitch, row, dot, dot);
            // The dot and its shadow stay inside the shape.
            if (!thumb.shape.contains(spot.adjusted(-1, -1, 2, 2))) continue;
            // The dot is filled with the thumb's own gradient, so only this shadow, showing one
            // pixel past it, makes it visible. It has to be drawn first.
            p.fillRect(spot.translated(1, 1), Argb(look.gripShadow));
            p.fillRect(spot, brush);
        }
}

struct Label {
    QString text;
    QSizeF size;
};

// The scale: the base line, the long marks with their labels and the short marks between them.
void PaintScale(QPainter& p, const SliderLook& look, const QTransform& toWindow) {
    const SliderGeometry& g = look.geometry;
    const ScaleMarks marks = MakeScaleMarks(look.axis);
    // Happens for equal bounds or too short a track; front() and back() below need at least one
    // division.
    if (marks.divisions.empty()) return;
    const int LH = look.markLength, LG = look.gap;
    const int line = look.scaleNear ? g.trackAt - LG : g.trackAt + g.thickness + LG;
    const int away = look.scaleNear ? -1 : 1;
    // Half a pixel off, so that the one-pixel line fills the row in which the marks begin, on the
    // side away from the track.
    const qreal rowOfLine = look.scaleNear ? line - 0.5 : line + 0.5;

    p.setPen(QPen(Argb(look.pen), 1));
    // Divisions are ordered by pixel even when the bounds are reversed, so these are the two ends
    // of the base line. It runs to last + 1 to cover the last mark's whole pixel.
    const int first = marks.divisions.front().pixel, last = marks.divisions.back().pixel;
    if (look.underline) p.drawLine(QPointF(first, rowOfLine), QPointF(last + 1, rowOfLine));
    for (const ScaleMark& mark : marks.divisions)
        if (mark.major) Mark(p, mark.pixel, line, line + away * LH);
    p.setPen(QPen(Argb(look.minorPen), 1));
    for (int pixel : marks.minor)
        Mark(p, pixel, line, line + away * std::max(LH - 4, 0));

    // Labels, in the window's own coordinates: each one clear of the one before and of the last one, which is
    // always shown.
    p.save();
    // Replaces the painter's transform instead of adding to it, since the exchanged axes of the
    // vertical slider would mirror the letters.
    p.setTransform(toWindow);
    const QFont font = indicators::IndicatorFont(look.textPoints, look.textStyle);
    p.setFont(font);
    p.setPen(Argb(look.text));
    const QFontMetricsF metrics(font, p.device());
    auto labelOf = [&](const ScaleMark& mark) {
        Label label{SliderLabel(mark.value, look.accuracy), {}};
        label.size = QSizeF(metrics.horizontalAdvance(label.text), metrics.height());
        return label;
    };
    auto lengthOf = [&](const Label& label) { return look.vertical ? label.size.height() : label.size.width(); };
    const Label lastLabel = labelOf(marks.divisions.back());
    // Labels side by side keep a space between them.
    const qreal space = look.vertical ? 0 : metrics.horizontalAdvance(u' ');
    const qreal lastLow = last - lengthOf(lastLabel) / 2 - space;
    // Starting at 0 also leaves out a label, other than the last, that would begin before the
    // window's edge.
    qreal previousHigh = 0;
    for (const ScaleMark& mark : marks.divisions) {
        if (!mark.major) continue;
        const Label label = mark.last ? lastLabel : labelOf(mark);
        const qreal low = mark.pixel - lengthOf(label) / 2, high = low + lengthOf(label);
        // With the last label 30 wide at pixel 273 and a space of 4, lastLow is 254. A label 20
        // wide at 246 would end at 256 and is skipped.
        if (!mark.last && (low < previousHigh || high > lastLow)) continue;
        previousHigh = high + space;
        QPointF topLeft;
        if (look.vertical) {
            // At the left the label's own width is subtracted, so that labels of different lengths
            // end at the same distance from the marks.
            const qreal x =
                look.scaleNear ? g.trackAt - LH - LG - label.size.width() : g.trackAt + g.thickness + LH + LG;
            topLeft = QPointF(x, low);
        } else {
            const int T = look.textPoints;
            const qreal y = look.scaleNear ? g.trackAt - T / 2 - T - LH - LG : g.trackAt + g.thickness + LH + LG;
            topLeft = QPointF(low, y);
        }
        // drawText places the baseline at the point, so the ascent moves it down from the label's
        // top.
        p.drawText(topLeft + QPointF(0, metrics.ascent()), label.text);
    }
    p.restore();
}

// The parts that stay while the thumb moves: background, arrow buttons, track, arrow triangles and scale.
void PaintStill(QPainter& p, const tv::Rect& bounds, const SliderLook& look, const QTransform& toTrack) {
    // Filled before the transform is set, because the bounds are in window coordinates.
    p.fillRect(QRect(bounds.left, bounds.top, bounds.Width(), bounds.Height()), Argb(look.background));
    p.setTransform(toTrack);
    const SliderGeometry& g = look.geometry;
    const int m = g.margin, s = g.button, L = g.length, y0 = g.trackAt, th = g.thickness;
    const QBrush track = AcrossGradient(y0, y0 + th, Argb(look.trackEdge), Argb(look.trackMiddle), 0.6f);
    const qreal thumbTop = y0 - 4, thumbBottom = y0 + th + 4;
    auto button = [&](int at, unsigned corners, std::uint8_t alpha) {
        if (s <= 0) return;
        // The track's colours lie under the whole button. The face above is inset by one pixel,
        // which leaves a rim, and a pressed button's lower alpha lets these colours through.
        p.fillPath(RoundedShape(QRectF(at, y0, s, th), 4, corners), track);
        const QBrush fill = AcrossGradient(thumbTop, thumbBottom, WithAlpha(look.buttonEdge, alpha),
                                           WithAlpha(look.buttonMiddle, alpha), 0.9f);
        if (s > 2 && th > 2)
            p.fillPath(RoundedShape(QRectF(at + 1, y0 + 1, s - 2, th - 2), g.innerRadius, corners), fill);
    };
    button(m, kStartCorners, look.firstAlpha);
    button(L - m - s, kEndCorners, look.secondAlpha);
    p.fillRect(QRectF(g.C(), y0, L - 2 * g.C(), th), track);

    // The arrows point outward, in the track's colours.
    if (s > 0) {
        const int y1 = y0 + 1, h1 = th - 2;
        // For a margin of 2 and a button of 25 the base is at 19 and the tip at 10, nearer the
        // slider's end. Subtracting from L mirrors the arrow for the other button.
        const qreal base = m + s / 5 + s / 2, tip = m + s / 3;
        const qreal low = y1 + h1 - h1 / 10, high = y1 + h1 - static_cast<int>(h1 / 1.1), middle = y1 + h1 / 2;
        p.setPen(Qt::NoPen);
        p.setBrush(track);
        p.drawPolygon(QPolygonF{{base, low}, {tip, middle}, {base, high}});
        p.drawPolygon(QPolygonF{{L - base, low}, {L - tip, middle}, {L - base, high}});
        p.setBrush(Qt::NoBrush);
    }
    if (look.scaleVisible) PaintScale(p, look, QTransform());
}

}  // namespace

int SliderGeometry::Span() const {
    // A length of 300 with margins of 2 and buttons of 25 gives 244. The floor covers a track with
    // no room between its buttons.
    return std::max(length - 2 * C() - 2, 1);
}

QString SliderLabel(double value, std::int32_t accuracy) {
    QString text = QString::number(value, 'f', std::clamp(accuracy, 0, 6));
    // A small negative value can round to zero: -0.04 with one decimal prints as "-0.0" and loses
    // its sign, while "-0.5" keeps it.
    if (text.startsWith(u'-') && text.count(u'0') + text.count(u'.') == text.size() - 1) text.remove(0, 1);
    return text;
}

int SliderLabelWidth(const QString& text, std::int32_t points, std::int32_t style) {
    // Rounded up so that a fraction of a pixel is not lost from the space reserved for the text.
    return static_cast<int>(std::ceil(QFontMetricsF(indicators::IndicatorFont(points, style)).horizontalAdvance(text)));
}

void SliderFace::Paint(QPainter& painter, const tv::Rect& bounds, const SliderLook& look, int thumbLead,
                       const std::optional<QString>& valueText) {
    // This matrix maps (along, across) to (across, along), so one set of drawing code serves both
    // orientations.
    const QTransform toTrack = look.vertical ? QTransform(0, 1, 1, 0, 0, 0) : QTransform();
    // The thumb's place and the value text are not part of `look`, so a drag does not change what
    // the cached picture is compared by.
    still_.Draw(painter, QSize(bounds.Width(), bounds.Height()), look,
                [&](QPainter& p) { PaintStill(p, bounds, look, toTrack); });

    painter.save();
    // Combined with the transform the caller set, unlike the replacing calls inside the cached
    // picture.
    painter.setTransform(toTrack, true);
    const Thumb thumb = ThumbShape(look, thumbLead);
    const QBrush brush =
        AcrossGradient(thumb.box.top(), thumb.box.bottom(), Argb(look.thumbEdge), Argb(look.thumbMiddle), 0.9f);
    painter.setPen(QPen(Argb(look.pen), 1));
    painter.setBrush(brush);
    if (look.geometry.thumb > 0) {
        painter.drawPath(thumb.shape);
        PaintGrip(painter, look, thumb, brush);
    }
    painter.restore();

    if (valueText && !look.vertical) {
        const SliderGeometry& g = look.geometry;
        const int T = look.textPoints, LH = look.markLength, LG = look.gap;
        const int n = static_cast<int>(valueText->size());
        const int height = T + 5;
        // With breadth 60, thickness 10, text 8, marks 7 and gap 4, the scale takes 37 of the 45
        // pixels left, so the text starts at 8. Below the track it starts at 60 - 8 - 13 = 39.
        const int above = (g.breadth - g.thickness - 5) - (look.scaleVisible ? 2 * T + 10 + LH + LG : LG + T);
        // Below the track the text keeps the same distance from the bottom edge as it keeps from the top above it.
        const int y = look.scaleNear ? above : g.breadth - above - height;
        painter.save();
        painter.setFont(indicators::IndicatorFont(T - 1, look.textStyle));
        painter.setPen(Argb(look.text));
        // The box grows by 32 pixels a character around the window's middle, leaving ample room
        // for the text to be centred.
        painter.drawText(QRectF(bounds.Width() / 2 - 16 * n, y, 32 * n, height), Qt::AlignCenter, *valueText);
        painter.restore();
    }
}

}  // namespace jov::controls
