// Property-manager requests: components that set and read properties of another component while a project runs
// fire one of eight events, and the host performs the access on the component the event names.
#pragma once

#include "platform/automation/dispatch.h"

#include <span>

namespace tv {

class CCommon;

enum class PropertyRequest : DispId {
    SetBool = 125,
    SetLong = 126,
    SetFloat = 127,
    SetText = 128,
    GetBool = 141,
    GetLong = 142,
    GetFloat = 143,
    GetText = 144,
};

bool IsPropertyRequest(DispId event);

// Performs one request. `args` are the target's window handle (I4), the dispatch id (I4) and the value, by
// reference for the reads. Every failure is swallowed; a read that fails leaves the requester's value as it was.
// Answers the index of the component that a set was made on; -1 for a read, a failure or another event.
int HandlePropertyRequest(const CCommon& model, DispId event, std::span<Variant> args);

}  // namespace tv
