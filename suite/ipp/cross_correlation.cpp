// Cross-correlation of two real vectors over a range of lags.
#include <algorithm>

#include "suite/ipp/checks.h"

IppStatus ippsCrossCorr_32f(const Ipp32f* pSrc1, int src1Len, const Ipp32f* pSrc2, int src2Len, Ipp32f* pDst,
                            int dstLen, int lowLag) {
    if (jov::ipp::AnyNull(pSrc1, pSrc2, pDst)) return ippStsNullPtrErr;
    if (src1Len < 1 || src2Len < 1 || dstLen < 1) return ippStsSizeErr;
    for (int n = 0; n < dstLen; ++n) {
        const long long lag = static_cast<long long>(n) + lowLag;
        // Only the products where both factors lie inside their vectors.
        const long long first = std::max(0LL, -lag);
        const long long last = std::min<long long>(src1Len, src2Len - lag);
        double sum = 0;
#pragma omp simd reduction(+ : sum)
        for (long long i = first; i < last; ++i)
            sum += pSrc1[i] * pSrc2[i + lag];
        pDst[n] = static_cast<Ipp32f>(sum);
    }
    return ippStsNoErr;
}
