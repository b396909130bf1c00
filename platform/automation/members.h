// A class declares its dispatch members once, in one table: id, name, description and the C++ member that serves it.
// Types are deduced from the signatures. The table gives Invoke by id, look-up by name and the ordered type
// information from which the property grid, the project file, twin transfer, scripts and help are all driven.
#pragma once

#include "platform/automation/dispatch.h"

#include <QHash>

#include <functional>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <unordered_map>

namespace tv {

// Thrown by a member that refuses a call; the caller gets an exception result.
class DispatchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A VARIANT parameter as the caller passed it, a reference still a reference; a parameter of type Variant gets the
// reference's target instead, read while the call lasts.
struct PassedVariant {
    Variant value;
};

template <class T>
struct VarTypeOf;
#define TV_VARTYPE(type, code)                          \
    template <>                                         \
    struct VarTypeOf<type> {                            \
        static constexpr VarType value = VarType::code; \
    }
TV_VARTYPE(std::int16_t, I2);
TV_VARTYPE(std::int32_t, I4);
TV_VARTYPE(float, R4);
TV_VARTYPE(double, R8);
TV_VARTYPE(QString, BStr);
TV_VARTYPE(VBool, Bool);
TV_VARTYPE(bool, Bool);
TV_VARTYPE(DispatchRef, Dispatch);
TV_VARTYPE(std::uint8_t, UI1);
TV_VARTYPE(std::uint16_t, UI2);
TV_VARTYPE(std::uint32_t, UI4);
TV_VARTYPE(std::int64_t, I8);
TV_VARTYPE(std::uint64_t, UI8);
TV_VARTYPE(Variant, Variant);
TV_VARTYPE(PassedVariant, Variant);
TV_VARTYPE(ArrayView, Array);
TV_VARTYPE(TypedValue, Typed);
TV_VARTYPE(Block, Block);
TV_VARTYPE(void, Void);
#undef TV_VARTYPE

namespace detail {

template <class V>
std::optional<V> FromVariant(const Variant& v) {
    if constexpr (std::is_same_v<V, Variant>) {
        return v.Deref();
    } else if constexpr (std::is_same_v<V, PassedVariant>) {
        return PassedVariant{v};
    } else if constexpr (std::is_same_v<V, bool>) {
        return v.ToBool();
    } else {
        auto converted = v.ChangeType(VarTypeOf<V>::value);
        if (!converted) return std::nullopt;
        if (const V* value = converted->template Get<V>()) return *value;
        return std::nullopt;
    }
}

template <class V>
Variant ToVariant(V&& value) {
    return Variant(std::forward<V>(value));
}

template <class F>
struct MemberFn;
template <class C, class R, class... A>
struct MemberFn<R (C::*)(A...)> {
    using Class = C;
    using Result = R;
    using Args = std::tuple<A...>;
};
template <class C, class R, class... A>
struct MemberFn<R (C::*)(A...) const> : MemberFn<R (C::*)(A...)> {};

template <class A>
using Plain = std::remove_cvref_t<A>;

template <class A>
constexpr bool kIsOut = std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>;

}  // namespace detail

// The built table of one class, shared by all its instances.
class DispatchTable {
public:
    using Thunk = std::function<HResult(void* self, InvokeKind kind, std::span<Variant> args, Variant* result)>;

    enum class Shape : std::uint8_t { Property, IndexedProperty, Method };

    struct Entry {
        DispId id = 0;
        QString name;
        QString secondName;
        QString doc;
        Shape shape = Shape::Method;
        VarType type = VarType::Void;  // property type or method result
        std::vector<VarType> params;   // method parameters or property indices
        bool readOnly = false;
        bool inherited = false;  // declared by a base class
        bool unlisted = false;   // reachable by name and id, but not in the type information
        bool masked = false;     // a password property (platform/secret): the grid hides its text
        Thunk thunk;
    };

    HResult Invoke(void* self, DispId id, InvokeKind kind, std::span<Variant> args, Variant* result) const;
    std::optional<DispId> IdOfName(QStringView name) const;
    const Entry* Find(DispId id) const;
    const TypeInfo& GetTypeInfo() const { return typeInfo_; }
    std::span<const Entry> Entries() const { return entries_; }

