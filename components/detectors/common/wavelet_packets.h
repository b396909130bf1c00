// Wavelet-packet transforms of float blocks: the full tree of up to 13 levels, per-band noise thresholds, hard
// thresholding and reconstruction, and the onset finder built on them.
//
// One step of the tree splits a band x of n samples into a low and a high child of n / 2 samples each:
//     low[i] = sum over k of h[k] x[2i + 1 - k],    high[i] = sum over k of g[k] x[2i + 1 - k],
// where h and g are the decomposition filters of `taps` values. The taps - 2 samples before x[0] come from a delay
// line: with periodic extension they are the last samples of x itself (a circular convolution), without it they are
// the tail of the band that the same state saw last, so that consecutive blocks form one stream. The inverse is the
// circular synthesis with the reconstruction filters, which gives the block back exactly for the orthonormal
// wavelets. At every level the children of an odd band are swapped, so that the bands stay in order of frequency.
#pragma once

#include <array>
#include <span>
#include <vector>

namespace jov::detectors {

// Wavelet choice, level and length bookkeeping, and the four filters.
class CCustomFDWT {
public:
    static constexpr int kLevelLimit = 13;
    static constexpr int kNoWavelet = 23;

    // The flags of `Setup`; bit 31 makes the result negative.
    enum SetupFlags : unsigned {
        kWaveletReplaced = 1u << 0,
        kLevelChanged = 1u << 1,
        kLengthChanged = 1u << 2,
        kNotCreated = 1u << 31,
    };

    CCustomFDWT() = default;
    virtual ~CCustomFDWT() = default;
    CCustomFDWT(const CCustomFDWT&) = delete;
    CCustomFDWT& operator=(const CCustomFDWT&) = delete;

    // Re-creates the existing states from the current filters, after a new wavelet for an unchanged level.
    virtual bool ReinitStates() { return true; }
    // Makes states (and buffers) anew for the current level and length.
    virtual bool Rebuild() { return true; }
    virtual bool RebuildBuffers() { return true; }
    virtual void SetInverseWanted(bool wanted) { inverseWanted_ = wanted; }
    // Chooses the wavelet, the level (1..13) and the length, which is rounded up to a multiple of 2^level; -1 is
    // no length. The result holds the flags above.
    virtual int Setup(int wavelet, int level, bool inverseWanted, int length);

    // Takes wavelet `index` and derives its filters; true when the index was unknown and "Haar" was taken instead.
    bool SelectWavelet(int index);

    int Wavelet() const { return wavelet_; }
    int Taps() const { return taps_; }
    int Level() const { return level_; }
    int MaxLevel() const { return maxLevel_; }
    int Length() const { return length_; }
    int TransformLength() const { return transformLength_; }
    // Samples in each band of level k (0..level); 0 outside.
    int BandLength(int level) const;
    bool InverseWanted() const { return inverseWanted_; }

    std::span<const float> DecompositionLow() const { return {decompositionLow_.data(), Count()}; }
    std::span<const float> DecompositionHigh() const { return {decompositionHigh_.data(), Count()}; }
    std::span<const float> ReconstructionLow() const { return {reconstructionLow_.data(), Count()}; }
    std::span<const float> ReconstructionHigh() const { return {reconstructionHigh_.data(), Count()}; }

protected:
    using Filter = std::array<float, 30>;

    std::size_t Count() const { return static_cast<std::size_t>(taps_); }

    bool inverseWanted_ = false;
    int level_ = 0;
    int maxLevel_ = 0;
    int taps_ = 0;
    int transformLength_ = 0;
    int length_ = 0;
    int wavelet_ = kNoWavelet;
    Filter decompositionLow_{};
    Filter decompositionHigh_{};
    Filter reconstructionLow_{};
    Filter reconstructionHigh_{};
    std::array<int, 32> bandLengths_{};
};

// The states of every band of every level: the filters they were made with and, forward, the delay lines.
class CCustomPacketFDWT : public CCustomFDWT {
public:
    bool ReinitStates() override;
    bool Rebuild() override;
    int Setup(int wavelet, int level, bool inverseWanted, int length) override;

