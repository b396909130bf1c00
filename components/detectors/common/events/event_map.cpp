// The map, the shared settings and the shared strokes of the seismic event views.
#include "components/detectors/common/events/event_map.h"

#include "platform/automation/prop_exchange.h"
#include "platform/drawing/drawing.h"

#include <QPainter>
#include <QPen>

#include <cmath>

namespace jov::detectors::events {

namespace {
// Map coordinates pass through MapArea::ToPixel on their way to the painter, for the sensor rings
// as for the arrows between sensor pairs. ToPixel divides by the area's width and height, so a
// caller has to ask Drawable before it draws. The exchange functions move the same station, area
// and background records to or from the property exchange, where several values share one name and
// their order tells them apart.
const QString kSensorCoordinates = QStringLiteral("координаты датчиков");
const QString kArea = QStringLiteral("координаты участка исследований");
constexpr double kSensorRadius = 10;  // pixels
}  // namespace

// A maximum below its minimum still passes: the map is then mirrored in that direction.
bool MapArea::Drawable() const {
    const double width = xMax - xMin, height = yMax - yMin;
    return std::isfinite(width) && std::isfinite(height) && width != 0 && height != 0;
}

// On an area of 0 to 100 both ways and a picture of 400 by 200, the point (25, 25) falls on pixel
// (100, 150), since y is measured from the lower edge.
QPointF MapArea::ToPixel(double x, double y, QSizeF size) const {
    return {(x - xMin) / (xMax - xMin) * size.width(), size.height() - (y - yMin) / (yMax - yMin) * size.height()};
}

void ExchangeSensorCoordinates(tv::PropExchange& px, seismo::StationRecord& station) {
    for (seismo::SensorArrival& sensor : station.sensors) {
        px.Exchange(kSensorCoordinates, sensor.x);
        px.Exchange(kSensorCoordinates, sensor.y);
    }
}

void ExchangeAreaAndImage(tv::PropExchange& px, MapArea& area, Background& background) {
    px.Exchange(kArea, area.xMin);
    px.Exchange(kArea, area.yMin);
    px.Exchange(kArea, area.xMax);
    px.Exchange(kArea, area.yMax);
    px.Exchange(QStringLiteral("имя файла с изображением"), background.fileName);
    px.Exchange(QStringLiteral("использовать или нет изображение"), background.useImage, false);
}

// Qt takes the two radii here, hence the halves. The pen and the empty brush stay set on the
// painter afterwards.
void DrawRing(QPainter& painter, QPointF centre, double diameter, QColor color, double width) {
    painter.setPen(QPen(color, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, diameter / 2, diameter / 2);
}

void DrawSensorRings(QPainter& painter, const MapArea& area, QSizeF size, const seismo::StationRecord& station,
                     QColor color) {
    for (const seismo::SensorArrival& sensor : station.sensors)
        DrawRing(painter, area.ToPixel(sensor.x, sensor.y, size), 2 * kSensorRadius, color, 3);
}

void DrawSensorPairs(QPainter& painter, const MapArea& area, QSizeF size, const seismo::StationRecord& station,
                     QColor color) {
    QPen pen(color, 2);
    pen.setStyle(Qt::DashLine);
    for (const auto& [i, j] : seismo::kArrivalPairOrder) {
        const seismo::SensorArrival& a = station.sensors[static_cast<std::size_t>(i)];
        const seismo::SensorArrival& b = station.sensors[static_cast<std::size_t>(j)];
        QPointF from = area.ToPixel(a.x, a.y, size), to = area.ToPixel(b.x, b.y, size);
        // The arrows end on the sensors' rings rather than at their centres, where the three arrows of each sensor
        // would make one blot; pairs too close for that keep their full length.
        const QPointF d = to - from;
        const double length = std::hypot(d.x(), d.y());
        // Above 40 pixels, cutting 10 from each end leaves more than half the line: one of 50
        // pixels moves each end by 0.2 of `d` and keeps 30. The test also keeps coincident
        // sensors, with a length of 0, away from the division.
        if (length > 4 * kSensorRadius) {
            from += d * (kSensorRadius / length);
            to -= d * (kSensorRadius / length);
        }
        tv::draw::DrawLine(painter, pen, from, to, tv::draw::Cap::ArrowAnchor, tv::draw::Cap::ArrowAnchor);
    }
}

}  // namespace jov::detectors::events
