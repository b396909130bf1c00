// Designing the band and halving filters, and running the bank over pushed samples slice by slice.
#include "suite/units/estimators/band_filters.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace tv::estimators {
namespace {

constexpr double kPi = std::numbers::pi;
// Filter states this small have faded to nothing; they are cleared before they turn into slow subnormal numbers.
constexpr double kFaded = 1e-150;
// A long averaging time is held in about this many slices, each pushes merged into the last until it is full.
constexpr std::size_t kSlicesPerAverage = 64;

// The prewarped analogue frequency of f for the transform s = (z - 1) / (z + 1).
double Warped(double f, double rate) {
    return std::tan(kPi * f / rate);
}

// The section (n2 s² + n1 s + n0) / (s² + c1 s + c0) through the bilinear transform.
SectionCoefficients Bilinear(double n2, double n1, double n0, double c1, double c0) {
    const double d0 = 1 + c1 + c0;
    return SectionCoefficients{.b0 = (n2 + n1 + n0) / d0,
                               .b1 = 2 * (n0 - n2) / d0,
                               .b2 = (n2 - n1 + n0) / d0,
                               .a1 = 2 * (c0 - 1) / d0,
                               .a2 = (1 - c1 + c0) / d0};
}

// One section run in place over a block, in transposed direct form, its state kept.
struct Section {
    SectionCoefficients c;
    double z1 = 0, z2 = 0;

    void Run(std::span<double> x) {
        for (double& v : x) {
            const double y = c.b0 * v + z1;
            z1 = c.b1 * v - c.a1 * y + z2;
            z2 = c.b2 * v - c.a2 * y;
            v = y;
        }
        if (std::abs(z1) < kFaded && std::abs(z2) < kFaded) z1 = z2 = 0;
    }
};

// A band's three sections run together over a block, sample by sample, their states kept in registers meanwhile.
struct BandPass {
    std::array<Section, 3> sections;

    // The sum of squares of the output.
    double SumOfSquares(std::span<const double> x) {
        const SectionCoefficients c0 = sections[0].c, c1 = sections[1].c, c2 = sections[2].c;
        double u1 = sections[0].z1, u2 = sections[0].z2, v1 = sections[1].z1, v2 = sections[1].z2;
        double w1 = sections[2].z1, w2 = sections[2].z2, sum = 0;
        for (const double in : x) {
            const double a = c0.b0 * in + u1;
            u1 = c0.b1 * in - c0.a1 * a + u2;
            u2 = c0.b2 * in - c0.a2 * a;
            const double b = c1.b0 * a + v1;
            v1 = c1.b1 * a - c1.a1 * b + v2;
            v2 = c1.b2 * a - c1.a2 * b;
            const double y = c2.b0 * b + w1;
            w1 = c2.b1 * b - c2.a1 * y + w2;
            w2 = c2.b2 * b - c2.a2 * y;
            sum += y * y;
        }
        const double states[3][2] = {{u1, u2}, {v1, v2}, {w1, w2}};
        for (std::size_t k = 0; k < 3; ++k) {
            const bool faded = std::abs(states[k][0]) < kFaded && std::abs(states[k][1]) < kFaded;
            sections[k].z1 = faded ? 0 : states[k][0];
            sections[k].z2 = faded ? 0 : states[k][1];
        }
        return sum;
    }
};

}  // namespace

std::array<SectionCoefficients, 3> ButterworthBandPass(double lower, double upper, double rate) {
    // Each pole p of the prototype becomes the two roots of s² - p B s + w0² (s -> (s² + w0²) / (B s)); the real
    // pole gives one section, the complex pair two, each with the numerator B s.
    const double w1 = Warped(lower, rate), w2 = Warped(upper, rate);
    const double bandwidth = w2 - w1, centre2 = w1 * w2;
    std::array<SectionCoefficients, 3> sections;
    sections[0] = Bilinear(0, bandwidth, 0, bandwidth, centre2);
    const std::complex<double> p = std::polar(1.0, 2 * kPi / 3);  // the upper pole of the pair
    const std::complex<double> root = std::sqrt(p * p * bandwidth * bandwidth - 4 * centre2);
    const std::complex<double> q[2] = {(p * bandwidth + root) / 2.0, (p * bandwidth - root) / 2.0};
    for (int i = 0; i < 2; ++i)
        sections[static_cast<std::size_t>(i) + 1] = Bilinear(0, bandwidth, 0, -2 * q[i].real(), std::norm(q[i]));
    return sections;
}

double ButterworthBandPassPower(double f, double lower, double upper, double rate) {
    const double t = Warped(f, rate), t1 = Warped(lower, rate), t2 = Warped(upper, rate);
    if (!(t > 0)) return 0;
    const double w = (t * t - t1 * t2) / (t * (t2 - t1));
    return 1 / (1 + std::pow(w, 6));
}

std::vector<SectionCoefficients> ButterworthLowPass(int order, double cutoff, double rate) {
    // Each conjugate pair of the prototype's poles gives the section wc² / (s² - 2 Re(p) wc s + wc²).
    const double wc = Warped(cutoff, rate);
    std::vector<SectionCoefficients> sections;
    for (int k = 0; k < order / 2; ++k) {
        const double angle = kPi * (2 * k + order + 1) / (2 * order);
        sections.push_back(Bilinear(0, 0, wc * wc, -2 * std::cos(angle) * wc, wc * wc));
    }
    return sections;
}

double ButterworthLowPassPower(double f, int order, double cutoff, double rate) {
    return 1 / (1 + std::pow(Warped(f, rate) / Warped(cutoff, rate), 2 * order));
}

