// The encoder unit: decodes the phase A, phase B and index mark channels of an incremental encoder (encoder_decoder.h)
// and publishes the displacement and the speed as channels of its own, "Перемещение <A>" and "Скорость <A>", on the
// sample times of channel A. Parameters: 0, 1, 2 the positions of A, B and the mark in the server's list; 3 and 4 B
// and the mark on; 5 the units; 6 the resolution; 7 zeroes the count; 8 and 9 the two channels on; 10 inversion;
// 11 automatic levels; 12 and 13 the upper and lower level.
#include "suite/clients/encoder_unit.h"
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/encoder_decoder.h"
#include "suite/units/programs/published_channel.h"

#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace tv::units {
namespace {

// The decoder and the unit's layout.
using namespace encoder;

constexpr Clock::Ms kPeriod = 50;
// A unit that falls further behind resumes with the newest samples.
constexpr double kMaxBacklogSeconds = 2.0;
constexpr double kSlack = 1e-6;

bool On(const UnitParameters& p, std::int32_t index) {
    return p.Value(index) != 0;
}
// A parameter, with a number that is not finite taken as 0.
double Finite(const UnitParameters& p, std::int32_t index) {
    const double v = p.Value(index);
    return std::isfinite(v) ? v : 0.0;
}

class EncoderProgram final : public UnitProgram {
    void OnStarted() override { ComputeEvery(kPeriod); }
    void OnParameter(std::int32_t index) override {
        if (index == kReset) resets_.fetch_add(1);
    }

    struct Setup {
        std::int32_t a = 0, b = 0, label = 0;
        std::int32_t units = 0;
        double resolution = 0;
        bool quadrature = false, labelOn = false, displacementOn = false, speedOn = false, inverted = false;
        bool automatic = false;
        double lower = 0, upper = 0;
        bool operator==(const Setup&) const = default;
    };

    static std::shared_ptr<server::Channel> At(const UnitParameters& p, std::int32_t index) {
        const double position = p.Value(index, -1);
        if (!std::isfinite(position)) return nullptr;
        return server::Server::Instance().ChannelAt(static_cast<std::int32_t>(position));
    }

    void Remove() {
        session_.RemoveVirtualChannels();
        decoder_.reset();
    }

    static Settings SettingsOf(const Setup& setup, double rate) {
        Settings s;
        s.quadrature = setup.quadrature;
        s.label = setup.labelOn;
        s.inverted = setup.inverted;
        s.units = static_cast<Units>(setup.units);
        s.resolution = setup.resolution;
        s.automaticLevels = setup.automatic;
        s.lowerLevel = setup.lower;
        s.upperLevel = setup.upper;
        s.rate = rate;
        return s;
    }

    // New channels and a new count for a new channel A, new units or other outputs, from the newest sample of A on.
    bool Begin(const Setup& setup, server::Channel& a, std::int64_t now) {
        Remove();
        const double start = a.Time(now);
        if (start < 0) return false;
        const QString unit = QString::fromUtf16(kUnitTexts[static_cast<std::size_t>(setup.units)]);
        const auto rate = static_cast<float>(a.Spec().rate);
        session_.InitVirtualChannels(2);
        if (setup.displacementOn)
            session_.CreateVirtualChannel(0, QStringLiteral("Перемещение ") + a.Spec().name, unit, rate, 1e6f, -1e6f,
                                          1.0f);
        if (setup.speedOn)
            session_.CreateVirtualChannel(1, QStringLiteral("Скорость ") + a.Spec().name, unit + QStringLiteral("/с"),
                                          rate, 1e6f, -1e6f, 1.0f);
        decoder_.emplace(SettingsOf(setup, a.Spec().rate));
        setup_ = setup;
        origin_ = start;
        decoded_ = 0;
        return true;
    }

    // Whether a change of setup needs new channels; other changes only reconfigure the count.
    static bool NewChannels(const Setup& a, const Setup& b) {
        return a.a != b.a || a.units != b.units || a.displacementOn != b.displacementOn || a.speedOn != b.speedOn;
    }

