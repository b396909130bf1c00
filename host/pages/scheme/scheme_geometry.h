// The scheme's geometry over the model: where pins sit on a block, which blocks are in view, the control points
// and curve of a link, and the marker of each pin type.
#pragma once

#include "host/pages/scheme/scheme_camera.h"
#include "host/pages/scheme/scheme_frame.h"
#include "host/project/records.h"

#include <QPointF>

#include <array>
#include <optional>
#include <span>

namespace tv::scheme {

// A pin's marker position in block coordinates (origin at the block's left and top field) by its side: left and
// right edges at the slot's height, top and bottom edges at the middle; other sides have none.
std::optional<QPointF> PinOffset(const ContactSlot& slot, float width, float height);

// The point where a link meets a pin, in scene units: the slot's relative position across the block rectangle.
QPointF LinkEnd(const CompRecord& record, const ContactSlot& slot);

// The published pins of a record: the slots up to the first one not present.
std::span<const ContactSlot> UsedPins(const CompRecord& record);

// Whether a block is drawn: its centre lies in the visible area grown by half the block's size on every side
// (minimum edges inclusive, maximum edges exclusive).
bool IsBlockVisible(const Rect& block, const SceneArea& visible);

// The control points of a link's curve: four for a cubic, seven for the looped forms.
struct CurvePoints {
    std::array<QPointF, 7> points{};
    int count = 0;

    std::span<const QPointF> Points() const { return {points.data(), static_cast<std::size_t>(count)}; }
    // Where the link's number is shown.
    QPointF LabelPoint() const;
    SceneArea Bounds() const;  // the curve lies inside its control points' hull
};
// `horizontal` is false for a link from a lower-side pin, which is routed in a frame turned by a quarter turn.
CurvePoints LinkControlPoints(QPointF first, QPointF second, bool horizontal);

inline constexpr int kCurveSamples = 38;
// The Bezier curve of the control points at the parameters i / 37.
std::array<QPointF, kCurveSamples> EvaluateCurve(const CurvePoints& control);

// How a pin of a type is marked on its block.
struct PinMarker {
    bool shown = false;
    const char* letter = "";
    bool square = false;
    Rgba ring;
    Rgba disc;
};
PinMarker PinMarkerOf(int pinType);

}  // namespace tv::scheme
