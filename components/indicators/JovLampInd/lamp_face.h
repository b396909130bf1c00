// The lamp's appearance: a round or rectangular glass lit in one colour, with a faint glow, a sheen and a highlight.
// The two faces the lamp switches between are kept as pictures.
#pragma once

#include "components/indicators/common/face_cache.h"
#include "platform/window/window.h"

#include <QRgb>

class QPainter;

namespace jov::indicators {

struct LampLook {
    QRgb color = 0;       // the lamp's colour, opaque
    QRgb background = 0;  // the page's
    bool round = true;    // an ellipse, or the rectangle itself
    bool operator==(const LampLook&) const = default;
};

// `color` with every byte of 255 replaced by `replacement`, the others kept; the alpha is kept too.
QRgb ReplaceFullBytes(QRgb color, std::uint8_t replacement);

class LampFace {
public:
    // `lit` picks which of the two kept faces the look goes to, so that switching back and forth repaints nothing.
    void Paint(QPainter& painter, const tv::Rect& bounds, const LampLook& look, bool lit);

private:
    FaceCache<LampLook> faces_[2];
};

}  // namespace jov::indicators
