// The filter channels: one virtual channel for each filter that the host's filter service writes. Parameter 0 is the
// number of filters; filter k owns the parameters from 10 (k + 1): +0 the position of the filtered channel, +1 the
// type (0 linear, 1 and 2 first and second derivative, 3 and 4 single and double integral), +2 the high-pass stage
// on, +3 its cut-off, +4 the low-pass stage on, +5 its cut-off, +6 the envelope on, +7 its integration time, +9 the
// virtual channel's name. The virtual channel has the filtered channel's rate and sample times.
#include "suite/ipp/jov_ipp.h"
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/published_channel.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <memory>

namespace tv::units {
namespace {

enum Field : std::int32_t {
    kChannel = 0,
    kType,
    kHighPassOn,
    kHighPassCutoff,
    kLowPassOn,
    kLowPassCutoff,
    kEnvelopeOn,
    kIntegrationTime,
    kName = 9
};

constexpr std::int32_t kCount = 0;
constexpr std::int32_t FieldOf(int filter, Field field) {
    return 10 * (filter + 1) + field;
}

constexpr Clock::Ms kPeriod = 100;
constexpr int kOrder = 4;                     // of each Butterworth stage
constexpr double kDefaultEnvelopeTime = 0.1;  // seconds, when no integration time is given

// What makes a filter's channel; a change of any of these makes it anew.
struct Definition {
    QString name;
    std::int32_t input = 0;  // id of the filtered channel
    int type = 0;
    bool highPass = false, lowPass = false, envelope = false;
    double highCutoff = 0, lowCutoff = 0, integrationTime = 0;
    bool operator==(const Definition&) const = default;
};

// One Butterworth stage with its delay line carried from block to block.
class Stage {
public:
    // False when the cut-off lies outside (0, rate / 2).
    bool Design(bool high, double cutoff, double rate) {
        const double relative = cutoff / rate;
        if (!(relative > 0 && relative < 0.5)) return false;
        std::vector<double> taps(std::size_t{2} * (kOrder + 1));
        const IppStatus status = high ? ippsIIRGenHighpass_64f(relative, 0, kOrder, taps.data(), ippButterworth)
                                      : ippsIIRGenLowpass_64f(relative, 0, kOrder, taps.data(), ippButterworth);
        if (status != ippStsNoErr) return false;
        IppsIIRState_64f* state = nullptr;
        if (ippsIIRInitAlloc_64f(&state, taps.data(), kOrder, nullptr) != ippStsNoErr) return false;
        state_.reset(state);
        return true;
    }
    bool Active() const { return state_ != nullptr; }
    void Run(std::span<double> values) { ippsIIR_64f_I(values.data(), static_cast<int>(values.size()), state_.get()); }

private:
    struct Free {
        void operator()(IppsIIRState_64f* s) const { ippsIIRFree_64f(s); }
    };
    std::unique_ptr<IppsIIRState_64f, Free> state_;
};

// The chain of one filter: the type's derivative or integral, then the high-pass stage (which also takes away the
// drift of an integral), then the low-pass stage, then the envelope.
class Chain {
public:
    Chain(const Definition& d, double rate) : d_(d), rate_(rate) {
        if (d.highPass) highPass_.Design(true, d.highCutoff, rate);
        if (d.lowPass) lowPass_.Design(false, d.lowCutoff, rate);
        const double tau = d.integrationTime > 0 ? d.integrationTime : kDefaultEnvelopeTime;
        envelopeWeight_ = 1 - std::exp(-1 / (tau * rate));
    }