    // Sorts own members before inherited ones, indexes ids and names, and makes the type information.
    void Seal();
    void Add(Entry entry);

private:
    std::vector<Entry> entries_;
    std::unordered_map<DispId, std::size_t> byId_;
    QHash<QString, DispId> byName_;
    TypeInfo typeInfo_;
};

// The declaration side. Member pointers of any base class of T are accepted, so base and family tables describe into
// the same list. A later entry with the same id hides the earlier one.
template <class T>
class Members {
public:
    explicit Members(DispatchTable& table) : table_(table) {}

    // While set, what is declared counts as inherited (listed after the class's own members).
    void SetInherited(bool inherited) { inherited_ = inherited; }

    // A property backed by a field. Putting it marks the object modified where the class supports that.
    template <class C, class F>
    requires std::is_base_of_v<C, T> Members& Property(DispId id, const char* name, const char* doc, F C::*field) {
        auto thunk = [field](void* self, InvokeKind kind, std::span<Variant> args, Variant* result) -> HResult {
            T& object = *static_cast<T*>(self);
            if (kind == InvokeKind::PropertyPut) {
                if (args.size() != 1) return HResult::BadParamCount;
                auto value = detail::FromVariant<F>(args[0]);
                if (!value) return HResult::TypeMismatch;
                object.*field = *value;
                if constexpr (requires { object.SetModifiedFlag(); }) object.SetModifiedFlag();
                return HResult::Ok;
            }
            if (!args.empty()) return HResult::BadParamCount;
            if (result != nullptr) *result = detail::ToVariant(F(object.*field));
            return HResult::Ok;
        };
        return AddEntry(id, name, doc, DispatchTable::Shape::Property, VarTypeOf<F>::value, {}, false, thunk);
    }

    // A property with a getter and a setter; pass nullptr as the setter for a read-only one.
    template <class G, class S>
    Members& Property(DispId id, const char* name, const char* doc, G getter, S setter) {
        using Get = detail::MemberFn<G>;
        static_assert(std::is_base_of_v<typename Get::Class, T>);
        using Value = detail::Plain<typename Get::Result>;
        constexpr bool kReadOnly = std::is_same_v<S, std::nullptr_t>;
        auto thunk = [getter, setter](void* self, InvokeKind kind, std::span<Variant> args,
                                      Variant* result) -> HResult {
            T& object = *static_cast<T*>(self);
            if (kind == InvokeKind::PropertyPut) {
                if constexpr (kReadOnly) {
                    return HResult::MemberNotFound;
                } else {
                    using Put = detail::MemberFn<S>;
                    using Arg = detail::Plain<std::tuple_element_t<0, typename Put::Args>>;
                    if (args.size() != 1) return HResult::BadParamCount;
                    auto value = detail::FromVariant<Arg>(args[0]);
                    if (!value) return HResult::TypeMismatch;
                    (object.*setter)(std::move(*value));
                    return HResult::Ok;
                }
            }
            if (!args.empty()) return HResult::BadParamCount;
            Variant v = detail::ToVariant(Value((object.*getter)()));
            if (result != nullptr) *result = std::move(v);
            return HResult::Ok;
        };
        return AddEntry(id, name, doc, DispatchTable::Shape::Property, VarTypeOf<Value>::value, {}, kReadOnly, thunk);
    }

    // A property that takes an index: getter(index) and setter(index, value).
    template <class G, class S>
    Members& IndexedProperty(DispId id, const char* name, const char* doc, G getter, S setter) {
        using Get = detail::MemberFn<G>;
        using Index = detail::Plain<std::tuple_element_t<0, typename Get::Args>>;
        using Value = detail::Plain<typename Get::Result>;
        auto thunk = [getter, setter](void* self, InvokeKind kind, std::span<Variant> args,
                                      Variant* result) -> HResult {
            T& object = *static_cast<T*>(self);
            const std::size_t want = kind == InvokeKind::PropertyPut ? 2 : 1;
            if (args.size() != want) return HResult::BadParamCount;
            auto index = detail::FromVariant<Index>(args[0]);
            if (!index) return HResult::TypeMismatch;
            if (kind == InvokeKind::PropertyPut) {
                auto value = detail::FromVariant<Value>(args[1]);
                if (!value) return HResult::TypeMismatch;
                (object.*setter)(*index, std::move(*value));
                return HResult::Ok;
            }
            Variant v = detail::ToVariant(Value((object.*getter)(*index)));
            if (result != nullptr) *result = std::move(v);
            return HResult::Ok;
        };
        return AddEntry(id, name, doc, DispatchTable::Shape::IndexedProperty, VarTypeOf<Value>::value,
                        {VarTypeOf<Index>::value}, false, thunk);
    }

