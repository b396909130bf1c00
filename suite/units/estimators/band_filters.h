// Fractional-octave band filters: sixth-order Butterworth band-passes made by the bilinear transform, and a bank of
// them that measures the mean square of each band over an averaging time. The low bands run on the signal halved in
// rate octave by octave, so that every band filter works well below its own Nyquist frequency and a narrow band
// costs no more than a wide one.
#pragma once

#include "suite/units/estimators/spectra.h"

#include <array>
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace tv::estimators {

// One second-order section, y = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2) x.
struct SectionCoefficients {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};

// The three sections of a sixth-order Butterworth band-pass (a third-order low-pass prototype) whose -3 dB edges lie
// at `lower` and `upper` Hz, 0 < lower < upper < rate / 2.
std::array<SectionCoefficients, 3> ButterworthBandPass(double lower, double upper, double rate);
// Its power response at f Hz in closed form: 1 / (1 + W^6), W = (t² - t1 t2) / (t (t2 - t1)), t = tan(pi f / rate).
double ButterworthBandPassPower(double f, double lower, double upper, double rate);

// The sections of a Butterworth low-pass of even `order` cut off (-3 dB) at `cutoff` Hz.
std::vector<SectionCoefficients> ButterworthLowPass(int order, double cutoff, double rate);
// Its power response at f Hz in closed form: 1 / (1 + (t / tc)^(2 order)).
double ButterworthLowPassPower(double f, int order, double cutoff, double rate);

// The power response of a chain of sections at f Hz, from its coefficients.
double SectionsPower(std::span<const SectionCoefficients> sections, double f, double rate);

// What the bank does with the rate: a band is filtered at the lowest rate, rate / 2^stage, at which its upper edge
// lies at most an eighth of that rate up; halving the rate is a low-pass of kHalvingOrder cut off at kHalvingCutoff
// of the rate it receives, then every other sample.
inline constexpr double kBandRateShare = 0.125;
inline constexpr int kHalvingOrder = 8;
inline constexpr double kHalvingCutoff = 0.2;

// The stage at which a band whose upper edge lies at `upper` Hz is filtered.
int StageOf(double upper, double rate);
// The power response of a band's reading at f Hz in closed form: its band-pass at the rate it runs at, behind the
// halvings that bring the signal there (what they let alias is left out).
double BandResponsePower(const Band& band, double f, double rate);

// The mean square of each band of a signal, over the last `averagingSeconds` of it (over what has come, before
// that much has). Samples are pushed as they come; the filters keep their state from one push to the next.
class BandFilterBank {
public:
    BandFilterBank(std::vector<Band> bands, double rate, double averagingSeconds);
    ~BandFilterBank();
    BandFilterBank(const BandFilterBank&) = delete;
    BandFilterBank& operator=(const BandFilterBank&) = delete;

    void Push(std::span<const float> samples);
    const std::vector<Band>& Bands() const { return bands_; }
    double Rate() const { return rate_; }
    double AveragingSeconds() const { return averagingSeconds_; }
    // No samples yet.
    bool Empty() const { return slices_.empty(); }
    // The mean squares, one for each band; zeros before the first samples.
    std::vector<double> Powers() const;

private:
    class Stage;
    // What one push gave: its length in samples at the full rate, and each band's sum of squares weighted by the
    // number of full-rate samples that one of its own stands for.
    struct Slice {
        std::size_t samples = 0;
        std::vector<double> energy;
    };

    std::vector<Band> bands_;
    double rate_, averagingSeconds_;
    std::vector<std::unique_ptr<Stage>> stages_;
    std::deque<Slice> slices_;
    std::size_t held_ = 0;  // samples in the slices
    std::optional<double> offset_;
};

}  // namespace tv::estimators
