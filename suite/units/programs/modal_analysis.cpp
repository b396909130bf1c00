// The modal analysis program: impacts on the reference channel and the responses of the measuring channel.
#include "suite/units/programs/modal_analysis.h"

#include "suite/server/server.h"
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/result_file.h"

#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace tv::units {

namespace est = tv::estimators;

namespace modal {

namespace {

// The largest signal-to-noise ratio shown, for a pulse on a channel without noise.
constexpr double kMostSignalToNoise = 200;

// What Look finds in one channel of a window. Noise and threshold are filled on each look; `pulse`
// stays empty when no impact was found, and readers must test it first.
struct ChannelResult {
    est::NoiseLevel noise;
    double threshold = 0;
    std::optional<est::PulseFigures> pulse;
};

// `x` must hold at least `noiseLength` samples, since first() may not reach past the end;
// WindowBlock clamps the length before it calls. The noise comes from that leading stretch alone,
// so the pulse itself does not raise the threshold it is measured against.
ChannelResult Look(std::span<const float> x, std::size_t noiseLength, double rate, const est::PulseThreshold& threshold,
                   bool triggered) {
    ChannelResult r;
    r.noise = est::NoiseOf(x.first(noiseLength));
    r.threshold = threshold.For(r.noise);
    const std::optional<est::Impact> impact =
        triggered ? est::FirstOutstanding(x, noiseLength, r.noise, threshold)
                  : est::LargestExcursion(x, noiseLength, r.noise, threshold.positiveOnly);
    if (impact) r.pulse = est::PulseOf(x, *impact, rate);
    return r;
}

// In decibels: an amplitude of 5 over an RMS noise of 0.05 is a ratio of 100 and gives 40 dB. A
// channel without a pulse gives 0.
double SignalToNoise(const ChannelResult& r) {
    if (!r.pulse) return 0;
    const double a = std::abs(r.pulse->amplitude);
    // Keeps the division below from a zero divisor; the same cap bounds the ratio of very quiet
    // channels.
    if (r.noise.rms <= 0) return kMostSignalToNoise;
    return std::min(20 * std::log10(a / r.noise.rms), kMostSignalToNoise);
}

}  // namespace

std::vector<float> WindowBlock(std::span<const float> reference, std::span<const float> measuring,
                               std::size_t noiseLength, double rate, const Settings& settings, bool triggered) {
    const std::size_t m = std::min(reference.size(), measuring.size());
    // Starts out as zeros, so a figure that is not put below reads 0. Post works the sample count
    // back out of this size, so both must change together.
    std::vector<float> block(kFigures + 3 * m, 0.0f);
    // With fewer than two samples the clamp below would get an upper bound under its lower one.
    if (m < 2) return block;
    // Leaves at least one sample for the noise and one after it for the pulse.
    noiseLength = std::clamp<std::size_t>(noiseLength, 1, m - 1);
    const ChannelResult results[2] = {Look(reference.first(m), noiseLength, rate, settings.reference, triggered),
                                      Look(measuring.first(m), noiseLength, rate, settings.measuring, triggered)};
    for (std::size_t c = 0; c < 2; ++c) {
        const ChannelResult& r = results[c];
        // The figures of both channels lie side by side, the reference at the figure's own index
        // and the measuring channel at the next one.
        const auto put = [&](Figure figure, double value) {
            block[static_cast<std::size_t>(figure) + c] = static_cast<float>(value);
        };
        put(kNoise, r.noise.rms);
        put(kThreshold, r.threshold);
        put(kSignalToNoise, SignalToNoise(r));
        // Noise, threshold and ratio are already in the block here, so a channel without a pulse
        // still shows why none was found.
        if (!r.pulse) continue;
        const est::PulseFigures& p = *r.pulse;
        put(kAmplitude, p.amplitude);
        put(kWidth50, p.width50);
        put(kWidth10, p.width10);
        put(kWidth0, p.width0);
        put(kIntegral, p.integral);
        put(kIntegral2, p.integral2);
        put(kWorkIntegral, p.workIntegral);
        put(kArrival, p.arrival);
        put(kRise, p.rise);
        put(kFall, p.fall);
        put(kDip, p.dip);
    }
    const std::optional<est::PulseFigures>&a = results[0].pulse, &b = results[1].pulse;
    // Ratio and delay need a pulse on both channels. The delay is positive when the measuring
    // channel's pulse arrives later: arrivals of 0.050 s and 0.052 s give 0.002 s.
    if (a && b) {
        block[kAmplitudeRatio] = static_cast<float>(b->amplitude / a->amplitude);
        block[kTimeDifference] = static_cast<float>(b->arrival - a->arrival);
    }
    // The magnitude is used so that the sign of the pulse survives: an amplitude of -4 gives a
    // scale of 0.25, and a sample of -4 becomes -1. This touches the reference curve alone; the
    // figures and the ratio above stay unscaled.
    const double scale = settings.normalizeReference && a ? 1 / std::abs(a->amplitude) : 1;
    float* data = block.data() + kFigures;
    for (std::size_t i = 0; i < m; ++i) {
        data[i] = static_cast<float>(reference[i] * scale);
        data[m + i] = measuring[i];
        data[2 * m + i] = static_cast<float>(static_cast<double>(i) / rate);
    }
    return block;
}

}  // namespace modal

