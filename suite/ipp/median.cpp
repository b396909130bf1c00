// Median filtering in place over a centred window.
#include <algorithm>
#include <new>
#include <vector>

#include "suite/ipp/checks.h"

IppStatus ippsFilterMedian_32f_I(Ipp32f* pSrcDst, int len, int maskSize) {
    if (const IppStatus status = jov::ipp::CheckVectors(len, pSrcDst)) return status;
    if (maskSize < 1) return ippStsMaskSizeErr;
    const bool even = maskSize % 2 == 0;
    const int half = (even ? maskSize - 1 : maskSize) / 2;
    if (half == 0) return even ? ippStsEvenMedianMaskSize : ippStsNoErr;
    try {
        // The source with its first and last elements repeated past the ends, since the output overwrites it.
        std::vector<Ipp32f> padded(static_cast<std::size_t>(len) + std::size_t{2} * half);
        std::fill_n(padded.begin(), half, pSrcDst[0]);
        std::copy_n(pSrcDst, len, padded.begin() + half);
        std::fill_n(padded.end() - half, half, pSrcDst[len - 1]);
        std::vector<Ipp32f> window(2 * half + 1);
        for (int i = 0; i < len; ++i) {
            std::copy_n(padded.begin() + i, window.size(), window.begin());
            std::nth_element(window.begin(), window.begin() + half, window.end());
            pSrcDst[i] = window[half];
        }
    } catch (const std::bad_alloc&) {
        return ippStsNoMemErr;
    }
    return even ? ippStsEvenMedianMaskSize : ippStsNoErr;
}
