// The LCD indicator's appearance: a panel shaded along its edges and a row of segment digits, with unlit segments
// as faint ghosts. The panel is kept as an image between paints; only the digits are drawn each time.
#pragma once

#include "components/indicators/JovTableLCD/lcd_glyphs.h"
#include "platform/window/window.h"

#include <QImage>
#include <QRgb>

class QPainter;

namespace jov::indicators {

struct LcdLook {
    QRgb panel = 0;    // the panel colour, also the colour of the cuts between segments
    QRgb text = 0;     // lit segments and the edges' shadow
    QRgb changed = 0;  // lit segments of a digit that changed at the last formatting
    double points = 0;
    std::int32_t style = 0;  // font style bits: the font's size sets the digits' size
    bool bold = false;       // thicker segments
    int before = 1, after = 0;
    bool decimals = false;  // the point and the fraction digits are shown
    bool negative = false;  // lights the minus bar unless the first digit shows the sign
};

class LcdFace {
public:
    void Paint(QPainter& painter, const tv::Rect& bounds, const LcdLook& look, const LcdGlyphs& glyphs);

private:
    struct PanelKey {
        int width = 0, height = 0;
        qreal ratio = 0;
        QRgb panel = 0, text = 0;
        int segment = 0;
        bool operator==(const PanelKey&) const = default;
    };
    PanelKey key_;
    QImage panel_;
};

}  // namespace jov::indicators