using namespace modal;

namespace {

const ProgramRegistration<ModalAnalysisProgram> registration(QString::fromLatin1(ModalAnalysisProgram::kName));

// The two channels share threshold type, coefficient and front type; `absolute` is the index of
// the parameter that holds the channel's own absolute level.
est::PulseThreshold ThresholdOf(const UnitParameters& p, Index absolute) {
    est::PulseThreshold t;
    t.adaptive = p.Value(kThresholdType, 0) == 0;
    t.coefficient = p.Value(kCoefficient, 10);
    t.absolute = p.Value(absolute, 10);
    t.positiveOnly = p.Value(kFrontType, 0) != 0;
    return t;
}

// A window of `seconds` (at least three samples, at most the longest window) and the noise before the pulse (at
// least one sample, at most half the window).
std::size_t WindowOf(double seconds, double rate) {
    // A non-finite time counts as 0 and ends up at the minimum. The clamp comes before the cast,
    // because converting a double outside the integer's range is undefined.
    const double n = std::isfinite(seconds) ? std::round(seconds * rate) : 0;
    return static_cast<std::size_t>(std::clamp(n, 3.0, static_cast<double>(kMaxWindow)));
}
std::size_t NoiseOf(double ms, double rate, std::size_t window) {
    // 50 ms at 1000 samples a second are 50 samples. A window has at least three samples, so half
    // of it is at least 1 and the clamp's bounds stay in order.
    const double n = std::isfinite(ms) ? std::round(ms / 1000 * rate) : 0;
    return static_cast<std::size_t>(std::clamp(n, 1.0, static_cast<double>(window / 2)));
}

}  // namespace

void ModalAnalysisProgram::OnParameter(std::int32_t index) {
    if (index == kOn || index == kOff) {
        on_.store(index == kOn);
    } else if (index == kReferenceChannel || index == kMeasuringChannel) {
        const auto channel = server::Server::Instance().ChannelAt(Parameters().Integer(index));
        // The parameter index doubles as the array index, and Compute takes element 0 as the
        // reference and 1 as the measuring channel. An id of 0 stands for no channel.
        boundIds_[static_cast<std::size_t>(index)].store(channel != nullptr ? channel->Id() : 0);
    } else if (index == kResultFile) {
        std::lock_guard lock(pathMutex_);
        pendingPath_ = Parameters().Text(kResultFile);
    }
}

// Drops the samples and any impact still waiting for its window. The -1 in `next_` makes the next
// ReadNew choose a new starting point.
void ModalAnalysisProgram::Restart() {
    reference_.clear();
    measuring_.clear();
    first_ = 0;
    next_ = pending_ = -1;
    scan_ = lastWindow_ = 0;
}

