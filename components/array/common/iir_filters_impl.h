// The definitions of the IIR family's templates. A family with design rules of its own includes this file in one
// source and instantiates the templates with its rules, as iir_filters.cpp does for the single-precision rules.
#pragma once

#include "components/array/common/iir_filters.h"
#include "suite/ipp/jov_ipp.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace jov::array {

// The library's state of one precision, with what the family calls on it.
template <>
struct IirState<float> {
    // Owned by this object: Make fills it and the destructor releases it, so dropping the state
    // also drops the delay line that carries one block into the next.
    IppsIIRState_32f* handle = nullptr;
    ~IirState() { ippsIIRFree_32f(handle); }

    // Builds into a local object and moves it out only on success, so a failure leaves the
    // caller's pointer as it was. Callers that must not keep the old state reset it first. The
    // null last argument asks the library for a zeroed delay line.
    static IppStatus Make(std::unique_ptr<IirState>& state, const float* taps, int order) {
        auto made = std::make_unique<IirState>();
        const IppStatus status = ippsIIRInitAlloc_32f(&made->handle, taps, order, nullptr);
        // Only ippStsNoErr counts as success; a warning status also discards the new state.
        if (status == ippStsNoErr) state = std::move(made);
        return status;
    }
    IppStatus Run(const float* src, float* dst, int n) { return ippsIIR_32f(src, dst, n, handle); }
    IppStatus Run(float* data, int n) { return ippsIIR_32f_I(data, n, handle); }
};

template <>
struct IirState<double> {
    IppsIIRState_64f* handle = nullptr;
    ~IirState() { ippsIIRFree_64f(handle); }

    static IppStatus Make(std::unique_ptr<IirState>& state, const double* taps, int order) {
        auto made = std::make_unique<IirState>();
        const IppStatus status = ippsIIRInitAlloc_64f(&made->handle, taps, order, nullptr);
        if (status == ippStsNoErr) state = std::move(made);
        return status;
    }
    // Copies to dst and then filters in place. The pointer and length tests come first because
    // copy_n would touch the memory before the library could refuse the arguments. dst may equal
    // src, but it must not begin elsewhere inside the source block.
    IppStatus Run(const double* src, double* dst, int n) {
        if (src == nullptr || dst == nullptr) return ippStsNullPtrErr;
        if (n < 1) return ippStsSizeErr;
        if (src != dst) std::copy_n(src, n, dst);
        return ippsIIR_64f_I(dst, n, handle);
    }
    IppStatus Run(double* data, int n) { return ippsIIR_64f_I(data, n, handle); }
};

namespace iir_detail {

// Vector steps of one precision.
inline IppStatus Copy(const float* src, float* dst, int n) {
    return ippsCopy_32f(src, dst, n);
}
// Reports the library's status codes, so the templates can test both precisions against
// ippStsNoErr in the same way.
inline IppStatus Copy(const double* src, double* dst, int n) {
    if (src == nullptr || dst == nullptr) return ippStsNullPtrErr;
    if (n < 1) return ippStsSizeErr;
    std::copy_n(src, n, dst);
    return ippStsNoErr;
}
inline IppStatus AddInto(const float* src, float* dst, int n) {
    return ippsAdd_32f_I(src, dst, n);
}
// dst is both the second operand and the result; the band-stop uses this to sum its two halves.
inline IppStatus AddInto(const double* src, double* dst, int n) {
    if (src == nullptr || dst == nullptr) return ippStsNullPtrErr;
    if (n < 1) return ippStsSizeErr;
    for (int i = 0; i < n; ++i)
        dst[i] += src[i];
    return ippStsNoErr;
}
inline IppStatus Widen(const float* src, double* dst, int n) {
    return ippsConvert_32f64f(src, dst, n);
}
// A plain copy, which lets the DC remover run the same widen, filter, narrow sequence for either
// sample type.
inline IppStatus Widen(const double* src, double* dst, int n) {
    return Copy(src, dst, n);
}
inline IppStatus Narrow(const double* src, float* dst, int n) {
    return ippsConvert_64f32f(src, dst, n);
}
inline IppStatus Narrow(const double* src, double* dst, int n) {
    return Copy(src, dst, n);
}

}  // namespace iir_detail

// ---- CCustomIirFiltrT

template <class Sample, class Rules>
CCustomIirFiltrT<Sample, Rules>::CCustomIirFiltrT() = default;

