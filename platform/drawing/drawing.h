// What instrument faces need beyond QPainter: gradients with blends and preset colours, gradients that follow a
// path from its boundary to a centre point (with focus scales), cardinal splines, arcs measured as the faces
// measure them, and anchored line caps.
//
// Conventions: colours are 0xAARRGGBB; angles are in degrees, clockwise from the x axis (y grows downwards); blend
// and preset positions run from 0 to 1 along the gradient (for a path gradient, 0 is the boundary and 1 the centre).
#pragma once

#include <QBrush>
#include <QColor>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <span>
#include <vector>

class QPainter;

namespace tv::draw {

inline QColor Argb(std::uint32_t argb) {
    return QColor::fromRgba(argb);
}

// The share of the end colour at each position between the start colour (0) and the end colour (1).
struct Blend {
    std::vector<float> factors;
    std::vector<float> positions;  // ascending, from 0 to 1
};

// 0 at both ends, `scale` at `focus`, linear between: a band of the end colour at the focus.
Blend TriangularBlend(float focus, float scale);

struct ColorStop {
    float position;
    QColor color;
};

enum class Wrap { Clamp, Tile };

// A two-colour linear gradient across `rect` at `angle`: 0 runs left to right, 90 top to bottom. The gradient line
// runs through the centre of `rect` and spans it exactly, so its corners get the end colours. With `angleScalable`
// the angle is taken in the rectangle's own proportions (as if it were a square), otherwise as given.
QLinearGradient LinearGradient(const QRectF& rect, QColor from, QColor to, float angle = 0, bool angleScalable = false,
                               Wrap wrap = Wrap::Tile);
// Replaces the gradient's colours by a blend between `from` and `to`.
void SetBlend(QGradient& gradient, QColor from, QColor to, const Blend& blend);

// A gradient over a closed path: the surround colour on the boundary, the centre colour at the centre point. The
// colour of a point comes from where it lies on the ray from the centre through it to the boundary. With focus
// scales the path scaled by them about the centre is filled with the centre colour, and the gradient runs from the
// boundary to that scaled path.
struct PathGradient {
    QPainterPath path;
    QPointF center;
    QColor centerColor;
    QColor surroundColor;
    QPointF focusScales{0, 0};
    // Colours of the boundary's corners in order (the last one repeats for further corners), blended along each
    // edge; they replace the surround colour when not empty. Corners are those of the path's outline as polygons.
    std::vector<QColor> surroundColors;
    std::vector<ColorStop> preset;  // replaces the two colours when not empty (0 boundary, 1 centre)
    Blend blend;                    // share of the centre colour along the way; none is linear
    bool gammaCorrection = false;   // blend in linear light

    // A gradient over `path` centred on the centre of its bounds.
    static PathGradient Over(const QPainterPath& path, QColor centerColor, QColor surroundColor);
    // The colour at `point`, in the path's coordinates; transparent outside the path.
    QColor ColorAt(QPointF point) const;
};

// Fills `area` (by default the gradient's own path) with the gradient, antialiased, at the painter's resolution:
// the gradient is sampled once per device pixel.
void Fill(QPainter& painter, const PathGradient& gradient);
void Fill(QPainter& painter, const PathGradient& gradient, const QPainterPath& area);

// Cardinal splines through `points`: each segment is a cubic whose tangents at its ends are `tension` times the
// chords between the neighbouring points; tension 0 gives straight lines. An open curve starts a new figure unless
// the path already has a current point, to which it is joined by a line; a closed curve closes its figure.
void AddCurve(QPainterPath& path, std::span<const QPointF> points, float tension = 0.5f);
void AddClosedCurve(QPainterPath& path, std::span<const QPointF> points, float tension = 0.5f);

// An arc of the ellipse inscribed in `rect`, from `startAngle` over `sweep` (both clockwise degrees, as the
// geometric angle of the points on the ellipse). AddArc joins the arc to the current point by a line.
void AddArc(QPainterPath& path, const QRectF& rect, float startAngle, float sweep);
QPainterPath Arc(const QRectF& rect, float startAngle, float sweep);
QPainterPath Pie(const QRectF& rect, float startAngle, float sweep);

// Line ends. The flat, square, round and triangle caps follow the line's width; the anchors are shapes wider than
// the line (twice its width, at least 2 pixels across) centred on the end point, the arrow pointing away from the line.
enum class Cap { Flat, Square, Round, Triangle, NoAnchor, SquareAnchor, RoundAnchor, DiamondAnchor, ArrowAnchor };

void DrawLine(QPainter& painter, const QPen& pen, QPointF from, QPointF to, Cap start = Cap::Flat, Cap end = Cap::Flat);
// An open path (a line or an arc) stroked with the given caps at its two ends.
void StrokePath(QPainter& painter, const QPen& pen, const QPainterPath& path, Cap start = Cap::Flat,
                Cap end = Cap::Flat);

// A rectangle with rounded corners of `radius`, as a closed path.
QPainterPath RoundedRect(const QRectF& rect, qreal radius);

// The program's icon look: `glyph` (a symbol, or a short text) of the symbol fonts, in `ink`, centred on a rounded
// tile of `tile` shaded from lighter at the top to darker at the bottom, filling `box`. Drawn as paths and text, so
// it is sharp at any size and pixel ratio.
void GlyphTile(QPainter& painter, const QRectF& box, const QString& glyph, QColor tile, QColor ink = Qt::white);

}  // namespace tv::draw
