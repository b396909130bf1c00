// A small project for looking at the link scheme: blocks of several kinds, a group, links of several pin types, a
// link to another page and a selection.
#pragma once

#include "host/project/common.h"

#include <memory>
#include <vector>

namespace tv::demo {

// Fills the model; the returned windows stand in for the components' controls and must outlive the drawing.
std::vector<std::unique_ptr<Window>> BuildDemoProject(CCommon& model);

}  // namespace tv::demo
