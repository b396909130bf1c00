// The histogram unit program: keeps the newest averaging time of one server channel's samples and every interval
// hands out their histogram (counts, probability density or probability per column), the normal, sine and
// chi-square laws fitted to them as the same per-column figures, and thirteen statistics (docs/units/histogram.md).
// In the converter-code mode every figure is in codes of a 16-bit converter over the channel's level range.
#include "suite/clients/histogram_unit.h"
#include "suite/server/server.h"
#include "suite/units/estimators/distributions.h"
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/result_file.h"

#include <QTextStream>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <deque>
#include <mutex>

namespace tv::units {
namespace {

namespace hi = histogram;
namespace est = estimators;

constexpr Clock::Ms kTick = 100;
constexpr std::size_t kMaxBins = 65536;
constexpr std::size_t kMaxWindow = std::size_t{1} << 22;  // samples one result may cover
constexpr double kConverterCodes = 65536;

// A parameter within [low, high]; the fallback for one that is not a number.
double Within(double v, double low, double high, double fallback) {
    return std::isnan(v) ? fallback : std::clamp(v, low, high);
}

// Figures per column as the calculation type asks for them, from a probability per column.
float Shown(double probability, double total, double width, int calcType) {
    switch (calcType) {
        case 0:
            return static_cast<float>(probability * total);
        case 1:
            return static_cast<float>(probability / width);
        default:
            return static_cast<float>(probability);
    }
}

class HistogramProgram final : public UnitProgram {
public:
    std::uint32_t MaxBlockBytes() const override { return kMaxBins * sizeof(float); }

private:
    void OnStarted() override { ComputeEvery(kTick); }

    void OnParameter(std::int32_t index) override {
        if (index == hi::kOn || index == hi::kOff) {
            on_.store(index == hi::kOn);
        } else if (index == hi::kResultFile) {
            std::lock_guard lock(pathMutex_);
            pendingPath_ = Parameters().Text(hi::kResultFile);
        }
    }

    void Restart() {
        window_.clear();
        channelId_ = 0;
        lastTime_ = lastResult_ = -1;
    }

    // Takes the samples that arrived since the last look into the window, which keeps the newest averaging time of
    // them; false when the channel has gone or gave nothing new.
    bool ReadNew(const UnitParameters& p) {
        server::Server& server = server::Server::Instance();
        const auto id = static_cast<std::int32_t>(Within(p.Value(hi::kChannel), INT32_MIN, INT32_MAX, 0));
        const std::shared_ptr<server::Channel> channel = id != 0 ? server.ChannelById(id) : nullptr;
        if (channel == nullptr) {
            // A vanished channel sends nothing, and its old samples are not shown again.
            Restart();
            return false;
        }
        const server::ChannelSpec& spec = channel->Spec();
        if (channel->Id() != channelId_ || spec.rate != rate_) {
            Restart();
            channelId_ = channel->Id();
            rate_ = spec.rate;
            spec_ = spec;
        }
        const double averaging = Within(p.Value(hi::kAverageTime, 1.0), 0.01, 100.0, 1.0);
        const std::size_t wanted = std::clamp<std::size_t>(static_cast<std::size_t>(averaging * rate_), 1, kMaxWindow);
        const std::int64_t now = server.NowMs();
        const double t = channel->Time(now);
        if (t < 0 || (lastTime_ >= 0 && t <= lastTime_)) return false;
        const double since = lastTime_ >= 0 ? t - lastTime_ : averaging;
        auto n = static_cast<std::int64_t>(std::floor(since * rate_ + 0.5));
        n = std::clamp<std::int64_t>(n, 1,
                                     std::min<std::int64_t>(server::kHistoryLength, static_cast<std::int64_t>(wanted)));
        std::vector<float> samples;
        // A young channel holds fewer samples than asked for: halve until the read fits.
        for (; n >= 1; n /= 2) {
            samples.resize(static_cast<std::size_t>(n));
            if (channel->Read(0, t, static_cast<std::int32_t>(n), samples, now) == server::kReadOk) break;
        }
        if (n < 1) return false;
        for (float v : samples)
            window_.push_back(std::isfinite(v) ? v : 0.0f);
        while (window_.size() > wanted)
            window_.pop_front();
        lastTime_ = t;
        return true;
    }