template <class Sample, class Rules>
CCustomIirFiltrT<Sample, Rules>::~CCustomIirFiltrT() = default;

template <class Sample, class Rules>
bool CCustomIirFiltrT<Sample, Rules>::SetSampleRate(const Sample* rate) {
    // The pointer is kept even when the result is false, and its value is read again at each
    // design. It must therefore stay alive as long as the filter can be designed or reset.
    rate_ = rate;
    return Rate() > 0;
}

// valid_ is left alone, so a new base object stays unusable after accepting kind 20, and Reset
// refuses that kind.
template <class Sample, class Rules>
bool CCustomIirFiltrT<Sample, Rules>::SetFilter(int kind, Sample) {
    if (kind != iir::kNone) return false;
    kind_ = kind;
    return true;
}

template <class Sample, class Rules>
bool CCustomIirFiltrT<Sample, Rules>::Filtration(const Sample* src, Sample* dst, int n) {
    // Both conditions matter: a failed design can leave an older state in place with valid_ false.
    // The DC remover is the opposite case, valid without a state_, and so overrides both forms of
    // Filtration.
    if (!valid_ || state_ == nullptr) return false;
    return state_->Run(src, dst, n) == ippStsNoErr;
}

template <class Sample, class Rules>
bool CCustomIirFiltrT<Sample, Rules>::Filtration(Sample* data, int n) {
    if (!valid_ || state_ == nullptr) return false;
    return state_->Run(data, n) == ippStsNoErr;
}

template <class Sample, class Rules>
bool CCustomIirFiltrT<Sample, Rules>::Reset() {
    if (!valid_ || kind_ == iir::kNone) return false;
    // The virtual call reaches the subclass's own design. The frequency passed is the clamped one,
    // so after a rate change the new design starts from that value and not from the one first
    // requested.
    return SetFilter(kind_, frequency_);
}

template <class Sample, class Rules>
bool CCustomIirFiltrT<Sample, Rules>::MakeState(const Sample* taps, int order) {
    // The old state goes first because Make keeps it on failure; this way a failed replacement
    // leaves state_ null. taps must hold 2 * (order + 1) values.
    state_.reset();
    return IirState<Sample>::Make(state_, taps, order) == ippStsNoErr;
}

// ---- CIirFiltrInternalT

template <class Sample, class Rules>
bool CIirFiltrInternalT<Sample, Rules>::SetFilter(int kind, Sample f) {
    if (kind != iir::kLowPass && kind != iir::kHighPass) {
        this->valid_ = false;
        return false;
    }
    // Recorded before the design is tried, so Kind() and Frequency() describe the last attempt
    // even if it fails.
    this->kind_ = kind;
    const Sample fs = this->Rate();
    if (f > 0) {
        // At a rate of 1000 the limit is max(0.04, 0.0002) = 0.04, which keeps the cut-off within
        // 0.04 to 499.96. At a rate of 50 the second term wins: max(0.002, 0.004) = 0.004.
        const Sample lower = Rules::LowestCutoff(fs);
        if (f < lower)
            f = lower;
        else if (f > fs * Sample(0.5f) - lower)
            f = fs * Sample(0.5f) - lower;
    } else {
        // Zero, negative and NaN frequencies all end here, since each fails the test f > 0.
        f = 0;
    }
    this->frequency_ = f;
    const Sample r = f / fs;
    // The order rises towards a quarter of the rate and falls again symmetrically. At a rate of
    // 1000, cut-offs of 60 and 440 both give a distance of 0.06 and order 6, while 240 gives order
    // 10.
    order_ = automaticOrder_ ? Rules::Order(r) : 2;

    // Sized for the highest order: 22 values for order 10, b0..b10 and then a0..a10. Order 6 fills
    // only the first 14. An order above Rules::kMaxOrder would overrun both arrays.
    std::array<double, 2 * Rules::kMaxOrder + 2> designed{};
    const auto generate = kind == iir::kLowPass ? ippsIIRGenLowpass_64f : ippsIIRGenHighpass_64f;
    // A rate that is not above 0 is no rate: the clamps above would otherwise put a negative one's cut-off near
    // half of it, which designs.
    this->valid_ =
        fs > 0 && generate(static_cast<double>(r), 0.0, order_, designed.data(), ippButterworth) == ippStsNoErr;
    // The design is done in double and rounded to Sample only here. If the generator failed, the
    // previous state_ survives, but valid_ keeps it from being run.
    if (this->valid_) {
        std::array<Sample, 2 * Rules::kMaxOrder + 2> taps{};
        for (int i = 0; i < 2 * order_ + 2; ++i)
            taps[i] = static_cast<Sample>(designed[i]);
        this->valid_ = this->MakeState(taps.data(), order_);
    }
    return this->valid_;
}

