// The simulated pipeline on a stepped clock: its channels, the leak's front reaching each site at distance / speed,
// and sites that lose their channels and get them back.
#include "server_support.h"

#include <cmath>

namespace tv::server::testing {
namespace {

namespace sim = simulated;

class PipelineTest : public ServerTest {
protected:
    // A 10 km line with sites at the start, a third, two thirds and the end; the hydrophones at a low rate, to read
    // minutes of them cheaply.
    static sim::PipelineSpec Line() {
        sim::PipelineSpec spec = sim::Pipeline::DefaultSpec();
        spec.hydrophoneRate = 2000;
        return spec;
    }
    static std::int32_t Position(const QString& name) {
        for (std::int32_t c = 0; c < server().ChannelCount(); ++c)
            if (server().ChannelAt(c)->Spec().name == name) return c;
        return -1;
    }
    static std::vector<float> Read(const QString& name, double time, std::int32_t count) {
        std::vector<float> out(static_cast<std::size_t>(count));
        auto channel = server().ChannelAt(Position(name));
        EXPECT_NE(channel, nullptr) << name.toStdString();
        if (channel != nullptr) {
            EXPECT_EQ(channel->Read(0, time, count, out, Now()), kReadOk);
        }
        return out;
    }
};

TEST_F(PipelineTest, SitesHaveAPressureAndAHydrophoneChannelOnADeviceOfTheirOwn) {
    const std::int32_t device = server().AddSimulatedPipeline(Line());
    ASSERT_GE(device, 0);
    EXPECT_TRUE(server().DeviceName(device).contains(QStringLiteral("Simulated")));
    EXPECT_EQ(server().AddSimulatedPipeline(Line()), -1) << "one line at a time";
    for (const char* name : {"SS01-1S", "SS01-1D", "SS04-1S", "SS04-1D"}) {
        const std::int32_t c = Position(QString::fromLatin1(name));
        ASSERT_GE(c, 0) << name;
        EXPECT_EQ(server().DeviceTypeOf(c), sim::kPipelineDeviceType);
    }
    EXPECT_EQ(server().ChannelAt(Position(QStringLiteral("SS02-1S")))->Spec().unit, QStringLiteral("MPa"));
    EXPECT_DOUBLE_EQ(server().ChannelAt(Position(QStringLiteral("SS02-1D")))->Spec().rate, 2000);

    EXPECT_TRUE(server().RemoveSimulatedPipeline());
    EXPECT_EQ(Position(QStringLiteral("SS01-1S")), -1);
    EXPECT_EQ(server().SimulatedPipeline(), nullptr);
}

TEST_F(PipelineTest, SpecsThatDescribeNoLineAreRefused) {
    sim::PipelineSpec none = Line();
    none.sites.clear();
    sim::PipelineSpec still = Line();
    still.soundSpeed = 0;
    sim::PipelineSpec crowded = Line();
    crowded.sites.resize(sim::kMaxPipelineSites + 1, {QStringLiteral("X"), 0});
    for (const auto& spec : {none, still, crowded})
        EXPECT_EQ(server().AddSimulatedPipeline(spec), -1);
    EXPECT_EQ(server().SimulatedPipeline(), nullptr);
}

// Without a leak, a site's pressure is its share of the fall along the line with the pump's pulsation and noise.
TEST_F(PipelineTest, SteadyPressureFallsAlongTheLine) {
    ASSERT_GE(server().AddSimulatedPipeline(Line()), 0);
    Clock::Advance(120'000);
    const sim::PipelineSpec spec = Line();
    for (std::size_t site = 0; site < spec.sites.size(); ++site) {
        const auto samples = Read(sim::Pipeline::PressureChannelName(spec.sites[site]), 100, 6000);
        double mean = 0;
        for (float s : samples)
            mean += s;
        mean /= static_cast<double>(samples.size());
        const double expected =
            spec.inletPressure + (spec.outletPressure - spec.inletPressure) * spec.sites[site].position / spec.length;
        EXPECT_NEAR(mean, expected, 1e-4) << site;
    }
}

// The drop reaches each site at its distance / speed, to the sample, as deep as its attenuation says; the line
// without the leak is the same closed form, so the difference is the leak alone.
TEST_F(PipelineTest, LeakFrontReachesEachSiteAtDistanceOverSpeed) {
    ASSERT_GE(server().AddSimulatedPipeline(Line()), 0);
    auto line = server().SimulatedPipeline();
    const sim::PipelineSpec spec = line->Spec();
    sim::Leak leak;
    leak.position = spec.length / 3;
    leak.time = 30;
    line->OpenLeak(leak);
    const sim::Pipeline dry(spec);
    Clock::Advance(60'000);

    for (std::size_t site = 0; site < spec.sites.size(); ++site) {
        const double distance = std::fabs(spec.sites[site].position - leak.position);
        const double arrival = leak.time + distance / spec.soundSpeed;
        ASSERT_NEAR(*line->Arrival(site), arrival, 1e-9);
        const auto samples = Read(sim::Pipeline::PressureChannelName(spec.sites[site]), 59.99, 5000);
        const auto last = static_cast<std::int64_t>(std::llround(59.99 * spec.pressureRate));
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const std::int64_t n = last - static_cast<std::int64_t>(samples.size() - 1 - i);
            const double t = static_cast<double>(n) / spec.pressureRate;
            const double since = t - arrival;
            const double drop = since < 0 ? 0
                                          : leak.pressureDrop * std::exp(-distance / leak.pressureAttenuation) *
                                                (1 - std::exp(-since / leak.riseTime));
            ASSERT_NEAR(dry.Pressure(site, t, n) - samples[i], drop, 2e-6) << "site " << site << " at " << t;
        }
    }
}

// The burst is heard at each site from its arrival on, louder where the leak is nearer, and fades to the hiss.
TEST_F(PipelineTest, BurstIsHeardFromTheArrivalOnAndWeakensWithDistance) {
    ASSERT_GE(server().AddSimulatedPipeline(Line()), 0);
    auto line = server().SimulatedPipeline();
    const sim::PipelineSpec spec = line->Spec();
    sim::Leak leak;
    leak.position = 1000;
    leak.time = 20;
    line->OpenLeak(leak);
    Clock::Advance(40'000);

    auto rms = [&](std::size_t site, double from, double seconds) {
        const auto count = static_cast<std::int32_t>(seconds * spec.hydrophoneRate);
        const auto samples = Read(sim::Pipeline::HydrophoneChannelName(spec.sites[site]), from + seconds, count);
        double sum = 0;
        for (float s : samples)
            sum += static_cast<double>(s) * s;
        return std::sqrt(sum / count);
    };
    double previous = HUGE_VAL;
    for (std::size_t site = 0; site < spec.sites.size(); ++site) {
        const double arrival = *line->Arrival(site);
        const double before = rms(site, arrival - 0.3, 0.25);
        const double after = rms(site, arrival, 0.25);
        const double distance = std::fabs(spec.sites[site].position - leak.position);
        EXPECT_LT(before, 3 * spec.hydrophoneNoise) << site;
        // The fading burst's RMS over its first 0.25 s is 0.8 of its amplitude at the site.
        EXPECT_GT(after, 0.6 * leak.burst * std::exp(-distance / leak.burstAttenuation)) << site;
        // Ten seconds on, the burst has faded to the outflow's hiss over the line's noise.
        const double hiss = leak.hiss * std::exp(-distance / leak.burstAttenuation);
        EXPECT_NEAR(rms(site, arrival + 10, 0.25), std::hypot(hiss, spec.hydrophoneNoise), 0.15 * hiss) << site;
        if (site > 0) {  // sites 1 .. 3 lie ever farther from the leak
            EXPECT_LT(after, previous) << site;
            previous = after;
        }
    }
}

// The leak valve is line 0 of the line's digital port: written open, it opens a leak at the valve from the write's
// server time on, whose drop reaches each site at its distance / speed; written shut, it closes the leak, and the
// samples made while it was open keep their drop.
TEST_F(PipelineTest, TheLeakValveOnThePortOpensALeakAtItsPlaceFromTheWriteOn) {
    sim::PipelineSpec spec = Line();
    spec.valvePosition = 2500;
    const std::int32_t device = server().AddSimulatedPipeline(spec);
    ASSERT_GE(device, 0);
    ASSERT_EQ(server().PortLineCount(device), 1);
    auto line = server().SimulatedPipeline();
    Clock::Advance(10'000);
    EXPECT_EQ(server().SetPortOutputs(device, 0), kReadOk);
    EXPECT_FALSE(line->CurrentLeak().has_value()) << "shut as it was";
    ASSERT_EQ(server().SetPortOutputs(device, 1), kReadOk);
    EXPECT_EQ(server().PortOutputs(device), 1);
    ASSERT_TRUE(line->CurrentLeak().has_value());
    EXPECT_DOUBLE_EQ(line->CurrentLeak()->position, 2500);
    EXPECT_DOUBLE_EQ(line->CurrentLeak()->time, 10);
    // Written open again, the leak keeps its time.
    Clock::Advance(1'000);
    server().SetPortOutputs(device, 1);
    EXPECT_DOUBLE_EQ(line->CurrentLeak()->time, 10);

    // The end's pressure 20 s on has fallen by the drop there: 7500 m from the valve, reached 7.14 s after it opened.
    Clock::Advance(19'000);
    const sim::Pipeline dry(spec);
    const double distance = spec.length - 2500, since = 30 - 10 - distance / spec.soundSpeed;
    const auto n = static_cast<std::int64_t>(std::llround(29.99 * spec.pressureRate));
    const float sample = Read(QStringLiteral("SS04-1S"), 29.99, 1)[0];
    EXPECT_NEAR(dry.Pressure(3, 29.99, n) - sample,
                sim::Leak{}.pressureDrop * std::exp(-distance / sim::Leak{}.pressureAttenuation) *
                    (1 - std::exp(-(since - 0.01) / sim::Leak{}.riseTime)),
                2e-6);
    EXPECT_EQ(server().SetPortOutputs(device, 0), kReadOk);
    EXPECT_FALSE(line->CurrentLeak().has_value());
    EXPECT_NEAR(Read(QStringLiteral("SS04-1S"), 29.99, 1)[0], sample, 1e-7) << "made while open";

    // A valve outside the line stands at a third of it.
    sim::Pipeline outside([&] {
        sim::PipelineSpec far = Line();
        far.valvePosition = 2 * far.length;
        return far;
    }());
    EXPECT_DOUBLE_EQ(outside.ValvePosition(), outside.Spec().length / 3);
}

TEST_F(PipelineTest, ASiteLosesItsChannelsAndGetsThemBackWithTheirIds) {
    ASSERT_GE(server().AddSimulatedPipeline(Line()), 0);
    const std::int32_t id = server().ChannelAt(Position(QStringLiteral("SS02-1S")))->Id();
    const std::int32_t count = server().ChannelCount();
    std::vector<Notice> notices;
    const auto token = server().Subscribe([&](Notice notice, double) { notices.push_back(notice); });

    ASSERT_TRUE(server().SetPipelineSiteConnected(1, false));
    EXPECT_EQ(Position(QStringLiteral("SS02-1S")), -1);
    EXPECT_EQ(Position(QStringLiteral("SS02-1D")), -1);
    EXPECT_EQ(server().ChannelCount(), count - 2);
    EXPECT_EQ(server().PositionOf(id), -1);

    Clock::Advance(5'000);
    ASSERT_TRUE(server().SetPipelineSiteConnected(1, true));
    EXPECT_EQ(server().ChannelCount(), count);
    EXPECT_GE(server().PositionOf(id), 0);
    EXPECT_EQ(server().ChannelAt(server().PositionOf(id))->Spec().name, QStringLiteral("SS02-1S"));
    EXPECT_EQ(notices, (std::vector{Notice::ChannelsChanged, Notice::ChannelsChanged}));
    EXPECT_FALSE(server().SetPipelineSiteConnected(9, false));
    server().Unsubscribe(token);
}

}  // namespace
}  // namespace tv::server::testing
