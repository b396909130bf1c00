// The float buffer that an array output sends from: the host's, or one of the component's own where the host has
// none that will do, so that a result is never written nowhere.
#pragma once

#include "base/contract.h"
#include "base/host_buffer.h"

#include <cstddef>

namespace jov::channels {

// Asks the host for `asked` floats; a buffer of another kind, or of fewer than `least` floats, is replaced by one of
// `own` floats.
inline tv::ArrayView RequestFloatBuffer(CJovBasicOle& component, std::size_t asked, std::size_t least,
                                        std::size_t own) {
    tv::ArrayView view;
    jov::RequestHostBuffer(component, jov::event::kGetFloatBuffer, static_cast<std::int32_t>(asked), view);
    if (view.Kind() != tv::ElementKind::Float || view.Count() < least) view = tv::ArrayView::NewFloats(own);
    return view;
}

// The same where the host's buffer must hold all that was asked, and the component's own is as large.
inline tv::ArrayView RequestFloatBuffer(CJovBasicOle& component, std::size_t capacity) {
    return RequestFloatBuffer(component, capacity, capacity, capacity);
}

}  // namespace jov::channels
