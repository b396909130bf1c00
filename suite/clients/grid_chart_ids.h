// The dispatch ids of the grid chart control (suite/displays), for the components that host it.
#pragma once

#include "platform/automation/dispatch.h"

namespace tv::grid_chart {

enum Id : DispId {
    kBack = 1,
    kGraphColour = 2,  // of the selected graph
    kGridColour = 3,
    kCursorColour = 4,
    kBandColour = 5,
    kTextColour = 6,
    kPoints = 7,
    kGraphs = 8,
    kLineType = 9,
    kXMin = 11,
    kXMax = 12,
    kXViewStart = 13,
    kXViewLength = 14,
    kYViewStart = 15,
    kYViewLength = 16,
    kCursor = 17,
    kSelect = 18,
    kShown = 20,
    kReserved21 = 21,
    kPoints2 = 25,
    kRefresh = 27,
    kData = 28,
    kXFormat = 30,
    kGraphFormat = 31,
    kXValues = 32,
    kCopyPicture = 33,
    kXScale = 36,
    kYScale = 37,
    kLineWidth = 39,
    kReserved42 = 42,
    kReference = 43,
    kYUnit = 45,
    kXUnit = 46,
    kXMode = 48,
    kReserved51 = 51,
    kXDates = 52,
    kCopyData = 56,
    kAutoscaleY = 58,
    kHeaderIndex = 59,
    kHeaderText = 60,
    kWriteFile = 61,
    kReserved62 = 62,
    kSaveToFile = 67,
};

}  // namespace tv::grid_chart
