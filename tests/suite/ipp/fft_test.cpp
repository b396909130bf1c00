// Complex FFTs against closed forms: a tone's bin, the scaling flags, round trips and Parseval, in both layouts.
#include "suite/ipp/jov_ipp.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Complex = std::complex<double>;

// The factors are stored as exponents, so that one row serves all sizes: the factor is pow(N,
// exponent). For N = 64, -1 gives 1/64 and -0.5 gives 1/8.
struct Scaling {
    int flag;
    double forward;  // the factor on the plain sums, as a power of N
    double inverse;
};

// An unscaled forward and inverse pair multiplies by N. The last three rows have exponents that
// add up to -1 and cancel it; the first leaves the factor N.
constexpr Scaling kScalings[] = {
    {IPP_FFT_NODIV_BY_ANY, 0, 0},
    {IPP_FFT_DIV_FWD_BY_N, -1, 0},
    {IPP_FFT_DIV_INV_BY_N, 0, -1},
    {IPP_FFT_DIV_BY_SQRTN, -0.5, -0.5},
};

// One transform in either layout, so that every case runs through both entry points. Offsetting the arrays by one
// element takes them off the SIMD alignment.
class Transform {
public:
    // The order is the base-2 logarithm of the length: order 5 gives 32 points. One of the two
    // specs is allocated, as split says, and the other stays null.
    Transform(int order, int flag, bool split) : n_(1 << order), split_(split) {
        const IppStatus status = split ? ippsFFTInitAlloc_C_32f(&splitSpec_, order, flag, ippAlgHintNone)
                                       : ippsFFTInitAlloc_C_32fc(&spec_, order, flag, ippAlgHintNone);
        // EXPECT and not ASSERT, because gtest's fatal assertions can't be used in constructors or
        // destructors.
        EXPECT_EQ(status, ippStsNoErr);
    }
    // Frees the spec that the constructor allocated, chosen by the same flag. The object owns it
    // through a raw pointer, so it must not be copied: two copies would free one spec twice.
    ~Transform() {
        const IppStatus status = split_ ? ippsFFTFree_C_32f(splitSpec_) : ippsFFTFree_C_32fc(spec_);
        EXPECT_EQ(status, ippStsNoErr);
    }

    // Narrows x to floats, transforms it and widens the result to doubles. x must hold at least n_
    // elements. The caller's x is never changed, even with inPlace, since the transform works on
    // copies.
    std::vector<Complex> Run(const std::vector<Complex>& x, bool inverse, bool inPlace = false, int offset = 0) const {
        std::vector<Complex> result(n_);
        if (split_) {
            // The offset elements in front are padding: with an offset of 1 the data starts one
            // float, 4 bytes, into the allocation.
            std::vector<Ipp32f> re(n_ + offset), im(n_ + offset), outRe(n_ + offset), outIm(n_ + offset);
            for (int i = 0; i < n_; ++i)
                re[offset + i] = x[i].real(), im[offset + i] = x[i].imag();
            // The split layout has no separate in-place function here: passing the sources as
            // destinations is what makes it in place.
            Ipp32f* dstRe = inPlace ? re.data() + offset : outRe.data() + offset;
            Ipp32f* dstIm = inPlace ? im.data() + offset : outIm.data() + offset;
            const auto call = inverse ? ippsFFTInv_CToC_32f : ippsFFTFwd_CToC_32f;
            EXPECT_EQ(call(re.data() + offset, im.data() + offset, dstRe, dstIm, splitSpec_, nullptr), ippStsNoErr);
            for (int i = 0; i < n_; ++i)
                result[i] = {dstRe[i], dstIm[i]};
        } else {
            std::vector<Ipp32fc> in(n_ + offset), out(n_ + offset);
            for (int i = 0; i < n_; ++i)
                in[offset + i] = {Ipp32f(x[i].real()), Ipp32f(x[i].imag())};
            Ipp32fc* src = in.data() + offset;
            // In place, dst is the same array as src, so the loop that reads the result serves
            // both cases.
            Ipp32fc* dst = inPlace ? src : out.data() + offset;
            if (inPlace)
                EXPECT_EQ((inverse ? ippsFFTInv_CToC_32fc_I : ippsFFTFwd_CToC_32fc_I)(src, spec_, nullptr),
                          ippStsNoErr);
            else
                EXPECT_EQ((inverse ? ippsFFTInv_CToC_32fc : ippsFFTFwd_CToC_32fc)(src, dst, spec_, nullptr),
                          ippStsNoErr);
            for (int i = 0; i < n_; ++i)
                result[i] = {dst[i].re, dst[i].im};
        }
        return result;
    }

private:
    int n_;
    bool split_;
    IppsFFTSpec_C_32fc* spec_ = nullptr;
    IppsFFTSpec_C_32f* splitSpec_ = nullptr;
};

