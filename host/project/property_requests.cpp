// Carrying out the property-manager requests on the named component.
#include "host/project/property_requests.h"

#include "host/project/common.h"
#include "platform/window/window.h"

namespace tv {

namespace {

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

bool IsRead(PropertyRequest request) {
    return static_cast<DispId>(request) >= static_cast<DispId>(PropertyRequest::GetBool);
}

}  // namespace

bool IsPropertyRequest(DispId event) {
    return (event >= 125 && event <= 128) || (event >= 141 && event <= 144);
}

bool HandlePropertyRequest(const CCommon& model, DispId event, std::span<Variant> args) {
    if (!IsPropertyRequest(event)) return false;
    if (args.size() < 3) return true;
    const auto request = static_cast<PropertyRequest>(event);
    const auto target = args[0].ChangeType(VarType::UI4);
    const auto id = args[1].ToInt32();
    if (!target || !id) return true;
    const auto handle = static_cast<WindowHandle>(*target->Get<std::uint32_t>());
    if (handle == 0 || !IsWindow(handle)) return true;
    const int index = model.FindComponentByIdent(static_cast<int>(handle));
    if (!model.HasWindow(index)) return true;
    auto* control = dynamic_cast<IDispatch*>(Window::FromHandle(model.Component(index).Instance().window));
    if (control == nullptr) return true;

    const VarType type = TypeOf(request);
    if (IsRead(request)) {
        Variant value;
        if (!Succeeded(control->GetProperty(*id, value))) return true;
        // A text is always a new string of the requester's own.
        if (auto converted = value.ChangeType(type)) args[2].Deref() = *converted;
        return true;
    }
    if (auto converted = args[2].ChangeType(type)) control->PutProperty(*id, *converted);
    return true;
}

}  // namespace tv
