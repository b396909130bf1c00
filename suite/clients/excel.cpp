// Calls on the workbook object model by dispatch id.
#include "suite/clients/excel.h"

namespace tv {

// Reaches the hosted application control and passes property reads, property writes and method
// calls to its objects by dispatch id. Application() gives the root and Object() steps from one
// object to the next; a null object on the way makes each later call fail without an Invoke.
const QUuid CDExcelApplication::kClassId = ClassIdForProgId(u"Excel.Application");

bool CDExcelApplication::IsRegistered() {
    return classes::Find(kClassId).has_value() || classes::ClassIdFromProgId(u"Excel.Application").has_value();
}

ExcelObject CDExcelApplication::Application() const {
    Control* control = GetControl();
    return control != nullptr ? ExcelObject(control->Self()) : ExcelObject();
}

HResult ExcelObject::Get(DispId id, Variant& value, std::vector<Variant> index) const {
    IDispatch* d = ref_.Get();
    if (d == nullptr) return HResult::Fail;
    return d->Invoke(id, InvokeKind::PropertyGet, index, &value);
}

HResult ExcelObject::Put(DispId id, Variant value, std::vector<Variant> index) const {
    IDispatch* d = ref_.Get();
    if (d == nullptr) return HResult::Fail;
    // The value goes last, after the indices: index {2, 3} with value 5 is sent as {2, 3, 5}.
    index.push_back(std::move(value));
    return d->Invoke(id, InvokeKind::PropertyPut, index, nullptr);
}

HResult ExcelObject::Call(DispId id, std::vector<Variant> args, Variant* result) const {
    IDispatch* d = ref_.Get();
    if (d == nullptr) return HResult::Fail;
    return d->Invoke(id, InvokeKind::Method, args, result);
}

ExcelObject ExcelObject::Object(DispId id, std::vector<Variant> args, HResult* result) const {
    Variant value;
    HResult hr = Call(id, std::move(args), &value);
    const DispatchRef* ref = value.Get<DispatchRef>();
    // A call that succeeds without yielding an object is turned into a failure, so ref is
    // dereferenced below only when it is non-null.
    if (Succeeded(hr) && (ref == nullptr || ref->Get() == nullptr)) hr = HResult::Fail;
    if (result != nullptr) *result = hr;
    return Succeeded(hr) ? ExcelObject(*ref) : ExcelObject();
}

}  // namespace tv
