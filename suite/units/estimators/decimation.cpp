// Lowering a sampling rate by powers of ten through low-pass stages.
#include "suite/units/estimators/decimation.h"

#include "suite/ipp/jov_ipp.h"

#include <array>

namespace tv::estimators {
namespace {

constexpr int kOrder = 8;
constexpr int kStep = 10;
constexpr double kCutoff = 0.4 / kStep;  // of the rate the stage receives

}  // namespace

class Decimator::Stage {
public:
    Stage() {
        // Nine numerator coefficients followed by nine denominator ones, 18 in all for order 8.
        std::array<double, std::size_t{2} * (kOrder + 1)> taps{};
        if (ippsIIRGenLowpass_64f(kCutoff, 0, kOrder, taps.data(), ippButterworth) != ippStsNoErr) return;
        if (ippsIIRInitAlloc_64f(&state_, taps.data(), kOrder, nullptr) != ippStsNoErr) state_ = nullptr;
    }
    ~Stage() {
        if (state_ != nullptr) ippsIIRFree_64f(state_);
    }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    void Push(std::span<const double> in, std::vector<double>& out) {
        work_.assign(in.begin(), in.end());
        // Every sample is filtered, including those dropped below, because the recursion needs the
        // whole sequence.
        if (state_ != nullptr) ippsIIR_64f_I(work_.data(), static_cast<int>(work_.size()), state_);
        for (double v : work_) {
            if (phase_ == 0) out.push_back(v);
            // The phase outlives the call: a block of 13 keeps samples 0 and 10 and leaves phase
            // 3, so the next block first keeps its index 7.
            phase_ = (phase_ + 1) % kStep;
        }
    }

private:
    IppsIIRState_64f* state_ = nullptr;
    std::vector<double> work_;
    int phase_ = 0;
};

Decimator::Decimator(int decades) {
    for (int i = 0; i < decades; ++i) {
        stages_.push_back(std::make_unique<Stage>());
        factor_ *= kStep;
    }
}

// Defined here, where Stage is a complete type, as the unique_ptr members need for deletion.
Decimator::~Decimator() = default;

void Decimator::Push(std::span<const float> in, std::vector<float>& out) {
    if (stages_.empty()) {
        out.insert(out.end(), in.begin(), in.end());
        return;
    }
    // Values stay in double between stages and are rounded to float once, at the end.
    std::vector<double> values(in.begin(), in.end()), next;
    for (const auto& stage : stages_) {
        // Stage::Push appends, so the buffer must be emptied first; the swap then makes this
        // output the next stage's input.
        next.clear();
        stage->Push(values, next);
        values.swap(next);
    }
    for (double v : values)
        out.push_back(static_cast<float>(v));
}

}  // namespace tv::estimators
