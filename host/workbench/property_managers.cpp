// The property managers' requests: the instance whose window is named takes or gives the value by dispatch id, and
// the property grid shows what a set changed.
#include "host/panes/property_pane.h"
#include "host/project/property_requests.h"
#include "host/workbench/workbench.h"

#include <QTimer>

namespace tv::workbench {

void Workbench::OnPropertyManager(DispId id, std::span<Variant> args) {
    const int index = HandlePropertyRequest(model_, id, args);
    if (index < 0) return;
    // A manager driven by a fast signal sets many times between two paints: the grid reads its values once after,
    // when it shows the instance or its twin.
    const int shown = properties_->ShownComponent();
    if (gridReloadPending_ || shown < 0 || (shown != index && shown != model_.FindTwin(index))) return;
    gridReloadPending_ = true;
    QTimer::singleShot(0, properties_, [this] {
        gridReloadPending_ = false;
        properties_->ReloadProperties();
    });
}

}  // namespace tv::workbench
