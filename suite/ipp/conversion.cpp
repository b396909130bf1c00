// Conversions between element types.
#include "suite/ipp/checks.h"

namespace {

// Both types are deduced from the pointers, so the public functions below differ only in their
// signatures.
template <typename From, typename To>
IppStatus Convert(const From* src, To* dst, int len) {
    if (const IppStatus status = jov::ipp::CheckVectors(len, src, dst)) return status;
    for (int i = 0; i < len; ++i)
        dst[i] = static_cast<To>(src[i]);
    return ippStsNoErr;
}

}  // namespace

IppStatus ippsConvert_8u32f(const Ipp8u* pSrc, Ipp32f* pDst, int len) {
    return Convert(pSrc, pDst, len);
}

IppStatus ippsConvert_16s32f(const Ipp16s* pSrc, Ipp32f* pDst, int len) {
    return Convert(pSrc, pDst, len);
}

// Float holds 24 significant bits, so larger integers may be rounded: 16777217 becomes 16777216.
// The 8-bit and 16-bit sources convert exactly.
IppStatus ippsConvert_32s32f(const Ipp32s* pSrc, Ipp32f* pDst, int len) {
    return Convert(pSrc, pDst, len);
}

IppStatus ippsConvert_32f64f(const Ipp32f* pSrc, Ipp64f* pDst, int len) {
    return Convert(pSrc, pDst, len);
}

// Loses precision: values are rounded to float.
IppStatus ippsConvert_64f32f(const Ipp64f* pSrc, Ipp32f* pDst, int len) {
    return Convert(pSrc, pDst, len);
}
