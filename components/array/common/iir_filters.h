// The IIR block filters: pass-through, differentiators and trapezoid integrators, the DC remover, Butterworth
// low-pass and high-pass with an order chosen from the cut-off, the band of two such halves, and the integration
// chain of DC removers and integrators.
//
// Each filter keeps its delay line from one block to the next, so consecutive blocks are filtered as one stream; only
// a new design or Reset starts from rest. A filter reads the sampling rate through a pointer to a value its user
// owns, at every design, so a changed rate takes effect at the next design or Reset.
//
// The family is a template on the sample type; `Rules` holds what a precision's designs differ in (the lowest
// cut-off, the automatic order, the integrators' taps). The single-precision family is the one with the plain names
// below; another set of rules instantiates the templates of iir_filters_impl.h in a source of its own.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace jov::array {

// Filter kinds, one namespace for the whole family.
namespace iir {
inline constexpr int kPassThrough = 0;
inline constexpr int kNoDc = 1;
inline constexpr int kFirstDerivative = 2;
inline constexpr int kSecondDerivative = 3;
inline constexpr int kIntegral = 4;
inline constexpr int kIntegral9807 = 5;
inline constexpr int kIntegral1000 = 6;
inline constexpr int kLowPass = 13;
inline constexpr int kHighPass = 14;
inline constexpr int kBandPass = 15;
inline constexpr int kBandStop = 16;
inline constexpr int kNone = 20;
}  // namespace iir

// The design rules of the single-precision family.
struct SinglePrecisionIirRules {
    static constexpr int kMaxOrder = 10;
    // b0 and b1 of the trapezoid integrators of kinds 4, 5 and 6, before their division by the rate.
    static constexpr float kIntegrators[3][2] = {{0.5f, 0.5f}, {4903.5f, 4903.5f}, {500.0f, 500.0f}};
    // The lowest cut-off a low-pass or high-pass is designed for, which is also its distance below half the rate.
    template <class T>
    static T LowestCutoff(T fs) {
        const T a = fs / T(25000), b = T(0.2f) / fs;
        return a > b ? a : b;
    }
    // The Butterworth order for a relative cut-off r (cut-off / rate).
    template <class T>
    static int Order(T r) {
        const T c = r > T(0.25f) ? T(0.5f) - r : r;
        if (c > T(0.2f)) return 10;
        if (c > T(0.1f)) return 8;
        if (c > T(0.05f)) return 6;
        if (c > T(0.01f)) return 4;
        return 2;
    }
};

template <class Sample>
struct IirState;  // the signal-processing library's state for one precision

template <class Sample, class Rules = SinglePrecisionIirRules>
class CCustomIirFiltrT {
public:
    CCustomIirFiltrT();
    virtual ~CCustomIirFiltrT();
    CCustomIirFiltrT(const CCustomIirFiltrT&) = delete;
    CCustomIirFiltrT& operator=(const CCustomIirFiltrT&) = delete;

    // Binds the rate; true when it is above 0.
    virtual bool SetSampleRate(const Sample* rate);
    // The base knows only kind 20, which it records without designing.
    virtual bool SetFilter(int kind, Sample frequency);
    // One block through the state; false, with `dst` untouched, while the filter is not usable.
    virtual bool Filtration(const Sample* src, Sample* dst, int n);
    virtual bool Filtration(Sample* data, int n);
    // The last design again, with the current rate and an empty delay line.
    virtual bool Reset();

    bool Valid() const { return valid_; }
    int Kind() const { return kind_; }
    // The cut-off as the last low-pass or high-pass design clamped it; 0 for other kinds.
    Sample Frequency() const { return frequency_; }

protected:
    Sample Rate() const { return rate_ != nullptr ? *rate_ : Sample(0); }
    // Replaces the state by one made from `taps` (b0..bN, a0..aN) with an empty delay line; false when that failed.
    bool MakeState(const Sample* taps, int order);

    std::unique_ptr<IirState<Sample>> state_;
    bool valid_ = false;
    int kind_ = 0;
    Sample frequency_ = 0;
    const Sample* rate_ = nullptr;
};

// Butterworth low-pass (kind 13) or high-pass (kind 14), of the order the relative cut-off calls for.
template <class Sample, class Rules = SinglePrecisionIirRules>
class CIirFiltrInternalT : public CCustomIirFiltrT<Sample, Rules> {
public:
    bool SetFilter(int kind, Sample frequency) override;
    int Order() const { return order_; }
    // Without the automatic order every design is of order 2.
    void SetAutomaticOrder(bool on) { automaticOrder_ = on; }

private:
    int order_ = 0;
    bool automaticOrder_ = true;
};

// Fixed coefficients: pass-through (0), first and second derivative (2, 3), trapezoid integration (4) and the
// same times 9807 (5) or 1000 (6); the frequency is not used.
template <class Sample, class Rules = SinglePrecisionIirRules>
class CIirFiltrSimpleT : public CCustomIirFiltrT<Sample, Rules> {
public:
    bool SetFilter(int kind, Sample frequency) override;
};

