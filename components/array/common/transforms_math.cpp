// Fourier transforms, the analytic-signal envelope and the cartesian and polar forms of complex arrays.
#include "components/array/common/transforms_math.h"

#include "suite/ipp/jov_ipp.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <vector>

namespace jov::array {

namespace {

struct RealSpecFree {
    void operator()(IppsFFTSpec_C_32f* spec) const { ippsFFTFree_C_32f(spec); }
};
struct ComplexSpecFree {
    void operator()(IppsFFTSpec_C_32fc* spec) const { ippsFFTFree_C_32fc(spec); }
};
using RealSpec = std::unique_ptr<IppsFFTSpec_C_32f, RealSpecFree>;
using ComplexSpec = std::unique_ptr<IppsFFTSpec_C_32fc, ComplexSpecFree>;

RealSpec MakeRealSpec(int order, int flag) {
    IppsFFTSpec_C_32f* spec = nullptr;
    if (ippsFFTInitAlloc_C_32f(&spec, order, flag, ippAlgHintNone) != ippStsNoErr) return nullptr;
    return RealSpec(spec);
}

ComplexSpec MakeComplexSpec(int order, int flag) {
    IppsFFTSpec_C_32fc* spec = nullptr;
    if (ippsFFTInitAlloc_C_32fc(&spec, order, flag, ippAlgHintNone) != ippStsNoErr) return nullptr;
    return ComplexSpec(spec);
}

int Len(std::size_t n) {
    return static_cast<int>(n);
}

}  // namespace

int FloorLog2(std::size_t n) {
    return n == 0 ? 0 : static_cast<int>(std::bit_width(n)) - 1;
}

std::size_t ForwardFourier(std::span<const float> x, std::span<float> re, std::span<float> im) {
    const std::size_t n = x.size();
    if (n < 2) return 0;
    int order = FloorLog2(n);
    if ((std::size_t{1} << order) < n) ++order;
    const std::size_t length = std::size_t{1} << order;
    const RealSpec spec = MakeRealSpec(order, IPP_FFT_DIV_INV_BY_N);
    if (spec == nullptr) return 0;

    std::vector<float> sourceRe(length, 0.0f), sourceIm(length, 0.0f), resultRe(length), resultIm(length);
    std::copy(x.begin(), x.end(), sourceRe.begin());
    if (ippsFFTFwd_CToC_32f(sourceRe.data(), sourceIm.data(), resultRe.data(), resultIm.data(), spec.get(), nullptr) !=
        ippStsNoErr)
        return 0;
    const std::size_t half = length / 2;
    std::copy_n(resultRe.begin(), std::min(half, re.size()), re.begin());
    std::copy_n(resultIm.begin(), std::min(half, im.size()), im.begin());
    return half;
}

std::size_t InverseFourier(std::span<const float> re, std::span<const float> im, std::span<float> out) {
    const std::size_t m = std::min(re.size(), im.size());
    if (m == 0) return 0;
    const int order = FloorLog2(m);
    const std::size_t half = std::size_t{1} << order;
    const std::size_t length = 2 * half;
    const ComplexSpec spec = MakeComplexSpec(order + 1, IPP_FFT_DIV_FWD_BY_N);
    if (spec == nullptr) return 0;

    // The upper half of the work stays zero.
    std::vector<Ipp32fc> work(length, Ipp32fc{0.0f, 0.0f});
    ippsRealToCplx_32f(re.data(), im.data(), work.data(), Len(half));
    if (ippsFFTInv_CToC_32fc_I(work.data(), spec.get(), nullptr) != ippStsNoErr) return 0;
    const std::size_t kept = std::min(length, out.size());
    for (std::size_t i = 0; i < kept; ++i)
        out[i] = work[i].re;
    return length;
}

std::size_t Envelope(std::span<const float> x, std::span<float> out) {
    const std::size_t n = x.size();
    if (n <= 10) return 0;
    const int order = FloorLog2(n) + 1;
    const std::size_t length = std::size_t{1} << order;
    const ComplexSpec spec = MakeComplexSpec(order, IPP_FFT_DIV_INV_BY_N);
    if (spec == nullptr) return 0;

    std::vector<Ipp32fc> z(length, Ipp32fc{0.0f, 0.0f});
    ippsRealToCplx_32f(x.data(), nullptr, z.data(), Len(n));
    if (ippsFFTFwd_CToC_32fc_I(z.data(), spec.get(), nullptr) != ippStsNoErr) return 0;
    // One-sided spectrum: DC and Nyquist once, positive frequencies twice, negative ones not at all.
    const std::size_t nyquist = length / 2;
    for (std::size_t k = 1; k < nyquist; ++k) {
        z[k].re *= 2.0f;
        z[k].im *= 2.0f;
    }
    std::fill(z.begin() + static_cast<std::ptrdiff_t>(nyquist) + 1, z.end(), Ipp32fc{0.0f, 0.0f});
    if (ippsFFTInv_CToC_32fc_I(z.data(), spec.get(), nullptr) != ippStsNoErr) return 0;

    const int kept = Len(std::min(n, out.size()));
    if (kept > 0) {
        ippsPowerSpectr_32fc(z.data(), out.data(), kept);
        ippsSqrt_32f_I(out.data(), kept);
    }
    return n;
}

std::size_t CartesianToPolar(std::span<const float> re, std::span<const float> im, std::span<float> magnitude,
                             std::span<float> phase) {
    const std::size_t m = std::min(re.size(), im.size());
    const std::size_t kept = std::min({m, magnitude.size(), phase.size()});
    if (kept > 0) ippsCartToPolar_32f(re.data(), im.data(), magnitude.data(), phase.data(), Len(kept));
    return m;
}

std::size_t PolarToCartesian(std::span<const float> magnitude, std::span<const float> phase, std::span<float> re,
                             std::span<float> im) {
    const std::size_t m = std::min(magnitude.size(), phase.size());
    const std::size_t kept = std::min({m, re.size(), im.size()});
    if (kept > 0) ippsPolarToCart_32f(magnitude.data(), phase.data(), re.data(), im.data(), Len(kept));
    return m;
}

}  // namespace jov::array
