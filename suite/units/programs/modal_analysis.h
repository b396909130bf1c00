// The modal-analysis unit program: reads a reference and a measuring channel as their samples arrive, waits for an
// impact on the reference channel (a sample standing out of the noise before it), and hands out for each one the
// window around it: thirty pulse figures of both channels, then the window's reference data, measuring data and
// times (docs/units/modal_analysis.md).
#pragma once

#include "suite/clients/modal_analysis.h"
#include "suite/units/estimators/pulses.h"
#include "suite/units/frame/unit_program.h"

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

namespace tv::units {

namespace modal {

// What one window is looked at with, as the parameters give them.
struct Settings {
    estimators::PulseThreshold reference, measuring;
    bool normalizeReference = false;
    bool automatic = false;
};

// The block of one window of both channels (equal lengths), the first `noiseLength` samples the noise before the
// pulse. A triggered window looks for each channel's pulse from there on; an automatic one takes each channel's
// largest excursion.
std::vector<float> WindowBlock(std::span<const float> reference, std::span<const float> measuring,
                               std::size_t noiseLength, double rate, const Settings& settings, bool triggered);

}  // namespace modal

class ModalAnalysisProgram final : public UnitProgram {
public:
    static constexpr const char* kName = modal::kProgramName;
    static constexpr Clock::Ms kTick = 25;

    std::uint32_t MaxBlockBytes() const override { return (modal::kFigures + 3 * modal::kMaxWindow) * sizeof(float); }

protected:
    void OnStarted() override { ComputeEvery(kTick); }
    void OnParameter(std::int32_t index) override;
    void Compute(const UnitParameters& parameters, UnitOutput& output, std::stop_token stop) override;

private:
    // What the stream of samples depends on: a change starts it again.
    struct Shape {
        std::int32_t reference = 0, measuring = 0;
        int level = 0;
        std::size_t window = 0, noise = 0;
        bool invertReference = false, invertMeasuring = false;
        bool operator==(const Shape&) const = default;
    };
    void Restart();
    bool ReadNew(const Shape& shape, double& rate);
    void Post(std::vector<float> block, UnitOutput& out);
    void Trim(const Shape& shape);

    std::atomic<bool> on_{false};
    // The ids of the channels at the positions last written: a channel that goes takes its pulses with it.
    std::array<std::atomic<std::int32_t>, 2> boundIds_{};
    std::mutex pathMutex_;
    QString pendingPath_;

    // The worker's own. Indices count the samples of the reference channel at the chosen decimation.
    Shape shape_;
    std::vector<float> reference_, measuring_;
    std::int64_t first_ = 0;       // of reference_[0]
    std::int64_t next_ = -1;       // the next to read; -1 before the first read
    std::int64_t scan_ = 0;        // the next to look at for an impact
    std::int64_t pending_ = -1;    // an impact whose window is not complete yet
    std::int64_t lastWindow_ = 0;  // the end of the last window sent
};

}  // namespace tv::units
