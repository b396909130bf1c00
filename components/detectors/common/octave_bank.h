// The fractional-octave analysis of a hydrophone: a bank of octave or fractional-octave band-pass filters on the
// nominal centres from the lowest band up to half the sampling rate, giving the RMS of every band over each block.
// Bands too low for the channel rate are designed at a tenth of it and fed from a decimator.
#pragma once

#include "components/detectors/common/hydro_signal.h"
#include "components/detectors/common/iir_octave.h"

#include <memory>
#include <span>
#include <vector>

namespace jov::detectors {

struct FilterBankBand {
    bool decimated = false;
    std::unique_ptr<CIirOctaveDouble> filter;
};

class CFOFT {
public:
    CFOFT() = default;
    virtual ~CFOFT() = default;
    CFOFT(const CFOFT&) = delete;
    CFOFT& operator=(const CFOFT&) = delete;

    // The owner's set-up: rate, lowest frequency (at least 1.25 Hz) and the usable flag follow from these.
    void Configure(double fs, double lowestFrequency);

    // Builds the bands of fraction 0..4 (octave .. 1/24 octave); true when there is at least one. The same
    // fraction again keeps the bands.
    bool SetFraction(int fraction);
    // Appends the band of nominal centre `f` when a filter of that centre can be designed at the full rate, or,
    // when `allowDecimation`, at the decimated rate.
    bool AddBand(double f, int fraction, bool allowDecimation);

    // One block of n samples whose last one is at `endTime`; the band values follow, NaN for a band without a
    // result for this block.
    bool ProcessBlock(int n, const float* samples, double endTime);

    bool Usable() const { return usable_; }
    bool DecimationInUse() const { return decimationInUse_; }
    double LowestFrequency() const { return lowest_; }
    double UpperLimit() const { return upper_; }
    double SampleRate() const { return fs_; }
    double DecimatedRate() const { return decimatedRate_; }
    int BandCount() const { return static_cast<int>(bands_.size()); }
    const FilterBankBand& Band(int i) const { return bands_[static_cast<std::size_t>(i)]; }
    std::span<const float> BandValues() const { return values_; }

private:
    // The band's RMS over `data`, filtered in a copy; NaN when a step fails.
    float BandValue(FilterBankBand& band, std::span<const double> data);

    bool usable_ = false;
    bool decimationInUse_ = false;
    double lowest_ = 0;
    double upper_ = 0;
    double fs_ = 0;
    double decimatedRate_ = 0;
    int fraction_ = 5;
    std::vector<float> values_;
    std::vector<double> fullRate_;
    std::vector<double> decimated_;
    std::vector<double> scratch_;
    std::vector<FilterBankBand> bands_;
    std::unique_ptr<CDecimation> decimator_;
};

}  // namespace jov::detectors
