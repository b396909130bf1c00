// The value of a dispatch argument, property or event parameter: a variant type code and a typed payload. Where the
// model passed an address in an integer, a Variant carries the typed thing itself (an array view, a typed value or a
// block). A by-reference Variant points at another Variant that the callee may write.
#pragma once

#include "platform/automation/array.h"
#include "platform/automation/typed_value.h"
#include "platform/window/handle.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <variant>

namespace tv {

enum class VarType : std::uint16_t {
    Empty = 0,
    Null = 1,
    I2 = 2,
    I4 = 3,
    R4 = 4,
    R8 = 5,
    BStr = 8,
    Dispatch = 9,
    Error = 10,
    Bool = 11,
    Variant = 12,
    I1 = 16,
    UI1 = 17,
    UI2 = 18,
    UI4 = 19,
    I8 = 20,
    UI8 = 21,
    Int = 22,
    UInt = 23,
    Void = 24,
    LpStr = 30,
    LpWStr = 31,
    // Our own kinds in place of addresses.
    Array = 0x100,
    Typed = 0x101,
    Block = 0x102,
};

// A 16-bit boolean as the interfaces keep it: true is often -1, any nonzero value is true, and the bits survive.
struct VBool {
    std::int16_t raw = 0;
    constexpr VBool() = default;
    constexpr explicit VBool(bool value) : raw(value ? -1 : 0) {}
    static constexpr VBool FromRaw(std::int16_t raw) {
        VBool b;
        b.raw = raw;
        return b;
    }
    constexpr explicit operator bool() const { return raw != 0; }
    bool operator==(const VBool&) const = default;
};

class IDispatch;

// A dispatch interface held without a reference. When it belongs to a window, it is valid only while that window
// lives, and Get() answers null afterwards.
struct DispatchRef {
    IDispatch* object = nullptr;
    WindowHandle owner = 0;
    IDispatch* Get() const { return (object != nullptr && (owner == 0 || IsWindow(owner))) ? object : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const DispatchRef&) const = default;
};

class Variant {
public:
    Variant() = default;
    Variant(std::int32_t v) : type_(VarType::I4), value_(v) {}
    Variant(std::int16_t v) : type_(VarType::I2), value_(v) {}
    Variant(std::uint8_t v) : type_(VarType::UI1), value_(v) {}
    Variant(std::uint16_t v) : type_(VarType::UI2), value_(v) {}
    Variant(std::uint32_t v) : type_(VarType::UI4), value_(v) {}
    Variant(std::int64_t v) : type_(VarType::I8), value_(v) {}
    Variant(std::uint64_t v) : type_(VarType::UI8), value_(v) {}
    Variant(float v) : type_(VarType::R4), value_(v) {}
    Variant(double v) : type_(VarType::R8), value_(v) {}
    Variant(VBool v) : type_(VarType::Bool), value_(v) {}
    Variant(bool v) : Variant(VBool(v)) {}
    Variant(QString v) : type_(VarType::BStr), value_(std::move(v)) {}
    Variant(const char* v) : Variant(QString::fromUtf8(v)) {}
    Variant(DispatchRef v) : type_(VarType::Dispatch), value_(v) {}
    Variant(ArrayView v) : type_(VarType::Array), value_(std::move(v)) {}
    Variant(TypedValue v) : type_(VarType::Typed), value_(std::move(v)) {}
    Variant(Block v) : type_(VarType::Block), value_(std::move(v)) {}

    // VT_INT and VT_UINT share the 32-bit payloads.
    static Variant Int(std::int32_t v) { return Variant(VarType::Int, v); }
    static Variant UInt(std::uint32_t v) { return Variant(VarType::UInt, v); }
    // VT_NULL: no valid data, as a script's Null.
    static Variant Null() { return Variant(VarType::Null, std::monostate{}); }
    // A by-reference argument: the callee reads and writes `target`.
    static Variant Ref(Variant& target) { return Variant(VarType::Variant, &target); }

    VarType Type() const { return type_; }
    bool IsEmpty() const { return type_ == VarType::Empty; }
    bool IsByRef() const { return std::holds_alternative<Variant*>(value_); }
    // The Variant itself, or the one it refers to.
    const Variant& Deref() const { return IsByRef() ? *std::get<Variant*>(value_) : *this; }
    Variant& Deref() { return IsByRef() ? *std::get<Variant*>(value_) : *this; }

    // The payload when it is stored exactly as T (after following a reference), else null.
    template <class T>
    const T* Get() const {
        return std::get_if<T>(&Deref().value_);
    }

    // The value converted as the platform converts variants: numbers among themselves (rounded half to even, failing
    // on overflow), texts to numbers in the C locale, numbers and booleans to texts. Null when it does not convert.
    std::optional<Variant> ChangeType(VarType type) const;

    // Conveniences over ChangeType.
    std::optional<std::int32_t> ToInt32() const;
    std::optional<float> ToFloat() const;
    std::optional<double> ToDouble() const;
    std::optional<QString> ToText() const;
    std::optional<bool> ToBool() const;

    bool operator==(const Variant& other) const;

private:
    using Storage = std::variant<std::monostate, std::int16_t, std::int32_t, float, double, QString, VBool, DispatchRef,
                                 std::uint8_t, std::uint16_t, std::uint32_t, std::int64_t, std::uint64_t, ArrayView,
                                 TypedValue, Block, Variant*>;
    template <class T>
    Variant(VarType type, T v) : type_(type), value_(std::move(v)) {}

    VarType type_ = VarType::Empty;
    Storage value_;
};

// The display name of a variant type in type information ("long", "float", "LPCOLESTR", ...); "" for the others.
QString TypeNameOfVarType(VarType type);

}  // namespace tv
