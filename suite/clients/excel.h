// The client of the workbook object model ("Excel.Application"): the application as a control of its caller, and
// the objects below it (workbooks, worksheets, ranges) as interfaces reached by dispatch id. Every call answers the
// object model's result; an object that is gone, or was never there, answers a failure and no call is made.
#pragma once

#include "suite/clients/control_client.h"
#include "suite/clients/excel_ids.h"

#include <vector>

namespace tv {

// One object of the model, held without a reference: it is valid while its workbook is open and its application runs.
class ExcelObject {
public:
    ExcelObject() = default;
    explicit ExcelObject(DispatchRef ref) : ref_(ref) {}

    bool IsNull() const { return ref_.Get() == nullptr; }
    DispatchRef Ref() const { return ref_; }

    // A property read with its index arguments; the answer's result is the call's.
    HResult Get(DispId id, Variant& value, std::vector<Variant> index = {}) const;
    // A property put, with index arguments before the value.
    HResult Put(DispId id, Variant value, std::vector<Variant> index = {}) const;
    // A method; arguments left out are passed as empty variants.
    HResult Call(DispId id, std::vector<Variant> args = {}, Variant* result = nullptr) const;
    // A member that is an object, read or called: the object, or a null one (the failure in *result).
    ExcelObject Object(DispId id, std::vector<Variant> args = {}, HResult* result = nullptr) const;

private:
    DispatchRef ref_;
};

class CDExcelApplication : public ControlClient {
public:
    static const QUuid kClassId;

    CDExcelApplication() : ControlClient(kClassId) {}

    // Whether the class is registered at all, before anything is created.
    static bool IsRegistered();

    // The application object; null without the control's window.
    ExcelObject Application() const;
};

}  // namespace tv
