// The needle indicator's appearance: a sunken panel with a round face, a 300-degree scale open at the bottom, the
// multiplier legend and the units, and a needle from the centre. The face and the scale over the needle are cached;
// a paint draws the needle between them.
#pragma once

#include "components/indicators/common/face_cache.h"
#include "platform/window/window.h"

#include <QRgb>
#include <QString>

#include <bit>
#include <cstdint>
#include <tuple>

class QPainter;

namespace jov::indicators {

struct AnalogLook {
    QRgb background = 0;  // the page's colour around the face
    QRgb face = 0;        // opaque; grey when inactive
    QRgb needle = 0;      // opaque; grey when inactive
    float maximum = 0;
    std::int32_t divisions = 0;
    std::int32_t digits = 0;  // decimals of the labels, 0 to 6
    std::int32_t amplification = 1;
    std::int32_t needleWidth = 0;
    bool arrowHead = false;
    std::int32_t textPoints = 0;
    std::int32_t textStyle = 0;  // font style bits
    QString units;

    auto Tied() const {
        return std::make_tuple(background, face, needle, std::bit_cast<std::uint32_t>(maximum), divisions, digits,
                               amplification, needleWidth, textPoints, textStyle, units);
    }
    bool operator==(const AnalogLook& other) const { return Tied() == other.Tied(); }
};

// Whether the settings give a scale to draw: at least one division, and not so many that the ticks run together; a
// finite maximum other than 0.
bool HasAnalogScale(const AnalogLook& look);

// The label of division `i`: its value i × maximum / divisions / amplification, with `digits` decimals (outside 1 to
// 6: the whole part).
QString AnalogLabel(const AnalogLook& look, std::int32_t i);

class AnalogFace {
public:
    void Paint(QPainter& painter, const tv::Rect& bounds, const AnalogLook& look, float shown);

private:
    FaceCache<AnalogLook> under_;  // panel, face, hub and texts
    FaceCache<AnalogLook> over_;   // ticks, labels and the end dots, drawn over the needle
};

}  // namespace jov::indicators
