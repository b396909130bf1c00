// The buffers that a component asks of its host to send arrays in: the host answers the request (kGetFloatBuffer or
// kGetStringBuffer) with its number for the buffer and a view of it, or leaves both as they were when it has none.
#pragma once

#include "base/jov_basic_ole.h"

namespace jov {

inline void RequestHostBuffer(CJovBasicOle& component, tv::DispId request, std::int32_t capacity, tv::ArrayView& view,
                              std::int32_t& index) {
    tv::Fire(component, request, static_cast<std::int32_t>(component.Handle()), true, capacity, tv::Out(index),
             tv::Out(view));
}

// The same where the host's number for the buffer is not needed.
inline void RequestHostBuffer(CJovBasicOle& component, tv::DispId request, std::int32_t capacity, tv::ArrayView& view) {
    std::int32_t index = -1;
    RequestHostBuffer(component, request, capacity, view, index);
}

}  // namespace jov