// The analytic tone is a complex exponential with a single bin. The other is a real cosine, which
// is half the sum of two such exponentials and so appears at bin and at n - bin.
std::vector<Complex> Tone(int n, double amplitude, int bin, bool analytic) {
    std::vector<Complex> x(n);
    for (int i = 0; i < n; ++i) {
        const double phase = 2 * std::numbers::pi * bin * i / n;
        x[i] = analytic ? amplitude * std::polar(1.0, phase) : Complex(amplitude * std::cos(phase));
    }
    return x;
}

std::vector<Complex> Noise(int n) {
    std::vector<Complex> x(n);
    unsigned state = 12345;
    // A linear congruential generator that relies on unsigned arithmetic wrapping at 2^32;
    // dividing by 2^32 and subtracting 0.5 gives values from -0.5 up to, but not including, 0.5.
    // The seed is fixed, so every call with the same n returns the same noise.
    const auto next = [&state] { return (state = state * 1103515245u + 12345u) / 4294967296.0 - 0.5; };
    for (auto& value : x)
        value = {next(), next()};
    // The braces evaluate the two draws from left to right, so the real part always comes first
    // and the sequence is repeatable.
    return x;
}

TEST(Fft, ACosineTonePutsHalfNTimesItsAmplitudeInItsBins) {
    for (const bool split : {false, true})
        for (const auto& [flag, forward, inverse] : kScalings)
            for (const int order : {6, 16}) {
                const int n = 1 << order;
                // Keeps the bin away from 0 and n/2, where the two peaks would fall together. For
                // n = 64 the peaks are at 11 and 53.
                const int bin = n / 8 + 3;
                // For n = 64 and amplitude 3 this is 96 without scaling, 1.5 when divided by N and
                // 12 when divided by sqrt(N).
                const double expected = n / 2.0 * 3.0 * std::pow(n, forward);
                const auto spectrum = Transform(order, flag, split).Run(Tone(n, 3.0, bin, false), false);
                for (int k = 0; k < n; ++k) {
                    const double want = k == bin || k == n - bin ? expected : 0;
                    // The difference is complex, so a wrong phase fails as well as a wrong size.
                    // The tolerance grows with the peak and is 1/5000 of it under every flag.
                    ASSERT_NEAR(std::abs(spectrum[k] - want), 0, 1e-4 * n * 3.0 * std::pow(n, forward))
                        << "order " << order << " flag " << flag << " split " << split << " bin " << k;
                }
            }
}

