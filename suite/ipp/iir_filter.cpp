// IIR filtering in transposed direct form II, computed in double, with the delay line kept between blocks.
#include <cstdint>
#include <new>
#include <vector>

#include "suite/ipp/checks.h"

namespace {

// Filter and Free refuse a state whose filter does not hold this value.
constexpr std::uint32_t kStateMagic = 0x49495253;

// One filter with its coefficients and delay line. Each Run continues from where the previous one
// stopped, so a signal cut into blocks gives the same output as in one call, provided the blocks
// come in order.
class IirFilter {
public:
    // Taps are b0..bN then a0..aN; a0 must not be zero.
    template <typename T>
    IirFilter(const T* taps, int order, const T* delayLine) : b_(order + 1), a_(order + 1), z_(order, 0.0) {
        // Dividing by a0 makes the leading feedback coefficient 1, which is why Run never uses
        // a_[0]. InitAlloc rejects a zero a0 beforehand.
        const double a0 = taps[order + 1];
        for (int i = 0; i <= order; ++i) {
            b_[i] = taps[i] / a0;
            a_[i] = taps[order + 1 + i] / a0;
        }
        // Without a delay line the filter starts from rest, with z_ at zero.
        if (delayLine != nullptr)
            for (int i = 0; i < order; ++i)
                z_[i] = delayLine[i];
    }
    IirFilter(const IirFilter&) = delete;
    IirFilter& operator=(const IirFilter&) = delete;
    ~IirFilter() { magic_ = 0; }

    bool Valid() const { return magic_ == kStateMagic; }

    // With b = {1, 0} and a = {1, -0.5}, the input 1, 0 gives 1, 0.5: the first step leaves 0.5 in
    // z_[0], which the second adds to its output.
    template <typename T>
    void Run(const T* src, T* dst, int len) {
        // Needs an order of at least 1, which InitAlloc enforces; an empty z_ would make this wrap
        // around.
        const std::size_t last = z_.size() - 1;
        for (int n = 0; n < len; ++n) {
            // Read before dst[n] is written, which lets the _I functions pass one array as both.
            const double x = src[n];
            const double y = b_[0] * x + z_[0];
            // Must go upwards: each entry takes the next one's value from the previous sample,
            // before that is replaced.
            for (std::size_t i = 0; i < last; ++i)
                z_[i] = b_[i + 1] * x - a_[i + 1] * y + z_[i + 1];
            z_[last] = b_[last + 1] * x - a_[last + 1] * y;
            // Only the output is narrowed to T; the recursion keeps the double y, so float
            // rounding does not feed back.
            dst[n] = static_cast<T>(y);
        }
    }

private:
    std::uint32_t magic_ = kStateMagic;
    // b_ and a_ hold order + 1 normalised coefficients, z_ holds order delays.
    std::vector<double> b_;
    std::vector<double> a_;
    std::vector<double> z_;
};

// On success the caller owns the state and releases it through the matching Free function. On
// failure *ppState is not assigned.
template <typename State, typename T>
IppStatus InitAlloc(State** ppState, const T* pTaps, int order, const T* pDlyLine) {
    if (ppState == nullptr || pTaps == nullptr) return ippStsNullPtrErr;
    if (order < 1) return ippStsIIROrderErr;
    if (pTaps[order + 1] == 0) return ippStsDivByZeroErr;
    try {
        *ppState = new State{IirFilter(pTaps, order, pDlyLine)};
    } catch (const std::bad_alloc&) {
        return ippStsNoMemErr;
    }
    return ippStsNoErr;
}

template <typename State>
IppStatus Free(State* pState) {
    if (pState == nullptr) return ippStsNullPtrErr;
    if (!pState->filter.Valid()) return ippStsContextMatchErr;
    delete pState;
    return ippStsNoErr;
}

// pState goes through the same null check as the vectors, so it is known to be non-null before its
// filter is examined.
template <typename State, typename T>
IppStatus Filter(const T* src, T* dst, int len, State* pState) {
    if (const IppStatus status = jov::ipp::CheckVectors(len, src, dst, pState)) return status;
    if (!pState->filter.Valid()) return ippStsContextMatchErr;
    pState->filter.Run(src, dst, len);
    return ippStsNoErr;
}

}  // namespace

// Separate types keep float and double states apart at compile time, although both wrap the same
// double-precision filter.
struct IppsIIRState_32f {
    IirFilter filter;
};

struct IppsIIRState_64f {
    IirFilter filter;
};

IppStatus ippsIIRInitAlloc_32f(IppsIIRState_32f** ppState, const Ipp32f* pTaps, int order, const Ipp32f* pDlyLine) {
    return InitAlloc(ppState, pTaps, order, pDlyLine);
}

IppStatus ippsIIRInitAlloc_64f(IppsIIRState_64f** ppState, const Ipp64f* pTaps, int order, const Ipp64f* pDlyLine) {
    return InitAlloc(ppState, pTaps, order, pDlyLine);
}

IppStatus ippsIIRFree_32f(IppsIIRState_32f* pState) {
    return Free(pState);
}

IppStatus ippsIIRFree_64f(IppsIIRState_64f* pState) {
    return Free(pState);
}

IppStatus ippsIIR_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len, IppsIIRState_32f* pState) {
    return Filter(pSrc, pDst, len, pState);
}

IppStatus ippsIIR_32f_I(Ipp32f* pSrcDst, int len, IppsIIRState_32f* pState) {
    return Filter(pSrcDst, pSrcDst, len, pState);
}

IppStatus ippsIIR_64f_I(Ipp64f* pSrcDst, int len, IppsIIRState_64f* pState) {
    return Filter(pSrcDst, pSrcDst, len, pState);
}
