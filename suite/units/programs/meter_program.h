// What the meter programs share: every tenth of a second each reads the newest samples of its one or two channels on
// one grid of times, turns them into one reading, and hands it out as a value block (kind 0), averaged over the
// meter's averaging time. Programs that name a prefix also publish their readings as a channel of their own, named
// by the prefix and the measuring channel's name, ten samples a second.
//
// Averaging 0, 1 and 2 stand for 0.1 s, 1 s and 10 s: the block is that long, at most a second (and at most the
// history a channel keeps); a 10 s average is the mean of the last hundred readings of 1 s blocks. A pass whose
// channels have no new samples, or whose channels are missing or of unequal rates, hands out nothing.
#pragma once

#include "suite/units/frame/unit_program.h"
#include "suite/units/programs/published_channel.h"

#include <deque>
#include <optional>
#include <span>

namespace tv::units {

class MeterProgram : public UnitProgram {
public:
    static constexpr Clock::Ms kPeriod = 100;
    static constexpr std::int32_t kNoAveraging = -1;

    struct Setup {
        int channels = 1;                       // at parameters 0 and 1
        std::int32_t averaging = kNoAveraging;  // the parameter holding 0, 1 or 2; none: a tenth of a second
        QString prefix;                         // empty: no channel published
    };

    explicit MeterProgram(Setup setup) : setup_(std::move(setup)) {}

    // The block length and the number of readings averaged for an averaging code.
    static double BlockSeconds(std::int32_t averaging);
    static std::size_t ReadingsAveraged(std::int32_t averaging);

protected:
    struct Block {
        std::span<const float> samples;
        const server::ChannelSpec* spec = nullptr;
        double start = 0;  // the server time of the first sample
    };

    // One reading from the blocks (all on the same sample times, at `rate`); none when they give none.
    virtual std::optional<double> Measure(const UnitParameters& p, std::span<const Block> blocks, double rate) = 0;
    // The reading of several: their mean unless a meter averages otherwise.
    virtual double Average(const UnitParameters& p, std::span<const double> readings) const;
    // The published channel's unit and levels.
    virtual PublishedSpec ChannelSpec(const UnitParameters&) const { return {}; }
    void Compute(const UnitParameters& p, UnitOutput& output, std::stop_token stop) override;
    // Further results a meter hands out after its averaged reading.
    virtual void PostMore(const UnitParameters&, double /*value*/, UnitOutput&) {}

private:
    void OnStarted() override { ComputeEvery(kPeriod); }
    void Publish(const UnitParameters& p, const server::ChannelSpec& measuring, double reading,
                 const std::stop_token& stop);

    const Setup setup_;
    // The worker's own.
    std::vector<std::vector<float>> samples_;
    std::vector<double> times_;
    std::deque<double> readings_;
    std::int32_t averaging_ = -2;
    double lastTime_ = -1;
    PublishedChannel published_;
    double latest_ = 0;
};

}  // namespace tv::units