    void Compute(const UnitParameters& p, UnitOutput& out, std::stop_token) override {
        if (!on_.load()) {
            Restart();
            return;
        }
        if (!ReadNew(p) || window_.empty()) return;
        const double interval = Within(p.Value(hi::kInterval, 1.0), 0.1, 3600.0, 1.0);
        if (lastResult_ >= 0 && lastTime_ - lastResult_ < interval - 1e-9) return;
        lastResult_ = lastTime_;

        // In codes, each sample is the converter's nearest code.
        const bool codes = p.Value(hi::kCalcMode) != 0;
        const double range = static_cast<double>(spec_.maxLevel) - static_cast<double>(spec_.minLevel);
        const double step = (range > 0 && std::isfinite(range) ? range : 20.0) / kConverterCodes;
        std::vector<double> x(window_.begin(), window_.end());
        if (codes)
            for (double& v : x)
                v = std::round(v / step);
        const std::optional<est::Moments> m = est::MomentsOf(x);
        if (!m) return;
        const std::optional<est::Histogram> h = est::MakeHistogram(x, *m, p.Value(hi::kColumnWidth, 1.0), kMaxBins);
        if (!h) return;

        const auto calcType = static_cast<int>(Within(p.Value(hi::kCalcType), 0, 2, 0));
        const double dof = Within(p.Value(hi::kChiSquareDof, 1.0), 1.0, 1000.0, 1.0);
        const std::array<est::Fit, 3> fits = {est::Fit{est::Law::Normal, m->mean, m->deviation},
                                              est::Fit{est::Law::Harmonic, m->mean, m->deviation},
                                              est::Fit{est::Law::ChiSquare, m->mean, m->deviation, dof}};
        const std::size_t bins = h->counts.size();
        std::vector<float> abscissa(bins), values(bins);
        for (std::size_t j = 0; j < bins; ++j) {
            abscissa[j] = static_cast<float>(h->Centre(j));
            values[j] = Shown(h->counts[j] / h->total, h->total, h->width, calcType);
        }
        std::array<std::vector<float>, 3> fitted;
        const std::array<std::int32_t, 3> flags = {hi::kNormal, hi::kHarmonic, hi::kChiSquare};
        for (std::size_t f = 0; f < fits.size(); ++f) {
            if (p.Value(flags[f]) == 0) continue;
            const std::vector<double> probabilities = est::BinProbabilities(fits[f], *h);
            for (double q : probabilities)
                fitted[f].push_back(Shown(q, h->total, h->width, calcType));
        }

        std::array<float, hi::kStatisticCount> s{};
        const double entropy = est::Entropy(*h);
        s[hi::kMean] = static_cast<float>(m->mean);
        s[hi::kDeviation] = static_cast<float>(m->deviation);
        s[hi::kVariance] = static_cast<float>(m->variance);
        s[hi::kSkewness] = static_cast<float>(m->skewness);
        s[hi::kKurtosis] = static_cast<float>(m->kurtosis);
        s[hi::kCrestFactor] = m->deviation > 0 ? static_cast<float>(m->peak / m->deviation) : 0.0f;
        s[hi::kScatterField] = static_cast<float>(m->max - m->min);
        s[hi::kScatterCentre] = static_cast<float>((m->max + m->min) / 2);
        s[hi::kNormalDistance] = static_cast<float>(est::CumulativeDistance(fits[0], *h));
        s[hi::kHarmonicDistance] = static_cast<float>(est::CumulativeDistance(fits[1], *h));
        s[hi::kChiSquareDistance] = static_cast<float>(est::CumulativeDistance(fits[2], *h));
        s[hi::kEntropy] = static_cast<float>(entropy);
        s[hi::kEntropyCoefficient] = static_cast<float>(est::EntropyCoefficient(entropy, m->deviation));

        QString path;
        {
            std::lock_guard lock(pathMutex_);
            path = std::exchange(pendingPath_, QString());
        }
        if (!path.isEmpty()) WriteResultFile(path, abscissa, values, fitted, s);

        out.Post(UnitResult::Floats(hi::kAbscissa, abscissa));
        out.Post(UnitResult::Floats(hi::kValues, values));
        for (std::size_t f = 0; f < fitted.size(); ++f)
            if (!fitted[f].empty())
                out.Post(UnitResult::Floats(hi::kNormalFit + static_cast<std::int32_t>(f), fitted[f]));
        out.Post(UnitResult::Floats(hi::kStatistics, s));
    }

    // One result as text: a line for each column (centre, value, the fitted laws that were asked for), then the
    // statistics. Written aside and renamed, so a reader never sees half a file.
    void WriteResultFile(const QString& path, std::span<const float> abscissa, std::span<const float> values,
                         const std::array<std::vector<float>, 3>& fitted,
                         const std::array<float, hi::kStatisticCount>& s) const {
        static constexpr const char* kFitNames[3] = {"normal", "sine", "chi-square"};
        static constexpr const char* kStatisticNames[hi::kStatisticCount] = {"mean",
                                                                             "deviation",
                                                                             "variance",
                                                                             "skewness",
                                                                             "kurtosis",
                                                                             "crest factor",
                                                                             "scatter field",
                                                                             "scatter centre",
                                                                             "normal distance",
                                                                             "sine distance",
                                                                             "chi-square distance",
                                                                             "entropy",
                                                                             "entropy coefficient"};
        QString text;
        QTextStream out(&text);
        out << "# centre\tvalue";
        for (std::size_t f = 0; f < fitted.size(); ++f)
            if (!fitted[f].empty()) out << '\t' << kFitNames[f];
        out << "\r\n";
        for (std::size_t j = 0; j < abscissa.size(); ++j) {
            out << abscissa[j] << '\t' << values[j];
            for (const std::vector<float>& f : fitted)
                if (!f.empty()) out << '\t' << f[j];
            out << "\r\n";
        }
        for (std::size_t i = 0; i < s.size(); ++i)
            out << "# " << kStatisticNames[i] << '\t' << s[i] << "\r\n";
        out.flush();
        WriteProgramResult(Name(), path, text);
    }

    // Written on the GUI thread, read on the worker.
    std::atomic<bool> on_{false};
    std::mutex pathMutex_;
    QString pendingPath_;

    // The worker's own.
    std::int32_t channelId_ = 0;
    double rate_ = 0, lastTime_ = -1, lastResult_ = -1;
    server::ChannelSpec spec_;
    std::deque<float> window_;
};

const ProgramRegistration<HistogramProgram> registration(QString::fromLatin1(hi::kProgramName));

}  // namespace
}  // namespace tv::units
