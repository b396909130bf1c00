// The hydrophone's per-block leak detection: a cold start picks one analysis (the streaming wavelet tree, the
// windowed FFT or the fractional-octave bank) and the reading pace that goes with it; every block is then checked,
// turned into band values, compared band by band with thresholds learnt from each band's own last five minutes, and
// followed as an acoustic event. It knows no component: faults and renewals go to a sink, the onset refinement that
// needs the server is handed in, and what the window sends is handed over as one result per block.
#pragma once

#include "components/detectors/common/channel_slot.h"
#include "components/detectors/common/hydro_signal.h"
#include "components/detectors/common/lds_config.h"
#include "components/detectors/common/octave_bank.h"
#include "components/detectors/common/pressure_detection.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace jov::detectors {

// The history of one band value and the threshold learnt from it.
struct BandHistory {
    bool enabled = false;  // the band has a ring
    bool full = false;     // the ring has been filled once
    bool valid = false;    // the threshold has been computed
    int position = 0;
    float threshold = 0;
    float thresholdSquare = 0;
    float alfa = 2.0f;
    std::vector<float> ring;
};

// Adaptive thresholds of a set of bands: each band exceeds when its value is above the largest of its history plus
// alfa standard deviations of it, and a block is an event when enough bands exceed.
class CBandStatistics {
public:
    struct Outcome {
        bool event = false;
        float signalToNoise = 0;  // dB of the exceeding bands' energy over their thresholds'
        float share = 0;          // of the bands that exceed
        int lowest = -1;          // the lowest and the highest exceeding band
        int highest = -1;
    };

    // `bands` bands with `history` values each; false when already made or without bands. An alfa outside 0..2
    // gives every band 2.
    bool Init(float alfa, int bands, int history);
    // A percent outside 0..100 keeps the one there is.
    bool SetPercent(float percent);
    // Writes the values into the histories and compares them with the thresholds; false when not made or empty.
    bool Evaluate(std::span<const float> values, Outcome& out);
    // Thresholds from every full history; a value that is not a number (a band without a result) is left out.
    void RenewThresholds();

    bool Initialised() const { return initialised_; }
    float Percent() const { return percent_; }
    unsigned MinimumBandCount() const { return minimumBands_; }
    float ThresholdEnergy() const { return thresholdEnergy_; }
    int BandCount() const { return static_cast<int>(bands_.size()); }
    const BandHistory& Band(int i) const { return bands_[static_cast<std::size_t>(i)]; }

private:
    bool initialised_ = false;
    float percent_ = 5.0f;
    float thresholdEnergy_ = 0;
    unsigned minimumBands_ = 0;
    std::vector<BandHistory> bands_;
};

// The running acoustic event: its statistics (the extreme is a maximum, kept until a hot start), its interval in
// server seconds and the running means over its blocks.
struct HydroEventState {
    EventStatistics statistics{.sign = 1};
    EventStatus status = EventStatus::None;
    double start = 0;
    double end = 0;
    float meanShare = 0;
    float meanLowest = 0;   // Hz, centre of the lowest exceeding band
    float meanHighest = 0;  // Hz
};

enum class HydroMode { None, Wavelet, Fourier, OctaveBank };

// What a processed block hands to the window.
struct HydroBlockResult {
    float signalToNoise = 0;
    double time = 0;    // the end of the block that follows it
    bool send = false;  // a new event result is in `event`
    HydroEventState event;
};

// What the detection tells its component; called on the reader's thread.
class HydroDetectionSink {
public:
    virtual ~HydroDetectionSink() = default;
    // Fault bits of a block that ends at `time`.
    virtual void Fault(std::uint32_t flags, double time) = 0;
    virtual void ThresholdsRenewed(double time) = 0;
    // A renewal outside the start mode: the start-mode value is 0 again.
    virtual void StartModeCheck() = 0;
};

