// The vessel indicators' appearance: a thermometer (tube, bulb and unit text) or a flask (a cylinder seen slightly
// from above) beside a graduated scale, with the liquid standing at the shown value. Everything but the liquid is kept
// as pictures; a paint copies them and draws the liquid.
#pragma once

#include "components/indicators/common/face_cache.h"
#include "platform/window/window.h"

#include <QFont>
#include <QRgb>
#include <QString>

#include <cstdint>

class QPainter;

namespace jov::indicators {

enum class Vessel { Thermometer, Flask };

struct VesselLook {
    Vessel vessel = Vessel::Thermometer;
    float from = 0, to = 10;  // the values at the scale's bottom and top
    std::int32_t precision = 1;
    std::int32_t textSize = 8;
    QString textStyle;
    QRgb textColor = 0;
    bool underline = true, scaleVisible = true, scaleLeft = true;
    QRgb glassUp = 0, glassDown = 0, liquidUp = 0, liquidDown = 0;
    QRgb background = 0;  // the page's
    bool enabled = true;
    QString unit;  // the thermometer's unit text
    bool operator==(const VesselLook&) const = default;
};

// A scale value as its label shows it: 0 to 5 decimals for precisions 0 to 5, six for 6.
QString ScaleLabel(double value, std::int32_t precision);
QFont ScaleFont(const VesselLook& look);
// Whether the value k tenths down from the top gets a major tick and a label, when a tenth is `tenth` pixels high:
// every one above 10 pixels, every other from 6, the top, middle and bottom from 2, the ends at 1.
bool ScaleLabelled(int tenth, int k);

// Where things are on a face of a given size.
struct VesselLayout {
    int width = 0, height = 0;
    int vesselWidth = 0;            // B
    int left = 0;                   // x0
    int unit = 0;                   // the thermometer's u, the flask's rim height e
    int drawHeight = 0;             // h'
    int topRow = 0, bottomRow = 0;  // rows of the scale's top (`to`) and bottom (`from`)
    double from = 0, to = 10;

    // The pixel row of a value, and the value of a row.
    int Row(double value) const;
    double ValueAt(int row) const;
};

VesselLayout LayOutVessel(const VesselLook& look, int width, int height);

class VesselFace {
public:
    void Paint(QPainter& painter, const tv::Rect& bounds, const VesselLook& look, double shown);

private:
    FaceCache<VesselLook> still_;  // background, glass, scale and labels
    FaceCache<VesselLook> rim_;    // the flask's glass rim, drawn over the liquid
};

}  // namespace jov::indicators
