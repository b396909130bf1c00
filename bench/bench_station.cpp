// Sixteen station detectors, each on three axes of its own at 100 Hz that carry the simulated ground's rest noise
// and a quake every minute, with the structure log on: a minute of their reading, filtering, triggering, sending and
// logging on the stepped clock, with one event analysed by each, against a minute of one core. The counter
// "core_percent" is the share of one core that the sixteen take.
#include "suite/clients/ostrel.h"
#include "suite/server/server.h"
#include "suite/server/simulated_ground.h"
#include "suite/server/source.h"
#include "tests/support/rig.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

namespace {

namespace sim = tv::server::simulated;

constexpr int kDetectors = 16;
constexpr std::uint32_t kEventType = 0x10019;  // the event structure, sent for real events only

// The ground's closed form with a quake whose P wave arrives 30 s into every minute.
class MinuteQuake final : public tv::server::Source {
public:
    explicit MinuteQuake(int axis) : axis_(axis) {
        sim::Quake quake;
        quake.time = 90 - quake.distance / quake.speedP;
        ground_->SetOffQuake(quake);
    }
    void Fill(std::int64_t first, double rate, std::span<float> out) const override { FillAt(0, first, rate, out); }
    void FillAt(double start, std::int64_t first, double rate, std::span<float> out) const override {
        for (std::size_t i = 0; i < out.size(); ++i) {
            const std::int64_t n = first + static_cast<std::int64_t>(i);
            const double t = start + static_cast<double>(n) / rate;
            out[i] = static_cast<float>(ground_->Acceleration(axis_, 60 + std::fmod(t, 60.0), n));
        }
    }

private:
    std::shared_ptr<sim::Ground> ground_ = std::make_shared<sim::Ground>(sim::GroundSpec{});
    int axis_;
};

std::size_t Events(const rig::Instance& d) {
    std::size_t count = 0;
    for (const rig::Sent& s : d.SentOn(9)) {
        const auto* block = s.typed ? std::get_if<tv::Block>(&s.typed->payload) : nullptr;
        if (block != nullptr && block->Size() >= 8 && static_cast<std::uint32_t>(block->ReadInt32(4)) == kEventType)
            ++count;
    }
    return count;
}

void Station(benchmark::State& state) {
    // The log and the folders of this run alone.
    QTemporaryDir data(QDir::tempPath() + QStringLiteral("/benchstation-XXXXXX"));
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    auto& server = tv::server::Server::Instance();
    server.Reset();
    rig::Rig rig;
    std::vector<rig::Instance*> detectors;
    for (int k = 0; k < kDetectors; ++k) {
        rig::Instance* d = rig.Create(u"JOV.SeismoDetector.1");
        if (d == nullptr) {
            state.SkipWithError("no station detector");
            return;
        }
        // The trigger is shortened so that each minute holds one whole event, triggered and analysed: an LTA of
        // 20 s instead of 190 s (which would still hold the last minute's quake when the next one comes), a buffer of
        // 20000 samples (200 s) instead of 25000, and events of at least one pre-history instead of two. The work of
        // every second (reading, filtering, peaks, sending, the log) is that of the defaults; the analysis works on
        // the windows of these settings.
        d->Set(u"Dtct_TimeLTA", 20.0f);
        d->Set(u"Dtct_size", 20000);
        d->Set(u"MinDurationEvent", 1.0f);
        d->Set(u"Sens_ID", k + 1);
        for (int axis = 0; axis < 3; ++axis) {
            tv::server::ChannelSpec spec;
            spec.name = QStringLiteral("S%1-%2").arg(k).arg(QChar(u"XYZ"[axis]));
            spec.rate = 100;
            const std::int32_t id = server.AddTestChannel(spec, std::make_shared<MinuteQuake>(axis));
            d->SendInt(1 + axis, id, jov::kind::kLabelledText);
        }
        detectors.push_back(d);
    }
    rig.Wait(1'000);
    rig.Run(true);
    rig.Wait(90'000);  // the trigger's warm-up and the first quake, so that each minute measured holds one whole event

    const std::clock_t start = std::clock();
    for (auto _ : state) {
        std::vector<std::size_t> before;
        before.reserve(detectors.size());
        for (const rig::Instance* d : detectors)
            before.push_back(Events(*d));
        rig.Wait(60'000);
        // A minute without an analysed event would measure a shorter road than the bound's.
        for (std::size_t k = 0; k < detectors.size(); ++k)
            if (Events(*detectors[k]) <= before[k]) state.SkipWithError("a detector analysed no event this minute");
    }
    const double cpu = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    state.counters["core_percent"] = 100.0 * cpu / (60.0 * static_cast<double>(state.iterations()));
    rig.Run(false);
}

}  // namespace

BENCHMARK(Station)->Name("Detectors/Station")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