// ---- CIirFiltrSimpleT

template <class Sample, class Rules>
bool CIirFiltrSimpleT<Sample, Rules>::SetFilter(int kind, Sample) {
    const Sample fs = this->Rate();
    // b0..bN then a0..aN.
    std::array<Sample, 6> taps{};
    // A first-order filter reads four taps, so the last two entries stay unused unless a case
    // raises the order to 2.
    int order = 1;
    switch (kind) {
        case iir::kPassThrough:
            taps = {1, 0, 1, 0};
            break;
        case iir::kFirstDerivative:
            order = 2;
            // The central difference y[n] = (x[n] - x[n-2]) * fs / 2. A ramp of 1 per second at a
            // rate of 1000 changes by 0.002 over two samples, and 0.002 * 500 = 1.
            taps = {Sample(0.5f) * fs, 0, Sample(-0.5f) * fs, 1, 0, 0};
            break;
        case iir::kSecondDerivative:
            order = 2;
            // The second difference times fs squared. For x = t * t at a rate of 10, the samples
            // 0, 0.01, 0.04 give (0.04 - 0.02 + 0) * 100 = 2.
            taps = {fs * fs, -2 * fs * fs, fs * fs, 1, 0, 0};
            break;
        case iir::kIntegral:
        case iir::kIntegral9807:
        case iir::kIntegral1000: {
            // The index relies on kinds 4, 5 and 6 being consecutive and in the table's order.
            // With a1 = -1 the output is a running sum: at kind 4 and a rate of 1000, a steady
            // input of 2 adds 0.002 per sample. A constant offset therefore grows without limit,
            // which is why the integration chain removes DC before each integrator.
            const auto& b = Rules::kIntegrators[kind - iir::kIntegral];
            taps = {Sample(b[0]) / fs, Sample(b[1]) / fs, 1, -1};
            break;
        }
        default:
            this->valid_ = false;
            return false;
    }
    this->kind_ = kind;
    this->valid_ = this->MakeState(taps.data(), order);
    return this->valid_;
}

// ---- CIirFiltrNoDCT

template <class Sample, class Rules>
CIirFiltrNoDCT<Sample, Rules>::CIirFiltrNoDCT() = default;

template <class Sample, class Rules>
CIirFiltrNoDCT<Sample, Rules>::~CIirFiltrNoDCT() = default;

// The rate must be bound beforehand, because Design divides by it.
template <class Sample, class Rules>
bool CIirFiltrNoDCT<Sample, Rules>::Init(int kind) {
    if (kind != iir::kNoDc) {
        this->valid_ = false;
        return false;
    }
    this->kind_ = kind;
    this->valid_ = Design();
    return this->valid_;
}

template <class Sample, class Rules>
bool CIirFiltrNoDCT<Sample, Rules>::Design() {
    // The second-order Butterworth high-pass (quality 1/sqrt 2) at 0.2 Hz.
    const double fs = static_cast<double>(this->Rate());
    // The floor of 1e-5 on the relative cut-off takes over above a rate of 20000, and the cut-off
    // then rises with the rate: at 50000 it is 0.5 Hz. It keeps the poles from crowding ever
    // closer to 1.
    const double w = 6.283185307179586 * std::max(static_cast<double>(0.2f) / fs, 1e-5);
    const double alpha = std::sin(w) / 1.4142135623730951;
    // Dividing all taps by 1 + alpha makes a0 equal to 1.
    const double k = 1 / (1 + alpha);
    const double cosw = std::cos(w);
    // The b taps sum to zero, so a constant input is removed completely, while the gain at half
    // the rate is 1.
    const std::array<double, 6> taps{0.5 * (1 + cosw) * k, -(1 + cosw) * k, 0.5 * (1 + cosw) * k, 1,
                                     -2 * cosw * k,        (1 - alpha) * k};
    bool made = true;
    for (auto& section : sections_) {
        section.reset();
        // Make stands before made in the condition, so the second section is built even if the
        // first failed. A failed section stays null, and the false result keeps Filtration from
        // using it.
        made = IirState<double>::Make(section, taps.data(), 2) == ippStsNoErr && made;
    }
    return made;
}