    // A method. Parameters taken by non-const reference are out parameters and need by-reference arguments.
    template <class M>
    Members& Method(DispId id, const char* name, const char* doc, M method) {
        using Fn = detail::MemberFn<M>;
        static_assert(std::is_base_of_v<typename Fn::Class, T>);
        using Result = typename Fn::Result;
        auto thunk = [method](void* self, InvokeKind kind, std::span<Variant> args, Variant* result) -> HResult {
            if (kind == InvokeKind::PropertyPut) return HResult::MemberNotFound;
            T& object = *static_cast<T*>(self);
            return CallWith(object, method, args, result, static_cast<typename Fn::Args*>(nullptr));
        };
        return AddEntry(id, name, doc, DispatchTable::Shape::Method, VarTypeOf<detail::Plain<Result>>::value,
                        ParamTypes(static_cast<typename Fn::Args*>(nullptr)), false, thunk);
    }

    // Gives the last declared member a second name for the type information; both names resolve.
    // Like Unlisted, it marks the member being declared, so the two may come in either order.
    Members& Alias(const char* secondName) {
        if (pending_) pendingAlias_ = QString::fromUtf8(secondName);
        return *this;
    }

    // Leaves the last declared member out of the type information, so that nothing that walks it (the host's saving
    // and copying) sees it; scripts still reach it by name and callers by id.
    Members& Unlisted() {
        if (pending_) pending_->unlisted = true;
        return *this;
    }

    // Marks the last declared property as a password kept in its protected form, which the property grid shows and
    // edits without its text.
    Members& Masked() {
        if (pending_) pending_->masked = true;
        return *this;
    }

    ~Members() { Flush(); }

private:
    template <class... A>
    static std::vector<VarType> ParamTypes(std::tuple<A...>*) {
        return {VarTypeOf<detail::Plain<A>>::value...};
    }

    template <class M, class... A>
    static HResult CallWith(T& object, M method, std::span<Variant> args, Variant* result, std::tuple<A...>*) {
        if (args.size() != sizeof...(A)) return HResult::BadParamCount;
        std::tuple<std::optional<detail::Plain<A>>...> values;
        bool ok = true;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((std::get<I>(values) = detail::FromVariant<detail::Plain<A>>(args[I]),
              ok = ok && std::get<I>(values).has_value() && (!detail::kIsOut<A> || args[I].IsByRef())),
             ...);
        }
        (std::index_sequence_for<A...>{});
        if (!ok) return HResult::TypeMismatch;
        using R = typename detail::MemberFn<M>::Result;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            if constexpr (std::is_void_v<R>) {
                (object.*method)(*std::get<I>(values)...);
            } else {
                Variant v = detail::ToVariant(detail::Plain<R>((object.*method)(*std::get<I>(values)...)));
                if (result != nullptr) *result = std::move(v);
            }
            ((detail::kIsOut<A> ? void(args[I].Deref() = detail::ToVariant(std::move(*std::get<I>(values)))) : void()),
             ...);
        }
        (std::index_sequence_for<A...>{});
        return HResult::Ok;
    }

    Members& AddEntry(DispId id, const char* name, const char* doc, DispatchTable::Shape shape, VarType type,
                      std::vector<VarType> params, bool readOnly, DispatchTable::Thunk thunk) {
        Flush();
        pending_ = DispatchTable::Entry{id,
                                        QString::fromUtf8(name),
                                        {},
                                        QString::fromUtf8(doc),
                                        shape,
                                        type,
                                        std::move(params),
                                        readOnly,
                                        inherited_,
                                        false,
                                        false,
                                        std::move(thunk)};
        return *this;
    }

    void Flush() {
        if (!pending_) return;
        if (!pendingAlias_.isEmpty()) pending_->secondName = std::move(pendingAlias_);
        table_.Add(std::move(*pending_));
        pending_.reset();
        pendingAlias_.clear();
    }

    DispatchTable& table_;
    bool inherited_ = false;
    std::optional<DispatchTable::Entry> pending_;
    QString pendingAlias_;  // the second name of the member being declared
};

}  // namespace tv
