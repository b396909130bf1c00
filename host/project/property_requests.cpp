// Carrying out the property-manager requests on the named component.
#include "host/project/property_requests.h"

#include "host/project/common.h"
#include "host/project/component_calls.h"
#include "platform/window/window.h"

namespace tv {

namespace {

// Carries out one property read or write that a component asks for on another.
// HandlePropertyRequest checks the event with IsPropertyRequest, finds the target's record by its
// window handle and takes the value type for the event from TypeOf; IsRead then decides between a
// guarded get and a guarded put. Only a successful put answers with a component index.
VarType TypeOf(PropertyRequest request) {
    switch (request) {
        case PropertyRequest::SetBool:
        case PropertyRequest::GetBool:
            return VarType::Bool;
        case PropertyRequest::SetLong:
        case PropertyRequest::GetLong:
            return VarType::I4;
        case PropertyRequest::SetFloat:
        case PropertyRequest::GetFloat:
            return VarType::R4;
        default:
            return VarType::BStr;
    }
}

// Relies on the numbering of the enum: the reads start at 141, above the writes, which end at 128.
bool IsRead(PropertyRequest request) {
    return static_cast<DispId>(request) >= static_cast<DispId>(PropertyRequest::GetBool);
}

}  // namespace

bool IsPropertyRequest(DispId event) {
    return (event >= 125 && event <= 128) || (event >= 141 && event <= 144);
}

int HandlePropertyRequest(const CCommon& model, DispId event, std::span<Variant> args) {
    if (!IsPropertyRequest(event) || args.size() < 3) return -1;
    const auto request = static_cast<PropertyRequest>(event);
    const auto target = args[0].ChangeType(VarType::UI4);
    const auto id = args[1].ToInt32();
    if (!target || !id) return -1;
    const auto handle = static_cast<WindowHandle>(*target->Get<std::uint32_t>());
    if (handle == 0 || !IsWindow(handle)) return -1;
    const int index = model.FindComponentByIdent(static_cast<int>(handle));
    if (!model.HasWindow(index)) return -1;
    auto* control = dynamic_cast<IDispatch*>(Window::FromHandle(model.Component(index).Instance().window));
    // Also ends the request when no window object belongs to the handle, as a dynamic_cast of null
    // gives null.
    if (control == nullptr) return -1;

    const VarType type = TypeOf(request);
    if (IsRead(request)) {
        Variant value;
        if (!Succeeded(GuardedGet(*control, *id, value))) return -1;
        // A text is always a new string of the requester's own.
        if (auto converted = value.ChangeType(type); converted && args[2].IsByRef()) args[2].Deref() = *converted;
        return -1;
    }
    // For event 126 TypeOf gives I4, so the control receives a long whatever type the requester
    // sent; a value that does not convert is not passed on.
    auto converted = args[2].ChangeType(type);
    if (!converted || !Succeeded(GuardedPut(*control, *id, std::move(*converted)))) return -1;
    return index;
}

}  // namespace tv
