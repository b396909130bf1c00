// Placing a component from the palette on a page and deleting the selection: the model's side of the design and
// run views' drops and of the Delete key.
#pragma once

#include "host/pages/design_view.h"
#include "host/pages/run_view.h"

#include <functional>

namespace tv::workbench {

// The two views of one page.
struct PageViews {
    CTalvane2View& design;
    CTalvane2ViewOperate& run;
};

// Creates the component of the model's drag state on the page. In the design view (`designLayout`) `at` is the
// scheme point in view coordinates (y downwards, as the model takes it); in the run view it is the client point.
// The operator instance comes first when the component has one, and the scheme instance becomes its twin. True
// when the drag allowed a creation in that layout, whether or not the control came up. The drag ends either way.
bool DropComponent(CCommon& model, PageViews views, bool designLayout, QPoint at);

// Deletes the selected components (each with its twin) and then the selected links. Every link of a deleted
// component is cut on every pairing of instances first, so no instance keeps a dead link end. `removed` hears of
// each record that lost its instance. Marks the project modified.
void DeleteSelection(CCommon& model, const std::function<void(int index)>& removed = {});

}  // namespace tv::workbench