// The reading pace of the fractional-octave analysis: whole seconds, blocks of a second (or of ten below 1 Hz).
void SetSlotSecondTiming(BlockTiming& timing, float a);
// A block length of 0 is computed from frequency and duration; any other is taken as it is, up to the slot's
// maximum, and kept when the frequency changes. False when the buffer cannot be had.
bool SetSlotBlockLength(ChannelSlot& slot, std::int32_t length);

// The S/N output: every block at one block a second, else the mean of the last second's blocks at each whole
// second.
class SignalToNoiseAverage {
public:
    void Resize(unsigned blocksPerSecond);
    void Clear();
    std::optional<float> Add(float value, double time);

private:
    unsigned blocksPerSecond_ = 1;
    std::size_t position_ = 0;
    std::vector<float> ring_;
};

class HydroDetection {
public:
    // Where an event that starts in the current block really began (server seconds), or nothing.
    using RefineStart = std::function<std::optional<double>()>;

    static constexpr std::int32_t kNothing = 0x40000000;
    static constexpr std::int32_t kResult = 0;
    static constexpr unsigned kRenewalSeconds = 300;

    // The sensor's parameters and the line's constants; both outlive the detection's use of them. Null: no sensor.
    void Bind(const lds::ParamSS* sensor, const lds::ConstLine* line);

    // Cold start, with the reader held: makes the analysis of the first mode that is on for a channel of
    // `frequency` Hz, new band statistics, and sets the slot's pace and block length.
    HydroMode Prepare(double frequency, ChannelSlot& slot);
    // Hot start, with the reader held: no result pending, the event cleared; without a restart the thresholds are
    // renewed at the next block.
    void Restart(bool restart);
    // Thread stop, with the reader held: the analysis and the band statistics go.
    void Release();

    // One block of the slot; kResult after a processed block, kNothing when switched off or the block is faulty. A
    // block with a NaN sample is reported as missing (fault word 8), so the top level counts it with the blocks that
    // the server did not deliver.
    std::int32_t Process(const ChannelSlot& slot, float levelScale, HydroDetectionSink& sink,
                         const RefineStart& refine);
    // The last processed block's result, once; only while the reader waits for its owner. A result is taken before
    // the reader reads the next block, so none is lost or merged.
    std::optional<HydroBlockResult> TakeResult();

    HydroMode Mode() const { return mode_; }
    const CBandStatistics* Statistics() const { return statistics_.get(); }
    const CTimePacketFDWT* Wavelet() const { return wavelet_.get(); }
    const CRealFFT* Fourier() const { return fourier_.get(); }
    const CFOFT* OctaveBank() const { return bank_.get(); }

    // State of the reader's thread; the component changes it through the restart commands while it holds the reader.
    bool startMode = false;
    bool renewThresholds = false;
    bool countDuringEvents = false;
    unsigned blockCounter = 0;
    unsigned startModeCounter = 0;
    unsigned startModeLength = 4;              // renewals
    unsigned renewalPeriod = kRenewalSeconds;  // blocks
    unsigned blocksPerSecond = 1;
    float signalToNoise = 0;
    bool send = false;
    HydroEventState event;

private:
    bool Analyse(const ChannelSlot& slot, CBandStatistics::Outcome& outcome, float& lowest, float& highest);
    void UpdateEvent(const CBandStatistics::Outcome& outcome, float lowest, float highest, const ChannelSlot& slot,
                     const RefineStart& refine);
    void Publish(const ChannelSlot& slot);

    const lds::ParamSS* sensor_ = nullptr;
    const lds::ConstLine* line_ = nullptr;
    HydroMode mode_ = HydroMode::None;
    float frequency_ = 0;  // the analysers read it through a pointer
    std::unique_ptr<CTimePacketFDWT> wavelet_;
    std::unique_ptr<CRealFFT> fourier_;
    std::unique_ptr<CFOFT> bank_;
    std::unique_ptr<CBandStatistics> statistics_;

    // Written by the reader and taken by the window while the reader waits for it (the reader's handshake).
    std::optional<HydroBlockResult> result_;
};

}  // namespace jov::detectors