TEST(Fft, ForwardUsesTheNegativeExponent) {
    // exp(+2 pi i k n / N) lands in bin k, not N - k; the inverse of a lone bin is that exponential.
    for (const bool split : {false, true}) {
        // A cosine has equal peaks at 3 and 29 and can't tell the sign of the exponent, so the
        // tone has to be analytic.
        const auto spectrum = Transform(5, IPP_FFT_NODIV_BY_ANY, split).Run(Tone(32, 1.0, 3, true), false);
        EXPECT_NEAR(spectrum[3].real(), 32, 1e-4);
        EXPECT_NEAR(std::abs(spectrum[29]), 0, 1e-4);
        std::vector<Complex> lone(32);
        lone[3] = 1;
        const auto signal = Transform(5, IPP_FFT_NODIV_BY_ANY, split).Run(lone, true);
        for (int i = 0; i < 32; ++i)
            ASSERT_NEAR(std::abs(signal[i] - Tone(32, 1.0, 3, true)[i]), 0, 1e-5);
    }
}

TEST(Fft, RoundTripReturnsTheInputTimesTheCombinedScale) {
    for (const bool split : {false, true})
        for (const bool inPlace : {false, true})
            for (const int offset : {0, 1})
                for (const auto& [flag, forward, inverse] : kScalings)
                    for (const int order : {0, 1, 2, 3, 10}) {
                        // Order 0 is a single point, which every flag must return unchanged, as
                        // every power of 1 is 1.
                        const int n = 1 << order;
                        const Transform transform(order, flag, split);
                        const auto x = Noise(n);
                        // The inner Run returns its own vector before the outer one starts, so the
                        // two passes share the spec but no sample buffers.
                        const auto back =
                            transform.Run(transform.Run(x, false, inPlace, offset), true, inPlace, offset);
                        // For n = 1024 this is 1024 without division and 1 for the other flags.
                        const double scale = std::pow(n, 1 + forward + inverse);
                        for (int i = 0; i < n; ++i)
                            ASSERT_NEAR(std::abs(back[i] - scale * x[i]), 0, 1e-5 * scale * (order + 1))
                                << "order " << order << " flag " << flag << " split " << split << " in place "
                                << inPlace << " offset " << offset;
                    }
}

TEST(Fft, ParsevalHolds) {
    const int n = 1 << 12;
    const auto x = Noise(n);
    // Without scaling, the squared magnitudes of the spectrum add up to N times those of the
    // signal, hence the division by n below. std::norm is already the squared magnitude.
    const auto spectrum = Transform(12, IPP_FFT_NODIV_BY_ANY, false).Run(x, false);
    double time = 0, frequency = 0;
    for (int i = 0; i < n; ++i)
        time += std::norm(x[i]), frequency += std::norm(spectrum[i]);
    EXPECT_NEAR(frequency / n, time, 1e-5 * time);
}

TEST(Fft, ThreadsPlanningTheSameSizesAtOnceAllGetTheirTone) {
    // Orders no other test uses, so that the plans are made here, by racing threads.
    std::vector<int> errors(8);
    std::vector<std::thread> threads;
    threads.reserve(8);
    // Each thread counts in its own element of errors, and the vector isn't resized while they
    // run, so no lock is needed. t is captured by value because the loop goes on changing it.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t, &errors] {
            // Four threads plan 128 points while the other four plan 256, so equal and different
            // sizes meet.
            const int order = 7 + t % 2;
            const int n = 1 << order;
            IppsFFTSpec_C_32fc* spec = nullptr;
            if (ippsFFTInitAlloc_C_32fc(&spec, order, IPP_FFT_DIV_FWD_BY_N, ippAlgHintNone) != ippStsNoErr) {
                ++errors[t];
                return;
            }
            std::vector<Ipp32fc> x(n), spectrum(n);
            for (int i = 0; i < n; ++i)
                x[i] = {static_cast<Ipp32f>(std::cos(2 * std::numbers::pi * 5 * i / n)), 0};
            if (ippsFFTFwd_CToC_32fc(x.data(), spectrum.data(), spec, nullptr) != ippStsNoErr) ++errors[t];
            for (int k = 0; k < n; ++k) {
                // A cosine of amplitude 1 gives n/2 in two bins, and the division by N makes that
                // 0.5. With n = 128 the bins are 5 and 123.
                const double want = k == 5 || k == n - 5 ? 0.5 : 0;
                if (std::abs(spectrum[k].re - want) > 1e-5 || std::abs(spectrum[k].im) > 1e-5) ++errors[t];
            }
            ippsFFTFree_C_32fc(spec);
        });
    // errors may be read only after every join, which also makes the threads' counts visible here.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(errors, std::vector<int>(8, 0));
}

