// Reductions of a vector to one or two numbers: sum, mean, deviation, extremes and where they lie.
#include <cmath>

#include "suite/ipp/checks.h"

namespace {

using jov::ipp::CheckVectors;

// Summed in double, so that long records of float samples keep their precision.
double Total(const Ipp32f* src, int len) {
    // The reduction adds up several partial sums and joins them at the end, so the last bits may
    // depend on the vector width.
    double sum = 0;
#pragma omp simd reduction(+ : sum)
    for (int i = 0; i < len; ++i)
        sum += src[i];
    return sum;
}

// Index of the first element that `better` prefers to every earlier one.
template <typename Better>
int FirstBest(const Ipp32f* src, int len, Better better) {
    // Element 0 is taken unseen, so `len` must be at least 1. A later element has to be strictly
    // better to replace it: {3, 7, 7} with kGreater gives 1, not 2.
    int best = 0;
    for (int i = 1; i < len; ++i)
        if (better(src[i], src[best])) best = i;
    return best;
}

constexpr auto kGreater = [](Ipp32f a, Ipp32f b) { return a > b; };
constexpr auto kLess = [](Ipp32f a, Ipp32f b) { return a < b; };

}  // namespace

IppStatus ippsSum_32f(const Ipp32f* pSrc, int len, Ipp32f* pSum, IppHintAlgorithm) {
    // Success is 0, so the branch is taken for any other status, and the output then stays
    // untouched.
    if (const IppStatus status = CheckVectors(len, pSrc, pSum)) return status;
    *pSum = static_cast<Ipp32f>(Total(pSrc, len));
    return ippStsNoErr;
}

IppStatus ippsMean_32f(const Ipp32f* pSrc, int len, Ipp32f* pMean, IppHintAlgorithm) {
    if (const IppStatus status = CheckVectors(len, pSrc, pMean)) return status;
    *pMean = static_cast<Ipp32f>(Total(pSrc, len) / len);
    return ippStsNoErr;
}

IppStatus ippsStdDev_32f(const Ipp32f* pSrc, int len, Ipp32f* pStdDev, IppHintAlgorithm) {
    if (const IppStatus status = CheckVectors(len, pSrc, pStdDev)) return status;
    // One element would make the divisor len - 1 zero.
    if (len < 2) return ippStsSizeErr;
    // Two passes: the mean first, then the squared distances from it, both in double. For {1, 2,
    // 3, 4} the mean is 2.5, the squares add up to 5, and the root of 5 / 3 is about 1.291.
    const double mean = Total(pSrc, len) / len;
    double squares = 0;
    for (int i = 0; i < len; ++i)
        squares += (pSrc[i] - mean) * (pSrc[i] - mean);
    *pStdDev = static_cast<Ipp32f>(std::sqrt(squares / (len - 1)));
    return ippStsNoErr;
}

IppStatus ippsDotProd_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, int len, Ipp32f* pDp) {
    if (const IppStatus status = CheckVectors(len, pSrc1, pSrc2, pDp)) return status;
    double sum = 0;
#pragma omp simd reduction(+ : sum)
    // The cast makes the multiplication itself run in double, where the product of two floats is
    // exact; without it each product would be rounded to float before being added.
    for (int i = 0; i < len; ++i)
        sum += static_cast<double>(pSrc1[i]) * pSrc2[i];
    *pDp = static_cast<Ipp32f>(sum);
    return ippStsNoErr;
}

IppStatus ippsMax_32f(const Ipp32f* pSrc, int len, Ipp32f* pMax) {
    if (const IppStatus status = CheckVectors(len, pSrc, pMax)) return status;
    *pMax = pSrc[FirstBest(pSrc, len, kGreater)];
    return ippStsNoErr;
}

IppStatus ippsMin_32f(const Ipp32f* pSrc, int len, Ipp32f* pMin) {
    if (const IppStatus status = CheckVectors(len, pSrc, pMin)) return status;
    *pMin = pSrc[FirstBest(pSrc, len, kLess)];
    return ippStsNoErr;
}

IppStatus ippsMaxIndx_32f(const Ipp32f* pSrc, int len, Ipp32f* pMax, int* pIndx) {
    // The value is read back through the index just found, so the two outputs belong to the same
    // element.
    if (const IppStatus status = CheckVectors(len, pSrc, pMax, pIndx)) return status;
    *pIndx = FirstBest(pSrc, len, kGreater);
    *pMax = pSrc[*pIndx];
    return ippStsNoErr;
}

IppStatus ippsMinIndx_32f(const Ipp32f* pSrc, int len, Ipp32f* pMin, int* pIndx) {
    if (const IppStatus status = CheckVectors(len, pSrc, pMin, pIndx)) return status;
    *pIndx = FirstBest(pSrc, len, kLess);
    *pMin = pSrc[*pIndx];
    return ippStsNoErr;
}

IppStatus ippsMinMax_32f(const Ipp32f* pSrc, int len, Ipp32f* pMin, Ipp32f* pMax) {
    // The minimum is stored before the scan for the maximum starts, so `pMin` must not point into
    // the source.
    if (const IppStatus status = CheckVectors(len, pSrc, pMin, pMax)) return status;
    *pMin = pSrc[FirstBest(pSrc, len, kLess)];
    *pMax = pSrc[FirstBest(pSrc, len, kGreater)];
    return ippStsNoErr;
}
