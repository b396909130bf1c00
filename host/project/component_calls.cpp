// Guarded calls into components by dispatch id, each answering a result whatever the component does.
#include "host/project/component_calls.h"

namespace tv {

namespace {
// Runs a component's code behind one catch-all, so that a C++ exception turns into a result code.
// Each wrapper passes its call as a lambda to Guarded, which returns the component's own result
// unchanged or HResult::Exception after a throw. ReadInt and ReadText build on GuardedGet and
// convert the value only once the read has succeeded.
template <class F>
HResult Guarded(F&& call) {
    try {
        return call();
    } catch (...) {
        return HResult::Exception;
    }
}
}  // namespace

HResult GuardedGet(IDispatch& target, DispId id, Variant& value) {
    return Guarded([&] { return target.GetProperty(id, value); });
}

HResult GuardedPut(IDispatch& target, DispId id, Variant value) {
    return Guarded([&] { return target.PutProperty(id, std::move(value)); });
}

HResult GuardedCall(IDispatch& target, DispId id, std::vector<Variant> args, Variant* result) {
    return Guarded([&] { return target.Invoke(id, InvokeKind::Method, args, result); });
}

// Unlike GuardedCall, which owns its vector, this passes the caller's own variants: whatever the
// component writes through the span is still there for the next call.
HResult GuardedInvoke(IDispatch& target, DispId id, std::span<Variant> args, Variant* result) {
    return Guarded([&] { return target.Invoke(id, InvokeKind::Method, args, result); });
}

HResult GuardedSave(Control& target, PropertyStream& stream) {
    // Save returns nothing, so a normal return counts as Ok. Entries written before a throw stay
    // in the stream.
    return Guarded([&] {
        target.Save(stream);
        return HResult::Ok;
    });
}

HResult GuardedLoad(Control& target, const PropertyStream& stream) {
    return Guarded([&] {
        target.Load(stream);
        return HResult::Ok;
    });
}

std::optional<std::int32_t> ReadInt(IDispatch& target, DispId id) {
    Variant value;
    if (!Succeeded(GuardedGet(target, id, value))) return std::nullopt;
    return value.ToInt32();
}

std::optional<QString> ReadText(IDispatch& target, DispId id) {
    Variant value;
    if (!Succeeded(GuardedGet(target, id, value))) return std::nullopt;
    return value.ToText();
}

}  // namespace tv