template <class Sample, class Rules>
bool CIirFiltrNoDCT<Sample, Rules>::Filtration(const Sample* src, Sample* dst, int n) {
    if (!this->valid_) return false;
    if (n < 1) return false;
    // Holds no history, which lives in the sections; Widen overwrites it in full. The length test
    // above must come first, since a negative n would convert to a huge size.
    if (scratch_.size() != static_cast<std::size_t>(n)) scratch_.assign(static_cast<std::size_t>(n), 0.0);
    double* work = scratch_.data();
    // dst is written only by the last step, so an earlier failure leaves it untouched, although a
    // section that already ran has advanced its delay line.
    return iir_detail::Widen(src, work, n) == ippStsNoErr && sections_[0]->Run(work, n) == ippStsNoErr &&
           sections_[1]->Run(work, n) == ippStsNoErr && iir_detail::Narrow(work, dst, n) == ippStsNoErr;
}

template <class Sample, class Rules>
bool CIirFiltrNoDCT<Sample, Rules>::Filtration(Sample* data, int n) {
    // Source and destination may be the same because all filtering happens in scratch_.
    return Filtration(data, data, n);
}

// Overridden because the base would call SetFilter, which this class does not redefine and which
// refuses kind 1.
template <class Sample, class Rules>
bool CIirFiltrNoDCT<Sample, Rules>::Reset() {
    if (!this->valid_) return false;
    this->valid_ = Design();
    return this->valid_;
}

// ---- CIirFiltrBandT

template <class Sample, class Rules>
bool CIirFiltrBandT<Sample, Rules>::SetSampleRate(const Sample* rate) {
    // New halves discard the earlier designs. After a successful rebind, a half that is on refuses
    // to filter until SetBand or Init designs it.
    lowPass_ = std::make_unique<Half>();
    highPass_ = std::make_unique<Half>();
    const bool low = lowPass_->SetSampleRate(rate);
    const bool high = highPass_->SetSampleRate(rate);
    if (low && high) return true;
    lowPass_.reset();
    highPass_.reset();
    designed_ = false;
    return false;
}

template <class Sample, class Rules>
bool CIirFiltrBandT<Sample, Rules>::SetBand(Sample lower, Sample upper) {
    // Equal frequencies count as band-stop. The kind matters only when both halves are on:
    // SetBand(10, 0) records band-stop but runs just the high-pass.
    kind_ = upper > lower ? iir::kBandPass : iir::kBandStop;
    return Design(lower, upper);
}

template <class Sample, class Rules>
bool CIirFiltrBandT<Sample, Rules>::Init(Sample lower, Sample upper) {
    kind_ = iir::kBandPass;
    return Design(lower, upper);
}

template <class Sample, class Rules>
bool CIirFiltrBandT<Sample, Rules>::Design(Sample lower, Sample upper) {
    highPassOn_ = lower > 0;
    lowPassOn_ = upper > 0;
    if (highPass_ == nullptr || lowPass_ == nullptr) {
        designed_ = false;
        return false;
    }
    // A half that is off counts as successful and is not redesigned. Both halves are attempted
    // even if the first fails.
    const bool high = !highPassOn_ || highPass_->SetFilter(iir::kHighPass, lower);
    const bool low = !lowPassOn_ || lowPass_->SetFilter(iir::kLowPass, upper);
    designed_ = high && low;
    return designed_;
}

template <class Sample, class Rules>
bool CIirFiltrBandT<Sample, Rules>::Filtration(const Sample* src, Sample* dst, int n) {
    if (!designed_) return false;
    if (highPassOn_ && lowPassOn_) {
        // Band-pass runs the halves in series, the second in place on dst. Band-stop runs them in
        // parallel on the same input and adds the results: with lower 60 and upper 40, what lies
        // below 40 and above 60 is kept.
        if (kind_ == iir::kBandPass) return highPass_->Filtration(src, dst, n) && lowPass_->Filtration(dst, n);
        if (n < 1) return false;
        if (scratch_.size() < static_cast<std::size_t>(n)) scratch_.resize(static_cast<std::size_t>(n));
        return lowPass_->Filtration(src, scratch_.data(), n) && highPass_->Filtration(src, dst, n) &&
               iir_detail::AddInto(scratch_.data(), dst, n) == ippStsNoErr;
    }
    if (highPassOn_) return highPass_->Filtration(src, dst, n);
    if (lowPassOn_) return lowPass_->Filtration(src, dst, n);
    return iir_detail::Copy(src, dst, n) == ippStsNoErr;
}

