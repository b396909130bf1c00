// The array chart's legend: a panel over the right third of the window that lists the graphs in use, a row of
// 30 pixels each with its colour swatch, and scrolls by its two arrows or the wheel.
#pragma once

#include "components/charts/common/hosted_chart.h"

class QPainter;

namespace jov::charts {

class GraphLegend {
public:
    // Draws the panel over a window of w by h, first taking the scroll asked for since the last paint.
    void Paint(QPainter& painter, int w, int h, const GraphTable& graphs);
    // A press at (x, y): true when it hit an arrow, which scrolls the panel at the next paint.
    bool Press(int x, int y, int w, int h);
    // The wheel's steps scroll the panel at the next paint.
    void Wheel(int steps) { scrollRequest_ = -steps; }
    // The graph slot whose swatch lies under (x, y), or -1.
    int SwatchAt(int x, int y, int w) const;

private:
    int offset_ = 0;  // the slot in the first row
    int scrollRequest_ = 0;
};

}  // namespace jov::charts
