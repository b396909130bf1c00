// The table regulator's operator view: its table as a curve, the progress through the run and the measured value.
#pragma once

#include "components/scalar/JOVPIDRegulatorFromTable/setpoint_table.h"
#include "platform/window/window.h"

#include <QColor>

class QPainter;

namespace jov::scalar {

struct TableViewState {
    const SetPointTable& table;
    std::int32_t elapsedMs;
    float measured;
};

// The page colour alone: the view of a hidden process.
void PaintBackground(QPainter& painter, const tv::Rect& bounds, QRgb background);
// The black panel on the page colour, which a run is drawn over.
void PaintTablePanel(QPainter& painter, const tv::Rect& bounds, QRgb background);
// The table's curve, the progress and the measured value, drawn over what the panel already shows.
void PaintTableProcess(QPainter& painter, const tv::Rect& bounds, const TableViewState& state);

}  // namespace jov::scalar
