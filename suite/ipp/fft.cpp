// Complex FFTs of power-of-two lengths over FFTW, in interleaved and split layouts, with the chosen scaling.
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

#include "suite/ipp/checks.h"
#include "suite/ipp/fft_plans.h"

namespace {

using jov::ipp::AnyNull;
using jov::ipp::CachedPlan;
using jov::ipp::PlanKey;

// Beyond this a single transform no longer fits a 32-bit element count of complex values.
constexpr int kMaxOrder = 27;
// Marks a live spec, so that a freed or foreign one is refused rather than used.
constexpr std::uint32_t kSpecMagic = 0x46465453;

enum class Direction { kForward, kInverse };

class FftSpec {
public:
    FftSpec(int order, int flag) : order_(order), flag_(flag) {}
    FftSpec(const FftSpec&) = delete;
    FftSpec& operator=(const FftSpec&) = delete;
    ~FftSpec() { magic_ = 0; }

    bool Valid() const { return magic_ == kSpecMagic; }
    int Length() const { return 1 << order_; }

    // The plan for this length, looked up once per kind of call and then kept here.
    fftwf_plan Plan(Direction direction, bool inPlace, bool aligned) const {
        const int sign = direction == Direction::kForward ? FFTW_FORWARD : FFTW_BACKWARD;
        std::atomic<fftwf_plan>& slot = plans_[(sign == FFTW_FORWARD ? 0 : 1) + (inPlace ? 2 : 0) + (aligned ? 4 : 0)];
        fftwf_plan plan = slot.load(std::memory_order_acquire);
        if (plan == nullptr) {
            plan = CachedPlan({.order = order_, .sign = sign, .inPlace = inPlace, .aligned = aligned});
            slot.store(plan, std::memory_order_release);
        }
        return plan;
    }

    // The factor that this direction's results are multiplied by.
    float Scale(Direction direction) const {
        switch (flag_) {
            case IPP_FFT_DIV_FWD_BY_N:
                return direction == Direction::kForward ? 1.0f / Length() : 1.0f;
            case IPP_FFT_DIV_INV_BY_N:
                return direction == Direction::kInverse ? 1.0f / Length() : 1.0f;
            case IPP_FFT_DIV_BY_SQRTN:
                return static_cast<float>(1 / std::sqrt(static_cast<double>(Length())));
            default:
                return 1.0f;
        }
    }

private:
    std::uint32_t magic_ = kSpecMagic;
    int order_;
    int flag_;
    mutable std::atomic<fftwf_plan> plans_[8] = {};
};

bool Aligned(const void* p) {
    return fftwf_alignment_of(static_cast<float*>(const_cast<void*>(p))) == 0;
}

void ScaleBy(float factor, float* values, int count) {
    if (factor == 1.0f) return;
    for (int i = 0; i < count; ++i)
        values[i] *= factor;
}

struct FftwDeleter {
    void operator()(void* p) const { fftwf_free(p); }
};

// A buffer of at least n aligned complex values, kept by the calling thread for its next transforms.
Ipp32fc* Scratch(int n) {
    thread_local std::unique_ptr<Ipp32fc[], FftwDeleter> buffer;
    thread_local int capacity = 0;
    if (capacity < n) {
        buffer.reset(static_cast<Ipp32fc*>(fftwf_malloc(sizeof(Ipp32fc) * static_cast<std::size_t>(n))));
        capacity = buffer ? n : 0;
    }
    return buffer.get();
}

template <typename Public>
IppStatus InitAlloc(Public** ppSpec, int order, int flag) {
    if (ppSpec == nullptr) return ippStsNullPtrErr;
    if (order < 0 || order > kMaxOrder) return ippStsFftOrderErr;
    if (flag != IPP_FFT_DIV_FWD_BY_N && flag != IPP_FFT_DIV_INV_BY_N && flag != IPP_FFT_DIV_BY_SQRTN &&
        flag != IPP_FFT_NODIV_BY_ANY)
        return ippStsFftFlagErr;
    auto* spec = new (std::nothrow) FftSpec(order, flag);
    if (spec == nullptr) return ippStsNoMemErr;
    *ppSpec = reinterpret_cast<Public*>(spec);
    return ippStsNoErr;
}

template <typename Public>
IppStatus Free(Public* pSpec) {
    if (pSpec == nullptr) return ippStsNullPtrErr;
    auto* spec = reinterpret_cast<FftSpec*>(pSpec);
    if (!spec->Valid()) return ippStsContextMatchErr;
    delete spec;
    return ippStsNoErr;
}

template <typename Public>
const FftSpec* Live(const Public* pSpec) {
    const auto* spec = reinterpret_cast<const FftSpec*>(pSpec);
    return spec->Valid() ? spec : nullptr;
}

IppStatus Interleaved(const Ipp32fc* src, Ipp32fc* dst, const IppsFFTSpec_C_32fc* pSpec, Direction direction) {
    if (AnyNull(src, dst, pSpec)) return ippStsNullPtrErr;
    const FftSpec* spec = Live(pSpec);
    if (spec == nullptr) return ippStsContextMatchErr;
    const fftwf_plan plan = spec->Plan(direction, src == dst, Aligned(src) && Aligned(dst));
    if (plan == nullptr) return ippStsNoMemErr;
    auto* in = reinterpret_cast<fftwf_complex*>(const_cast<Ipp32fc*>(src));  // out of place, FFTW keeps the input
    fftwf_execute_dft(plan, in, reinterpret_cast<fftwf_complex*>(dst));
    ScaleBy(spec->Scale(direction), &dst->re, 2 * spec->Length());
    return ippStsNoErr;
}

// FFTW executes a split plan on new arrays only if their real and imaginary parts lie as far apart as the planner's
// did, which a caller's arrays never promise; so split values go through an interleaved buffer of the thread's own.
IppStatus Split(const Ipp32f* srcRe, const Ipp32f* srcIm, Ipp32f* dstRe, Ipp32f* dstIm, const IppsFFTSpec_C_32f* pSpec,
                Direction direction) {
    if (AnyNull(srcRe, srcIm, dstRe, dstIm, pSpec)) return ippStsNullPtrErr;
    const FftSpec* spec = Live(pSpec);
    if (spec == nullptr) return ippStsContextMatchErr;
    const int n = spec->Length();
    Ipp32fc* work = Scratch(n);
    const fftwf_plan plan = spec->Plan(direction, true, true);
    if (work == nullptr || plan == nullptr) return ippStsNoMemErr;
    for (int i = 0; i < n; ++i)
        work[i] = {srcRe[i], srcIm[i]};
    auto* values = reinterpret_cast<fftwf_complex*>(work);
    fftwf_execute_dft(plan, values, values);
    const float factor = spec->Scale(direction);
    for (int i = 0; i < n; ++i) {
        dstRe[i] = work[i].re * factor;
        dstIm[i] = work[i].im * factor;
    }
    return ippStsNoErr;
}

}  // namespace

