// What the distant and the near seismic event views share: the map of the area, the settings that both keep in
// their property exchange, and the strokes both draw (sensor rings, the dashed pairs with arrow anchors).
#pragma once

#include "components/detectors/common/seismo/arrival_location.h"

#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace tv {
class PropExchange;
}

namespace jov::detectors::events {

// The area of the map in the user's units; y grows upwards on the map and downwards on the screen.
struct MapArea {
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;

    // Whether the area spans something in both directions; a map of no width or height has no pixels to give.
    bool Drawable() const;
    // The pixel of the map point (x, y) on a picture of `size`.
    QPointF ToPixel(double x, double y, QSizeF size) const;
};

// The background image as the sheet edits it.
struct Background {
    QString fileName;
    bool useImage = false;
};

// The coordinates of sensors 1 to 4, x and y each under "координаты датчиков".
void ExchangeSensorCoordinates(tv::PropExchange& px, seismo::StationRecord& station);
// Xmin, Ymin, Xmax, Ymax under "координаты участка исследований", then the image's file and flag.
void ExchangeAreaAndImage(tv::PropExchange& px, MapArea& area, Background& background);

// The ARGB colour of the pens that the Parts give as (alpha, red, green, blue).
inline QColor Argb(int alpha, int red, int green, int blue) {
    return QColor(red, green, blue, alpha);
}

// A circle of `diameter` pixels around `centre`.
void DrawRing(QPainter& painter, QPointF centre, double diameter, QColor color, double width);
// A ring of 20 pixels around each sensor of the station.
void DrawSensorRings(QPainter& painter, const MapArea& area, QSizeF size, const seismo::StationRecord& station,
                     QColor color);
// A dashed line between the sensors of every pair, with arrow anchors at both ends.
void DrawSensorPairs(QPainter& painter, const MapArea& area, QSizeF size, const seismo::StationRecord& station,
                     QColor color);

}  // namespace jov::detectors::events
