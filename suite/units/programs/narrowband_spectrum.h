// The narrow-band spectrum program behind the host's spectrum service. It serves every registered spectrum
// component as an item (-1 the item count, -2 selects the item the next writes go to): each item reads one server
// channel, lowers its rate by a power of ten where asked, averages its windowed power spectrum over the averaging
// time and, every calculation time, hands out one block of kind 100 x item: the frequency series, the current, the
// maximum and the mean spectrum, L values each for L lines (docs/units/narrowband_spectrum.md).
#pragma once

#include "suite/units/estimators/decimation.h"
#include "suite/units/estimators/spectra.h"
#include "suite/units/frame/unit_program.h"
#include "suite/units/programs/channel_follower.h"

#include <map>
#include <memory>
#include <mutex>

namespace tv::units {

namespace narrowband {

// The item parameters, as the host's service writes them.
enum Parameter : std::int32_t {
    kChannel = 0,      // position of the server channel
    kRange = 1,        // c: the rate is lowered by 10^c
    kAveraging = 3,    // seconds
    kCalcType = 4,     // 0 density, 1 power, 2 RMS, 3 peak
    kResolution = 8,   // the number of lines L
    kMedian = 9,       // a median over five lines
    kAnalysis = 10,    // 0 fast, 1 discrete transform
    kWindow = 11,      // 0 .. 12
    kProcessing = 13,  // 0 .. 4: double differentiation .. double integration
    kScale = 14,       // 0 linear, 1 dB
    kMaxWanted = 20,   //
    kMeanWanted = 21,  //
    kCalcTime = 22,    // ms between blocks
    kRestart = 26,     // the statistics begin again
    kOn = 255,
    kOff = 127,
};

inline constexpr std::int32_t kMaxLines = 125000;  // four arrays of them fill the host's 500000 floats
inline constexpr std::int32_t kDefaultLines = 50;
inline constexpr int kMaxDecades = 5;

// The window of a code; codes outside 0 .. 12 give the Hanning window, the service's default.
estimators::Window WindowOf(std::int32_t code);

}  // namespace narrowband

class NarrowbandSpectrumProgram final : public UnitProgram {
public:
    static constexpr const char* kName = "SpectrUzk";
    static constexpr Clock::Ms kTick = 25;
    static constexpr std::int32_t kMaxItems = 256;

    std::uint32_t MaxBlockBytes() const override { return sizeof(float) * 4 * narrowband::kMaxLines; }

protected:
    void OnStarted() override { ComputeEvery(kTick); }
    void OnParameter(std::int32_t index) override;
    void Compute(const UnitParameters& parameters, UnitOutput& output, std::stop_token stop) override;

private:
    // What the GUI thread tells an item's worker side.
    struct Control {
        bool on = false;
        bool restart = false;
        std::int32_t boundId = 0;  // the channel at the position last written: one that goes takes its spectrum along
    };
    // What the worker keeps for an item; any change of the layout starts it afresh.
    struct Item {
        struct Layout {
            std::int32_t channelId = 0;
            double rate = 0;
            int decades = 0;
            std::size_t segment = 0, averages = 0;
            std::int32_t window = 0;
            bool operator==(const Layout&) const = default;
        };
        Layout layout;
        ChannelFollower follower;
        std::unique_ptr<estimators::Decimator> decimator;
        std::unique_ptr<estimators::AveragedSpectrum> spectrum;
        std::vector<double> max, sum;
        std::size_t count = 0;
        double lastBlock = -1;
        void Clear();
    };
    void ComputeItem(std::int32_t index, const Control& control, const UnitParameters& p, UnitOutput& out);

    std::mutex mutex_;
    std::map<std::int32_t, Control> controls_;  // by item, under mutex_
    std::map<std::int32_t, Item> items_;        // the worker's own
};

}  // namespace tv::units
