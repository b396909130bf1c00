// The round dial gauge's drawing model: a bezel, a dial face with its scale, zones, digits and multiplier legend, a
// needle with its hub, and a glass highlight, laid out in one square. Each element keeps a picture of itself, drawn
// again only when one of its settings or the layout changes; a paint composes the pictures and draws the needle over
// them at the value's angle.
//
// Angles of the scale are degrees: 0 points left of the centre (9 o'clock) and they grow clockwise on the screen, so
// 90 is 12 o'clock and 180 is 3 o'clock.
#pragma once

#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <QPointF>
#include <QRgb>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class QPainter;

namespace jov::indicators::gauge {

// Where a scale's big ticks fall: from `base` in `count` − 1 steps of `step`. None for ranges that give no scale.
struct Scale {
    float step = 1;
    float base = 0;
    std::int32_t count = 1;
};
// A scale for the range, which must be finite with from < to and to > 0; the step is a 1, 2.5 or 5 (or a tenth or
// fifth) of a power of ten, and the scale usually ends one step beyond `to`. A range whose ticks would be too many to
// tell apart gives none.
std::optional<Scale> ScaleFor(float from, float to);

// A cached picture: empty until the element draws it, dropped when a setting it shows changes.
using Picture = std::shared_ptr<QImage>;

class CircleObject {
public:
    virtual ~CircleObject() = default;
    // Draws the element into a new picture compatible with the target.
    virtual void Draw(QPainter& target);

    template <class T>
    void Set(T& field, const T& value) {
        if (field == value) return;
        field = value;
        picture.reset();
    }

    int x = 0, y = 0;
    int diameter = 201;
    QRgb lineColor = 0xFF003366;
    QRgb fillColor = 0xFFB9B9B9;
    bool flag = false;
    Picture picture;
    int pictureSize = 203;

protected:
    // A transparent picture of pictureSize square at the target's pixel ratio, and a painter on it with the
    // element's circle at (0, 0, diameter, diameter).
    QImage MakeElementPicture(QPainter& target) const;
};

// The bezel; `flag` draws its border.
class BackCircle : public CircleObject {
public:
    void Draw(QPainter& target) override;

    QRgb innerColor = 0xFFE6E6E6;
    int innerInset = 4;
    int innerDiameter = 193;
    int style = 1;  // 1 three-dimensional, 0 flat
};

// Zone types of the dial.
enum class Zones : std::int32_t { None, Gradient, Bands, RedOnly, OnTicks, RedOnTicks };

class Dial : public CircleObject {
public:
    Dial();
    void Draw(QPainter& target) override;

    int bigTickLength = 10, littleTickLength = 5;
    int bigTickWidth = 2, littleTickWidth = 1;
    int underlineWidth = 1;
    int angleFrom = -40, angleTo = 220;
    float valueFrom = 0, valueTo = 260;
    int multiplier = 1000;
    bool underlineVisible = false;
    bool digitsVisible = true;
    std::int32_t zoneType = 1;
    int zoneLineWidth = 10;
    float redZone = 78, yellowZone = 65, greenZone = 116.99999f;  // degrees of the scale
    int digitsPosition = 1;                                       // 1 outside the ticks, 0 inside
    int littlePerBig = 10;
    QRgb bigTickColor = 0xFF003366, littleTickColor = 0xFF003366;
    QRgb digitColor = 0xFF000000;
    QRgb rangeEndColor = 0xFF003366;
    QRgb underlineColor = 0xFFFAFA0A;
    QRgb zoneTone = 0xFFA5A5A5;
    int fontSize = 10;  // points
    int fontStyle = 1;  // font style bits
    QString labelFormat = QStringLiteral("%.0f");
    int style = 1;
    // Of the last drawing: the scale, or none.
    std::optional<Scale> scale;

    // The needle's angle for a value, with the scale of the last drawing: held to the range; at angle from without
    // a scale or for a value that is no number.
    float AngleOf(float value) const;

private:
    struct Measure;
    void DrawZones(QPainter& p) const;
    void DrawTicksAndDigits(QPainter& p, const Measure& m) const;
    void DrawTick(QPainter& p, QRgb color, float width, int length, int x1, int x2, double phi) const;
    void DrawRangeEndMark(QPainter& p, const Measure& m) const;
    QRgb ZoneColor(double phi, QRgb own) const;
};

// The needle; `fillColor` is the hub's colour, `lineColor` its outline, drawn when `flag` is set.
class Needle : public CircleObject {
public:
    Needle();
    // The pictures of the hub and of the body; a paint turns the body's to the needle's angle.
    void Draw(QPainter& target) override;
    // The body, pointing left from the centre of the element's circle.
    QPainterPath BodyPath() const;
    void DrawBody(QPainter& p) const;
    void Invalidate() { picture.reset(); }

    int length = 74;
    int widthDivisor = 6;
    int arrowWidth = 1;
    int needleStyle = 1;  // 0 to 6
    int hubDiameter = 34;
    QRgb needleColor = 0xFFFA000A;
    // Made with the hub's picture: the body's, and where in the element its top left lies.
    Picture body;
    QPointF bodyAt;
};

class Gauge {
public:
    Gauge();
    virtual ~Gauge() = default;

    // Paints the whole gauge: background, bezel, dial, needle and glass.
    void Draw(QPainter& target);
    // Derives the elements' geometry from the drawing rectangle; nothing happens when it is the last one.
    void Layout(int x, int y, int width, int height);
    bool HasLayout() const { return width_ != 0 || height_ != 0; }
    void SetBackground(QRgb argb);
    void SetStyle(int style);
    int Style() const { return style_; }

    std::shared_ptr<BackCircle> bezel;
    std::shared_ptr<Dial> dial;
    std::shared_ptr<Needle> needle;
    float value = 0;

private:
    void BuildGlass(QPainter& target);

    Picture glass_;   // the glass as it lies over the face
    QPoint glassAt_;  // where its picture goes
    Picture face_;    // background, bezel and dial together
    QRgb faceBackground_ = 0;
    int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
    int style_ = 1;
    std::optional<QRgb> background_;
    QRgb defaultBackground_;
};

}  // namespace jov::indicators::gauge
