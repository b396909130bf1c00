// Complex vectors: packing and unpacking, polar form, power spectrum and products.
#include <cmath>

#include "suite/ipp/checks.h"

using jov::ipp::CheckVectors;

// One of the two parts may be null and then counts as zero, so a purely real or purely imaginary
// vector needs no zero-filled partner.
IppStatus ippsRealToCplx_32f(const Ipp32f* pSrcRe, const Ipp32f* pSrcIm, Ipp32fc* pDst, int len) {
    // Written out because CheckVectors would reject a single null part.
    if ((pSrcRe == nullptr && pSrcIm == nullptr) || pDst == nullptr) return ippStsNullPtrErr;
    if (len < 1) return ippStsSizeErr;
    for (int i = 0; i < len; ++i)
        pDst[i] = {pSrcRe ? pSrcRe[i] : 0.0f, pSrcIm ? pSrcIm[i] : 0.0f};
    return ippStsNoErr;
}

IppStatus ippsCplxToReal_32fc(const Ipp32fc* pSrc, Ipp32f* pDstRe, Ipp32f* pDstIm, int len) {
    if (const IppStatus status = CheckVectors(len, pSrc, pDstRe, pDstIm)) return status;
    for (int i = 0; i < len; ++i) {
        pDstRe[i] = pSrc[i].re;
        pDstIm[i] = pSrc[i].im;
    }
    return ippStsNoErr;
}

// For re = 3 and im = 4 the magnitude is 5 and the phase about 0.927 radians. Phases run from -pi
// to pi.
IppStatus ippsCartToPolar_32f(const Ipp32f* pSrcRe, const Ipp32f* pSrcIm, Ipp32f* pDstMagn, Ipp32f* pDstPhase,
                              int len) {
    if (const IppStatus status = CheckVectors(len, pSrcRe, pSrcIm, pDstMagn, pDstPhase)) return status;
    for (int i = 0; i < len; ++i) {
        // Both parts are read before either result is stored, so the outputs may reuse the input
        // arrays.
        const Ipp32f re = pSrcRe[i];
        const Ipp32f im = pSrcIm[i];
        // hypot avoids the overflow that squaring large parts in float would cause.
        pDstMagn[i] = std::hypot(re, im);
        pDstPhase[i] = std::atan2(im, re);
    }
    return ippStsNoErr;
}

IppStatus ippsPolarToCart_32f(const Ipp32f* pSrcMagn, const Ipp32f* pSrcPhase, Ipp32f* pDstRe, Ipp32f* pDstIm,
                              int len) {
    if (const IppStatus status = CheckVectors(len, pSrcMagn, pSrcPhase, pDstRe, pDstIm)) return status;
    for (int i = 0; i < len; ++i) {
        // Copied first for the same reason as in ippsCartToPolar_32f: pDstRe may be pSrcMagn.
        const Ipp32f magnitude = pSrcMagn[i];
        const Ipp32f phase = pSrcPhase[i];
        pDstRe[i] = magnitude * std::cos(phase);
        pDstIm[i] = magnitude * std::sin(phase);
    }
    return ippStsNoErr;
}

// Squared magnitude, with no root taken: 3 + 4i gives 25.
IppStatus ippsPowerSpectr_32fc(const Ipp32fc* pSrc, Ipp32f* pDst, int len) {
    if (const IppStatus status = CheckVectors(len, pSrc, pDst)) return status;
    for (int i = 0; i < len; ++i)
        pDst[i] = pSrc[i].re * pSrc[i].re + pSrc[i].im * pSrc[i].im;
    return ippStsNoErr;
}

IppStatus ippsMul_32fc(const Ipp32fc* pSrc1, const Ipp32fc* pSrc2, Ipp32fc* pDst, int len) {
    if (const IppStatus status = CheckVectors(len, pSrc1, pSrc2, pDst)) return status;
    for (int i = 0; i < len; ++i) {
        // Copies, because pDst may be either source and both parts of each factor are needed for
        // both parts of the product. (1 + 2i)(3 + 4i) gives -5 + 10i.
        const Ipp32fc a = pSrc1[i];
        const Ipp32fc b = pSrc2[i];
        pDst[i] = {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
    }
    return ippStsNoErr;
}
