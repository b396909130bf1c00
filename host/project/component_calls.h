// Calls from the host into a component by dispatch id. A component that fails, refuses or throws never stops the
// host: every call answers a result, and a failure is only an error result or an empty answer.
#pragma once

#include "platform/automation/control.h"

#include <optional>
#include <span>
#include <vector>

namespace tv {

HResult GuardedGet(IDispatch& target, DispId id, Variant& value);
HResult GuardedPut(IDispatch& target, DispId id, Variant value);
HResult GuardedCall(IDispatch& target, DispId id, std::vector<Variant> args, Variant* result = nullptr);
// The same over arguments the caller keeps, for calls made too often to build a vector each time.
HResult GuardedInvoke(IDispatch& target, DispId id, std::span<Variant> args, Variant* result = nullptr);
// The control's property exchange, saved into a stream or replayed from one.
HResult GuardedSave(Control& target, PropertyStream& stream);
HResult GuardedLoad(Control& target, const PropertyStream& stream);

// A property read converted to the type; nothing when the read fails or the value does not convert.
std::optional<std::int32_t> ReadInt(IDispatch& target, DispId id);
std::optional<QString> ReadText(IDispatch& target, DispId id);

}  // namespace tv