// The samples of both channels that arrived since the last look, appended at equal times; false when there were
// none, or the channels cannot be read together.
bool ModalAnalysisProgram::ReadNew(const Shape& shape, double& rate) {
    server::Server& server = server::Server::Instance();
    const auto ref = shape.reference != 0 ? server.ChannelById(shape.reference) : nullptr;
    const auto meas = shape.measuring != 0 ? server.ChannelById(shape.measuring) : nullptr;
    // A vanished channel, or two that are not sampled alike, give no pulses.
    if (ref == nullptr || meas == nullptr || ref->Spec().rate != meas->Spec().rate || !(ref->Spec().rate > 0)) {
        Restart();
        return false;
    }
    const double decimation = static_cast<double>(server::DecimationOf(shape.level));
    rate = ref->Spec().rate / decimation;
    const std::int64_t now = server.NowMs();
    // The earlier of the two times, so that neither channel is asked for samples beyond its own
    // end.
    const double t = std::min(ref->Time(now), meas->Time(now));
    if (t < 0) return false;
    const double start = ref->StartTime();
    // The small addend makes up for rounding: a product of 2999.9999999 must count as sample 3000,
    // not 2999.
    std::int64_t newest = static_cast<std::int64_t>(std::floor((t - start) * rate + 1e-6));
    const auto history = server::kHistoryLength;
    if (next_ < 0 || newest - next_ + 1 > history) {
        // The first look, or one after a gap: the stream begins anew with the noise before the newest sample.
        Restart();
        // With the newest sample at 5000 and 50 noise samples, reading starts at 4951, which makes
        // exactly 50 samples. Early in the stream the start is held at 0.
        next_ = std::max<std::int64_t>(0, newest + 1 - static_cast<std::int64_t>(shape.noise));
        first_ = scan_ = lastWindow_ = next_;
    }
    std::vector<float> a, b;
    // If the reference channel answers that the newest sample is not there yet, the second attempt
    // ends one sample earlier. Giving up leaves `next_` alone, so the same samples are asked for
    // again on the next tick.
    for (int attempt = 0; attempt < 2; ++attempt, --newest) {
        const std::int64_t count = newest - next_ + 1;
        if (count < 1) return false;
        a.resize(static_cast<std::size_t>(count));
        b.resize(static_cast<std::size_t>(count));
        const double at = start + static_cast<double>(newest) / rate;
        const auto n = static_cast<std::int32_t>(count);
        const std::int32_t ra = ref->Read(shape.level, at, n, a, now);
        if (ra == server::kNotYet) continue;
        if (ra != server::kReadOk || meas->Read(shape.level, at, n, b, now) != server::kReadOk) return false;
        // A NaN or infinite sample becomes 0, so it does not spread into noise levels and
        // comparisons.
        const auto clean = [](float v, bool invert) { return std::isfinite(v) ? (invert ? -v : v) : 0.0f; };
        for (std::size_t i = 0; i < a.size(); ++i) {
            reference_.push_back(clean(a[i], shape.invertReference));
            measuring_.push_back(clean(b[i], shape.invertMeasuring));
        }
        // Moved on after both channels were appended, which keeps the two vectors equally long and
        // `next_` equal to `first_` plus their length.
        next_ = newest + 1;
        return true;
    }
    return false;
}

// Keeps the noise before the scan position, the newest full window for the automatic output, and
// the noise before a pending impact. With a window of 1000, noise of 50, `first_` at 0 and both
// scan and end at 2500, the smaller of 2450 and 1500 is kept from, so 1500 samples go.
void ModalAnalysisProgram::Trim(const Shape& shape) {
    const std::int64_t end = first_ + static_cast<std::int64_t>(reference_.size());
    std::int64_t keep =
        std::min(scan_ - static_cast<std::int64_t>(shape.noise), end - static_cast<std::int64_t>(shape.window));
    if (pending_ >= 0) keep = std::min(keep, pending_ - static_cast<std::int64_t>(shape.noise));
    const std::int64_t drop = keep - first_;
    // Dropped in large steps, so that a long run moves each sample a few times only.
    if (drop < static_cast<std::int64_t>(shape.window)) return;
    reference_.erase(reference_.begin(), reference_.begin() + drop);
    measuring_.erase(measuring_.begin(), measuring_.begin() + drop);
    first_ = keep;
}

void ModalAnalysisProgram::Post(std::vector<float> block, UnitOutput& out) {
    QString path;
    {
        std::lock_guard lock(pathMutex_);
        // Taking the path also clears it, so one written path receives one window. The file is
        // written after the lock is released, and OnParameter need not wait for the disk.
        path = std::exchange(pendingPath_, QString());
    }
    if (!path.isEmpty()) {
        // The figures one a line, then a line for each sample: time, reference, measuring.
        const std::size_t m = (block.size() - kFigures) / 3;
        QString text;
        QTextStream s(&text);
        s << "# figures\r\n";
        for (std::size_t i = 0; i < kFigures; ++i)
            s << block[i] << "\r\n";
        s << "# time s\treference\tmeasuring\r\n";
        for (std::size_t i = 0; i < m; ++i)
            s << block[kFigures + 2 * m + i] << '\t' << block[kFigures + i] << '\t' << block[kFigures + m + i]
              << "\r\n";
        s.flush();
        WriteProgramResult(Name(), path, text);
    }
    out.Post(UnitResult::Floats(kResultKind, block));
}

