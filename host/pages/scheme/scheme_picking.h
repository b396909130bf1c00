// Picking over a draw list: what lies under a small box around a scene point, nearest first.
#pragma once

#include "host/pages/scheme/scheme_frame.h"
#include "host/pages/scheme/scheme_text.h"

namespace tv::scheme {

// The named primitive under a box of `boxPixels` around `scene`, at `zoom` pixels per scene unit. Among several the
// one nearest the eye (the greatest depth value z) wins, and on equal depth the one drawn first. Unnamed shapes
// (the grid, the rubber band) are never hit.
PickName Pick(const DrawList& list, const TextLayouter& text, QPointF scene, float boxPixels, float zoom);

}  // namespace tv::scheme
