// The table regulator's operator view: its table as a curve, the progress through the run and the measured value.
#pragma once

#include "components/scalar/JOVPIDRegulatorFromTable/setpoint_table.h"
#include "platform/window/window.h"

#include <QColor>

class QPainter;

namespace jov::scalar {

struct TableViewState {
    QRgb background;
    bool processVisible;
    const SetPointTable& table;
    std::int32_t elapsedMs;
    float measured;
};

void PaintTableView(QPainter& painter, const tv::Rect& bounds, const TableViewState& state);

}  // namespace jov::scalar
