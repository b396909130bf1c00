// Spectra of blocks of samples: windows, averaged narrow-band and cross spectra, fractional-octave bands.
//
// Powers are mean squares in the signal's unit squared. A narrow-band spectrum holds the power of each bin k of a
// segment of n samples, bins 0 .. n/2 of width rate / n, one-sided, so that its sum is the mean square of the
// segment's fluctuation (each segment loses its mean before it is windowed).
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

namespace tv::estimators {

// The windows by the codes the spectrum units take.
enum class Window : std::int32_t {
    Rectangular = 0,
    Hann = 1,
    Hamming = 2,
    Blackman = 3,  // the exact Blackman window
    Bartlett = 4,
    BlackmanStandard = 5,  // the rounded coefficients 0.42, 0.5, 0.08
    Hanning = 6,           // the raised cosine over n + 1 intervals, without zero ends
    Kaiser = 7,            // beta = 8.6
    RifeVincent4 = 8,      // class I of order 4: sin^8
    BlackmanHarris3 = 9,   // three terms, -67 dB
    BlackmanHarris4 = 10,  // four terms, -92 dB
    Nuttall = 11,          // four terms with a continuous first derivative
    BlackmanNuttall = 12,
    FlatTop = 13,  // five terms, for amplitudes read off a bin
};

// n samples of the window (symmetric over the periodic length n, as spectra want it).
std::vector<float> MakeWindow(Window window, std::size_t n);

// The power of each bin (0 .. n/2) of one segment of n samples, n a power of two from 4, windowed with `window` (n
// values) and scaled by the window's power so that noise keeps its mean square.
void SegmentPowers(std::span<const float> x, std::span<const float> window, std::span<double> out);

// The narrow-band power spectrum averaged linearly over the last `averages` segments of n samples, each starting n/2
// samples after the one before (half overlap). Samples are pushed as they come.
class AveragedSpectrum {
public:
    AveragedSpectrum(std::size_t segment, Window window, std::size_t averages);

    void Push(std::span<const float> samples);
    void Reset();
    // The number of segments the average holds now (at most `averages`).
    std::size_t Segments() const { return spectra_.size(); }
    std::size_t SegmentLength() const { return segment_; }
    std::size_t Averages() const { return averages_; }
    // The average, n/2 + 1 bins; zeros before the first segment.
    const std::vector<double>& Average() const { return average_; }

private:
    void TakeSegment();

    std::size_t segment_, averages_;
    std::vector<float> window_;
    std::vector<float> pending_;  // samples not yet in a whole segment, the overlap included
    std::deque<std::vector<double>> spectra_;
    std::vector<double> sum_, average_;
};

// The averaged cross spectrum of two channels sampled alike: the auto spectra of both, their cross spectrum
// S12 = conj(X1) X2, and from them the coherence |S12|² / (S11 S22) and the transfer function H12 = S12 / S11.
class AveragedCrossSpectrum {
public:
    AveragedCrossSpectrum(std::size_t segment, Window window, std::size_t averages);

    // Both channels' next samples; only as many as both give are taken.
    void Push(std::span<const float> first, std::span<const float> second);
    void Reset();
    std::size_t Segments() const { return segments_.size(); }
    const std::vector<double>& First() const { return s11_; }
    const std::vector<double>& Second() const { return s22_; }
    const std::vector<std::complex<double>>& Cross() const { return s12_; }
    // 0 where either auto spectrum is 0.
    std::vector<double> Coherence() const;
    std::vector<std::complex<double>> Transfer() const;

private:
    struct Segment {
        std::vector<double> p11, p22;
        std::vector<std::complex<double>> p12;
    };
    void TakeSegment();

    std::size_t segment_, averages_;
    std::vector<float> window_;
    std::vector<float> first_, second_;
    std::deque<Segment> segments_;
    std::vector<double> s11_, s22_;
    std::vector<std::complex<double>> s12_;
};

// One band of a fractional-octave series: its exact centre and edges by the base-ten ratio G = 10^(3/10), and the
// nominal centre that it is labelled with (the preferred numbers for octaves and thirds, the exact centre rounded to
// three significant digits for the finer bands).
struct Band {
    double centre = 0, lower = 0, upper = 0, nominal = 0;
};

// The bands of 1/fraction octave (1, 3, 12 or 24) whose centres lie from `lowest` up to, but not beyond, `highest`
// Hz; when there are more than `maxBands`, the lowest are left out.
std::vector<Band> FractionalOctaveBands(int fraction, double lowest, double highest, std::size_t maxBands);

// The power in each band from a narrow-band spectrum of bins `binWidth` wide: bin k covers k ± 1/2 bin widths (from 0
// for the first), and a bin that a band edge cuts gives each side its share of the bin's width.
std::vector<double> BandPowers(std::span<const double> bins, double binWidth, std::span<const Band> bands);

// Frequency weightings by the correction codes of the fractional-octave units.
enum class Weighting : std::int32_t { None = 0, A = 1, B = 2, C = 3, D = 4 };
// The weighting's gain in dB at f Hz (0 at 1 kHz); 0 for None; a very low number at 0 Hz.
double WeightingDb(Weighting weighting, double f);
// The same as a factor on power.
double WeightingPowerGain(Weighting weighting, double f);

// Differentiation (order 1, 2) and integration (order -1, -2) in the frequency domain, as a factor on power:
// (2 pi f)^(2 order); 0 at 0 Hz for integration.
double ProcessingPowerGain(int order, double f);

}  // namespace tv::estimators
