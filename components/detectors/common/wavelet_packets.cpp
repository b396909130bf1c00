// The wavelet-packet tree: filters, states, band buffers, the forward and inverse steps, and the thresholds.
#include "components/detectors/common/wavelet_packets.h"

#include "components/detectors/common/wavelets.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <new>

namespace jov::detectors {

// ---- CCustomFDWT

bool CCustomFDWT::SelectWavelet(int index) {
    const bool replaced = index < 0 || index >= kWaveletCount;
    wavelet_ = replaced ? 0 : index;
    if (wavelet_ == 0) {
        taps_ = 2;
        std::ranges::copy(HaarFilters::kDecompositionLow, decompositionLow_.begin());
        std::ranges::copy(HaarFilters::kDecompositionHigh, decompositionHigh_.begin());
        std::ranges::copy(HaarFilters::kReconstructionLow, reconstructionLow_.begin());
        std::ranges::copy(HaarFilters::kReconstructionHigh, reconstructionHigh_.begin());
        return replaced;
    }
    const std::span<const float> h = WaveletLowPass(wavelet_);
    const int n = static_cast<int>(h.size());
    taps_ = n;
    std::ranges::copy(h, decompositionLow_.begin());
    // The quadrature mirror: g[n-1-i] = (-1)^i h[i]; reconstruction is the time reverse of both.
    for (int i = 0; i < n; ++i)
        decompositionHigh_[n - 1 - i] = i % 2 == 0 ? h[i] : -h[i];
    for (int i = 0; i < n; ++i) {
        reconstructionLow_[i] = h[n - 1 - i];
        reconstructionHigh_[i] = decompositionHigh_[n - 1 - i];
    }
    return replaced;
}

int CCustomFDWT::Setup(int wavelet, int level, bool inverseWanted, int length) {
    length_ = length;
    inverseWanted_ = inverseWanted;
    unsigned flags = SelectWavelet(wavelet) ? kWaveletReplaced : 0u;
    level_ = std::clamp(level, 1, kLevelLimit);
    bandLengths_.fill(0);
    if (length == -1) {
        transformLength_ = 0;
        maxLevel_ = kLevelLimit;
    } else {
        // A negative length is no block; a huge one stays representable once rounded up.
        const int usable = std::clamp(length, 0, 1 << 30);
        const auto roundUp = [usable](int lv) {
            const int step = 1 << lv;
            const int whole = step * (usable / step);
            return whole == usable ? whole : whole + step;
        };
        transformLength_ = roundUp(level_);
        maxLevel_ = std::bit_width(static_cast<unsigned>(transformLength_));
        if (level_ > maxLevel_) {
            level_ = maxLevel_;
            transformLength_ = roundUp(level_);
        }
        for (int k = 0; k <= level_; ++k)
            bandLengths_[k] = transformLength_ >> k;
        if (transformLength_ != length) flags |= kLengthChanged;
    }
    if (level_ != level) flags |= kLevelChanged;
    return static_cast<int>(flags);
}

int CCustomFDWT::BandLength(int level) const {
    return level >= 0 && level < static_cast<int>(bandLengths_.size()) ? bandLengths_[level] : 0;
}

// ---- CCustomPacketFDWT

int CCustomPacketFDWT::Setup(int wavelet, int level, bool inverseWanted, int length) {
    auto flags = static_cast<unsigned>(CCustomFDWT::Setup(wavelet, level, inverseWanted, length));
    deepestBands_ = 1 << level_;
    stateLevels_ = level_;
    bool made = CreateFwdStates();
    if (inverseWanted_) made = CreateInvStates() && made;
    if (!made) flags |= kNotCreated;
    return static_cast<int>(flags);
}

bool CCustomPacketFDWT::CreateFwdStates() {
    if (!delayLines_.empty() || forwardReady_) return forwardReady_;
    try {
        forward_ = {taps_, decompositionLow_, decompositionHigh_};
        const auto history = static_cast<std::size_t>(std::max(taps_ - 2, 0));
        delayLines_.resize(static_cast<std::size_t>(stateLevels_));
        for (int k = 0; k < stateLevels_; ++k)
            delayLines_[k].assign(std::size_t{1} << k, std::vector<float>(history, 0.0f));
        forwardReady_ = stateLevels_ > 0;
    } catch (const std::bad_alloc&) {
        delayLines_.clear();
        forwardReady_ = false;
    }
    return forwardReady_;
}

bool CCustomPacketFDWT::CreateInvStates() {
    if (inverseMade_) return inverseReady_;
    inverse_ = {taps_, reconstructionLow_, reconstructionHigh_};
    inverseMade_ = stateLevels_ > 0;
    inverseLevels_ = stateLevels_;
    inverseReady_ = inverseMade_;
    return inverseReady_;
}

bool CCustomPacketFDWT::AllocFwdStates() {
    if (delayLines_.empty()) return false;
    forward_ = {taps_, decompositionLow_, decompositionHigh_};
    const auto history = static_cast<std::size_t>(std::max(taps_ - 2, 0));
    for (auto& level : delayLines_)
        for (auto& line : level)
            line.assign(history, 0.0f);
    forwardReady_ = true;
    return true;
}

bool CCustomPacketFDWT::AllocInvStates() {
    if (!inverseMade_) return false;
    inverse_ = {taps_, reconstructionLow_, reconstructionHigh_};
    inverseReady_ = true;
    return true;
}

void CCustomPacketFDWT::FreeStates() {
    delayLines_.clear();
    forwardReady_ = false;
    inverseMade_ = false;
    inverseReady_ = false;
    inverseLevels_ = 0;
}

bool CCustomPacketFDWT::ReinitStates() {
    bool ok = AllocFwdStates();
    if (inverseWanted_) ok = AllocInvStates() && ok;
    return ok;
}

bool CCustomPacketFDWT::Rebuild() {
    FreeStates();
    stateLevels_ = level_;
    deepestBands_ = 1 << level_;
    bool ok = CreateFwdStates();
    if (inverseWanted_ && ok) ok = CreateInvStates();
    return ok;
}

// ---- COncePacketFDWT

int COncePacketFDWT::Setup(int wavelet, int level, bool inverseWanted, int length) {
    auto flags = static_cast<unsigned>(CCustomPacketFDWT::Setup(wavelet, level, inverseWanted, length));
    if (!AllocBuffers()) flags |= kNotCreated;
    return static_cast<int>(flags);
}

bool COncePacketFDWT::Rebuild() {
    const bool states = CCustomPacketFDWT::Rebuild();
    return RebuildBuffers() && states;
}

bool COncePacketFDWT::RebuildBuffers() {
    FreeBuffers();
    return AllocBuffers();
}

bool COncePacketFDWT::AllocBuffers() {
    if (!buffers_.empty()) return false;
    try {
        buffers_.resize(static_cast<std::size_t>(level_) + 1);
        for (int k = 0; k <= level_; ++k)
            buffers_[k].assign(std::size_t{1} << k, std::vector<float>(static_cast<std::size_t>(bandLengths_[k])));
    } catch (const std::bad_alloc&) {
        FreeBuffers();
        return false;
    }
    bufferLevel_ = level_;
    bufferLength_ = transformLength_;
    return true;
}

void COncePacketFDWT::FreeBuffers() {
    buffers_.clear();
    bufferLevel_ = -1;
    bufferLength_ = -1;
}

bool COncePacketFDWT::Consistent() const {
    return transformLength_ > 0 && static_cast<int>(delayLines_.size()) == level_ && bufferLevel_ == level_ &&
           bufferLength_ == transformLength_;
}

std::span<float> COncePacketFDWT::Band(int level, int band) {
    if (level < 0 || level >= static_cast<int>(buffers_.size())) return {};
    auto& bands = buffers_[level];
    if (band < 0 || band >= static_cast<int>(bands.size())) return {};
    return bands[band];
}

void CCustomPacketFDWT::SplitStream(int level, int band, std::span<const float> parent, std::span<float> low,
                                    std::span<float> high) {
    // The state's delay line carries the tail of the band from one block to the next.
    std::vector<float>& line = delayLines_[level][band];
    Split(parent, low, high, line);
    const auto history = static_cast<std::ptrdiff_t>(line.size());
    const auto n = static_cast<std::ptrdiff_t>(parent.size());
    if (n >= history) {
        std::copy(parent.end() - history, parent.end(), line.begin());
    } else {
        std::shift_left(line.begin(), line.end(), n);
        std::copy(parent.begin(), parent.end(), line.end() - n);
    }
}

void CCustomPacketFDWT::Split(std::span<const float> parent, std::span<float> low, std::span<float> high,
                              std::span<const float> history) const {
    // x[m] for m < 0 is history[H + m]; the lowest index read is 2 - taps = -H.
    const int taps = forward_.taps;
    const int h = static_cast<int>(history.size());
    const int half = static_cast<int>(low.size());
    for (int i = 0; i < half; ++i) {
        double lo = 0, hi = 0;
        for (int k = 0; k < taps; ++k) {
            const int m = 2 * i + 1 - k;
            const double x = m >= 0 ? parent[m] : history[h + m];
            lo += forward_.low[k] * x;
            hi += forward_.high[k] * x;
        }
        low[i] = static_cast<float>(lo);
        high[i] = static_cast<float>(hi);
    }
}

void COncePacketFDWT::Merge(std::span<const float> low, std::span<const float> high, std::span<float> parent) const {
    // The transpose of Split's circular form: the reconstruction filters are the decomposition ones reversed.
    const int taps = inverse_.taps;
    const int m = static_cast<int>(parent.size());
    std::ranges::fill(parent, 0.0f);
    for (int i = 0; i < static_cast<int>(low.size()); ++i) {
        for (int j = 0; j < taps; ++j) {
            const int at = ((2 * i + j - (taps - 2)) % m + m) % m;
            parent[at] += inverse_.low[j] * low[i] + inverse_.high[j] * high[i];
        }
    }
}

bool COncePacketFDWT::Forward(std::span<const float> block) {
    if (!forwardReady_ || !Consistent()) return false;
    if (block.size() < static_cast<std::size_t>(std::max(length_, 0))) return false;
    const int history = std::max(forward_.taps - 2, 0);
    // The shortest parent is the one split into the deepest level.
    if (periodic_ && bandLengths_[level_ - 1] <= history) return false;

    auto& level0 = buffers_[0][0];
    std::copy_n(block.begin(), length_, level0.begin());
    std::fill(level0.begin() + length_, level0.end(), 0.0f);

    for (int k = 0; k < level_; ++k) {
        for (int j = 0; j < (1 << k); ++j) {
            const std::span<const float> parent = buffers_[k][j];
            const auto child = 2 * static_cast<std::size_t>(j);
            std::span<float> low = buffers_[k + 1][child], high = buffers_[k + 1][child + 1];
            if (j % 2 == 1) std::swap(low, high);
            if (periodic_) {
                Split(parent, low, high, parent.last(static_cast<std::size_t>(history)));
                continue;
            }
            SplitStream(k, j, parent, low, high);
        }
    }
    return true;
}

bool COncePacketFDWT::Inverse(std::span<float> out) {
    if (!inverseReady_ || !Consistent() || inverseLevels_ != level_) return false;
    if (out.size() < static_cast<std::size_t>(transformLength_)) return false;
    for (int k = level_; k >= 2; --k) {
        for (int j = 0; j < (1 << k); j += 2) {
            const int p = j / 2;
            const std::span<const float> low = buffers_[k][p % 2 == 0 ? j : j + 1];
            const std::span<const float> high = buffers_[k][p % 2 == 0 ? j + 1 : j];
            Merge(low, high, buffers_[k - 1][p]);
        }
    }
    Merge(buffers_[1][0], buffers_[1][1], out.first(static_cast<std::size_t>(transformLength_)));
    return true;
}

bool COncePacketFDWT::CalcThresholds(int preEvent) {
    const auto fail = [this] {
        thresholds_.clear();
        return false;
    };
    if (!Consistent() || preEvent < 1) return fail();
    const int n = bandLengths_[level_];
    const int m = preEvent >> level_;
    // Fewer pre-event samples than 2^level leave no coefficient to measure the noise by.
    if (n <= 0 || m >= n || m < 1) return fail();
    thresholds_.resize(buffers_[level_].size());
    for (std::size_t b = 0; b < thresholds_.size(); ++b) {
        const std::span<const float> noise = std::span<const float>(buffers_[level_][b]).first(m);
        double peak = 0, sum = 0;
        for (const float x : noise) {
            peak = std::max(peak, static_cast<double>(std::fabs(x)));
            sum += std::fabs(x);
        }
        const double mean = sum / m;
        double squares = 0;
        for (const float x : noise)
            squares += (std::fabs(x) - mean) * (std::fabs(x) - mean);
        const double deviation = m > 1 ? std::sqrt(squares / (m - 1)) : 0.0;
        const double threshold = peak + 2 * deviation;
        if (!std::isfinite(threshold) || std::isnan(sum)) return fail();
        thresholds_[b] = static_cast<float>(threshold);
    }
    return true;
}

bool COncePacketFDWT::ZeroBelowThresholds() {
    if (thresholds_.empty() || !Consistent() || thresholds_.size() != buffers_[level_].size()) return false;
    for (std::size_t b = 0; b < thresholds_.size(); ++b)
        for (float& x : buffers_[level_][b])
            if (std::fabs(x) <= thresholds_[b]) x = 0.0f;
    return true;
}

bool COncePacketFDWT::Restart() {
    bool ok = AllocFwdStates();
    if (inverseWanted_) ok = AllocInvStates() && ok;
    if (!ok || buffers_.empty()) return false;
    for (auto& level : buffers_)
        for (auto& band : level)
            std::ranges::fill(band, 0.0f);
    return true;
}

// ---- the onset finder

bool FindWaveletOnset(std::span<const float> samples, int preEvent, int& onset) {
    if (samples.size() > static_cast<std::size_t>(INT_MAX) || preEvent < 1 ||
        static_cast<std::size_t>(preEvent) >= samples.size())
        return false;
    const int count = static_cast<int>(samples.size());
    COncePacketFDWT transform;
    constexpr int kDb2 = 2;
    if (transform.Setup(kDb2, 4, true, count) < 0) return false;
    if (!transform.Forward(samples) || !transform.CalcThresholds(preEvent) || !transform.ZeroBelowThresholds() ||
        !transform.Inverse(transform.Level0()))
        return false;
    const std::span<const float> kept = transform.Level0().first(samples.size());
    for (int i = 0; i < count; ++i) {
        const float square = kept[i] * kept[i];
        if (!(square == 0.0f)) {
            onset = i;
            return true;
        }
    }
    return false;
}

}  // namespace jov::detectors
