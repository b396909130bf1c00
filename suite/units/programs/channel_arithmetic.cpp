// Channel arithmetic: combines two server channels sample by sample into a channel of its own, on the first
// channel's sample times: k * op(a, b) + c. The second channel is read at those times, interpolated linearly between
// its samples. Parameters: 0 and 1 the two channels' positions in the server's list, 2 the operation, 3 the
// multiplication constant k, 4 the addition constant c.
#include "suite/clients/channel_operations.h"
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/published_channel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace tv::units {
namespace {

using arithmetic::Combine;
using arithmetic::Operation;

enum Parameter : std::int32_t { kFirst = 0, kSecond = 1, kOperation = 2, kMultiplier = 3, kAddend = 4 };

// How often the program looks for new samples.
constexpr Clock::Ms kPeriod = 100;

// The result's levels: the extremes of k * op(a, b) + c over the corners of the two channels' level ranges. A
// quotient has no such bound, so it takes the first channel's range through the constants.
std::pair<float, float> ResultLevels(Operation op, const server::ChannelSpec& a, const server::ChannelSpec& b, double k,
                                     double c) {
    std::vector<double> corners;
    if (op == Operation::Quotient) {
        for (double x : {a.minLevel, a.maxLevel})
            corners.push_back(k * x + c);
    } else {
        for (double x : {a.minLevel, a.maxLevel})
            for (double y : {b.minLevel, b.maxLevel})
                corners.push_back(k * Combine(op, x, y) + c);
    }
    const auto [low, high] = std::ranges::minmax(corners);
    if (!(high > low)) return {static_cast<float>(low + 1), static_cast<float>(low)};
    return {static_cast<float>(high), static_cast<float>(low)};
}

class ChannelArithmetic final : public UnitProgram {
    void OnStarted() override { ComputeEvery(kPeriod); }
    // The block ends with the addend: the result can be made at once.
    void OnParameter(std::int32_t index) override {
        if (index == kAddend) RequestCompute();
    }

    void Compute(const UnitParameters& p, UnitOutput&, std::stop_token stop) override {
        if (!p.Has(kFirst) || !p.Has(kSecond)) return;
        server::Server& server = server::Server::Instance();
        const std::shared_ptr<server::Channel> a = server.ChannelAt(p.Integer(kFirst));
        const std::shared_ptr<server::Channel> b = server.ChannelAt(p.Integer(kSecond));
        if (a == nullptr || b == nullptr) {
            result_.Remove();
            return;
        }
        // The result as its own input (the list shrank under a stored position) is no result.
        if (result_.Exists() && (a->Id() == result_.Id() || b->Id() == result_.Id())) {
            result_.Remove();
            return;
        }

        const Setup setup{a->Id(), b->Id(), p.Integer(kOperation), p.Value(kMultiplier, 1.0), p.Value(kAddend, 0.0)};
        const Operation op = arithmetic::OperationOf(setup.operation);
        const std::int64_t now = server.NowMs();
        if (!result_.Exists() || setup != setup_) {
            const double start = a->Time(now);
            if (start < 0) return;
            const auto [high, low] = ResultLevels(op, a->Spec(), b->Spec(), setup.k, setup.c);
            const PublishedSpec spec{arithmetic::ResultPrefix(op) + a->Spec().name,
                                     a->Spec().unit,
                                     a->Spec().rate,
                                     high,
                                     low,
                                     a->Spec().reference};
            if (!result_.Create(spec, start)) return;
            setup_ = setup;
        }

        const double limit = std::min(a->Time(now), b->Time(now));
        result_.PublishUntil(
            limit,
            [&](std::span<const double> times, std::span<float> out) {
                first_.resize(times.size());
                second_.resize(times.size());
                for (auto [channel, values] : {std::pair{a.get(), &first_}, std::pair{b.get(), &second_}}) {
                    const SampleStatus status = SampleChannel(*channel, times, *values, now);
                    if (status != SampleStatus::Ok) return status;
                }
                for (std::size_t i = 0; i < times.size(); ++i)
                    out[i] = static_cast<float>(setup.k * Combine(op, first_[i], second_[i]) + setup.c);
                return SampleStatus::Ok;
            },
            stop);
    }

    struct Setup {
        std::int32_t first = 0, second = 0;
        int operation = 0;
        double k = 1, c = 0;
        bool operator==(const Setup&) const = default;
    };

    // The worker's own.
    PublishedChannel result_;
    Setup setup_;
    std::vector<float> first_, second_;
};

const ProgramRegistration<ChannelArithmetic> registration(QStringLiteral("Arithmometr"));

}  // namespace
}  // namespace tv::units
