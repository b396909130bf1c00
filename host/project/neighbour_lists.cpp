// Handing a scenario or a program its neighbours, each call guarded against a failing component.
#include "host/project/neighbour_lists.h"

#include "base/contract.h"
#include "host/project/component_calls.h"
#include "host/project/records.h"

namespace tv {
namespace {

constexpr DispId kFillNeighbourList = 1;

Control* LiveControl(WindowHandle window) {
    return dynamic_cast<Control*>(Window::FromHandle(window));
}

}  // namespace

void HandNeighbourList(WindowHandle receiver, std::span<const Neighbour> neighbours, bool skipBlocks) {
    const auto call = [&](std::vector<Variant> args) {
        if (Control* control = LiveControl(receiver)) return GuardedCall(*control, kFillNeighbourList, std::move(args));
        return HResult::Fail;
    };
    call({std::int32_t{0}, QString(), DispatchRef{}});
    for (const Neighbour& n : neighbours) {
        // Scenarios do not see blocks and group boxes; scripts do.
        if (n.progId == u"JOV.JovConnLink.1" ||
            (skipBlocks && (n.progId == u"JOV.BlockCtrl.1" || n.progId == QLatin1String(kGroupBoxProgId))))
            continue;
        Control* control = LiveControl(n.window);
        if (control == nullptr) continue;
        const QString caption = ReadText(*control, jov::dispid::kCaption).value_or(QString());
        Variant dispatch;
        // The caption's read may have ended the component.
        if ((control = LiveControl(n.window)) == nullptr ||
            !Succeeded(GuardedGet(*control, jov::dispid::kMeDispatch, dispatch)))
            continue;
        const DispatchRef* ref = dispatch.Get<DispatchRef>();
        if (caption.isEmpty() || caption == u"-.-" || ref == nullptr || !*ref) continue;
        // A component with both instances is listed once, by its operator instance.
        if (n.twinListed) continue;
        call({static_cast<std::int32_t>(n.window), caption, *ref});
    }
}

}  // namespace tv
