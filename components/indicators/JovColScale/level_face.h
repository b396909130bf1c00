// The level column's appearance: a black panel in a soft frame, a column over four decades coloured from blue to
// red as it rises, and the red overload mark. The panel and frame are kept as a picture.
#pragma once

#include "components/indicators/common/face_cache.h"
#include "platform/window/window.h"

#include <QRgb>

#include <cstdint>

class QPainter;

namespace jov::indicators {

// The column's colour at x from 0 to 5: black, blue, cyan, green, yellow, red (a COLORREF).
std::uint32_t LevelColour(double x);

// The share of three quarters of the width that the column fills: four decades up to 1, never below a tenth.
double ColumnFraction(double level);

struct LevelLook {
    bool active = true;
    QRgb frame = 0;     // the frame colour when active, opaque
    QRgb inactive = 0;  // the colour of panel and frame when inactive, opaque
    bool operator==(const LevelLook&) const = default;
};

class LevelFace {
public:
    void Paint(QPainter& painter, const tv::Rect& bounds, const LevelLook& look, double level, bool overload);

private:
    FaceCache<LevelLook> panel_;
};

}  // namespace jov::indicators
