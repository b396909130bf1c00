// The property managers' set requests: the instance whose window is named takes the value by dispatch id, and the
// property grid shows it.
#include "base/contract.h"
#include "host/pages/basic.h"
#include "host/panes/property_pane.h"
#include "host/project/component_calls.h"
#include "host/workbench/workbench.h"

#include <QTimer>

namespace tv::workbench {

namespace event = jov::event;
using namespace event_args;

void Workbench::OnPropertyManager(DispId id, std::span<Variant> args) {
    Variant value;
    switch (id) {
        case event::kSetCompPropertyBool:
            value = VBool(Flag(args, 2));
            break;
        case event::kSetCompPropertyLong:
            value = Int(args, 2);
            break;
        case event::kSetCompPropertyFloat:
            value = Float(args, 2);
            break;
        case event::kSetCompPropertyBstr:
            value = Text(args, 2);
            break;
        default:
            return;  // the reads are not served
    }
    const WindowHandle target = WindowArg(args, 0);
    if (target == 0 || !IsWindow(target)) return;
    const int index = model_.FindComponentByWindow(target);
    Control* control = model_.GetWindow(index);
    if (control == nullptr) return;
    // A failed set is the manager's to ignore: nothing is answered.
    if (!Succeeded(GuardedPut(*control, Int(args, 1), std::move(value)))) return;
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
