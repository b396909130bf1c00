// Edges of one float array: crossings of a level with a hysteresis band, and what is measured from them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace jov::array {

enum class Edge : std::int32_t { Rising = 0, Falling = 1 };
enum class EdgeMeasure : std::int32_t { PulseWidth = 0, FrontLength = 1, FrontCount = 2 };

struct EdgeSettings {
    Edge edge = Edge::Rising;
    float level = 0;  // the middle of the band
    float width = 0;  // the band's width
    EdgeMeasure measure = EdgeMeasure::PulseWidth;
};

// The values to send, in samples, in order. The state starts above when p[0] lies above the band; a rising crossing
// goes above its top, a falling one below its bottom.
// - PulseWidth: the longest complete pulse above the band (rising edge) or below it (falling edge); none without one.
// - FrontLength: for each crossing on the chosen edge, from the last sample before it beyond the far level to the
//   first sample after it beyond the near one, the levels lying 0.1 of the range inside the maximum and 0.09 above
//   the minimum.
// - FrontCount: the number of crossings on the chosen edge.
// An empty array gives nothing.
std::vector<float> MeasureEdges(std::span<const float> p, const EdgeSettings& settings);

}  // namespace jov::array
