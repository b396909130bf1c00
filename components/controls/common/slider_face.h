// The sliders' appearance: a track between two arrow buttons, a thumb with grip dots and a scale beside the track,
// drawn along the track for the horizontal slider and transposed for the vertical one. Everything but the thumb and
// the value text is cached and drawn again only when what shapes it changes.
#pragma once

#include "components/controls/common/slider_math.h"
#include "components/indicators/common/face_cache.h"
#include "platform/window/window.h"

#include <QRgb>
#include <QString>

#include <cstdint>
#include <optional>

class QPainter;

namespace jov::controls {

enum class ThumbForm : std::int32_t { Arrow, Ellipse, Rectangle, Triangle };

// Where the parts lie, along the track (x of the horizontal slider, y of the vertical one) and across it.
struct SliderGeometry {
    int length = 0;   // along, at least both buttons with their margins
    int breadth = 0;  // across
    int margin = 2;
    int button = 0;     // each arrow button's length
    int thumb = 0;      // the thumb's length
    int trackAt = 0;    // across: where the track begins
    int thickness = 5;  // across: the track's thickness, at least 5
    int innerRadius = 6;

    int C() const { return margin + button; }  // the pixel of the scale's near end
    int Span() const;                          // pixels from one end of the scale to the other, at least 1
    bool operator==(const SliderGeometry&) const = default;
};

struct SliderLook {
    bool vertical = false;
    SliderGeometry geometry;
    SliderAxis axis;
    QRgb background = 0;
    QRgb trackEdge = 0, trackMiddle = 0;    // opaque
    QRgb buttonEdge = 0, buttonMiddle = 0;  // opaque; each button has its own alpha
    std::uint8_t firstAlpha = 255, secondAlpha = 255;
    QRgb thumbEdge = 0, thumbMiddle = 0;
    QRgb text = 0, pen = 0, minorPen = 0, gripShadow = 0;
    std::int32_t textPoints = 8;
    std::int32_t textStyle = 0;  // font style bits
    std::int32_t accuracy = 1;   // decimals of the labels, 0 to 6
    std::int32_t gap = 4, markLength = 7;
    bool underline = true;
    bool scaleVisible = true;
    bool scaleNear = true;  // the scale above (horizontal) or at the left (vertical) of the track
    ThumbForm form = ThumbForm::Arrow;

    bool operator==(const SliderLook&) const = default;
};

// A label of the scale: the value with `accuracy` decimals (0 to 6), zero without a sign.
QString SliderLabel(double value, std::int32_t accuracy);
// The width of a label's text in the labels' font.
int SliderLabelWidth(const QString& text, std::int32_t points, std::int32_t style);

class SliderFace {
public:
    // Paints the slider with its thumb's near edge at `thumbLead` along the track, and `valueText` (when given) in
    // the value font above or below the scale.
    void Paint(QPainter& painter, const tv::Rect& bounds, const SliderLook& look, int thumbLead,
               const std::optional<QString>& valueText);

private:
    indicators::FaceCache<SliderLook> still_;  // background, buttons, track and scale
};

}  // namespace jov::controls
