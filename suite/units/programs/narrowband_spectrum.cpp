// The narrow-band spectrum program that serves each registered spectrum component as an item.
#include "suite/units/programs/narrowband_spectrum.h"

#include "suite/ipp/jov_ipp.h"
#include "suite/units/frame/unit_registry.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numeric>

namespace tv::units {
namespace narrowband {

estimators::Window WindowOf(std::int32_t code) {
    using W = estimators::Window;
    // The position in this table is the parameter's code, so reordering the entries would change
    // what a stored setting selects.
    static constexpr std::array<W, 13> kWindows = {W::Rectangular,      W::Hann,
                                                   W::Hanning,          W::Hamming,
                                                   W::BlackmanStandard, W::Bartlett,
                                                   W::Kaiser,           W::RifeVincent4,
                                                   W::BlackmanHarris3,  W::BlackmanHarris4,
                                                   W::Nuttall,          W::BlackmanNuttall,
                                                   W::FlatTop};
    return code >= 0 && code < 13 ? kWindows[static_cast<std::size_t>(code)] : W::Hanning;
}

}  // namespace narrowband

using namespace narrowband;

namespace {

const ProgramRegistration<NarrowbandSpectrumProgram> registration(
    QString::fromLatin1(NarrowbandSpectrumProgram::kName));

constexpr int kMedianLines = 5;
// Zero power has a logarithm of minus infinity; the floor gives it a finite level.
constexpr double kFloorDb = -200;

// The settings a block is shown with.
struct Shown {
    int type = 2;
    bool decibels = true;
    double reference = 1;
    double binWidth = 1;
    double noiseBandwidth = 1;  // of the window, in bins