IppStatus ippsFFTInitAlloc_C_32f(IppsFFTSpec_C_32f** ppFFTSpec, int order, int flag, IppHintAlgorithm) {
    return InitAlloc(ppFFTSpec, order, flag);
}

IppStatus ippsFFTInitAlloc_C_32fc(IppsFFTSpec_C_32fc** ppFFTSpec, int order, int flag, IppHintAlgorithm) {
    return InitAlloc(ppFFTSpec, order, flag);
}

IppStatus ippsFFTFree_C_32f(IppsFFTSpec_C_32f* pFFTSpec) {
    return Free(pFFTSpec);
}

IppStatus ippsFFTFree_C_32fc(IppsFFTSpec_C_32fc* pFFTSpec) {
    return Free(pFFTSpec);
}

IppStatus ippsFFTFwd_CToC_32f(const Ipp32f* pSrcRe, const Ipp32f* pSrcIm, Ipp32f* pDstRe, Ipp32f* pDstIm,
                              const IppsFFTSpec_C_32f* pFFTSpec, Ipp8u*) {
    return Split(pSrcRe, pSrcIm, pDstRe, pDstIm, pFFTSpec, Direction::kForward);
}

IppStatus ippsFFTInv_CToC_32f(const Ipp32f* pSrcRe, const Ipp32f* pSrcIm, Ipp32f* pDstRe, Ipp32f* pDstIm,
                              const IppsFFTSpec_C_32f* pFFTSpec, Ipp8u*) {
    return Split(pSrcRe, pSrcIm, pDstRe, pDstIm, pFFTSpec, Direction::kInverse);
}

IppStatus ippsFFTFwd_CToC_32fc(const Ipp32fc* pSrc, Ipp32fc* pDst, const IppsFFTSpec_C_32fc* pFFTSpec, Ipp8u*) {
    return Interleaved(pSrc, pDst, pFFTSpec, Direction::kForward);
}

IppStatus ippsFFTInv_CToC_32fc(const Ipp32fc* pSrc, Ipp32fc* pDst, const IppsFFTSpec_C_32fc* pFFTSpec, Ipp8u*) {
    return Interleaved(pSrc, pDst, pFFTSpec, Direction::kInverse);
}

IppStatus ippsFFTFwd_CToC_32fc_I(Ipp32fc* pSrcDst, const IppsFFTSpec_C_32fc* pFFTSpec, Ipp8u*) {
    return Interleaved(pSrcDst, pSrcDst, pFFTSpec, Direction::kForward);
}

IppStatus ippsFFTInv_CToC_32fc_I(Ipp32fc* pSrcDst, const IppsFFTSpec_C_32fc* pFFTSpec, Ipp8u*) {
    return Interleaved(pSrcDst, pSrcDst, pFFTSpec, Direction::kInverse);
}
