// The design view's answers to its scheme instances: pins, array buffers, GUIDs, component information and links.
#include "host/pages/design_view.h"

#include "base/contract.h"
#include "host/project/text_forms.h"

namespace tv {

namespace event = jov::event;
using namespace event_args;

CTalvane2View::~CTalvane2View() {
    // The instances close while this view can still answer them.
    CloseInstances();
    FreeArrayBuffers();
}

LResult CTalvane2View::WindowProc(Message message, WParam wParam, LParam lParam) {
    if (message == msg::kClose) FreeArrayBuffers();
    return CBasic::WindowProc(message, wParam, lParam);
}

bool CTalvane2View::HandleEvent(Control& sender, DispId id, std::span<Variant> args) {
    switch (id) {
        case event::kComponentGeometry: {
            const int identifier = Int(args, 0);
            if (identifier > 0) {
                const int index = Model().FindComponentByIdent(identifier);
                if (IsComponentValid(index)) Hooks().OnBlockGeometry(index);
            }
            return true;
        }
        case event::kConnectorPoint:
        case event::kRequestType:
            Hooks().OnLinkRequest(*this, sender, id, args);
            return true;
        case event::kGetFloatBuffer: {
            const int index = buffers_.NewFloats(WindowArg(args, 0), Int(args, 2));
            Answer(args, 3, std::int32_t{index});
            Answer(args, 4, buffers_.Floats()[index].view);
            return true;
        }
        case event::kGetStringBuffer: {
            const int index = buffers_.NewStrings(Int(args, 2));
            Answer(args, 3, std::int32_t{index});
            Answer(args, 4, buffers_.Strings()[index]);
            return true;
        }
        case event::kGetDoubleBuffer: {
            const int index = buffers_.NewDoubles(Int(args, 2));
            Answer(args, 3, std::int32_t{index});
            Answer(args, 4, buffers_.Doubles()[index]);
            return true;
        }
        case event::kGetGuid:
            // The last record's GUID, whichever component asks.
            if (Model().ComponentCount() > 0)
                Answer(args, 1, GuidText(Model().Component(Model().ComponentCount() - 1).Guid()));
            return true;
        case event::kGetComponentInfo: {
            const WindowHandle window = WindowArg(args, 0);
            const int index = IsWindow(window) ? Model().FindComponentByIdent(static_cast<int>(window)) : -1;
            if (const CompRecord* r = GetCompRecord(index)) {
                Answer(args, 1, r->caption);
                Answer(args, 2, r->progId);
            }
            return true;
        }
        case event::kContactPinInformation:
            OnContactPinInformation(args);
            return true;
        case event::kShowScadaConsole:
        case event::kHideScadaConsole:
        case event::kPrintScadaConsole:
        case event::kSpare156:
            return true;
        default:
            return CBasic::HandleEvent(sender, id, args);
    }
}

void CTalvane2View::AnswerViewOffsets(std::span<Variant> args) const {
    Answer(args, 0, std::int32_t{menuX_});
    Answer(args, 1, std::int32_t{menuY_});
}

void CTalvane2View::OnContactPinInformation(std::span<Variant> args) {
    const int identifier = Int(args, 0);
    CCommon& model = Model();
    if (!model.IsComponentIndex(pinCache_) || model.Component(pinCache_).Identifier() != identifier)
        pinCache_ = model.FindComponentByIdent(identifier);
    if (!IsComponentValid(pinCache_)) return;
    model.SetContact(pinCache_, Int(args, 1), Text(args, 2), Text(args, 3), Float(args, 4), Float(args, 5),
                     Int(args, 6), Int(args, 7), Int(args, 8), Flag(args, 9));
}

}  // namespace tv
