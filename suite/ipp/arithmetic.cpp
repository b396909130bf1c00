// Element-wise arithmetic: copies, fills, functions of one element, two vectors and a vector with a constant.
#include <cmath>

#include "suite/ipp/checks.h"

namespace {

using jov::ipp::CheckVectors;

// Builds dst[i] = op(src[i]) for the one-source functions. An element is read and written before
// the next one is touched, so src and dst may be the same array; a dst starting a few elements
// into src would overwrite values still to be read.
template <typename Op>
IppStatus Map(const Ipp32f* src, Ipp32f* dst, int len, Op op) {
    // The status is tested as a condition: ippStsNoErr is zero, so anything else leaves here
    // before dst is written.
    if (const IppStatus status = CheckVectors(len, src, dst)) return status;
    for (int i = 0; i < len; ++i)
        dst[i] = op(src[i]);
    return ippStsNoErr;
}

// The same for two sources: op takes the src1 element first, which matters to subtraction and
// division. dst may be either source, and the _I functions rely on that.
template <typename Op>
IppStatus Zip(const Ipp32f* src1, const Ipp32f* src2, Ipp32f* dst, int len, Op op) {
    if (const IppStatus status = CheckVectors(len, src1, src2, dst)) return status;
    for (int i = 0; i < len; ++i)
        dst[i] = op(src1[i], src2[i]);
    return ippStsNoErr;
}

// Counts the elements that meet a condition, so that a warning can follow a result written in full.
template <typename Condition>
bool AnyOf(const Ipp32f* src, int len, Condition condition) {
    int count = 0;
    for (int i = 0; i < len; ++i)
        count += condition(src[i]) ? 1 : 0;
    return count > 0;
}

}  // namespace

IppStatus ippsCopy_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len) {
    return Map(pSrc, pDst, len, [](Ipp32f x) { return x; });
}

// The integer 0 becomes the fill value; argument checks happen in ippsSet_32f.
IppStatus ippsZero_32f(Ipp32f* pDst, int len) {
    return ippsSet_32f(0, pDst, len);
}

IppStatus ippsZero_64f(Ipp64f* pDst, int len) {
    if (const IppStatus status = CheckVectors(len, pDst)) return status;
    for (int i = 0; i < len; ++i)
        pDst[i] = 0;
    return ippStsNoErr;
}

IppStatus ippsSet_32f(Ipp32f val, Ipp32f* pDst, int len) {
    if (const IppStatus status = CheckVectors(len, pDst)) return status;
    for (int i = 0; i < len; ++i)
        pDst[i] = val;
    return ippStsNoErr;
}

IppStatus ippsAbs_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len) {
    return Map(pSrc, pDst, len, [](Ipp32f x) { return std::fabs(x); });
}

IppStatus ippsSqr_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len) {
    return Map(pSrc, pDst, len, [](Ipp32f x) { return x * x; });
}

IppStatus ippsSqr_32f_I(Ipp32f* pSrcDst, int len) {
    return ippsSqr_32f(pSrcDst, pSrcDst, len);
}

// Negative elements are a warning, not a failure: the whole vector is still processed, and they
// become NaN. For example {4, -1} gives {2, NaN} and ippStsSqrtNegArg.
IppStatus ippsSqrt_32f_I(Ipp32f* pSrcDst, int len) {
    // AnyOf checks nothing itself, so null and length must be ruled out before it reads.
    if (const IppStatus status = CheckVectors(len, pSrcDst)) return status;
    // Has to run before Map, which overwrites the inputs being tested. Minus zero and NaN do not
    // count as negative.
    const bool negative = AnyOf(pSrcDst, len, [](Ipp32f x) { return x < 0; });
    Map(pSrcDst, pSrcDst, len, [](Ipp32f x) { return std::sqrt(x); });
    return negative ? ippStsSqrtNegArg : ippStsNoErr;
}

// Writes the full result even when it warns: zeros become minus infinity and negative elements
// NaN.
IppStatus ippsLn_32f_I(Ipp32f* pSrcDst, int len) {
    if (const IppStatus status = CheckVectors(len, pSrcDst)) return status;
    const bool negative = AnyOf(pSrcDst, len, [](Ipp32f x) { return x < 0; });
    const bool zero = AnyOf(pSrcDst, len, [](Ipp32f x) { return x == 0; });
    Map(pSrcDst, pSrcDst, len, [](Ipp32f x) { return std::log(x); });
    // Only one warning can be returned and negative wins: {0, -1} reports ippStsLnNegArg, {0, 1}
    // reports ippStsLnZeroArg.
    if (negative) return ippStsLnNegArg;
    return zero ? ippStsLnZeroArg : ippStsNoErr;
}

IppStatus ippsExp_32f_I(Ipp32f* pSrcDst, int len) {
    return Map(pSrcDst, pSrcDst, len, [](Ipp32f x) { return std::exp(x); });
}

IppStatus ippsAdd_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len) {
    return Zip(pSrc1, pSrc2, pDst, len, [](Ipp32f a, Ipp32f b) { return a + b; });
}

