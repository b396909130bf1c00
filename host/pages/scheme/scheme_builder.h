// One pass over the project model for one design view: groups, links and component blocks with their pins, as a
// draw list, plus the marks that drawing leaves in the model (wide blocks, links selected with their components).
#pragma once

#include "host/pages/scheme/scheme_camera.h"
#include "host/pages/scheme/scheme_frame.h"
#include "host/project/common.h"

namespace tv::scheme {

// What the view tells the scheme about itself.
struct SceneView {
    int page = 0;  // the page whose design view this is
    Camera camera;
    QPointF mouse;  // the last mouse position in window pixels; the loose end of a link being drawn follows it
};

// The marks that drawing writes into the model: a block drawn at a width of exactly 180 becomes a wide block for
// good, and a link touching a selected component becomes selected (appended to the model's selected links).
void MarkScene(CCommon& model, const SceneView& view);

// Fills `out` with what the view shows, in drawing order. `decorate` adds the selection outlines and pin discs,
// which a paint draws and a pick leaves out. Only what lies in view is listed.
void BuildScene(const CCommon& model, const SceneView& view, bool decorate, DrawList& out);

}  // namespace tv::scheme
