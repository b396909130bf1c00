// The run view's answers to its operator instances: their creation as operator instances and their requests.
#include "host/pages/run_view.h"

#include "base/contract.h"
#include "host/project/frame_messages.h"
#include "platform/window/post.h"

namespace tv {

namespace event = jov::event;
using namespace event_args;

namespace {
// Written into argument 0 as the reply to kDefineView, which makes the asking instance an operator
// instance.
constexpr std::int32_t kOperatorInstance = 1;

}  // namespace

// The base class takes the new position first. Without an operator layout the call ends there and
// no child window is repainted.
void CTalvane2ViewOperate::SetScrollPosition(int x, int y) {
    CBasic::SetScrollPosition(x, y);
    if (!OperatorLayout()) return;
    for (WindowHandle window : OwnWindows())
        if (Window* w = Window::FromHandle(window)) w->Invalidate();
}

bool CTalvane2ViewOperate::HandleEvent(Control& sender, DispId id, std::span<Variant> args) {
    switch (id) {
        case event::kDefineView:
            Answer(args, 0, kOperatorInstance);
            return true;
        // The event counts as handled even when nothing is posted, which happens if the sender has
        // no index or no component is selected. The message carries the first selected component.
        case event::kShowProperties:
            if (SenderIndex(sender) >= 0 && !Model().selectedComponents.empty())
                PostMessage(Model().mainFrameWindow, frame::kShowProperties,
                            static_cast<WParam>(Model().selectedComponents.front()), 0);
            return true;
        case event::kComponentGeometry:
            OnComponentGeometry(args);
            return true;
        default:
            return CBasic::HandleEvent(sender, id, args);
    }
}

// Takes an ident, left, top, width and height: 10, 20, 100, 50 after the ident gives the rectangle
// 10, 20, 110, 70. That unconverted rectangle is stored in the model, while the control moves to
// its client-area counterpart.
void CTalvane2ViewOperate::OnComponentGeometry(std::span<Variant> args) {
    CCommon& model = Model();
    const int index = model.FindComponentByIdent(Int(args, 0));
    if (IsComponentValid(index)) {
        // The selection stays empty while the component is refreshed, and holds just this
        // component afterwards. An unknown ident leaves it untouched.
        model.selectedComponents.clear();
        const int left = Int(args, 1), top = Int(args, 2);
        const Rect rect{left, top, left + Int(args, 3), top + Int(args, 4)};
        model.Component(index).instanceRect = rect;
        const Rect client = ToViewRect(rect, Direction::ToClient);
        if (Control* control = GetComponentWnd(index))
            control->MoveWindow(client.left, client.top, client.Width(), client.Height(), true);
        model.RefreshComponent(index, this, std::nullopt);
        model.selectedComponents = {index};
    }
    Invalidate();
}

}  // namespace tv