void ModalAnalysisProgram::Compute(const UnitParameters& p, UnitOutput& out, std::stop_token) {
    if (!on_.load()) {
        Restart();
        return;
    }
    Shape shape;
    shape.reference = boundIds_[0].load();
    shape.measuring = boundIds_[1].load();
    shape.level = std::clamp(p.Integer(kFrequencyRange, 0), 0, server::kLevels - 1);
    const auto channel = shape.reference != 0 ? server::Server::Instance().ChannelById(shape.reference) : nullptr;
    const double nominal =
        channel != nullptr ? channel->Spec().rate / static_cast<double>(server::DecimationOf(shape.level)) : 1;
    shape.window = WindowOf(p.Value(kInterval, 1.0), nominal);
    shape.noise = NoiseOf(p.Value(kQualityInterval, 50.0), nominal, shape.window);
    shape.invertReference = p.Value(kReferenceInversion) != 0;
    shape.invertMeasuring = p.Value(kMeasuringInversion) != 0;
    // Compared after rounding and clamping, so a parameter change that ends in the same sample
    // counts does not interrupt the stream. Thresholds and normalization are left out of the shape
    // and take effect without a restart.
    if (!(shape == shape_)) {
        Restart();
        shape_ = shape;
    }
    double rate = 0;
    if (!ReadNew(shape, rate)) return;

    Settings settings;
    settings.reference = ThresholdOf(p, kAbsoluteReference);
    settings.measuring = ThresholdOf(p, kAbsoluteMeasuring);
    settings.normalizeReference = p.Value(kReferenceNormalization) != 0;
    settings.automatic = p.Value(kAuto) != 0;
    const auto w = static_cast<std::int64_t>(shape.window), q = static_cast<std::int64_t>(shape.noise);
    // Turns a stream index into a position in the vectors, whose first element is sample `first_`.
    // The whole window must already be held.
    const auto span = [&](const std::vector<float>& v, std::int64_t from) {
        return std::span<const float>(v).subspan(static_cast<std::size_t>(from - first_), shape.window);
    };

    // Each pass handles one impact, so several windows may go out in one tick. It ends when no
    // further impact is found or a window still lacks samples.
    for (;;) {
        const std::int64_t end = first_ + static_cast<std::int64_t>(reference_.size());
        if (pending_ < 0) {
            const auto impact =
                est::FindImpact(reference_, static_cast<std::size_t>(std::max<std::int64_t>(scan_ - first_, 0)),
                                shape.noise, settings.reference);
            if (!impact) {
                scan_ = end;
                break;
            }
            // The window is placed from the pulse's foot, so that the noise before it holds none of its edge: back
            // from the trigger while the signal keeps falling towards the baseline, at most half a window.
            std::size_t foot = impact->index;
            // Multiplying by the polarity lets one comparison serve both directions: for a
            // negative pulse, -1 followed by -3 compares as 1 < 3.
            const auto falls = [&](std::size_t i) {
                return impact->polarity * reference_[i - 1] < impact->polarity * reference_[i];
            };
            // The first bound keeps a full noise stretch in front of the foot, and also keeps `i -
            // 1` from going below zero.
            while (foot > shape.noise && impact->index - foot < shape.window / 2 && falls(foot))
                --foot;
            // Held as a stream index, so it stays valid when Trim moves the start of the vectors.
            pending_ = first_ + static_cast<std::int64_t>(foot);
        }
        // For an impact at 3000 with 50 noise samples and a window of 1000, the window covers 2950
        // to 3949 and waits until `end` reaches 3950.
        if (end < pending_ - q + w) break;
        const std::int64_t from = pending_ - q;
        Post(WindowBlock(span(reference_, from), span(measuring_, from), shape.noise, rate, settings, true), out);
        // The search resumes behind the window, so a rebound inside it does not trigger a window
        // of its own.
        scan_ = lastWindow_ = from + w;
        pending_ = -1;
    }

    // Without an impact for the automatic time, the newest window goes out as it is.
    const std::int64_t end = first_ + static_cast<std::int64_t>(reference_.size());
    const double autoTime = std::max(p.Value(kAutoTime, 10.0), 0.0);
    // An impact still waiting for samples goes first. At 10 s and 1000 samples a second, 10000
    // samples must have passed since the last window or the start of the stream.
    if (settings.automatic && pending_ < 0 && end - first_ >= w &&
        static_cast<double>(end - lastWindow_) >= autoTime * rate) {
        Post(WindowBlock(span(reference_, end - w), span(measuring_, end - w), shape.noise, rate, settings, false),
             out);
        lastWindow_ = end;
    }
    // Comes last, because the spans above point into the vectors that it shortens.
    Trim(shape);
}

}  // namespace tv::units
