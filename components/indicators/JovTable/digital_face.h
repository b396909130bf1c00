// The digital indicator's appearance: a sunken panel lit on the bottom and right, with one line of text centred.
#pragma once

#include "platform/window/window.h"

#include <QRgb>
#include <QString>

class QPainter;

namespace jov::indicators {

struct DigitalLook {
    QRgb background = 0;
    QRgb text = 0;  // the colour the text is drawn in
    double points = 0;
    std::int32_t style = 0;  // font style bits
    QString shown;
};

void PaintDigitalFace(QPainter& painter, const tv::Rect& bounds, const DigitalLook& look);

}  // namespace jov::indicators