// The DC remover: two cascaded second-order Butterworth high-pass sections at 0.2 Hz, computed in double.
template <class Sample, class Rules = SinglePrecisionIirRules>
class CIirFiltrNoDCT : public CCustomIirFiltrT<Sample, Rules> {
public:
    CIirFiltrNoDCT();
    ~CIirFiltrNoDCT() override;

    // Only kind 1.
    virtual bool Init(int kind);
    bool Filtration(const Sample* src, Sample* dst, int n) override;
    bool Filtration(Sample* data, int n) override;
    bool Reset() override;

private:
    bool Design();

    std::unique_ptr<IirState<double>> sections_[2];
    std::vector<double> scratch_;
};

// Band-pass (upper above lower) or band-stop made of a high-pass half at the lower frequency and a low-pass half at
// the upper one; a half is on when its frequency is above 0.
template <class Sample, class Rules = SinglePrecisionIirRules>
class CIirFiltrBandT {
public:
    using Half = CIirFiltrInternalT<Sample, Rules>;

    virtual ~CIirFiltrBandT() = default;
    // Makes both halves and binds them to the rate; without halves every later design and filtering fails.
    virtual bool SetSampleRate(const Sample* rate);
    bool SetBand(Sample lower, Sample upper);
    // Always a band-pass, whichever frequency is the higher: the detectors' designs.
    bool Init(Sample lower, Sample upper);
    bool Filtration(const Sample* src, Sample* dst, int n);
    bool Filtration(Sample* data, int n);

    int Kind() const { return kind_; }
    Half* HighPass() const { return highPass_.get(); }
    Half* LowPass() const { return lowPass_.get(); }

private:
    bool Design(Sample lower, Sample upper);

    int kind_ = iir::kBandPass;
    std::vector<Sample> scratch_;  // band-stop only; grows, never shrinks
    std::unique_ptr<Half> highPass_;
    std::unique_ptr<Half> lowPass_;
    bool highPassOn_ = false;
    bool lowPassOn_ = false;
    bool designed_ = false;
};

// The integration chain: DC removal, integration, DC removal, and so on, with one DC remover more than integrators.
// Single integration is 2 removers and 1 integrator, double integration 3 and 2.
template <class Sample, class Rules = SinglePrecisionIirRules>
class CIirFiltrSmartIntT {
public:
    using Integrator = CIirFiltrSimpleT<Sample, Rules>;
    using Remover = CIirFiltrNoDCT<Sample, Rules>;

    virtual ~CIirFiltrSmartIntT() { Destroy(); }
    virtual bool SetSampleRate(const Sample* rate);

    // The counts that Create makes.
    void SetCounts(int removers, int integrators);
    // Makes the removers (each designed) and the integrators (the second, if any, designed as kind 4); true when
    // every step succeeded. All objects are made even after a failure.
    bool Create();
    void Destroy();
    // Destroy, the counts, Create, and the first integrator designed as kind 4; the chain is usable when all of
    // that succeeded.
    bool Build(int removers, int integrators);
    // Marks the chain unusable; its objects stay.
    void Invalidate() { valid_ = false; }

    bool Filtration(const Sample* src, Sample* dst, int n);
    bool Reset();
    bool Valid() const { return valid_; }

private:
    bool valid_ = false;
    std::vector<std::unique_ptr<Integrator>> integrators_;
    std::vector<std::unique_ptr<Remover>> removers_;
    int removerCount_ = 0;
    int integratorCount_ = 0;
    const Sample* rate_ = nullptr;
};

#define JOV_IIR_FAMILY(Sample)                                                 \
    extern template class CCustomIirFiltrT<Sample, SinglePrecisionIirRules>;   \
    extern template class CIirFiltrInternalT<Sample, SinglePrecisionIirRules>; \
    extern template class CIirFiltrSimpleT<Sample, SinglePrecisionIirRules>;   \
    extern template class CIirFiltrNoDCT<Sample, SinglePrecisionIirRules>;     \
    extern template class CIirFiltrBandT<Sample, SinglePrecisionIirRules>;     \
    extern template class CIirFiltrSmartIntT<Sample, SinglePrecisionIirRules>;
JOV_IIR_FAMILY(float)
JOV_IIR_FAMILY(double)
#undef JOV_IIR_FAMILY

using CCustomIirFiltr = CCustomIirFiltrT<float>;
using CIirFiltrInternal = CIirFiltrInternalT<float>;
using CIirFiltrSimple = CIirFiltrSimpleT<float>;
using CIirFiltrNoDC = CIirFiltrNoDCT<float>;
using CIirFiltrBand = CIirFiltrBandT<float>;
using CIirFiltrSmartInt = CIirFiltrSmartIntT<float>;

}  // namespace jov::array
