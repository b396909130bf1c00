// Cross-correlation of two real vectors over a range of lags: summed directly when short, through FFTs when long.
#include <algorithm>
#include <new>
#include <vector>

#include "suite/ipp/checks.h"

namespace {

// Above this many products the transforms are cheaper than the sums.
constexpr long long kDirectLimit = 1LL << 20;
constexpr int kMaxOrder = 27;

void Direct(const Ipp32f* a, int aLen, const Ipp32f* b, int bLen, Ipp32f* dst, int dstLen, int lowLag) {
    for (int n = 0; n < dstLen; ++n) {
        const long long lag = static_cast<long long>(n) + lowLag;
        // Only the products where both factors lie inside their vectors.
        const long long first = std::max(0LL, -lag);
        const long long last = std::min<long long>(aLen, bLen - lag);
        double sum = 0;
#pragma omp simd reduction(+ : sum)
        for (long long i = first; i < last; ++i)
            sum += a[i] * b[i + lag];
        dst[n] = static_cast<Ipp32f>(sum);
    }
}

class Spec {
public:
    explicit Spec(int order) { status_ = ippsFFTInitAlloc_C_32fc(&spec_, order, IPP_FFT_DIV_INV_BY_N, ippAlgHintNone); }
    Spec(const Spec&) = delete;
    Spec& operator=(const Spec&) = delete;
    ~Spec() {
        if (spec_ != nullptr) ippsFFTFree_C_32fc(spec_);
    }
    IppStatus status() const { return status_; }
    const IppsFFTSpec_C_32fc* get() const { return spec_; }

private:
    IppsFFTSpec_C_32fc* spec_ = nullptr;
    IppStatus status_;
};

// The correlation at lag m is the inverse transform of conj(A) B at m modulo the length, which holds every lag
// from -(aLen - 1) to bLen - 1 without overlap; outside those the vectors do not meet.
IppStatus ByTransforms(const Ipp32f* a, int aLen, const Ipp32f* b, int bLen, Ipp32f* dst, int dstLen, int lowLag) {
    int order = 0;
    while ((1LL << order) < static_cast<long long>(aLen) + bLen - 1)
        ++order;
    if (order > kMaxOrder) return ippStsNoMemErr;
    const Spec spec(order);
    if (spec.status() != ippStsNoErr) return spec.status();
    const std::size_t size = std::size_t{1} << order;
    std::vector<Ipp32fc> first(size, Ipp32fc{0, 0});
    std::vector<Ipp32fc> second(size, Ipp32fc{0, 0});
    for (int i = 0; i < aLen; ++i)
        first[i].re = a[i];
    for (int i = 0; i < bLen; ++i)
        second[i].re = b[i];
    if (const IppStatus status = ippsFFTFwd_CToC_32fc_I(first.data(), spec.get(), nullptr)) return status;
    if (const IppStatus status = ippsFFTFwd_CToC_32fc_I(second.data(), spec.get(), nullptr)) return status;
    for (std::size_t k = 0; k < size; ++k) {
        const Ipp32fc x = first[k];
        const Ipp32fc y = second[k];
        first[k] = {x.re * y.re + x.im * y.im, x.re * y.im - x.im * y.re};
    }
    if (const IppStatus status = ippsFFTInv_CToC_32fc_I(first.data(), spec.get(), nullptr)) return status;
    const long long mask = static_cast<long long>(size) - 1;
    for (int n = 0; n < dstLen; ++n) {
        const long long lag = static_cast<long long>(n) + lowLag;
        dst[n] = lag > -aLen && lag < bLen ? first[lag & mask].re : 0.0f;
    }
    return ippStsNoErr;
}

}  // namespace

IppStatus ippsCrossCorr_32f(const Ipp32f* pSrc1, int src1Len, const Ipp32f* pSrc2, int src2Len, Ipp32f* pDst,
                            int dstLen, int lowLag) {
    if (jov::ipp::AnyNull(pSrc1, pSrc2, pDst)) return ippStsNullPtrErr;
    if (src1Len < 1 || src2Len < 1 || dstLen < 1) return ippStsSizeErr;
    if (static_cast<long long>(std::min(src1Len, src2Len)) * dstLen <= kDirectLimit) {
        Direct(pSrc1, src1Len, pSrc2, src2Len, pDst, dstLen, lowLag);
        return ippStsNoErr;
    }
    try {
        return ByTransforms(pSrc1, src1Len, pSrc2, src2Len, pDst, dstLen, lowLag);
    } catch (const std::bad_alloc&) {
        return ippStsNoMemErr;
    }
}