    // A bin's power (the mean square it holds, noise kept whole) as the calculation type and scale show it: the
    // density per hertz, the power of a line (a sine's mean square at its bin), its RMS or its peak value.
    float operator()(double power) const {
        // A negative power would turn into NaN under the square roots and logarithms below.
        power = std::max(power, 0.0);
        double v = 0;
        switch (type) {
            case 0:
                v = power / binWidth;
                break;
            case 1:
                v = power * noiseBandwidth;
                break;
            case 2:
                v = std::sqrt(power * noiseBandwidth);
                break;
            default:
                v = std::sqrt(2 * power * noiseBandwidth);
                break;
        }
        if (!decibels) return static_cast<float>(v);
        const double r = reference > 0 ? reference : 1.0;
        // Density and power are squared quantities and take 10 log with the squared reference; RMS
        // and peak take 20 log. So a power of 4 and its RMS of 2 both read 6.02 dB at a reference
        // of 1.
        const double db = type <= 1 ? 10 * std::log10(v / (r * r)) : 20 * std::log10(v / r);
        return static_cast<float>(std::max(db, kFloorDb));
    }
};

// The window's length times the sum of its squares over its squared sum: a rectangular window
// gives n * n / n² = 1, and tapered ones give more. A window that sums to zero counts as 1 to
// avoid dividing by it.
double NoiseBandwidthBins(estimators::Window window, std::size_t n) {
    const std::vector<float> w = estimators::MakeWindow(window, n);
    double sum = 0, squares = 0;
    for (float v : w) {
        sum += v;
        squares += static_cast<double>(v) * v;
    }
    return sum != 0 ? static_cast<double>(n) * squares / (sum * sum) : 1.0;
}

}  // namespace

// The layout stays as it was, but the missing spectrum makes ComputeItem build a new one. The -1
// in `lastBlock` lets the first spectrum after that go out without waiting for the calculation
// time.
void NarrowbandSpectrumProgram::Item::Clear() {
    decimator.reset();
    spectrum.reset();
    follower.Restart();
    max.clear();
    sum.clear();
    count = 0;
    lastBlock = -1;
}

void NarrowbandSpectrumProgram::OnParameter(std::int32_t index) {
    const UnitParameters& p = Parameters();
    std::lock_guard lock(mutex_);
    // The first write to an item creates its entry with the defaults, switched off and without a
    // channel.
    Control& c = controls_[p.SelectedItem()];
    switch (index) {
        case kOn:
            c.on = true;
            c.restart = true;  // switched on again, the spectrum starts from the newest samples
            break;
        case kOff:
            c.on = false;
            break;
        case kRestart:
            c.restart = true;
            break;
        case kChannel: {
            const auto channel = server::Server::Instance().ChannelAt(p.Integer(kChannel));
            c.boundId = channel != nullptr ? channel->Id() : 0;
            break;
        }
        default:
            break;
    }
}

void NarrowbandSpectrumProgram::Compute(const UnitParameters& p, UnitOutput& out, std::stop_token stop) {
    std::map<std::int32_t, Control> controls;
    {
        std::lock_guard lock(mutex_);
        // Copies each control and takes back its restart request under one lock, so a request is
        // handed over once. The spectra are then computed without the lock, and parameter writes
        // do not wait for them.
        for (auto& [index, c] : controls_) {
            controls[index] = c;
            c.restart = false;
        }
    }
    const std::int32_t count = std::clamp(p.ItemCount(), 0, kMaxItems);
    for (std::int32_t i = 0; i < count && !stop.stop_requested(); ++i) {
        const auto c = controls.find(i);
        // An item that has had no parameter written gets a default control, which is off, and is
        // cleared.
        ComputeItem(i, c != controls.end() ? c->second : Control{}, p, out);
    }
}

void NarrowbandSpectrumProgram::ComputeItem(std::int32_t index, const Control& control, const UnitParameters& p,
                                            UnitOutput& out) {
    Item& item = items_[index];
    if (!control.on) {
        item.Clear();
        return;
    }
    if (control.restart) item.Clear();
    item.follower.Bind(control.boundId);
    const std::shared_ptr<server::Channel> channel = item.follower.Channel();
    if (channel == nullptr) {
        // A vanished channel sends nothing, and its old spectrum is not shown again.
        item.Clear();
        return;
    }
    const server::ChannelSpec spec = channel->Spec();
    const auto value = [&](std::int32_t parameter, double fallback) { return p.ItemValue(index, parameter, fallback); };
    // Counts and choices are held to their ranges, so a huge one takes the nearer end; the window is a code.
    const auto whole = [&](std::int32_t parameter, double fallback) {
        return TruncateToInt32Saturated(value(parameter, fallback));
    };

    Item::Layout layout;
    layout.channelId = channel->Id();
    layout.rate = spec.rate;
    layout.decades = std::clamp(whole(kRange, 0), 0, kMaxDecades);
    const double rate = spec.rate / std::pow(10.0, layout.decades);
    std::int32_t lines = whole(kResolution, 0);
    if (lines < 1) lines = kDefaultLines;
    lines = std::min(lines, kMaxLines);
    // Half a segment must offer at least as many bins as there are lines: 50 lines need 100
    // samples, and the next power of two is 128.
    layout.segment = std::max<std::size_t>(4, std::bit_ceil(2 * static_cast<std::size_t>(lines)));
    const double averaging = std::clamp(value(kAveraging, 1.0), 0.0, 100000.0);
    // Segments overlap by half, so a time of T seconds holds 2 * T * rate / segment - 1 of them.
    // One second at 12800 samples a second with segments of 1024 gives 25 - 1 = 24 averages.
    layout.averages = static_cast<std::size_t>(
        std::max(1.0, std::round(2 * averaging * rate / static_cast<double>(layout.segment) - 1)));
    layout.window = p.ItemInteger(index, kWindow, 2);
    if (!(rate > 0)) {
        item.Clear();
        return;
    }
    // A changed layout makes the old averages incomparable. The null test covers the first look
    // and each Clear, after which the layout alone would still match.
    if (!(layout == item.layout) || item.spectrum == nullptr) {
        item.Clear();
        item.layout = layout;
        item.decimator = std::make_unique<estimators::Decimator>(layout.decades);
        item.spectrum =
            std::make_unique<estimators::AveragedSpectrum>(layout.segment, WindowOf(layout.window), layout.averages);
    }

    // The first look takes what the whole average needs, at the channel's own rate.
    const auto needed = static_cast<std::int64_t>((layout.averages + 1) * layout.segment / 2) *
                        static_cast<std::int64_t>(item.decimator->Factor());
    std::vector<float> samples, lowered;
    if (!item.follower.ReadNew(needed, samples)) return;
    item.decimator->Push(samples, lowered);
    item.spectrum->Push(lowered);
    // Too few samples for one whole segment so far; they stay in the spectrum's input and count on
    // later ticks.
    if (item.spectrum->Segments() == 0) return;

    const double every = std::clamp(value(kCalcTime, 100.0), 10.0, 100000.0) / 1000;
    const double now = item.follower.LastTime();
    // Time is measured on the channel's samples, not by a clock, and the small tolerance stops
    // rounding from delaying a block that is due. The new samples have already been pushed, so
    // skipping the output loses none of them.
    if (item.lastBlock >= 0 && now - item.lastBlock < every - 1e-9) return;
    item.lastBlock = now;

    const auto m = static_cast<std::size_t>(lines);
    const double binWidth = rate / static_cast<double>(layout.segment);
    std::vector<double> powers(item.spectrum->Average().begin(), item.spectrum->Average().begin() + m);
    // Turns the code into a signed order: 0 becomes 2, 2 becomes 0 for no processing, and 4
    // becomes -2.
    const int processing = 2 - std::clamp(whole(kProcessing, 2), 0, 4);
    if (processing != 0)
        for (std::size_t k = 0; k < m; ++k)
            powers[k] *= estimators::ProcessingPowerGain(processing, static_cast<double>(k) * binWidth);
    // Needs at least as many lines as the filter is wide. The filter works on floats in place,
    // hence the copy of the powers and the way back.
    if (value(kMedian, 0) != 0 && m >= kMedianLines) {
        std::vector<float> smoothed(powers.begin(), powers.end());
        ippsFilterMedian_32f_I(smoothed.data(), static_cast<int>(m), kMedianLines);
        std::ranges::copy(smoothed, powers.begin());
    }

    if (item.count == 0) {
        item.max.assign(m, 0.0);
        item.sum.assign(m, 0.0);
    }
    ++item.count;
    for (std::size_t k = 0; k < m; ++k) {
        item.max[k] = std::max(item.max[k], powers[k]);
        item.sum[k] += powers[k];
    }

    Shown shown;
    shown.type = std::clamp(whole(kCalcType, 2), 0, 3);
    shown.decibels = value(kScale, 1) != 0;
    shown.reference = spec.reference;
    shown.binWidth = binWidth;
    shown.noiseBandwidth = NoiseBandwidthBins(WindowOf(layout.window), layout.segment);
    // These two switches affect the output alone: maximum and sum are gathered either way, so a
    // curve switched on late covers all blocks since the last clearing.
    const bool maxWanted = value(kMaxWanted, 0) != 0, meanWanted = value(kMeanWanted, 0) != 0;
    std::vector<float> block(4 * m, 0.0f);
    for (std::size_t k = 0; k < m; ++k) {
        block[k] = static_cast<float>(static_cast<double>(k) * binWidth);
        block[m + k] = shown(powers[k]);
        if (maxWanted) block[2 * m + k] = shown(item.max[k]);
        // The mean is taken over powers and converted afterwards: powers of 1 and 3 average to 2,
        // not to the mean of their decibel levels.
        if (meanWanted) block[3 * m + k] = shown(item.sum[k] / static_cast<double>(item.count));
    }
    out.Post(UnitResult::Floats(100 * index, block));
}

}  // namespace tv::units