    bool ForwardReady() const { return forwardReady_; }
    bool InverseReady() const { return inverseReady_; }
    // Bands of the deepest level, 2^level.
    int DeepestBands() const { return deepestBands_; }

protected:
    // The filters a kind of state was made with, so that a new wavelet takes effect only through ReinitStates.
    struct StageFilters {
        int taps = 0;
        Filter low{};
        Filter high{};
    };

    bool CreateFwdStates();
    bool CreateInvStates();
    bool AllocFwdStates();
    bool AllocInvStates();
    void FreeStates();

    // Levels 0..stateLevels - 1 hold states; level k has 2^k of them.
    int stateLevels_ = 0;
    int deepestBands_ = 0;
    bool forwardReady_ = false;
    bool inverseReady_ = false;
    StageFilters forward_;
    StageFilters inverse_;
    // Forward delay lines, per level and band, taps - 2 samples each; empty when no forward states exist.
    std::vector<std::vector<std::vector<float>>> delayLines_;
    bool inverseMade_ = false;
    int inverseLevels_ = 0;
};

// The one-shot transform of a whole block into band buffers, thresholds, and the way back.
class COncePacketFDWT : public CCustomPacketFDWT {
public:
    bool Rebuild() override;
    bool RebuildBuffers() override;
    // A second Setup keeps the states and buffers made for the first and reports bit 31; Rebuild changes them.
    int Setup(int wavelet, int level, bool inverseWanted, int length) override;

    // Decomposes the first `Length()` samples of `block`, zero-padded to the transform length. False, with the
    // buffers untouched, when the states are not ready, the block is shorter, or a band is too short for the
    // periodic delay line (no more than taps - 2 samples).
    bool Forward(std::span<const float> block);
    // Reconstructs the transform length of samples into `out` (which may be `Level0()`). The bands of the levels
    // above the deepest are overwritten on the way.
    bool Inverse(std::span<float> out);
    // Noise thresholds from the first `preEvent` samples of the block: in each deepest band, the maximum magnitude
    // of its first preEvent / 2^level coefficients plus twice their standard deviation. False, leaving no
    // thresholds, when that is not even one coefficient, not fewer than the band holds, or not a finite level.
    bool CalcThresholds(int preEvent);
    // Sets every deepest coefficient whose magnitude does not exceed its band's threshold to 0.
    bool ZeroBelowThresholds();
    // Empty delay lines and zero bands, between unrelated stretches.
    bool Restart();

    void SetPeriodicExtension(bool on) { periodic_ = on; }
    bool PeriodicExtension() const { return periodic_; }

    // The band buffers: band j of level k, in order of frequency; empty outside the tree.
    std::span<float> Band(int level, int band);
    std::span<float> Level0() { return Band(0, 0); }
    std::span<const float> Thresholds() const { return thresholds_; }

private:
    bool AllocBuffers();
    void FreeBuffers();
    // Whether states and buffers were made for the current level and length.
    bool Consistent() const;
    void Split(std::span<const float> parent, std::span<float> low, std::span<float> high,
               std::span<const float> history) const;
    void Merge(std::span<const float> low, std::span<const float> high, std::span<float> parent) const;

    std::vector<float> thresholds_;
    std::vector<std::vector<std::vector<float>>> buffers_;
    int bufferLevel_ = -1;
    int bufferLength_ = -1;
    bool periodic_ = true;
};

// Finds where an event begins in `samples`: denoises them with thresholds from the first `preEvent` samples
// ("db2", level 4) and gives the index of the first sample that the reconstruction keeps (a NaN counts as kept).
// False when 0 < preEvent < count does not hold, a step fails, or nothing is kept.
bool FindWaveletOnset(std::span<const float> samples, int preEvent, int& onset);

}  // namespace jov::detectors
