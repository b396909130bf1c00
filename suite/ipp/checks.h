// Argument checks shared by the primitives: null pointers first, then lengths, as every caller expects.
#pragma once

#include "suite/ipp/jov_ipp.h"

namespace jov::ipp {

template <typename... Pointers>
constexpr bool AnyNull(const Pointers*... pointers) {
    return ((pointers == nullptr) || ...);
}

// The status for a call over `len` elements of the given buffers, or ippStsNoErr when it may go ahead.
template <typename... Pointers>
constexpr IppStatus CheckVectors(int len, const Pointers*... pointers) {
    if (AnyNull(pointers...)) return ippStsNullPtrErr;
    if (len < 1) return ippStsSizeErr;
    return ippStsNoErr;
}

}  // namespace jov::ipp
