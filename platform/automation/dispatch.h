// Late-bound calls by dispatch id, with ordered type information. Every component, stand-in and host-made object
// that others call by id implements IDispatch.
#pragma once

#include "platform/automation/variant.h"

#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tv {

using DispId = std::int32_t;

enum class InvokeKind : std::uint8_t { Method = 1, PropertyGet = 2, PropertyPut = 4 };

enum class HResult : std::uint32_t {
    Ok = 0,
    False = 1,
    NotImplemented = 0x80004001,
    NoInterface = 0x80004002,
    Fail = 0x80004005,
    MemberNotFound = 0x80020003,
    TypeMismatch = 0x80020005,
    UnknownName = 0x80020006,
    Exception = 0x80020009,
    BadParamCount = 0x8002000E,
    ClassNotRegistered = 0x80040154,
    SelfRegTypeLib = 0x80040200,
    SelfRegClass = 0x80040201,
    InvalidArg = 0x80070057,
};

inline bool Succeeded(HResult hr) {
    return static_cast<std::int32_t>(hr) >= 0;
}

// One function of the type information: a method, or an accessor of an indexed property.
struct FuncInfo {
    DispId id = 0;
    QString name;
    QString doc;
    InvokeKind kind = InvokeKind::Method;
    VarType result = VarType::Void;
    std::vector<VarType> params;
};

// One plain property of the type information.
struct VarInfo {
    DispId id = 0;
    QString name;
    QString doc;
    VarType type = VarType::Empty;
    bool readOnly = false;
    bool masked = false;  // a password in its protected form: shown and edited without its text
};

class TypeInfo {
public:
    TypeInfo() = default;
    TypeInfo(std::vector<FuncInfo> functions, std::vector<VarInfo> variables);

    // Indexed access, as the readers walk it; null past the end.
    const FuncInfo* Function(std::size_t index) const {
        return index < functions_.size() ? &functions_[index] : nullptr;
    }
    const VarInfo* Variable(std::size_t index) const {
        return index < variables_.size() ? &variables_[index] : nullptr;
    }
    std::span<const FuncInfo> Functions() const { return functions_; }
    std::span<const VarInfo> Variables() const { return variables_; }

private:
    std::vector<FuncInfo> functions_;
    std::vector<VarInfo> variables_;
};

class ValueReceiver;

class IDispatch {
public:
    virtual ~IDispatch() = default;

    virtual const TypeInfo& GetTypeInfo() const = 0;
    // Arguments come in their natural order. A wrong count or type fails with an error result, never more.
    virtual HResult Invoke(DispId id, InvokeKind kind, std::span<Variant> args, Variant* result) = 0;
    // Case-insensitive look-up of a member's name (or its second name).
    virtual std::optional<DispId> GetIdOfName(QStringView name) const = 0;

    virtual QUuid ClassId() const { return {}; }
    virtual QString ProgId() const { return {}; }
    // The typed receivers of values, when the object is a component; links resolve it once, when wired.
    virtual ValueReceiver* QueryReceiver() { return nullptr; }

    // Conveniences for callers.
    HResult GetProperty(DispId id, Variant& value, std::span<Variant> index = {});
    HResult PutProperty(DispId id, Variant value);
    HResult Call(DispId id, std::initializer_list<Variant> args, Variant* result = nullptr);
};

}  // namespace tv