template <class Sample, class Rules>
bool CIirFiltrBandT<Sample, Rules>::Filtration(Sample* data, int n) {
    if (!designed_) return false;
    if (highPassOn_ && lowPassOn_) {
        if (kind_ == iir::kBandPass) return highPass_->Filtration(data, n) && lowPass_->Filtration(data, n);
        if (n < 1) return false;
        if (scratch_.size() < static_cast<std::size_t>(n)) scratch_.resize(static_cast<std::size_t>(n));
        // The high-pass output goes to scratch_ first, because data must still hold the input when
        // the low-pass overwrites it.
        return highPass_->Filtration(data, scratch_.data(), n) && lowPass_->Filtration(data, n) &&
               iir_detail::AddInto(scratch_.data(), data, n) == ippStsNoErr;
    }
    if (highPassOn_) return highPass_->Filtration(data, n);
    if (lowPassOn_) return lowPass_->Filtration(data, n);
    return true;
}

// ---- CIirFiltrSmartIntT

template <class Sample, class Rules>
bool CIirFiltrSmartIntT<Sample, Rules>::SetSampleRate(const Sample* rate) {
    rate_ = rate;
    return rate_ != nullptr && *rate_ > 0;
}

template <class Sample, class Rules>
void CIirFiltrSmartIntT<Sample, Rules>::SetCounts(int removers, int integrators) {
    removerCount_ = std::max(removers, 0);
    integratorCount_ = std::max(integrators, 0);
}

template <class Sample, class Rules>
bool CIirFiltrSmartIntT<Sample, Rules>::Create() {
    // Appends to the lists, so Build empties them first. Writing ok last in each condition makes
    // every step run after a failure.
    bool ok = true;
    for (int i = 0; i < removerCount_; ++i) {
        auto& remover = removers_.emplace_back(std::make_unique<Remover>());
        ok = remover->SetSampleRate(rate_) && ok;
        ok = remover->Init(iir::kNoDc) && ok;
    }
    for (int i = 0; i < integratorCount_; ++i) {
        auto& integrator = integrators_.emplace_back(std::make_unique<Integrator>());
        ok = integrator->SetSampleRate(rate_) && ok;
    }
    // The first integrator is left for Build to design.
    if (integratorCount_ == 2) ok = integrators_[1]->SetFilter(iir::kIntegral, 0) && ok;
    return ok;
}

template <class Sample, class Rules>
void CIirFiltrSmartIntT<Sample, Rules>::Destroy() {
    integrators_.clear();
    removers_.clear();
}

template <class Sample, class Rules>
bool CIirFiltrSmartIntT<Sample, Rules>::Build(int removers, int integrators) {
    Destroy();
    SetCounts(removers, integrators);
    const bool created = Create();
    // Kept apart from Create's result so that the design is tried even after a failure there.
    // Without an integrator, as in Build(1, 0), the chain stays unusable.
    const bool designed = !integrators_.empty() && integrators_[0]->SetFilter(iir::kIntegral, 0);
    valid_ = created && designed;
    return valid_;
}

template <class Sample, class Rules>
bool CIirFiltrSmartIntT<Sample, Rules>::Filtration(const Sample* src, Sample* dst, int n) {
    // The chain alternates removers and integrators, beginning and ending with a remover.
    if (!valid_ || integrators_.empty() || removers_.size() != integrators_.size() + 1) return false;
    // Only this step reads src; the rest work in place on dst. Double integration runs remover 0,
    // integrator 0, remover 1, integrator 1, remover 2, and a failure midway leaves dst partly
    // processed.
    if (!removers_[0]->Filtration(src, dst, n)) return false;
    for (std::size_t i = 0; i < integrators_.size(); ++i)
        if (!integrators_[i]->Filtration(dst, n) || !removers_[i + 1]->Filtration(dst, n)) return false;
    return true;
}

template <class Sample, class Rules>
bool CIirFiltrSmartIntT<Sample, Rules>::Reset() {
    // Stops at the first failure without clearing valid_, but the member that failed is itself
    // invalid, so Filtration then fails when it reaches it.
    if (!valid_) return false;
    for (auto& remover : removers_)
        if (!remover->Reset()) return false;
    for (auto& integrator : integrators_)
        if (!integrator->Reset()) return false;
    return true;
}

}  // namespace jov::array
