// The correlation unit program: reads two server channels of one rate at the same sample times, at the decimation
// asked for, and averages their cross-correlation over segments. After every new segment it hands out three blocks
// of the same length: the function, its delays in seconds and its envelope (docs/units/correlation.md).
#include "suite/clients/correlation_unit.h"
#include "suite/server/server.h"
#include "suite/units/estimators/correlation.h"
#include "suite/units/frame/unit_program.h"
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/result_file.h"

#include <QTextStream>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <memory>
#include <mutex>

namespace tv::units {
namespace {

using namespace correlation;

constexpr std::size_t kLeastSegment = 256, kMostSegment = 131072;
constexpr Clock::Ms kTick = 50;
// Times within this fraction of a sample of a grid point lie on it.
constexpr double kSlack = 1e-6;

// What the estimator is made for; a change of any of these begins it anew.
struct Setup {
    std::int32_t first = 0, second = 0;  // channel ids
    int level = 0;                       // the server's decimation 10^level
    std::size_t segment = 0, averages = 0;
    bool operator==(const Setup&) const = default;
};

class CrossCorrelationProgram final : public UnitProgram {
public:
    std::uint32_t MaxBlockBytes() const override { return kMostSegment / 2 * sizeof(float); }

protected:
    void OnStarted() override { ComputeEvery(kTick); }

    void OnParameter(std::int32_t index) override {
        server::Server& server = server::Server::Instance();
        const auto idAt = [&](std::int32_t parameter) {
            const auto channel = server.ChannelAt(Parameters().Integer(parameter, -1));
            return channel != nullptr ? channel->Id() : 0;
        };
        switch (index) {
            case kOn:
            case kOff:
                on_.store(index == kOn);
                restart_.store(true);
                break;
            case kFirstChannel:
                firstId_.store(idAt(kFirstChannel));
                break;
            case kSecondChannel:
                secondId_.store(idAt(kSecondChannel));
                break;
            case kRestart:
                restart_.store(true);
                break;
            case kResultFile: {
                std::lock_guard lock(pathMutex_);
                pendingPath_ = Parameters().Text(kResultFile);
                break;
            }
            default:
                break;
        }
    }

    void Compute(const UnitParameters& p, UnitOutput& out, std::stop_token) override {
        if (!on_.load()) return Forget();
        if (restart_.exchange(false)) Forget();
        server::Server& server = server::Server::Instance();
        const auto first = server.ChannelById(firstId_.load()), second = server.ChannelById(secondId_.load());
        // A vanished channel, or two that are not sampled alike, give nothing, and nothing old is shown again.
        if (first == nullptr || second == nullptr || first->Spec().rate != second->Spec().rate) return Forget();

        Setup setup;
        setup.first = first->Id();
        setup.second = second->Id();
        setup.level = std::clamp(p.Integer(kDecimation, 0), 0, server::kLevels - 1);
        const double segment =
            std::clamp(p.Value(kSegment, 8192), static_cast<double>(kLeastSegment), static_cast<double>(kMostSegment));
        setup.segment = std::bit_floor(static_cast<std::size_t>(segment));
        const double rate = first->Spec().rate / static_cast<double>(server::DecimationOf(setup.level));
        const double averaging = std::max(p.Value(kAveraging, 1.0), 0.0);
        const double perSegment = static_cast<double>(setup.segment) / rate;
        setup.averages = static_cast<std::size_t>(std::clamp(std::round(averaging / perSegment), 1.0, 1e6));
        if (!(setup == setup_) || estimator_ == nullptr) {
            Forget();
            setup_ = setup;
            estimator_ = std::make_unique<estimators::AveragedCorrelation>(setup.segment, setup.averages);
        }

        const std::size_t before = estimator_->Taken();
        if (!ReadNew(*first, *second, p.Value(kInversion, 0) != 0)) return;
        if (estimator_->Taken() == before) return;

        estimators::CorrelationShaping shaping;
        shaping.rate = rate;
        if (p.Value(kFilter, 0) != 0) {
            shaping.highPass = p.Value(kHighPass, 0);
            shaping.lowPass = p.Value(kLowPass, 0);
        }
        shaping.removeLines = p.Value(kDiscreteLines, 0) != 0;
        const std::size_t points = setup.segment / 2;
        const auto function =
            estimator_->Function(points, shaping, p.Value(kNormalised, 1) != 0, p.Value(kCompensation, 0) != 0);
        if (!function) return;
        std::vector<float> delays(points);
        for (std::size_t i = 0; i < points; ++i)
            delays[i] = static_cast<float>((static_cast<double>(i) - static_cast<double>(points / 2)) / rate);

        QString path;
        {
            std::lock_guard lock(pathMutex_);
            path = std::exchange(pendingPath_, QString());
        }
        if (!path.isEmpty()) WriteResultFile(path, delays, *function);
        out.Post(UnitResult::Floats(kFunction, function->values));
        out.Post(UnitResult::Floats(kDelays, delays));
        out.Post(UnitResult::Floats(kEnvelope, function->envelope));
    }

private:
    void Forget() {
        estimator_.reset();
        setup_ = {};
        lastIndex_ = -1;
    }

