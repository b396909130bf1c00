// Script objects over dispatch interfaces: a member is looked up by name (its second name too), called as a method
// or read as a property as its type information says, and by-reference arguments are written back.
#include "platform/script/dispatch_object.h"

#include "platform/automation/control.h"

#include <limits>

namespace tv::script {

namespace {

[[noreturn]] void ThrowNamed(std::int32_t number, const QString& name) {
    throw ScriptError::Language(number, ErrorDescription(number) + QStringLiteral(": '%1'").arg(name));
}

// The first entry with this id decides. A member that the type information doesn't list counts as
// no method, so Invoke reads it as a property.
bool IsMethod(const IDispatch& object, DispId id) {
    for (const FuncInfo& f : object.GetTypeInfo().Functions())
        if (f.id == id) return f.kind == InvokeKind::Method;
    return false;
}

// The error that a failed call of a member gives in the language.
ScriptError CallFailure(HResult hr, const QString& name, const QString& source) {
    switch (hr) {
        case HResult::MemberNotFound:
        case HResult::UnknownName:
        case HResult::NotImplemented:
            return ScriptError::Language(438, ErrorDescription(438) + QStringLiteral(": '%1'").arg(name));
        case HResult::BadParamCount:
            return ScriptError::Language(450, ErrorDescription(450) + QStringLiteral(": '%1'").arg(name));
        case HResult::TypeMismatch:
            return ScriptError::Language(13, ErrorDescription(13) + QStringLiteral(": '%1'").arg(name));
        case HResult::InvalidArg:
            return ScriptError::Language(5, ErrorDescription(5) + QStringLiteral(": '%1'").arg(name));
        default:
            break;
    }
    ScriptError e;
    e.hresult = static_cast<std::uint32_t>(hr);
    // The same 32 bits read as signed: a code with its top bit set gives a negative number, so
    // 0x80004005 becomes -2147467259.
    e.number = static_cast<std::int32_t>(e.hresult);
    e.description = ErrorDescription(440) + QStringLiteral(": '%1'").arg(name);
    e.source = source;
    return e;
}

}  // namespace

// Only refers to the object and leaves `owned_` empty; the object's lifetime is someone else's
// concern.
DispatchObject::DispatchObject(DispatchRef ref) : ref_(ref) {}

// Takes the control over and points `ref_` at it, so the other methods go through `ref_` in both
// cases and needn't know who owns the object.
DispatchObject::DispatchObject(std::unique_ptr<Control> owned) : owned_(std::move(owned)) {
    ref_.object = owned_.get();
}

// Defined here, where control.h is included, because deleting the owned Control needs its complete
// type.
DispatchObject::~DispatchObject() = default;

QString DispatchObject::TypeName() const {
    const IDispatch* d = ref_.Get();
    if (d == nullptr) return QStringLiteral("Object");
    const QString progId = d->ProgId();
    // "JOV.Slider.1" names its class "Slider".
    const QStringList parts = progId.split(QLatin1Char('.'));
    // Takes the part before the last one. A ProgId without a dot, like a missing object, gives
    // "Object".
    return parts.size() >= 2 ? parts[parts.size() - 2] : QStringLiteral("Object");
}

bool DispatchObject::Has(const QString& name) const {
    const IDispatch* d = ref_.Get();
    // A missing object has no members, so this answers false where Invoke would raise error 424.
    return d != nullptr && d->GetIdOfName(name).has_value();
}

// Finds the member's id, settles the kind of call, converts the arguments, calls, and copies
// changed arguments back. Each step may throw, and a failed call leaves the script's arguments as
// they were, since the copying comes last.
Value DispatchObject::Invoke(const QString& name, Access access, std::span<Argument> args) {
    IDispatch* d = ref_.Get();
    if (d == nullptr) throw ScriptError::Language(424);
    DispId id = 0;  // the default member
    if (!name.isEmpty()) {
        const auto found = d->GetIdOfName(name);
        if (!found) ThrowNamed(438, name);
        id = *found;
    } else if (!d->GetIdOfName(QStringLiteral("Value"))) {
        ThrowNamed(438, QStringLiteral("default"));
    } else {
        id = *d->GetIdOfName(QStringLiteral("Value"));
    }
    // Only a write is settled by the caller. Reading and calling look alike in the script, so the
    // type information chooses between them.
    const InvokeKind kind = access == Access::Put ? InvokeKind::PropertyPut
                            : IsMethod(*d, id)    ? InvokeKind::Method
                                                  : InvokeKind::PropertyGet;
    // Arguments by reference travel in holders that the callee may write; they are copied back afterwards.
    std::vector<Variant> holders;
    holders.reserve(args.size());
    for (const Argument& a : args)
        holders.push_back(ToVariant(*a.value));
    // Filled only after `holders` is complete, because its references point at the elements there;
    // growing `holders` afterwards could move them. A property write passes plain values even for
    // by-reference arguments.
    std::vector<Variant> passed;
    passed.reserve(args.size());
    for (std::size_t i = 0; i < args.size(); ++i)
        passed.push_back(args[i].byRef && kind != InvokeKind::PropertyPut ? Variant::Ref(holders[i]) : holders[i]);
    Variant result;
    const HResult hr = d->Invoke(id, kind, passed, &result);
    if (!Succeeded(hr)) throw CallFailure(hr, name, d->ProgId());
    // Writes back only what the callee changed, judged against a fresh conversion of the original.
    // Without that test, an untouched Date, which travels as a double, would come back to the
    // script's variable as a Double.
    for (std::size_t i = 0; i < args.size(); ++i)
        if (args[i].byRef && kind != InvokeKind::PropertyPut && !(holders[i] == ToVariant(*args[i].value)))
            *args[i].value = FromVariant(holders[i]);
    return FromVariant(result);
}

// Follows a reference to its target first, so the cases below see plain values only. The getters
// may be dereferenced because each case asks for the type just tested.
Value FromVariant(const Variant& variant) {
    const Variant& v = variant.Deref();
    switch (v.Type()) {
        case VarType::Empty:
        case VarType::Void:
            return {};
        case VarType::Null:
            return Value::Null();
        case VarType::Error:
            return Value::Error(static_cast<std::int32_t>(*v.Get<std::uint32_t>()));
        case VarType::I2:
            return Value::Integer(*v.Get<std::int16_t>());
        case VarType::I4:
        case VarType::Int:
            return Value::Long(*v.Get<std::int32_t>());
        case VarType::R4:
            return Value::Single(*v.Get<float>());
        case VarType::R8:
            return Value::Double(*v.Get<double>());
        case VarType::BStr:
            return Value::String(*v.Get<QString>());
        case VarType::Bool:
            return Value::Boolean(static_cast<bool>(*v.Get<VBool>()));
        case VarType::UI1:
            return Value::Byte(*v.Get<std::uint8_t>());
        case VarType::UI2:
            // A script Integer is a signed 16-bit number and can't hold values from 32768 to
            // 65535, hence Long.
            return Value::Long(*v.Get<std::uint16_t>());
        case VarType::Dispatch: {
            const DispatchRef ref = *v.Get<DispatchRef>();
            if (!ref) return Value::Nothing();
            // Makes a new wrapper each time, one that refers to the object without owning it. Two
            // reads of the same object thus give two script objects around one target.
            return Value::ObjectOf(std::make_shared<DispatchObject>(ref));
        }
        case VarType::Typed: {
            const TypedValue& typed = *v.Get<TypedValue>();
            // A typed value is either text or a number; the number's 64 bits are the pattern of a
            // double, so they are reinterpreted and not converted.
            if (const QString* text = typed.Text()) return Value::String(*text);
            return Value::Double(std::bit_cast<double>(typed.value));
        }
        case VarType::Array: {
            const ArrayView& view = *v.Get<ArrayView>();
            // Script arrays state their upper bound, so three elements give 2 and an empty view
            // gives -1. The elements are copied one by one, and later changes to the script array
            // don't reach the view.
            auto array = ArrayData::Make({static_cast<std::int32_t>(view.Count()) - 1});
            for (std::size_t i = 0; i < view.Count(); ++i) {
                switch (view.Kind()) {
                    case ElementKind::Float:
                        array->elements[i] = Value::Single(view.FloatAt(i));
                        break;
                    case ElementKind::Double:
                        array->elements[i] = Value::Double(view.DoubleAt(i));
                        break;
                    case ElementKind::String:
                        array->elements[i] = Value::String(view.StringAt(i));
                        break;
                }
            }
            return Value::ArrayOf(std::move(array));
        }
        default:
            break;
    }
    // Wider integers come as the narrowest type that holds them.
    if (auto d = v.ToDouble()) {
        // The range is tested before the cast, as casting a double too large for the integer type
        // is undefined. 7 gives a Long, 5000000000 and 2.5 stay Double; NaN fails the comparisons
        // and stays Double too.
        if (*d >= std::numeric_limits<std::int32_t>::min() && *d <= std::numeric_limits<std::int32_t>::max() &&
            *d == static_cast<double>(static_cast<std::int64_t>(*d)))
            return Value::Long(static_cast<std::int32_t>(*d));
        return Value::Double(*d);
    }
    return {};
}

// The way out to the host, not an exact inverse of FromVariant: a Date and a Currency both leave
// as doubles and would come back as Double. A value with no host form ends at the error 13 on the
// last line.
Variant ToVariant(const Value& v) {
    switch (v.type()) {
        case Type::Empty:
            return {};
        case Type::Null:
            return Variant::Null();
        case Type::Integer:
            return Variant(static_cast<std::int16_t>(v.RawInt()));
        case Type::Long:
            return Variant(v.RawInt());
        case Type::Single:
            return Variant(v.RawSingle());
        case Type::Double:
        case Type::Date:
            return Variant(v.RawDouble());
        case Type::Currency:
            return Variant(v.ToDouble());
        case Type::String:
            return Variant(v.RawString());
        case Type::Boolean:
            return Variant(v.RawInt() != 0);
        case Type::Byte:
            return Variant(static_cast<std::uint8_t>(v.RawInt()));
        case Type::Error:
            return Variant(v.RawInt());
        case Type::Object: {
            if (v.RawObject() == nullptr) return Variant(DispatchRef{});
            // Only script objects that wrap a dispatch object can leave; the reference inside is
            // passed on, not the wrapper. Other objects leave the switch and raise error 13.
            if (auto* d = dynamic_cast<DispatchObject*>(v.RawObject().get())) return Variant(d->Ref());
            break;
        }
        case Type::Array: {
            const auto& elements = v.RawArray()->elements;
            bool texts = false;
            // Settles one element type for the whole array before anything is stored. A single
            // text makes all of them texts, so 1 and "a" travel as "1" and "a"; numbers alone
            // travel as doubles. An element that is neither raises error 13.
            for (const Value& e : elements) {
                if (e.IsString())
                    texts = true;
                else if (!e.IsNumeric())
                    throw ScriptError::Language(13);
            }
            if (texts) {
                auto storage = std::make_shared<StringStorage>(elements.size());
                for (std::size_t i = 0; i < elements.size(); ++i)
                    storage->Set(i, elements[i].IsString() ? elements[i].RawString() : elements[i].ToString());
                return Variant(ArrayView(storage));
            }
            // An empty array also comes here, since it holds no text, and travels as zero doubles.
            // The shared storage is handed to the view.
            auto storage = std::make_shared<DoubleStorage>(elements.size());
            for (std::size_t i = 0; i < elements.size(); ++i)
                storage->Span()[i] = elements[i].ToHostDouble();
            return Variant(ArrayView(storage));
        }
    }
    throw ScriptError::Language(13);
}

}  // namespace tv::script
