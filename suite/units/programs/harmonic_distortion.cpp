// The harmonic-distortion unit program: every tick it takes the newest averaging time of one server channel at the
// range's decimation, finds the fundamental and its harmonics, and hands out one block of two values: the RMS of the
// harmonics and the harmonic coefficient. It also publishes the coefficient as a channel of its own, named after the
// analysed channel (docs/units/correlation.md).
#include "suite/clients/distortion_unit.h"
#include "suite/server/server.h"
#include "suite/units/estimators/harmonics.h"
#include "suite/units/frame/unit_program.h"
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/published_channel.h"
#include "suite/units/programs/result_file.h"

#include <QTextStream>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

namespace tv::units {
namespace {

using namespace distortion;

constexpr Clock::Ms kTick = 100;
constexpr double kChannelRate = 10;  // samples per second of the published channel, one a tick
constexpr std::int64_t kLeastBlock = 256;
constexpr float kFloorDb = -200;

float Decibels(double ratio) {
    return ratio > 0 ? std::max(static_cast<float>(20 * std::log10(ratio)), kFloorDb) : kFloorDb;
}

class HarmonicDistortionProgram final : public UnitProgram {
protected:
    void OnStarted() override { ComputeEvery(kTick); }

    void OnParameter(std::int32_t index) override {
        if (index == kChannel) {
            const auto channel = server::Server::Instance().ChannelAt(Parameters().Integer(kChannel, -1));
            boundId_.store(channel != nullptr ? channel->Id() : 0);
        } else if (index == kResultFile) {
            std::lock_guard lock(pathMutex_);
            pendingPath_ = Parameters().Text(kResultFile);
        }
    }

    void Compute(const UnitParameters& p, UnitOutput& out, std::stop_token stop) override {
        server::Server& server = server::Server::Instance();
        const std::shared_ptr<server::Channel> channel = server.ChannelById(boundId_.load());
        if (channel == nullptr) {
            // The analysed channel went: so does the channel that told its distortion.
            published_.Remove();
            lastTime_ = -1;
            return;
        }
        const bool decibels = p.Value(kScale, 0) != 0;
        Publish(*channel, decibels);

        const std::int64_t now = server.NowMs();
        const double t = channel->Time(now);
        if (t < 0 || t <= lastTime_) return;
        lastTime_ = t;
        const int level = std::clamp(p.Integer(kRange, 0), 0, server::kLevels - 1);
        const double rate = channel->Spec().rate / static_cast<double>(server::DecimationOf(level));
        const double averaging = std::max(p.Value(kAveraging, 0), 0.1);
        auto n = std::clamp<std::int64_t>(std::llround(averaging * rate), kLeastBlock, server::kHistoryLength);
        // A young channel holds fewer samples than asked for: halve until the read fits.
        for (; n >= kLeastBlock; n /= 2) {
            samples_.resize(static_cast<std::size_t>(n));
            if (channel->Read(level, t, static_cast<std::int32_t>(n), samples_, now) == server::kReadOk) break;
        }
        if (n < kLeastBlock) return;
        for (float& v : samples_)
            if (!std::isfinite(v)) v = 0;

        const std::optional<estimators::HarmonicContent> content = estimators::Harmonics(samples_, rate);
        // Without a fundamental (silence, a constant) there is no coefficient: the pins get nothing and the channel
        // shows 0 rather than an old value.
        value_ = 0;
        if (!content) return published_.PublishUntil(t, Fill(), stop);
        const double reference = channel->Spec().reference > 0 ? channel->Spec().reference : 1.0;
        const float harmonics =
            decibels ? Decibels(content->HarmonicsRms() / reference) : static_cast<float>(content->HarmonicsRms());
        const float coefficient =
            decibels ? Decibels(content->Coefficient()) : static_cast<float>(100 * content->Coefficient());
        value_ = coefficient;
        published_.PublishUntil(t, Fill(), stop);

        QString path;
        {
            std::lock_guard lock(pathMutex_);
            path = std::exchange(pendingPath_, QString());
        }
        if (!path.isEmpty()) WriteResultFile(path, *content, harmonics, coefficient, decibels);
        const float block[2] = {harmonics, coefficient};
        out.Post(UnitResult::Floats(0, block));
    }

private:
    // The published channel, made anew when the analysed channel or the scale changes.
    void Publish(server::Channel& channel, bool decibels) {
        PublishedSpec spec;
        spec.name = QString::fromUtf8(kChannelPrefix) + channel.Spec().name;
        spec.unit = decibels ? QStringLiteral("дБ") : QStringLiteral("%");
        spec.rate = kChannelRate;
        spec.maxLevel = decibels ? 0 : 100;
        spec.minLevel = decibels ? kFloorDb : 0;
        if (published_.Exists() && published_.Spec().name == spec.name && published_.Spec().unit == spec.unit) return;
        const double t = channel.Time(server::Server::Instance().NowMs());
        published_.Create(spec, std::max(t, 0.0));
    }

    PublishedChannel::Fill Fill() const {
        return [value = value_](std::span<const double>, std::span<float> out) {
            std::fill(out.begin(), out.end(), value);
            return SampleStatus::Ok;
        };
    }

    // One estimate as text: the fundamental, each harmonic's amplitude, then both results.
    void WriteResultFile(const QString& path, const estimators::HarmonicContent& c, float harmonics, float coefficient,
                         bool decibels) const {
        QString text;
        QTextStream s(&text);
        s << "# fundamental Hz\t" << c.frequency << "\r\n# harmonic\tamplitude\r\n";
        for (std::size_t n = 0; n < c.amplitudes.size(); ++n)
            s << n + 1 << '\t' << c.amplitudes[n] << "\r\n";
        s << "# harmonics RMS" << (decibels ? " dB" : "") << '\t' << harmonics << "\r\n# coefficient"
          << (decibels ? " dB" : " %") << '\t' << coefficient << "\r\n";
        s.flush();
        WriteProgramResult(Name(), path, text);
    }

    // Written on the GUI thread, read on the worker.
    std::atomic<std::int32_t> boundId_{0};
    std::mutex pathMutex_;
    QString pendingPath_;

    // The worker's own.
    PublishedChannel published_;
    double lastTime_ = -1;
    float value_ = 0;
    std::vector<float> samples_;
};

const ProgramRegistration<HarmonicDistortionProgram> registration(QString::fromLatin1(kProgramName));

}  // namespace
}  // namespace tv::units