    // The samples of both channels that arrived since the last look, at the same times: the first channel's grid at
    // the decimation, up to the newest sample that both hold. False when there were none.
    bool ReadNew(server::Channel& first, server::Channel& second, bool invert) {
        server::Server& server = server::Server::Instance();
        const std::int64_t now = server.NowMs();
        const double t = std::min(first.Time(now), second.Time(now));
        if (t < 0) return false;
        const double step = static_cast<double>(server::DecimationOf(setup_.level)) / first.Spec().rate;
        const double start = first.StartTime();
        const auto newest = static_cast<std::int64_t>(std::floor((t - start) / step + kSlack));
        if (newest < 0 || (lastIndex_ >= 0 && newest <= lastIndex_)) return false;
        // At first, and after a gap longer than the history, one segment of the newest samples.
        auto n = lastIndex_ >= 0 ? newest - lastIndex_ : static_cast<std::int64_t>(setup_.segment);
        n = std::min<std::int64_t>(n, server::kHistoryLength);
        const double at = start + static_cast<double>(newest) * step;
        for (; n >= 1; n /= 2) {
            a_.resize(static_cast<std::size_t>(n));
            b_.resize(static_cast<std::size_t>(n));
            if (first.Read(setup_.level, at, static_cast<std::int32_t>(n), a_, now) == server::kReadOk &&
                second.Read(setup_.level, at, static_cast<std::int32_t>(n), b_, now) == server::kReadOk)
                break;
        }
        if (n < 1) return false;
        for (std::size_t i = 0; i < a_.size(); ++i) {
            if (!std::isfinite(a_[i])) a_[i] = 0;
            b_[i] = std::isfinite(b_[i]) ? (invert ? -b_[i] : b_[i]) : 0;
        }
        estimator_->Push(a_, b_);
        lastIndex_ = newest;
        return true;
    }

    // One function as text, a line for each delay: the delay in seconds, the function, the envelope. Written aside
    // and renamed, so a reader never sees half a file.
    void WriteResultFile(const QString& path, std::span<const float> delays,
                         const estimators::CorrelationFunction& f) const {
        QString text;
        QTextStream s(&text);
        s << "# delay s\tcorrelation\tenvelope\r\n";
        for (std::size_t i = 0; i < delays.size(); ++i)
            s << delays[i] << '\t' << f.values[i] << '\t' << f.envelope[i] << "\r\n";
        s.flush();
        WriteProgramResult(Name(), path, text);
    }

    // Written on the GUI thread, read on the worker.
    std::atomic<bool> on_{false}, restart_{false};
    std::atomic<std::int32_t> firstId_{0}, secondId_{0};
    std::mutex pathMutex_;
    QString pendingPath_;

    // The worker's own.
    Setup setup_;
    std::unique_ptr<estimators::AveragedCorrelation> estimator_;
    std::int64_t lastIndex_ = -1;  // of the first channel's last sample taken, at the decimation
    std::vector<float> a_, b_;
};

const ProgramRegistration<CrossCorrelationProgram> registration(QString::fromLatin1(kProgramName));

}  // namespace
}  // namespace tv::units
