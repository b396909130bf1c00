// Type information, and the property and method calls by dispatch id that every dispatch interface offers.
#include "platform/automation/dispatch.h"

namespace tv {

TypeInfo::TypeInfo(std::vector<FuncInfo> functions, std::vector<VarInfo> variables)
    : functions_(std::move(functions)), variables_(std::move(variables)) {}

HResult IDispatch::GetProperty(DispId id, Variant& value, std::span<Variant> index) {
    return Invoke(id, InvokeKind::PropertyGet, index, &value);
}

HResult IDispatch::PutProperty(DispId id, Variant value) {
    return Invoke(id, InvokeKind::PropertyPut, std::span<Variant>(&value, 1), nullptr);
}

HResult IDispatch::Call(DispId id, std::initializer_list<Variant> args, Variant* result) {
    std::vector<Variant> list(args);
    return Invoke(id, InvokeKind::Method, list, result);
}

}  // namespace tv