// The first source is subtracted from the second: pSrc1 = {3} and pSrc2 = {10} give {7}. Swapping
// the operands would also flip ippsSub_32f_I.
IppStatus ippsSub_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len) {
    return Zip(pSrc1, pSrc2, pDst, len, [](Ipp32f a, Ipp32f b) { return b - a; });
}

IppStatus ippsMul_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len) {
    return Zip(pSrc1, pSrc2, pDst, len, [](Ipp32f a, Ipp32f b) { return a * b; });
}

// The first source is the divisor: pSrc1 = {2} and pSrc2 = {6} give {3}. A zero divisor yields
// infinity or NaN in its own element, and the rest are still computed.
IppStatus ippsDiv_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len) {
    if (const IppStatus status = CheckVectors(len, pSrc1, pSrc2, pDst)) return status;
    // Scanned before the division, because pDst may be the same array as pSrc1.
    const bool byZero = AnyOf(pSrc1, len, [](Ipp32f x) { return x == 0; });
    Zip(pSrc1, pSrc2, pDst, len, [](Ipp32f a, Ipp32f b) { return b / a; });
    return byZero ? ippStsDivByZero : ippStsNoErr;
}

IppStatus ippsAdd_32f_I(const Ipp32f* pSrc, Ipp32f* pSrcDst, int len) {
    return ippsAdd_32f(pSrc, pSrcDst, pSrcDst, len);
}

// Leaves pSrcDst - pSrc in pSrcDst, since pSrcDst is passed as the second source.
IppStatus ippsSub_32f_I(const Ipp32f* pSrc, Ipp32f* pSrcDst, int len) {
    return ippsSub_32f(pSrc, pSrcDst, pSrcDst, len);
}

IppStatus ippsMul_32f_I(const Ipp32f* pSrc, Ipp32f* pSrcDst, int len) {
    return ippsMul_32f(pSrc, pSrcDst, pSrcDst, len);
}

IppStatus ippsAddC_32f(const Ipp32f* pSrc, Ipp32f val, Ipp32f* pDst, int len) {
    return Map(pSrc, pDst, len, [val](Ipp32f x) { return x + val; });
}

IppStatus ippsSubC_32f(const Ipp32f* pSrc, Ipp32f val, Ipp32f* pDst, int len) {
    return Map(pSrc, pDst, len, [val](Ipp32f x) { return x - val; });
}

IppStatus ippsMulC_32f(const Ipp32f* pSrc, Ipp32f val, Ipp32f* pDst, int len) {
    return Map(pSrc, pDst, len, [val](Ipp32f x) { return x * val; });
}

// Unlike ippsDiv_32f, a zero divisor here is an error: the call stops and pDst stays untouched.
IppStatus ippsDivC_32f(const Ipp32f* pSrc, Ipp32f val, Ipp32f* pDst, int len) {
    // Checked ahead of val, so a null pointer or bad length is reported even when val is zero as
    // well.
    if (const IppStatus status = CheckVectors(len, pSrc, pDst)) return status;
    if (val == 0) return ippStsDivByZeroErr;
    return Map(pSrc, pDst, len, [val](Ipp32f x) { return x / val; });
}

IppStatus ippsAddC_32f_I(Ipp32f val, Ipp32f* pSrcDst, int len) {
    return ippsAddC_32f(pSrcDst, val, pSrcDst, len);
}

IppStatus ippsSubC_32f_I(Ipp32f val, Ipp32f* pSrcDst, int len) {
    return ippsSubC_32f(pSrcDst, val, pSrcDst, len);
}

IppStatus ippsMulC_32f_I(Ipp32f val, Ipp32f* pSrcDst, int len) {
    return ippsMulC_32f(pSrcDst, val, pSrcDst, len);
}

IppStatus ippsDivC_32f_I(Ipp32f val, Ipp32f* pSrcDst, int len) {
    return ippsDivC_32f(pSrcDst, val, pSrcDst, len);
}

// Subtracts first, then divides: x = 10, vSub = 4, vDiv = 3 gives 2. A zero vDiv is refused before
// anything is written.
IppStatus ippsNormalize_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len, Ipp32f vSub, Ipp32f vDiv) {
    if (const IppStatus status = CheckVectors(len, pSrc, pDst)) return status;
    if (vDiv == 0) return ippStsDivByZeroErr;
    return Map(pSrc, pDst, len, [vSub, vDiv](Ipp32f x) { return (x - vSub) / vDiv; });
}

// Clamps on one side. With level 2, ippCmpLess turns {1, 3} into {2, 3} and ippCmpGreater turns it
// into {1, 2}. NaN fails either comparison and passes through unchanged.
IppStatus ippsThreshold_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len, Ipp32f level, IppCmpOp relOp) {
    if (const IppStatus status = CheckVectors(len, pSrc, pDst)) return status;
    switch (relOp) {
        case ippCmpLess:
            return Map(pSrc, pDst, len, [level](Ipp32f x) { return x < level ? level : x; });
        case ippCmpGreater:
            return Map(pSrc, pDst, len, [level](Ipp32f x) { return x > level ? level : x; });
        // Other comparisons have no clamping meaning here and leave pDst unwritten.
        default:
            return ippStsBadArgErr;
    }
}
