// The array chart's legend: a panel at the right that lists the graphs in use, a row of 30 pixels each with its
// colour swatch, and scrolls by its two arrows or the wheel. It takes the right third of the window, or more where
// the names need it, up to half.
#pragma once

#include "components/charts/common/hosted_chart.h"

class QPainter;

namespace jov::charts {

class GraphLegend {
public:
    // The panel's left edge in a window w wide: 2w/3, moved left as far as w/2 for names that need the room.
    static int Left(int w, const GraphTable& graphs);
    // Draws the panel over a window of w by h, first taking the scroll asked for since the last paint.
    void Paint(QPainter& painter, int w, int h, const GraphTable& graphs);
    // A press at (x, y): true when it hit an arrow, which scrolls the panel at the next paint.
    bool Press(int x, int y, int w, int h, const GraphTable& graphs);
    // The wheel's steps scroll the panel at the next paint.
    void Wheel(int steps) { scrollRequest_ = -steps; }
    // The graph slot whose swatch lies under (x, y), or -1.
    int SwatchAt(int x, int y, int w, const GraphTable& graphs) const;
    // Where slot i's text goes while it is on a row, in a window w wide: x, width and height; for tests and paint.
    static QRect TextRect(int w, int row, const GraphTable& graphs);
    static QString RowText(int slot, const GraphTable& graphs);

private:
    int offset_ = 0;  // the slot in the first row
    int scrollRequest_ = 0;
};

}  // namespace jov::charts