double SectionsPower(std::span<const SectionCoefficients> sections, double f, double rate) {
    const std::complex<double> z1 = std::polar(1.0, -2 * kPi * f / rate), z2 = z1 * z1;
    double power = 1;
    for (const SectionCoefficients& s : sections)
        power *= std::norm((s.b0 + s.b1 * z1 + s.b2 * z2) / (1.0 + s.a1 * z1 + s.a2 * z2));
    return power;
}

int StageOf(double upper, double rate) {
    int stage = 0;
    while (upper <= kBandRateShare * rate / std::pow(2.0, stage + 1))
        ++stage;
    return stage;
}

double BandResponsePower(const Band& band, double f, double rate) {
    double power = 1, r = rate;
    for (int s = StageOf(band.upper, rate); s > 0; --s, r /= 2)
        power *= ButterworthLowPassPower(f, kHalvingOrder, kHalvingCutoff * r, r);
    return power * ButterworthBandPassPower(f, band.lower, band.upper, r);
}

// One rate of the bank: the halving that brings the signal to it (none at the full rate) and the band filters that
// run there.
class BandFilterBank::Stage {
public:
    // `rate` is that of the signal the stage receives.
    Stage(int number, double rate) : factor_(std::ldexp(1.0, number)) {
        if (number > 0)
            for (const SectionCoefficients& c : ButterworthLowPass(kHalvingOrder, kHalvingCutoff * rate, rate))
                halving_.push_back(Section{c});
    }

    void AddBand(std::size_t index, const Band& band, double rate) {
        indices_.push_back(index);
        const auto c = ButterworthBandPass(band.lower, band.upper, rate);
        filters_.push_back(BandPass{{Section{c[0]}, Section{c[1]}, Section{c[2]}}});
    }

    // The signal at the rate before, brought to this one in place.
    void Halve(std::vector<double>& x) {
        for (Section& s : halving_)
            s.Run(x);
        std::size_t kept = 0;
        for (double v : x) {
            if (phase_ == 0) x[kept++] = v;
            phase_ ^= 1;
        }
        x.resize(kept);
    }

    // Each band's filters over the signal at this rate; adds their weighted sums of squares to `energy`.
    void Filter(std::span<const double> x, std::span<double> energy) {
        for (std::size_t b = 0; b < indices_.size(); ++b)
            energy[indices_[b]] += factor_ * filters_[b].SumOfSquares(x);
    }

private:
    double factor_;  // full-rate samples for each of this rate's
    std::vector<Section> halving_;
    std::vector<std::size_t> indices_;
    std::vector<BandPass> filters_;
    int phase_ = 0;
};

BandFilterBank::BandFilterBank(std::vector<Band> bands, double rate, double averagingSeconds)
    : bands_(std::move(bands)), rate_(rate), averagingSeconds_(averagingSeconds) {
    int deepest = 0;
    std::vector<int> stageOf(bands_.size());
    for (std::size_t i = 0; i < bands_.size(); ++i) {
        stageOf[i] = StageOf(bands_[i].upper, rate_);
        deepest = std::max(deepest, stageOf[i]);
    }
    for (int s = 0; s <= deepest && !bands_.empty(); ++s)
        stages_.push_back(std::make_unique<Stage>(s, rate_ / std::ldexp(1.0, std::max(s - 1, 0))));
    for (std::size_t i = 0; i < bands_.size(); ++i) {
        const int s = stageOf[i];
        stages_[static_cast<std::size_t>(s)]->AddBand(i, bands_[i], rate_ / std::ldexp(1.0, s));
    }
}

BandFilterBank::~BandFilterBank() = default;

void BandFilterBank::Push(std::span<const float> samples) {
    if (samples.empty() || stages_.empty()) return;
    // The first sample is taken as the signal's offset: a band-pass passes no constant anyway, and so a constant
    // leaves every filter at rest instead of ringing out its start for ever in the last bits.
    if (!offset_) offset_ = samples.front();
    std::vector<double> x(samples.size());
    std::transform(samples.begin(), samples.end(), x.begin(), [&](float v) { return double{v} - *offset_; });
    Slice slice{samples.size(), std::vector<double>(bands_.size(), 0.0)};
    for (std::size_t s = 0; s < stages_.size(); ++s) {
        if (s > 0) stages_[s]->Halve(x);
        stages_[s]->Filter(x, slice.energy);
    }

    const auto window = static_cast<std::size_t>(std::max(1.0, std::round(averagingSeconds_ * rate_)));
    if (!slices_.empty() && slices_.back().samples < window / kSlicesPerAverage) {
        Slice& last = slices_.back();
        last.samples += slice.samples;
        for (std::size_t i = 0; i < slice.energy.size(); ++i)
            last.energy[i] += slice.energy[i];
    } else {
        slices_.push_back(std::move(slice));
    }
    held_ += samples.size();
    while (slices_.size() > 1 && held_ - slices_.front().samples >= window) {
        held_ -= slices_.front().samples;
        slices_.pop_front();
    }
}

std::vector<double> BandFilterBank::Powers() const {
    std::vector<double> powers(bands_.size(), 0.0);
    if (held_ == 0) return powers;
    // Summed afresh each time: a running sum kept by adding and taking away would drift.
    for (const Slice& s : slices_)
        for (std::size_t i = 0; i < powers.size(); ++i)
            powers[i] += s.energy[i];
    for (double& p : powers)
        p /= static_cast<double>(held_);
    return powers;
}

}  // namespace tv::estimators
