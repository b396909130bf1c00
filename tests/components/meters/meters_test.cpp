// The unit meters on the rig with their real unit programs, reading signals whose answer is known: a phase shift
// within 0.1°, a frequency within 0.01 %, a band's RMS within 0.1 %, and temperatures from the published tables of
// resistance thermometers and thermocouples.
#include "tests/components/channels/published_fixture.h"

#include "base/contract.h"

#include <cmath>
#include <numbers>

namespace meters_test {
namespace {

using channels_test::PublishedChannelsTest;
namespace server = tv::server;

class MetersTest : public PublishedChannelsTest {
protected:
    std::int32_t Add(const QString& name, double rate, std::shared_ptr<const server::Source> source,
                     const QString& unit = QStringLiteral("В")) {
        server::ChannelSpec spec;
        spec.name = name;
        spec.rate = rate;
        spec.unit = unit;
        return server::Server::Instance().AddTestChannel(spec, std::move(source));
    }
    static std::shared_ptr<const server::Source> Dc(double value) {
        return server::MakeTone({.frequency = 0, .amplitude = 0, .offset = value});
    }

    // A meter with the server's list, its channel pins given these channels.
    rig::Instance& Meter(const char* progId, const std::vector<QString>& channels) {
        rig::Instance& m = Make(progId);
        PushChannels(m);
        for (std::size_t i = 0; i < channels.size(); ++i)
            m.SendInt(static_cast<std::int32_t>(i + 1), IdOf(channels[i]), jov::kind::kLabelledText,
                      channels[i] + u';');
        return m;
    }

    static float Reading(const rig::Instance& m, std::int32_t pin) {
        const rig::Sent* last = m.Last(pin);
        return last == nullptr ? std::nanf("") : last->AsFloat();
    }
};

TEST_F(MetersTest, PhaseMeterReadsAKnownShift) {
    const struct {
        double frequency, rate, degrees;
        const char *unit, *averaging;
        double noise;
    } cases[] = {
        {50, 5000, 30, "Degrees", "0.1 sec", 0},
        {1000, 25000, -120, "Degrees", "1 sec", 0},
        {317.3, 10000, 75.5, "Radians", "0.1 sec", 0},
        // Noise scatters the readings on either side of ±180°: they average to 180°, not to 0°.
        {50, 5000, 180, "Degrees", "10 sec", 0.02},
    };
    std::vector<rig::Instance*> meters;
    for (const auto& c : cases) {
        const QString a = QStringLiteral("A %1").arg(meters.size()), b = QStringLiteral("B %1").arg(meters.size());
        Add(a, c.rate, server::MakeTone({.frequency = c.frequency, .amplitude = 2}));
        Add(b, c.rate,
            server::MakeSum(server::MakeTone({.frequency = c.frequency,
                                              .amplitude = 0.5,
                                              .phase = c.degrees * std::numbers::pi / 180,
                                              .offset = 0.25}),
                            server::MakeNoise(7, c.noise)));
        meters.push_back(nullptr);
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        meters[i] = &Meter("JOV.FasoMeter.1", {QStringLiteral("A %1").arg(i), QStringLiteral("B %1").arg(i)});
        meters[i]->Set(u"MeasureType", QString::fromUtf8(cases[i].unit));
        meters[i]->Set(u"AverageTime", QString::fromUtf8(cases[i].averaging));
    }
    rig_.Run(true);
    // A second for the first block of a second, and twenty readings to average.
    Settle(3000);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].degrees);
        const bool radians = QString::fromUtf8(cases[i].unit) == u"Radians";
        const double read = Reading(*meters[i], 4) * (radians ? 180 / std::numbers::pi : 1.0);
        // 180° and -180° are the same shift.
        EXPECT_NEAR(std::remainder(read - cases[i].degrees, 360.0), 0.0, 0.1);
    }
    // The unit publishes its readings under the first channel's name, and the meter announces that name.
    EXPECT_EQ(meters[0]->Last(5)->label, QStringLiteral("Фаза A 0;"));
    const std::int32_t published = PositionOf(QStringLiteral("Фаза A 0"));
    ASSERT_GE(published, 0);
    tv::ArrayView sample = tv::ArrayView::NewFloats(1);
    ASSERT_EQ(server_.GetData(published, 0, server_.GetChannelTime(published), 1, sample), 0);
    EXPECT_NEAR(sample.Floats()[0], 30.0, 0.1);
}

TEST_F(MetersTest, FrequencyMeterReadsATone) {
    const struct {
        double frequency, rate;
        const char* averaging;
    } cases[] = {{123.4567, 10000, "1 sec"}, {50, 5000, "0.1 sec"}, {7777.7, 25000, "1 sec"}, {60.5, 5000, "10 sec"}};
    std::vector<rig::Instance*> meters;
    for (const auto& c : cases) {
        const QString name = QStringLiteral("F %1").arg(meters.size());
        Add(name, c.rate, server::MakeTone({.frequency = c.frequency, .amplitude = 3, .phase = 0.7, .offset = 1}));
        meters.push_back(&Meter("JOV.Freqmetr.1", {name}));
        meters.back()->Set(u"AverageTime", QString::fromUtf8(c.averaging));
    }
    rig_.Run(true);
    Settle(1500);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].frequency);
        EXPECT_NEAR(Reading(*meters[i], 3), cases[i].frequency, cases[i].frequency * 1e-4);
    }
}

