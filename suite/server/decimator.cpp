// The Kaiser design follows the textbook formulas (Oppenheim and Schafer, 7.6): beta from the attenuation, the
// length from the attenuation and the transition width.
#include "suite/server/decimator.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace tv::server {
namespace {

// The zeroth-order modified Bessel function of the first kind, by its power series.
double BesselI0(double x) {
    double sum = 1, term = 1;
    const double q = x * x / 4;
    for (int k = 1; k < 200; ++k) {
        term *= q / (static_cast<double>(k) * k);
        sum += term;
        if (term < sum * 1e-17) break;
    }
    return sum;
}

// Four vector accumulators of four lanes, loaded unaligned; this shape keeps the loop in vector registers.
float Dot(const float* a, const float* b, std::size_t n) {
    using F4 = float __attribute__((vector_size(16)));
    const auto load = [](const float* p) {
        F4 v;
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    F4 acc0{}, acc1{}, acc2{}, acc3{};
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        acc0 += load(a + i) * load(b + i);
        acc1 += load(a + i + 4) * load(b + i + 4);
        acc2 += load(a + i + 8) * load(b + i + 8);
        acc3 += load(a + i + 12) * load(b + i + 12);
    }
    const F4 acc = (acc0 + acc1) + (acc2 + acc3);
    float sum = (acc[0] + acc[1]) + (acc[2] + acc[3]);
    for (; i < n; ++i)
        sum += a[i] * b[i];
    return sum;
}

}  // namespace

std::vector<float> DesignLowPass(double passEdge, double stopEdge, double attenuationDb) {
    const double width = stopEdge - passEdge;
    const double cutoff = (passEdge + stopEdge) / 2;
    const double beta = attenuationDb > 50 ? 0.1102 * (attenuationDb - 8.7)
                        : attenuationDb > 21
                            ? 0.5842 * std::pow(attenuationDb - 21, 0.4) + 0.07886 * (attenuationDb - 21)
                            : 0.0;
    int length = static_cast<int>(std::ceil((attenuationDb - 8) / (2.285 * 2 * std::numbers::pi * width))) + 1;
    if (length % 2 == 0) ++length;
    const int middle = (length - 1) / 2;
    std::vector<double> taps(static_cast<std::size_t>(length));
    double sum = 0;
    for (int n = 0; n < length; ++n) {
        const int k = n - middle;
        const double ideal = k == 0 ? 2 * cutoff : std::sin(2 * std::numbers::pi * cutoff * k) / (std::numbers::pi * k);
        const double r = static_cast<double>(k) / middle;
        const double window = BesselI0(beta * std::sqrt(std::max(0.0, 1 - r * r))) / BesselI0(beta);
        taps[static_cast<std::size_t>(n)] = ideal * window;
        sum += taps[static_cast<std::size_t>(n)];
    }
    std::vector<float> result(taps.size());
    for (std::size_t n = 0; n < taps.size(); ++n)
        result[n] = static_cast<float>(taps[n] / sum);
    return result;
}

const std::vector<float>& DecimationTaps() {
    static const std::vector<float> taps = DesignLowPass(0.04, 0.05, 80);
    return taps;
}

int DecimationDelay() {
    return static_cast<int>(DecimationTaps().size() - 1) / 2;
}

Decimator::Decimator() : taps_(&DecimationTaps()) {}

void Decimator::Reset() {
    window_.clear();
    next_ = 0;
    primed_ = false;
}

void Decimator::Push(std::span<const float> input, std::vector<float>& output) {
    if (input.empty()) return;
    const std::size_t length = taps_->size();
    if (!primed_) {
        window_.assign(length - 1, input.front());
        next_ = length - 1;
        primed_ = true;
    }
    window_.insert(window_.end(), input.begin(), input.end());
    // The filter is symmetric, so the window is taken in time order.
    for (; next_ < window_.size(); next_ += kDecimationFactor)
        output.push_back(Dot(taps_->data(), window_.data() + (next_ + 1 - length), length));
    // Keep the last length-1 inputs before the next output's newest one.
    const std::size_t drop = next_ - (length - 1);
    window_.erase(window_.begin(), window_.begin() + static_cast<std::ptrdiff_t>(drop));
    next_ -= drop;
}

}  // namespace tv::server
