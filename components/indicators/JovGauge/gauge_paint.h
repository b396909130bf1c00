// What the gauge's elements share in drawing their pictures: pens, circles and the half-pixel start of a picture.
#pragma once

#include "platform/drawing/drawing.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>

namespace jov::indicators::gauge::paint {

using tv::draw::Argb;

inline constexpr QRgb kLight = 0xFFFAFAFA;

inline QPainterPath Ellipse(double x, double y, double w, double h) {
    QPainterPath path;
    path.addEllipse(QRectF(x, y, w, h));
    return path;
}

// Element pictures are drawn with the centres of the pixels at whole coordinates, so that a one-pixel line on a whole
// coordinate covers one row of pixels and the circles fit their pictures.
inline void BeginPicture(QPainter& p) {
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    p.translate(0.5, 0.5);
}

inline QPen Pen(QRgb color, double width) {
    return QPen(Argb(color), std::max(width, 0.0), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
}

}  // namespace jov::indicators::gauge::paint