TEST_F(MetersTest, SelectiveVoltmeterReadsTheLineInItsBand) {
    Add(QStringLiteral("Сумма"), 25000,
        server::MakeSum(server::MakeTone({.frequency = 1000, .amplitude = 1}),
                        server::MakeTone({.frequency = 3150, .amplitude = 0.3, .phase = 1})));
    rig::Instance& chosen = Meter("JOV.VoltmeterSel.1", {QStringLiteral("Сумма")});
    chosen.Set(u"Frequency", 3150.0f);
    chosen.Set(u"FrequencyBar", 100.0f);
    chosen.Set(u"AverageTime", QStringLiteral("1 sec"));
    rig::Instance& automatic = Meter("JOV.VoltmeterSel.1", {QStringLiteral("Сумма")});
    automatic.Set(u"AutoFrequency", tv::VBool(true));
    rig_.Run(true);
    Settle(1500);
    EXPECT_NEAR(Reading(chosen, 3), 0.3 / std::sqrt(2.0), 0.3 / std::sqrt(2.0) * 1e-3);
    EXPECT_NEAR(Reading(automatic, 3), 1 / std::sqrt(2.0), 1e-3 / std::sqrt(2.0));
}

// Pt100 of W100 = 1.385 reads 138.51 Ω at 100 °C (the standard's table); the reference resistor is 100 Ω.
TEST_F(MetersTest, ResistanceThermometerFollowsItsCurveAndATypeChangeWhileRunning) {
    Add(QStringLiteral("Датчик"), 5000, server::MakeTone({.frequency = 50, .amplitude = 1.3851}));
    Add(QStringLiteral("Опора"), 5000, server::MakeTone({.frequency = 50, .amplitude = 1.0}));
    rig::Instance& t = Meter("JOV.ThermoMeter.1", {QStringLiteral("Датчик"), QStringLiteral("Опора")});
    t.Set(u"Type", QStringLiteral("Pt W = 1.385"));
    t.Set(u"Correction", 0.5f);
    rig_.Run(true);
    Settle(600);
    EXPECT_NEAR(Reading(t, 4), 100.5, 0.02);

    // The unit takes the other platinum curve at once: 1 + A t + B t² = 1.3851 with its A and B.
    t.Set(u"Type", QStringLiteral("Pt W = 1.391"));
    Settle(300);
    const double a = 3.9690e-3, b = -5.841e-7;
    const double expected = (-a + std::sqrt(a * a + 4 * b * 0.3851)) / (2 * b);
    EXPECT_NEAR(Reading(t, 4), expected + 0.5, 0.02);
    EXPECT_EQ(t.Last(5)->label, QStringLiteral("Темп. Датчик;"));
}

// Type K: 20.644 mV at 500 °C and 1.000 mV at 25 °C in the reference tables.
TEST_F(MetersTest, ThermocoupleReadsTheTableWithAndWithoutItsColdJunction) {
    const QString mv = QStringLiteral("мВ"), celsius = QStringLiteral("°C");
    Add(QStringLiteral("ЭДС"), 1000, Dc(20.644), mv);
    Add(QStringLiteral("ЭДС от 25"), 1000, Dc(19.644), mv);
    Add(QStringLiteral("Спай"), 1000, Dc(25), celsius);
    rig::Instance& plain = Meter("JOV.TCouple.1", {QStringLiteral("ЭДС"), QStringLiteral("Спай")});
    rig::Instance& compensated = Meter("JOV.TCouple.1", {QStringLiteral("ЭДС от 25"), QStringLiteral("Спай")});
    for (rig::Instance* m : {&plain, &compensated})
        m->Set(u"Type", QStringLiteral("K-ТХА (хромель/алюмель)"));
    compensated.Set(u"Compensator", tv::VBool(true));
    rig_.Run(true);
    Settle(600);
    EXPECT_NEAR(Reading(plain, 4), 500, 0.05);
    EXPECT_NEAR(Reading(compensated, 4), 500, 0.05);
}

// Bad input: silence has no phase, channels of unequal rates give none, and a vanished channel stops the readings.
TEST_F(MetersTest, NothingGoesOutWithoutASignalOrAChannel) {
    Add(QStringLiteral("Тон"), 5000, server::MakeTone({.frequency = 50}));
    Add(QStringLiteral("Тишина"), 5000, server::MakeSilence());
    Add(QStringLiteral("Тон 10 кГц"), 10000, server::MakeTone({.frequency = 50}));
    rig::Instance& silent = Meter("JOV.FasoMeter.1", {QStringLiteral("Тон"), QStringLiteral("Тишина")});
    rig::Instance& unequal = Meter("JOV.FasoMeter.1", {QStringLiteral("Тон"), QStringLiteral("Тон 10 кГц")});
    const std::int32_t gone = Add(QStringLiteral("Уйдёт"), 5000, server::MakeTone({.frequency = 60}));
    rig::Instance& f = Meter("JOV.Freqmetr.1", {QStringLiteral("Уйдёт")});
    rig_.Run(true);
    Settle(500);
    EXPECT_TRUE(silent.SentOn(4).empty());
    EXPECT_TRUE(unequal.SentOn(4).empty()) << "channels of unequal rates";
    ASSERT_FALSE(f.SentOn(3).empty());
    EXPECT_NEAR(Reading(f, 3), 60, 0.01);

    // The channel goes: its position names no channel any more.
    ASSERT_TRUE(server::Server::Instance().RemoveChannel(gone));
    Settle(100);
    const std::size_t before = f.SentOn(3).size();
    Settle(500);
    EXPECT_EQ(f.SentOn(3).size(), before);
}

}  // namespace
}  // namespace meters_test