    void Run(std::span<const float> in, std::span<float> out) {
        work_.assign(in.begin(), in.end());
        const int order = d_.type == 1 || d_.type == 3 ? 1 : d_.type == 2 || d_.type == 4 ? 2 : 0;
        for (int pass = 0; pass < order; ++pass) {
            double& previous = previous_[static_cast<std::size_t>(pass)];
            double& sum = sum_[static_cast<std::size_t>(pass)];
            for (double& v : work_) {
                const double x = v;
                if (!started_[static_cast<std::size_t>(pass)]) previous = x;
                if (d_.type <= 2) {
                    v = (x - previous) * rate_;  // backward difference
                } else {
                    sum += (x + previous) / (2 * rate_);  // trapezoidal rule
                    v = sum;
                }
                previous = x;
                started_[static_cast<std::size_t>(pass)] = true;
            }
        }
        if (highPass_.Active()) highPass_.Run(work_);
        if (lowPass_.Active()) lowPass_.Run(work_);
        if (d_.envelope) {
            // The amplitude of a sine: the square root of twice the exponentially averaged square.
            for (double& v : work_) {
                meanSquare_ += envelopeWeight_ * (v * v - meanSquare_);
                v = std::sqrt(2 * meanSquare_);
            }
        }
        std::ranges::transform(work_, out.begin(), [](double v) { return static_cast<float>(v); });
    }

private:
    Definition d_;
    double rate_;
    Stage highPass_, lowPass_;
    double envelopeWeight_ = 1, meanSquare_ = 0;
    double previous_[2] = {0, 0}, sum_[2] = {0, 0};
    bool started_[2] = {false, false};
    std::vector<double> work_;
};

class FilterChannels final : public UnitProgram {
    void OnStarted() override { ComputeEvery(kPeriod); }

    void Compute(const UnitParameters& p, UnitOutput&, std::stop_token stop) override {
        server::Server& server = server::Server::Instance();
        const int count = std::clamp(p.Integer(kCount), 0, 256);

        std::list<Channel> kept;
        for (int k = 0; k < count; ++k) {
            const QString name = p.Text(FieldOf(k, kName));
            if (name.isEmpty()) continue;
            std::shared_ptr<server::Channel> input = server.ChannelAt(p.Integer(FieldOf(k, kChannel)));
            if (input == nullptr || input->Spec().name == name) continue;
            Definition d;
            d.name = name;
            d.input = input->Id();
            d.type = std::clamp(p.Integer(FieldOf(k, kType)), 0, 4);
            d.highPass = p.Value(FieldOf(k, kHighPassOn)) != 0;
            d.highCutoff = p.Value(FieldOf(k, kHighPassCutoff));
            d.lowPass = p.Value(FieldOf(k, kLowPassOn)) != 0;
            d.lowCutoff = p.Value(FieldOf(k, kLowPassCutoff));
            d.envelope = p.Value(FieldOf(k, kEnvelopeOn)) != 0;
            d.integrationTime = p.Value(FieldOf(k, kIntegrationTime));
            const auto same = std::ranges::find(channels_, d, &Channel::definition);
            if (same != channels_.end()) {
                kept.splice(kept.end(), channels_, same);
                kept.back().input = std::move(input);
                continue;
            }
            Channel& c = kept.emplace_back(d, input->Spec().rate);
            c.input = input;
            const server::ChannelSpec& spec = input->Spec();
            c.published.Create({name, spec.unit, spec.rate, spec.maxLevel, spec.minLevel, spec.reference},
                               input->StartTime());
        }
        channels_ = std::move(kept);

        const std::int64_t now = server.NowMs();
        for (Channel& c : channels_) {
            if (stop.stop_requested()) return;
            if (!c.published.Exists()) continue;
            c.published.PublishUntil(
                c.input->Time(now),
                [&](std::span<const double> times, std::span<float> out) {
                    samples_.resize(times.size());
                    const SampleStatus status = SampleChannel(*c.input, times, samples_, now);
                    if (status == SampleStatus::Ok) c.chain.Run(samples_, out);
                    return status;
                },
                stop);
        }
    }

    struct Channel {
        Channel(const Definition& d, double rate) : definition(d), chain(d, rate) {}
        Definition definition;
        Chain chain;
        std::shared_ptr<server::Channel> input;
        PublishedChannel published;
    };

    // The worker's own.
    std::list<Channel> channels_;
    std::vector<float> samples_;
};

const ProgramRegistration<FilterChannels> registration(QStringLiteral("Filter"));

}  // namespace
}  // namespace tv::units
