// The process indicator's bar: a sunken trough in which a block keeps sliding from left to right while a process
// runs, greyed while the bar is disabled. The trough is kept as a picture.
#pragma once

#include "components/indicators/common/face_cache.h"
#include "platform/window/window.h"

class QPainter;

namespace jov::indicators {

// The sliding block's width for a bar `width` pixels wide, and how far it moves each step.
int MarqueeBlockWidth(int width);
int MarqueeStep(int width);

class MarqueeFace {
public:
    // `position` is the block's left edge; it enters at -block width and leaves past the right end. No block is drawn
    // while `sliding` is false.
    void Paint(QPainter& painter, const tv::Rect& bounds, bool enabled, bool sliding, int position);

private:
    FaceCache<bool> trough_;  // keyed on the enabled state
};

}  // namespace jov::indicators
