// The fractional-octave bank: its bands on the nominal centres, and the block values.
#include "components/detectors/common/octave_bank.h"

#include "components/detectors/common/nominal_centres.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace jov::detectors {

void CFOFT::Configure(double fs, double lowestFrequency) {
    fs_ = fs;
    decimatedRate_ = fs * 0.1;
    upper_ = fs / 2;
    lowest_ = std::max(lowestFrequency, 1.25);
    usable_ = lowest_ < upper_ && upper_ < fs_;
}

bool CFOFT::SetFraction(int fraction) {
    if (!usable_ || fraction < 0 || fraction >= kFractionCount) return false;
    if (fraction != fraction_) {
        fraction_ = fraction;
        bands_.clear();
        const std::span<const double> table = NominalCentres[fraction];
        const double step = CycleFactor(fraction);
        // The bank starts at the smallest nominal centre that is not below the lowest frequency.
        double multiplier = 1;
        std::size_t entry = 0;
        while (table[entry] * multiplier < lowest_ * (1 - 1e-9)) {
            if (++entry == table.size()) {
                entry = 0;
                multiplier *= step;
            }
        }
        // Once a band is designed at the full rate, every higher band is tried at the full rate only. A cycle that
        // ends in a band that cannot be designed ends the bank, unless it has no band yet.
        bool last = true;
        for (;;) {
            const double c = table[entry] * multiplier;
            if (c >= upper_) break;
            last = AddBand(c, fraction, bands_.empty() || bands_.back().decimated);
            if (++entry < table.size()) continue;
            if (!last && !bands_.empty()) break;
            entry = 0;
            multiplier *= step;
        }
        if (!bands_.empty()) {
            lowest_ = bands_.front().filter->Frequency();
            upper_ = bands_.back().filter->Frequency();
        }
        values_.assign(bands_.size(), 0.0f);
    }
    usable_ = !bands_.empty();
    return usable_;
}

bool CFOFT::AddBand(double f, int fraction, bool allowDecimation) {
    if (!usable_) return false;
    auto filter = std::make_unique<CIirOctaveDouble>();
    filter->SetSampleRate(&fs_);
    filter->SetOctave(fraction, f);
    if (WithinSignalTolerance(f, filter->Frequency())) {
        bands_.push_back({false, std::move(filter)});
        return true;
    }
    if (!allowDecimation) return false;
    if (!decimator_) {
        decimator_ = std::make_unique<CDecimation>();
        decimator_->Init(fs_);
    }
    decimationInUse_ = true;
    filter = std::make_unique<CIirOctaveDouble>();
    filter->SetSampleRate(&decimatedRate_);
    filter->SetOctave(fraction, f);
    if (!WithinSignalTolerance(f, filter->Frequency())) return false;
    bands_.push_back({true, std::move(filter)});
    return true;
}

bool CFOFT::ProcessBlock(int n, const float* samples, double endTime) {
    if (!usable_ || samples == nullptr || n < 1) return false;
    bool fullOk = true;
    bool decimatedOk = false;
    try {
        fullRate_.assign(samples, samples + n);
        values_.resize(bands_.size());
        if (decimationInUse_) {
            decimator_->ProcessBlock(n, samples, endTime);
            decimated_.resize(static_cast<std::size_t>(n / 10));
            // Fillers stand for missing samples: a band filter fed one would carry NaN in its state for good.
            decimatedOk =
                !decimated_.empty() &&
                decimator_->Output().GetValues(endTime, static_cast<int>(decimated_.size()), decimated_.data()) == 0 &&
                std::ranges::none_of(decimated_, [](double x) { return std::isnan(x); });
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (std::size_t i = 0; i < bands_.size(); ++i) {
        FilterBankBand& band = bands_[i];
        const bool ok = band.decimated ? decimatedOk : fullOk;
        values_[i] =
            ok ? BandValue(band, band.decimated ? decimated_ : fullRate_) : std::numeric_limits<float>::quiet_NaN();
    }
    return true;
}

float CFOFT::BandValue(FilterBankBand& band, std::span<const double> data) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    if (data.empty()) return kNaN;
    try {
        scratch_.assign(data.begin(), data.end());
    } catch (const std::bad_alloc&) {
        return kNaN;
    }
    const int n = static_cast<int>(scratch_.size());
    if (!band.filter->Filtration(scratch_.data(), n)) return kNaN;
    double sum = 0;
    for (const double x : scratch_)
        sum += x * x;
    return static_cast<float>(std::sqrt(sum / n));
}

}  // namespace jov::detectors