    void Compute(const UnitParameters& p, UnitOutput&, std::stop_token stop) override {
        if (!p.Has(kChannelA)) return;
        const std::shared_ptr<server::Channel> a = At(p, kChannelA);
        if (a == nullptr) {
            Remove();
            return;
        }
        const std::shared_ptr<server::Channel> b = On(p, kChannelBOn) ? At(p, kChannelB) : nullptr;
        const std::shared_ptr<server::Channel> mark = On(p, kLabelOn) ? At(p, kLabel) : nullptr;
        const Setup setup{a->Id(),
                          b ? b->Id() : 0,
                          mark ? mark->Id() : 0,
                          static_cast<std::int32_t>(std::clamp(Finite(p, kUnits), 0.0, 4.0)),
                          Finite(p, kResolution),
                          b != nullptr,
                          mark != nullptr,
                          On(p, kDisplacementOn),
                          On(p, kSpeedOn),
                          On(p, kInversion),
                          On(p, kLevelAuto),
                          Finite(p, kLowerLevel),
                          Finite(p, kUpperLevel)};
        const std::int64_t now = server::Server::Instance().NowMs();
        if (!decoder_ || NewChannels(setup, setup_)) {
            if (!Begin(setup, *a, now)) return;
        } else if (!(setup == setup_)) {
            decoder_->Configure(SettingsOf(setup, a->Spec().rate));
            setup_ = setup;
        }
        if (const int resets = resets_.load(); resets != seenResets_) {
            seenResets_ = resets;
            decoder_->Reset();
        }

        const double rate = a->Spec().rate;
        const double newest = a->Time(now);
        auto n = static_cast<std::int64_t>(std::floor((newest - origin_) * rate + kSlack)) - decoded_;
        if (n <= 0) return;
        const auto backlog = static_cast<std::int64_t>(kMaxBacklogSeconds * rate);
        if (n > backlog) {
            decoded_ += n - backlog;
            n = backlog;
        }
        times_.resize(static_cast<std::size_t>(n));
        for (std::int64_t i = 0; i < n; ++i)
            times_[static_cast<std::size_t>(i)] = origin_ + static_cast<double>(decoded_ + i + 1) / rate;
        for (auto* v : {&a_, &b_, &mark_, &displacement_, &speed_})
            v->assign(times_.size(), 0.0f);
        const std::array<std::pair<server::Channel*, std::vector<float>*>, 3> inputs = {
            {{a.get(), &a_}, {b.get(), &b_}, {mark.get(), &mark_}}};
        for (auto [channel, values] : inputs) {
            if (channel == nullptr) continue;
            const SampleStatus status = SampleChannel(*channel, times_, *values, now);
            if (status == SampleStatus::NotYet) return;
            if (status == SampleStatus::TooOld) {
                decoded_ += n;
                return;
            }
        }
        if (stop.stop_requested()) return;
        for (std::size_t i = 0; i < times_.size(); ++i) {
            const Decoder::Output out = decoder_->Next(a_[i], b_[i], mark_[i]);
            displacement_[i] = static_cast<float>(out.displacement);
            speed_[i] = static_cast<float>(out.speed);
        }
        if (setup.displacementOn) session_.WriteVirtualData(0, times_.back(), displacement_);
        if (setup.speedOn) session_.WriteVirtualData(1, times_.back(), speed_);
        decoded_ += n;
    }

    std::atomic<int> resets_{0};
    // The worker's own.
    server::Session session_{server::Server::Instance()};
    std::optional<Decoder> decoder_;
    Setup setup_;
    int seenResets_ = 0;
    double origin_ = 0;         // the time of the sample that decoding started after
    std::int64_t decoded_ = 0;  // samples of A decoded since
    std::vector<double> times_;
    std::vector<float> a_, b_, mark_, displacement_, speed_;
};

const ProgramRegistration<EncoderProgram> registration(QString::fromLatin1(kProgramName));

}  // namespace
}  // namespace tv::units
