// The bar indicators' appearance: a trough with a filled bar in one of five styles, and an optional percent text.
// The background, frame and trough, and the path-gradient brushes of the fill, are kept as pictures; a paint copies
// them and draws the bar at its length.
#pragma once

#include "components/indicators/common/face_cache.h"
#include "platform/window/window.h"

#include <QPainterPath>
#include <QRgb>
#include <QString>

#include <cstdint>
#include <optional>

class QPainter;

namespace jov::indicators {

enum class BarAxis { Horizontal, Vertical };

namespace bar_style {
inline constexpr std::int32_t kObliqueLines = 0;
inline constexpr std::int32_t kFragmented = 1;
inline constexpr std::int32_t kConvex = 2;
inline constexpr std::int32_t kVista = 3;
inline constexpr std::int32_t kSurround = 4;  // horizontal only
}  // namespace bar_style

// Distance of the trough and the bar from the edges.
inline constexpr int kBarInset = 2;

struct BarLook {
    BarAxis axis = BarAxis::Horizontal;
    std::int32_t style = bar_style::kConvex;
    QRgb fillUp = 0, fillDown = 0;      // the bar's two colours
    QRgb troughUp = 0, troughDown = 0;  // the trough's
    QRgb background = 0;
    bool frame = false;
    bool enabled = true;  // greys in place of the four colours when false
    bool operator==(const BarLook&) const = default;
};

// The length of a full bar in pixels for a face of `width` by `height`.
int BarFullLength(BarAxis axis, std::int32_t style, int width, int height);

// The shortest bar drawn, whatever the value: 20 pixels in the oblique-line style, 10 in the others.
float BarMinimumLength(std::int32_t style);

// A closed rectangle path whose chosen corners are quarter-ellipse arcs of radius `r`: mode 0 all four, 1 the bottom
// two, 2 the left two, 3 the top two, 4 the right two; a negative mode is 0, a mode above 4 an empty path.
QPainterPath RoundedRectPath(double x, double y, double width, double height, double r, int cornerMode = 0);

class BarFace {
public:
    // Paints the face with the bar `length` pixels long and, when given, the percent text on a plate.
    void Paint(QPainter& painter, const tv::Rect& bounds, const BarLook& look, float length,
               const std::optional<QString>& percentText);

private:
    struct EndKey {
        BarLook look;
        int depth = 0;  // the end face's width
        bool operator==(const EndKey&) const = default;
    };

    void PaintFill(QPainter& p, int w, int h, const BarLook& look, float n);
    void PaintSurround(QPainter& p, int w, int h, const BarLook& look, float n);

    FaceCache<BarLook> still_;  // background, frame and trough
    FaceCache<BarLook> fill_;   // the path-gradient fill over the whole face (Vista, the surround's front)
    FaceCache<BarLook> top_;    // the surround's top face
    FaceCache<EndKey> end_;     // the surround's end face, drawn where the bar ends
};

}  // namespace jov::indicators
