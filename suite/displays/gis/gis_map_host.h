// What a map control offers to the component that hosts it besides its dispatch members: the view itself, to fill
// with layers and objects, and a redraw.
#pragma once

#include "suite/displays/gis/gis_map_view.h"

namespace tv::gis {

class TV_GIS_API MapHost {
public:
    virtual ~MapHost();
    virtual MapView& View() = 0;
    virtual void Redraw() = 0;
};

// Dispatch ids of the map control.
namespace map_id {
inline constexpr int kBackColor = 1, kCursorMode = 3, kMouseEvents = 7, kViewEvents = 14, kSmooth = 151;
inline constexpr int kWheelRatio = 152, kRedraw = 21, kFullExtent = 30, kNewDrawing = 49, kClearDrawing = 121;
inline constexpr int kScale = 156;
}  // namespace map_id

// Events of the map control: a mouse press (button, shift, x, y) and a change of the visible area.
inline constexpr int kMouseDownEvent = 2, kExtentsChangedEvent = 7;

enum CursorMode { kZoomIn = 0, kZoomOut = 1, kPan = 2, kSelect = 3, kNone = 4 };

}  // namespace tv::gis
