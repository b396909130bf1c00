// The hydrophone's block analysers and the decimator.
#include "components/detectors/common/hydro_signal.h"

#include "suite/ipp/jov_ipp.h"

#include <new>
#include <numbers>

namespace jov::detectors {

// ---- CTimePacketFDWT

int CTimePacketFDWT::Setup(int wavelet, int level, bool /*inverseWanted*/, int samplesPerBand) {
    // Zero and negative counts become 1, because ProcessBlock reads the first sample of every
    // deepest band.
    samplesPerBand_ = std::max(samplesPerBand, 1);
    // No block length: the tree's depth alone decides the bands, and the stream sets the samples per block.
    auto flags = static_cast<unsigned>(CCustomPacketFDWT::Setup(wavelet, level, false, -1));
    // Lengths are built upwards from the deepest level, since each split halves the sample count.
    // With 1 sample per band and level 3, levels 0 to 3 get 8, 4, 2 and 1.
    samplesPerBlock_.fill(0);
    samplesPerBlock_[level_] = samplesPerBand_;
    for (int k = level_ - 1; k >= 0; --k)
        samplesPerBlock_[k] = 2 * samplesPerBlock_[k + 1];
    if (!AllocStreamBuffers()) flags |= kNotCreated;
    return static_cast<int>(flags);
}

bool CTimePacketFDWT::Rebuild() {
    deepestBands_ = 1 << level_;
    stateLevels_ = level_;
    FreeStates();
    const bool made = CreateFwdStates();
    // AllocStreamBuffers refuses to run while streams_ holds anything, so the old buffers have to
    // go first.
    streams_.clear();
    samplesPerBlock_.fill(0);
    samplesPerBlock_[level_] = samplesPerBand_;
    for (int k = level_ - 1; k >= 0; --k)
        samplesPerBlock_[k] = 2 * samplesPerBlock_[k + 1];
    // The allocation stands on the left so that it runs even when the states could not be made.
    return AllocStreamBuffers() && made;
}

// Makes 2^k buffers for each level k, sized from samplesPerBlock_, which must therefore be filled
// beforehand.
bool CTimePacketFDWT::AllocStreamBuffers() {
    if (!streams_.empty()) return false;
    try {
        streams_.resize(static_cast<std::size_t>(level_) + 1);
        for (int k = 0; k <= level_; ++k)
            streams_[k].assign(std::size_t{1} << k, std::vector<float>(static_cast<std::size_t>(samplesPerBlock_[k])));
        bandValues_.assign(std::size_t{1} << level_, 0.0f);
    } catch (const std::bad_alloc&) {
        // A partly built tree is dropped whole. The empty streams_ then fails the size test in
        // ProcessBlock, which returns false.
        streams_.clear();
        bandValues_.clear();
        return false;
    }
    return true;
}

int CTimePacketFDWT::SamplesPerBlock(int level) const {
    return level >= 0 && level < static_cast<int>(samplesPerBlock_.size()) ? samplesPerBlock_[level] : 0;
}

bool CTimePacketFDWT::ProcessBlock(std::span<const float> block) {
    if (!forwardReady_ || streams_.size() != static_cast<std::size_t>(level_) + 1 ||
        block.size() < static_cast<std::size_t>(samplesPerBlock_[0])) {
        std::ranges::fill(bandValues_, 0.0f);
        return false;
    }
    // Samples beyond the block length are ignored.
    std::copy_n(block.begin(), samplesPerBlock_[0], streams_[0][0].begin());
    for (int k = 0; k < level_; ++k) {
        for (int j = 0; j < (1 << k); ++j) {
            const auto child = 2 * static_cast<std::size_t>(j);
            std::span<float> low = streams_[k + 1][child], high = streams_[k + 1][child + 1];
            // High-pass filtering followed by halving the rate mirrors a band's spectrum, so in
            // odd bands the low-pass output holds the upper frequencies. Swapping the targets
            // keeps the bands in rising frequency order, which BandFrequency relies on: band 1 of
            // level 1 sends its low output to band 3 and its high output to band 2.
            if (j % 2 == 1) std::swap(low, high);
            SplitStream(k, j, streams_[k][j], low, high);
        }
    }
    for (std::size_t j = 0; j < bandValues_.size(); ++j) {
        const float x = streams_[level_][j].front();
        bandValues_[j] = absolute_ ? std::abs(x) : x;
    }
    return true;
}

float CTimePacketFDWT::BandFrequency(const float* fs, int band) const {
    const int bands = 1 << level_;
    if (fs == nullptr || band < 0 || band >= bands) return -1.0f;
    // With a rate of 8000 and level 3, band 0 is centred at 250 and band 7 at 3750.
    return static_cast<float>(*fs / bands * 0.5 * (band + 0.5));
}

// ---- CRealFFT

CRealFFT::~CRealFFT() {
    Free();
}

void CRealFFT::Free() {
    if (spec_ != nullptr) ippsFFTFree_C_32fc(spec_);
    spec_ = nullptr;
    input_.clear();
    spectrum_.clear();
}

void CRealFFT::Bind(const float* fs, int order, int window) {
    // Set before SetOrder is called, which returns this flag unchanged when the order is 0 or the
    // current one.
    valid_ = fs != nullptr && order < 32;
    if (!valid_) return;
    fs_ = fs;
    valid_ = SetOrder(order) && window >= kNone && window <= kBartlett;
    if (valid_) window_ = window;
}

bool CRealFFT::SetOrder(int order) {
    if (order == order_ || order == 0) return valid_;
    // The old plan and buffers go before the range check, so a refused order also ends the use of
    // the previous one.
    Free();
    valid_ = false;
    if (order < 0 || order > 27) return false;
    // The flag puts the division by N on the inverse transform, which leaves the forward
    // magnitudes unscaled.
    if (ippsFFTInitAlloc_C_32fc(&spec_, order, IPP_FFT_DIV_INV_BY_N, ippAlgHintNone) != ippStsNoErr) {
        spec_ = nullptr;
        return false;
    }
    order_ = order;
    length_ = 1 << order;
    try {
        input_.assign(static_cast<std::size_t>(length_), 0.0f);
        spectrum_.assign(2 * static_cast<std::size_t>(length_), 0.0f);
    } catch (const std::bad_alloc&) {
        Free();
        return false;
    }
    valid_ = true;
    return true;
}

bool CRealFFT::ProcessBlock(const float* block) {
    if (!valid_ || block == nullptr || spec_ == nullptr) return false;
    const int n = length_;
    // The windows are symmetric over N - 1 intervals; the 1 avoids a division by zero for a single
    // sample.
    const double last = n > 1 ? n - 1 : 1;
    for (int i = 0; i < n; ++i) {
        const double phase = 2 * std::numbers::pi * i / last;
        double w = 1;
        switch (window_) {
            case kNone:
                break;
            case kHamming:
                w = 0.54 - 0.46 * std::cos(phase);
                break;
            case kHann:
                w = 0.5 * (1 - std::cos(phase));
                break;
            case kBartlett:
                // For five samples the weights are 0, 0.5, 1, 0.5 and 0.
                w = 1 - std::abs(2 * i / last - 1);
                break;
            default:
                return false;
        }
        const auto at = 2 * static_cast<std::size_t>(i);
        spectrum_[at] = static_cast<float>(block[i] * w);
        spectrum_[at + 1] = 0.0f;
    }
    auto* data = reinterpret_cast<Ipp32fc*>(spectrum_.data());
    if (ippsFFTFwd_CToC_32fc_I(data, spec_, nullptr) != ippStsNoErr) return false;
    // The spectrum of real input is mirrored about N / 2, so the lower half suffices. Bin N / 2
    // itself is not kept.
    for (int j = 0; j < n / 2; ++j)
        input_[j] =
            std::hypot(spectrum_[2 * static_cast<std::size_t>(j)], spectrum_[2 * static_cast<std::size_t>(j) + 1]);
    return true;
}

float CRealFFT::BinFrequency(int bin) const {
    if (!valid_ || fs_ == nullptr || bin < 0 || bin >= length_ / 2) return 0.0f;
    return static_cast<float>(static_cast<double>(*fs_) / length_ * (bin + 0.5));
}

// ---- CDecimation

bool CDecimation::Init(double rate) {
    valid_ = rate > 0;
    if (!valid_) return false;
    rate_ = rate;
    period_ = 1.0 / rate;
    // At an input rate of 1000 the list runs at 100 samples per second and holds 30000 of them,
    // and the low-pass cuts off at 50 Hz.
    output_.Init(rate * 0.1, static_cast<int>(std::floor(30 * rate)));
    lowPass_.SetSampleRate(&rate_);
    lowPass_.SetFilter(array::iir::kLowPass, rate * 0.05);
    return true;
}

bool CDecimation::ProcessBlock(int n, const float* samples, double endTime) {
    if (!valid_ || endTime <= 0 || n <= 0 || samples == nullptr) return false;
    const double expected = n * period_ + lastEnd_;
    // The tolerance is relative to the times themselves: near 1000 s, a difference of up to about
    // 1 s still counts as contiguous.
    if (BeyondSignalTolerance(expected, endTime)) {
        if (endTime <= expected) {
            // A block that ends too early is refused, yet its time becomes the new reference, so a
            // stream whose clock was set back can go on from there.
            lastEnd_ = endTime;
            return false;
        }
        lowPass_.Reset();
        locked_ = false;
    }
    try {
        work_.assign(samples, samples + n);
    } catch (const std::bad_alloc&) {
        lastEnd_ = endTime;
        return false;
    }
    if (!lowPass_.Filtration(work_.data(), n)) {
        lastEnd_ = endTime;
        return false;
    }
    // The last sample lies at endTime and the others count back from it.
    const auto timeOf = [&](int i) { return endTime - (n - 1 - i) * period_; };
    int i = 0;
    if (!locked_) {
        // The phase starts at the first sample that falls on a whole second.
        while (i < n && timeOf(i) != std::floor(timeOf(i)))
            ++i;
        // When no sample of the block falls exactly on a whole second, nothing is put out and the
        // next block searches again.
        if (i < n) {
            output_.Add({timeOf(i), 0, work_[i]});
            locked_ = true;
            counter_ = 0;
            ++i;
        }
    }
    if (locked_) {
        for (; i < n; ++i) {
            // The counter carries over between blocks, so block lengths need not be multiples of
            // ten. If a block of 25 locks at index 3, it puts out 3, 13 and 23, and the next block
            // continues at index 8.
            if (++counter_ < factor_) continue;
            counter_ = 0;
            output_.Add({timeOf(i), 0, work_[i]});
        }
    }
    lastEnd_ = endTime;
    return true;
}

}  // namespace jov::detectors