TEST(Fft, RefusesBadOrdersAndFlags) {
    IppsFFTSpec_C_32fc* spec = nullptr;
    EXPECT_EQ(ippsFFTInitAlloc_C_32fc(&spec, -1, IPP_FFT_NODIV_BY_ANY, ippAlgHintNone), ippStsFftOrderErr);
    EXPECT_EQ(ippsFFTInitAlloc_C_32fc(&spec, 28, IPP_FFT_NODIV_BY_ANY, ippAlgHintNone), ippStsFftOrderErr);
    EXPECT_EQ(ippsFFTInitAlloc_C_32fc(&spec, 4, 3, ippAlgHintNone), ippStsFftFlagErr);
    // A refused plan leaves the caller's pointer as it was, so there is nothing to free.
    EXPECT_EQ(spec, nullptr);
    EXPECT_EQ(ippsFFTInitAlloc_C_32fc(nullptr, 4, IPP_FFT_NODIV_BY_ANY, ippAlgHintNone), ippStsNullPtrErr);
    EXPECT_EQ(ippsFFTFree_C_32fc(nullptr), ippStsNullPtrErr);
}

TEST(ComplexVectors, PackPolarPowerAndProduct) {
    // The inputs are 3+4i and -2i, with magnitudes 5 and 2 and powers 25 and 4. Such small whole
    // numbers are exact in floats, so the powers can be compared for equality.
    const std::vector<Ipp32f> re = {3, 0}, im = {4, -2};
    std::vector<Ipp32fc> packed(2), onlyRe(2);
    EXPECT_EQ(ippsRealToCplx_32f(re.data(), im.data(), packed.data(), 2), ippStsNoErr);
    // A null imaginary source is allowed and stands for zeros.
    EXPECT_EQ(ippsRealToCplx_32f(re.data(), nullptr, onlyRe.data(), 2), ippStsNoErr);
    EXPECT_EQ(onlyRe[0].im, 0);

    std::vector<Ipp32f> power(2), magnitude(2), phase(2), backRe(2), backIm(2);
    EXPECT_EQ(ippsPowerSpectr_32fc(packed.data(), power.data(), 2), ippStsNoErr);
    EXPECT_EQ(power, (std::vector<Ipp32f>{25, 4}));
    EXPECT_EQ(ippsCartToPolar_32f(re.data(), im.data(), magnitude.data(), phase.data(), 2), ippStsNoErr);
    EXPECT_FLOAT_EQ(magnitude[0], 5);
    EXPECT_FLOAT_EQ(phase[1], -std::numbers::pi_v<float> / 2);
    EXPECT_EQ(ippsPolarToCart_32f(magnitude.data(), phase.data(), backRe.data(), backIm.data(), 2), ippStsNoErr);
    EXPECT_NEAR(backRe[0], 3, 1e-6);
    EXPECT_NEAR(backIm[1], -2, 1e-6);

    std::vector<Ipp32fc> product(2);
    EXPECT_EQ(ippsMul_32fc(packed.data(), packed.data(), product.data(), 2), ippStsNoErr);  // (3+4i)^2 = -7+24i
    EXPECT_EQ(product[0].re, -7);
    EXPECT_EQ(product[0].im, 24);
    EXPECT_EQ(ippsCplxToReal_32fc(product.data(), backRe.data(), backIm.data(), 2), ippStsNoErr);
    // The second product is (-2i)^2 = -4, with no imaginary part.
    EXPECT_EQ(backRe[1], -4);
    EXPECT_EQ(backIm[1], 0);
}

}  // namespace
