// The meters served by the host, as the program runs them: the components on the rig, their events routed to the
// host's meter services, the services' real unit controls running the real programs on the server's samples, and
// the readings handed back to the components. Signals whose answer is known in closed form: a sine's RMS, peak and
// amplitude, a mean, the power of a voltage and a current, the acceleration, velocity and displacement of a
// sinusoidal vibration, and the fix of the simulated GPS receiver that the synchronisation unit reports.
#include "tests/components/channels/published_fixture.h"

#include "base/contract.h"
#include "host/services/meter_services.h"
#include "platform/automation/prop_exchange.h"
#include "platform/window/clock.h"
#include "platform/window/window.h"
#include "suite/units/programs/programs.h"
#include "suite/units/programs/simulated_gps.h"

#include <QDateTime>

#include <cmath>
#include <functional>
#include <numbers>

namespace meters_test {
namespace {

using channels_test::PublishedChannelsTest;
using tv::services::Meter;
using tv::services::MeterUnitServices;
namespace server = tv::server;

constexpr const char* kAc = "JOV.VoltmetrAC.1";
constexpr const char* kDc = "JOV.VoltmetrDC.1";
constexpr const char* kPower = "JOV.WattmeterCtrl.1";
constexpr const char* kVibro = "JOV.VibroMetr.1";
constexpr double kRate = 25000;

// The host keeps its services, and each component library its count of instances, for the life of the process: the
// services and their unit controls are made once for all tests, as the main frame makes them once.
class Host final : public tv::ControlSite {
public:
    Host() {
        tv::units::LoadSuitePrograms();
        const std::pair<tv::ControlClient*, int> units[] = {{&dc, kDcId},     {&ac, kAcId},
                                                            {&watt, kWattId}, {&vibro, kVibroId},
                                                            {&sync, kSyncId}, {&spectrum, kSpectrumId}};
        for (const auto& [unit, id] : units)
            unit->Create(nullptr, this, id, {}, false);
        meters = std::make_unique<MeterUnitServices>(
            MeterUnitServices::Units{dc, ac, watt, vibro, sync, spectrum}, [this] { return running; },
            [this](const QString& text) { notices << text; });
    }

    // The unit controls' events, as the main frame routes them.
    void OnControlEvent(tv::Control& control, tv::DispId id, std::span<tv::Variant>) override {
        static const std::map<int, Meter> meterOf = {{kDcId, Meter::DcVoltmeter},       {kAcId, Meter::AcVoltmeter},
                                                     {kWattId, Meter::Wattmeter},       {kVibroId, Meter::Vibrometer},
                                                     {kSyncId, Meter::Synchronisation}, {kSpectrumId, Meter::Spectrum}};
        const auto found = meterOf.find(control.ControlId());
        if (found == meterOf.end()) return;
        if (id == 1) meters->OnUnitResult(found->second);
        if (id == 2) meters->OnUnitLost(found->second);
    }

    static constexpr int kWattId = 33990, kSpectrumId = 33991, kSyncId = 33992, kAcId = 33993, kVibroId = 33994,
                         kDcId = 33995;
    tv::CDUnitCln dc, ac, watt, sync;
    tv::CDUnit vibro, spectrum;
    std::unique_ptr<MeterUnitServices> meters;
    bool running = false;
    QStringList notices;
};

Host& TheHost() {
    // Never destroyed: the component libraries and the units stay to the end of the process.
    static Host* host = new Host;
    return *host;
}

class HostMetersTest : public PublishedChannelsTest {
protected:
    void SetUp() override {
        PublishedChannelsTest::SetUp();
        meters_ = TheHost().meters.get();
        TheHost().notices.clear();
    }
    void TearDown() override {
        Run(false);
        PublishedChannelsTest::TearDown();
    }

    std::int32_t Add(const QString& name, std::shared_ptr<const server::Source> source, double rate = kRate) {
        server::ChannelSpec spec;
        spec.name = name;
        spec.rate = rate;
        spec.unit = QStringLiteral("В");
        spec.reference = 0.5f;
        return server::Server::Instance().AddTestChannel(spec, std::move(source));
    }

    // A meter with the server's list, its channel pins given these channels; its registration reaches the service.
    rig::Instance& Place(const char* progId, const std::vector<QString>& channels = {}) {
        rig::Instance& m = Make(progId);
        routed_.emplace_back(&m, 0);
        PushChannels(m);
        for (std::size_t i = 0; i < channels.size(); ++i)
            m.SendInt(static_cast<std::int32_t>(i + 1), IdOf(channels[i]), jov::kind::kLabelledText,
                      channels[i] + u';');
        Route();
        return m;
    }

    // The events the meters fired since the last call, to the services in the order they came.
    void Route() {
        for (auto& [m, done] : routed_) {
            const auto& events = m->Events();
            for (; done < events.size(); ++done) {
                std::vector<tv::Variant> args = events[done].args;
                if (events[done].id >= jov::event::kFirstUnitServiceEvent)
                    meters_->OnComponentEvent(events[done].id, args);
            }
        }
    }

    void Destroy(rig::Instance& m) {
        std::erase_if(routed_, [&](const auto& r) { return r.first == &m; });
        rig_.Destroy(&m);
    }

    void Run(bool run) {
        TheHost().running = run;
        if (run) meters_->StartMeterUnits();
        rig_.Run(run);
        Route();
        if (!run) meters_->StopMeterUnits();
    }

    // Steps the clock a unit period at a time; the units compute and their readings reach the meters.
    void Step(std::int64_t ms) {
        for (std::int64_t t = 0; t < ms; t += 100) {
            rig_.Wait(100);
            Route();
        }
        rig_.Wait(0);
    }

    // The last value sent on the pin (a voltmeter sends each reading as an element record after it).
    static float Reading(const rig::Instance& m, std::int32_t pin) {
        const auto& sent = m.SentOn(pin);
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->route == rig::Sent::Route::Value) return it->AsFloat();
        return std::nanf("");
    }
    static std::size_t Values(const rig::Instance& m, std::int32_t pin) {
        std::size_t n = 0;
        for (const rig::Sent& s : m.SentOn(pin))
            n += s.route == rig::Sent::Route::Value ? 1 : 0;
        return n;
    }
    static std::vector<std::int32_t> Told(const rig::Instance& m, tv::DispId id) {
        std::vector<std::int32_t> values;
        for (const rig::Event* e : m.EventsOf(id))
            values.push_back(e->args.size() > 2 ? e->args[2].ToInt32().value_or(-99) : -1);
        return values;
    }

    MeterUnitServices* meters_ = nullptr;
    std::vector<std::pair<rig::Instance*, std::size_t>> routed_;
};

TEST_F(HostMetersTest, VoltmetersReadASineAndAMean) {
    constexpr double kAmplitude = 2, kOffset = 0.75;
    Add(QStringLiteral("Синус"), server::MakeTone({.frequency = 50, .amplitude = kAmplitude, .offset = kOffset}));
    const struct {
        const char* progId;
        const char* measure;
        const char* scale;
        const char* averaging;
        double expected;
    } cases[] = {
        {kAc, "RMS", "Linear", "1 sec", kAmplitude / std::sqrt(2.0)},
        {kAc, "RMS", "Linear", "0.1 sec", kAmplitude / std::sqrt(2.0)},
        {kAc, "Peak", "Linear", "1 sec", kAmplitude},
        {kAc, "Amplitude", "Linear", "1 sec", kAmplitude},
        // Decibels of the channel's reference, 0.5 V.
        {kAc, "RMS", "Decibel", "1 sec", 20 * std::log10(kAmplitude / std::sqrt(2.0) / 0.5)},
        {kDc, nullptr, nullptr, "1 sec", kOffset},
    };
    std::vector<rig::Instance*> meters;
    for (const auto& c : cases) {
        rig::Instance& m = Place(c.progId, {QStringLiteral("Синус")});
        if (c.measure != nullptr) m.Set(u"MeasureType", QString::fromUtf8(c.measure));
        if (c.scale != nullptr) m.Set(u"Scale", QString::fromUtf8(c.scale));
        m.Set(u"AverageTime", QString::fromUtf8(c.averaging));
        meters.push_back(&m);
    }
    Route();
    Run(true);
    Step(1500);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(Reading(*meters[i], 3), cases[i].expected, std::abs(cases[i].expected) * 1e-3);
        // Each reading goes twice: as a value, then as an element record with the service's time stamp.
        const rig::Sent* record = meters[i]->Last(3);
        ASSERT_NE(record, nullptr);
        ASSERT_EQ(record->route, rig::Sent::Route::Typed);
        EXPECT_EQ(record->typed->kind, jov::kind::kElementRecord);
        EXPECT_NEAR(record->typed->Double(), server_.GetServerTime(), 0.3);
        EXPECT_EQ(std::get<float>(record->typed->payload), Reading(*meters[i], 3));
    }
}

TEST_F(HostMetersTest, PowerOfAVoltageAndACurrent) {
    constexpr double kU = 10, kI = 3;
    const struct {
        double phase;  // of the current against the voltage, degrees
        const char* averaging;
    } cases[] = {{-30, "0.1 сек"}, {60, "1 сек"}, {0, "1 сек"}};
    Add(QStringLiteral("U"), server::MakeTone({.frequency = 50, .amplitude = kU}));
    std::vector<rig::Instance*> meters;
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const QString current = QStringLiteral("I%1").arg(k);
        Add(current,
            server::MakeTone({.frequency = 50, .amplitude = kI, .phase = cases[k].phase * std::numbers::pi / 180}));
        rig::Instance& m = Place(kPower, {QStringLiteral("U"), current});
        m.Set(u"AverageTime", QString::fromUtf8(cases[k].averaging));
        m.Set(u"Activate", tv::VBool(true));
        meters.push_back(&m);
    }
    Route();
    Run(true);
    Step(1500);
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].phase);
        const double s = kU * kI / 2, phi = cases[k].phase * std::numbers::pi / 180;
        EXPECT_NEAR(Reading(*meters[k], 4), s * std::cos(phi), s * 1e-3);
        EXPECT_NEAR(Reading(*meters[k], 5), s, s * 1e-3);
        // A lagging current is inductive: positive reactive power.
        EXPECT_NEAR(Reading(*meters[k], 6), -s * std::sin(phi), s * 2e-3);
    }
}

// a = A sin(w t): velocity A / w and displacement A / w^2, in mm/s and um of a channel in m/s^2.
TEST_F(HostMetersTest, VibrometerReadsASinusoidalVibration) {
    constexpr double kA = 10, kW = 1000, kF = kW / (2 * std::numbers::pi);
    Add(QStringLiteral("Датчик"), server::MakeTone({.frequency = kF, .amplitude = kA, .phase = 0.3}));
    const struct {
        const char* measure;
        double factor;
    } cases[] = {{"СКЗ", 1 / std::sqrt(2.0)}, {"Пик", 1}, {"Амплитуда", 1}};
    std::vector<rig::Instance*> meters;
    for (const auto& c : cases) {
        rig::Instance& m = Place(kVibro, {QStringLiteral("Датчик")});
        m.Set(u"MeasureType", QString::fromUtf8(c.measure));
        m.Set(u"FIR", QStringLiteral("10 - 1000 Гц"));
        m.Set(u"AverageTime", QStringLiteral("1 сек"));
        m.Set(u"NeedVelocity", tv::VBool(true));
        m.Set(u"NeedMotion", tv::VBool(true));
        meters.push_back(&m);
    }
    // Velocity alone is asked of none, displacement of this one only.
    rig::Instance& onlyMotion = Place(kVibro, {QStringLiteral("Датчик")});
    onlyMotion.Set(u"FIR", QStringLiteral("10 - 1000 Гц"));
    onlyMotion.Set(u"NeedMotion", tv::VBool(true));
    Route();
    Run(true);
    Step(3000);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].measure);
        const double peak = cases[i].factor;
        // The samples of a peak reading may miss the crest by a fraction of a sample step.
        const double tolerance = i == 1 ? 2e-3 : 1e-3;
        EXPECT_NEAR(Reading(*meters[i], 3), kA * peak, kA * peak * tolerance);
        EXPECT_NEAR(Reading(*meters[i], 4), kA / kW * 1e3 * peak, kA / kW * 1e3 * peak * tolerance);
        EXPECT_NEAR(Reading(*meters[i], 5), kA / (kW * kW) * 1e6 * peak, kA / (kW * kW) * 1e6 * peak * tolerance);
    }
    EXPECT_GT(Values(onlyMotion, 3), 0u);
    EXPECT_EQ(Values(onlyMotion, 4), 0u);
    EXPECT_GT(Values(onlyMotion, 5), 0u);
}

TEST_F(HostMetersTest, VibrometerWaitsForItsReactionTime) {
    Add(QStringLiteral("Датчик"), server::MakeTone({.frequency = 80, .amplitude = 1}));
    rig::Instance& m = Place(kVibro, {QStringLiteral("Датчик")});
    m.Set(u"ReactionTime", 2.5f);
    m.Set(u"AverageTime", QStringLiteral("0.1 сек"));
    Route();
    Run(true);
    // Readings come every tenth of a second once the block is full; the third tick (counts 1, 2, 3) lets them
    // pass, which takes more than two seconds and at most three.
    auto waitForReadings = [&] {
        const std::size_t before = Values(m, 3);
        std::int64_t waited = 0;
        while (Values(m, 3) == before && waited < 5000) {
            Step(100);
            waited += 100;
        }
        return waited;
    };
    const std::int64_t first = waitForReadings();
    EXPECT_GT(first, 2000);
    EXPECT_LE(first, 3100);

    // Activate with the value it has changes nothing; a nonzero value on the on/off pin, Activate with a new value
    // and a new channel list while running each start the period again.
    ASSERT_EQ(m.Get(u"Activate")->Get<tv::VBool>()->raw, 1);
    m.Set(u"Activate", tv::VBool::FromRaw(1));
    Step(200);
    const std::size_t flowing = Values(m, 3);
    Step(200);
    EXPECT_GT(Values(m, 3), flowing);
    const std::function<void()> restarts[] = {[&] { m.SendInt(2, 1); }, [&] { m.Set(u"Activate", tv::VBool(true)); },
                                              [&] { m.Call(u"applyChannels"); }};
    for (std::size_t i = 0; i < std::size(restarts); ++i) {
        SCOPED_TRACE(i);
        restarts[i]();
        Step(100);
        const std::size_t held = Values(m, 3);
        Step(1500);
        EXPECT_EQ(Values(m, 3), held);
        EXPECT_LT(waitForReadings(), 5000);
    }

    // With the last vibrometer closed the ticker ends; a new one ticks again, and reaction time 0 passes readings
    // at the first tick.
    Run(false);
    Destroy(m);
    rig::Instance& next = Place(kVibro, {QStringLiteral("Датчик")});
    next.Set(u"AverageTime", QStringLiteral("0.1 сек"));
    Route();
    Run(true);
    Step(1500);
    EXPECT_GT(Values(next, 3), 0u);
}

TEST_F(HostMetersTest, SettingsAreToldToTheServiceByEvents) {
    rig::Instance& ac = Place(kAc);
    const struct {
        const char* property;
        const char* set;
        const char* read;
        tv::DispId event;
        std::int32_t code;
    } cases[] = {
        {"AverageTime", "1 sec", "1 sec", 174, 1},     {"AverageTime", "1 SEC", "10 sec", 174, 2},
        {"AverageTime", "0.1 sec", "0.1 sec", 174, 0}, {"MeasureType", "Peak", "Peak", 176, 1},
        {"MeasureType", "rms", "Amplitude", 176, 2},   {"Scale", "Decibel", "Decibel", 177, 1},
        {"Scale", "Linear", "Linear", 177, 0},         {"Scale", "linear", "Decibel", 177, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        ac.Set(QString::fromUtf8(c.property), QString::fromUtf8(c.set));
        EXPECT_EQ(ac.Get(QString::fromUtf8(c.property))->ToText(), QString::fromUtf8(c.read));
        EXPECT_EQ(Told(ac, c.event).back(), c.code);
    }

    // The vibrometer keeps its code on an unknown text and still tells it.
    rig::Instance& vibro = Place(kVibro);
    vibro.Set(u"AverageTime", QStringLiteral("10 сек"));
    vibro.Set(u"AverageTime", QStringLiteral("5 сек"));
    EXPECT_EQ(vibro.Get(u"AverageTime")->ToText(), QStringLiteral("10 сек"));
    EXPECT_EQ(Told(vibro, 169), (std::vector<std::int32_t>{2, 2}));
    vibro.Set(u"FIR", QStringLiteral("1 - 10 Гц"));
    vibro.Set(u"MeasureType", QStringLiteral("Амплитуда"));
    EXPECT_EQ(Told(vibro, 172), std::vector<std::int32_t>{3});
    EXPECT_EQ(Told(vibro, 171), std::vector<std::int32_t>{2});

    // The power meter: any text but "0.1 сек" is 1 s, told at every run start and stop as well.
    rig::Instance& power = Place(kPower);
    power.Set(u"AverageTime", QStringLiteral("2 сек"));
    EXPECT_EQ(power.Get(u"AverageTime")->ToText(), QStringLiteral("1 сек"));
    power.Set(u"TypeView", QStringLiteral("Вид 3"));
    EXPECT_EQ(power.Get(u"TypeView")->ToText(), QStringLiteral("Вид 2"));
    Run(true);
    Run(false);
    EXPECT_EQ(Told(power, 199), (std::vector<std::int32_t>{1, 1, 1}));

    // Registrations: each library counts its own instances from its loading on, and the count is the position of
    // the registration; a deleted one leaves its number unused.
    const auto index = [](const rig::Instance& m, tv::DispId id) {
        return m.EventsOf(id).front()->args[1].ToInt32().value_or(-1);
    };
    rig::Instance& second = Place(kAc);
    Destroy(second);
    rig::Instance& third = Place(kAc);
    EXPECT_EQ(index(third, 173), index(ac, 173) + 2);
    EXPECT_EQ(meters_->Count(Meter::AcVoltmeter), index(third, 173) + 1);
    EXPECT_EQ(meters_->Records(Meter::AcVoltmeter)[index(third, 173)].window, third.Scheme().Handle());
    // The chosen channel's position reaches the registration.
    PushChannels(third);
    third.SendInt(1, toneId_, jov::kind::kLabelledText, channels_test::kToneName + u';');
    Route();
    EXPECT_EQ(meters_->Records(Meter::AcVoltmeter)[index(third, 173)].fields[0],
              MeterUnitServices::Value(tonePosition_));
}

TEST_F(HostMetersTest, SettingsSurviveSaveAndLoad) {
    const struct {
        const char* progId;
        std::vector<std::pair<const char*, tv::Variant>> settings;
    } cases[] = {
        {kAc,
         {{"AverageTime", QStringLiteral("10 sec")},
          {"MeasureType", QStringLiteral("Peak")},
          {"Scale", QStringLiteral("Decibel")},
          {"Activate", tv::VBool(false)}}},
        {kDc, {{"AverageTime", QStringLiteral("1 sec")}, {"Activate", tv::VBool(false)}}},
        {kVibro,
         {{"AverageTime", QStringLiteral("1 сек")},
          {"MeasureType", QStringLiteral("Амплитуда")},
          {"FIR", QStringLiteral("3 - 10000 Гц")},
          {"ReactionTime", 4.5f},
          {"Activate", tv::VBool(false)}}},
        // The power meter's exchange keeps nothing of its own, yet the file keeps its property as it keeps all.
        {kPower, {{"Activate", tv::VBool(true)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progId);
        rig::Instance& saved = Place(c.progId);
        for (const auto& [name, value] : c.settings)
            saved.Set(QString::fromUtf8(name), value);
        rig::Instance& loaded = rig_.SaveAndOpen(saved);
        routed_.emplace_back(&loaded, 0);
        Route();
        for (const auto& [name, value] : c.settings)
            EXPECT_EQ(loaded.Get(QString::fromUtf8(name))->ToText(), value.ToText()) << name;
    }
}

TEST_F(HostMetersTest, NothingStaleIsSent) {
    Add(QStringLiteral("Тишина"), server::MakeSilence());
    Add(QStringLiteral("Постоянное"), server::MakeTone({.frequency = 0, .amplitude = 0, .offset = 1.25}));
    Add(QStringLiteral("Медленный"), server::MakeTone({.frequency = 50, .amplitude = 1}), kRate / 5);
    // The last channel of the list, so that no other comes to its position when it goes.
    const std::int32_t goneId = Add(QStringLiteral("Пропадёт"), server::MakeTone({.frequency = 50, .amplitude = 1}));
    rig::Instance& silence = Place(kAc, {QStringLiteral("Тишина")});
    rig::Instance& silenceDb = Place(kAc, {QStringLiteral("Тишина")});
    silenceDb.Set(u"Scale", QStringLiteral("Decibel"));
    rig::Instance& constantAc = Place(kAc, {QStringLiteral("Постоянное")});
    rig::Instance& constantDc = Place(kDc, {QStringLiteral("Постоянное")});
    rig::Instance& vibro = Place(kVibro, {QStringLiteral("Постоянное")});
    vibro.Set(u"FIR", QStringLiteral("10 - 1000 Гц"));
    rig::Instance& gone = Place(kAc, {QStringLiteral("Пропадёт")});
    // A power meter with only its second channel chosen passes nothing, nor does one of channels of unequal rates.
    rig::Instance& power = Place(kPower);
    power.SendInt(2, IdOf(QStringLiteral("Постоянное")), jov::kind::kLabelledText, QStringLiteral("Постоянное;"));
    power.Set(u"Activate", tv::VBool(true));
    rig::Instance& unequal = Place(kPower, {QStringLiteral("Постоянное"), QStringLiteral("Медленный")});
    unequal.Set(u"Activate", tv::VBool(true));
    Route();
    Run(true);
    Step(1500);
    EXPECT_EQ(Reading(silence, 3), 0.0f);
    EXPECT_EQ(Reading(silenceDb, 3), -200.0f);
    EXPECT_EQ(Reading(constantAc, 3), 0.0f);
    EXPECT_NEAR(Reading(constantDc, 3), 1.25, 1e-6);
    EXPECT_NEAR(Reading(vibro, 3), 0.0, 1e-6);
    EXPECT_TRUE(power.SentOn(4).empty());
    EXPECT_TRUE(unequal.SentOn(4).empty());

    // A vanished channel: its meter hears no more.
    ASSERT_GT(Values(gone, 3), 0u);
    server::Server::Instance().RemoveChannel(goneId);
    Step(200);
    const std::size_t last = Values(gone, 3);
    Step(1000);
    EXPECT_EQ(Values(gone, 3), last);

    // A channel text naming nothing sends 0 at once, and the readings that follow are dropped.
    const std::size_t before = Values(constantDc, 3);
    constantDc.SendInt(1, 0, jov::kind::kLabelledText, QString());
    EXPECT_EQ(Values(constantDc, 3), before + 1);
    EXPECT_EQ(Reading(constantDc, 3), 0.0f);
    Step(500);
    EXPECT_EQ(Values(constantDc, 3), before + 1);
}

TEST_F(HostMetersTest, ALostUnitIsStartedAgainWithItsMeters) {
    Add(QStringLiteral("Синус"), server::MakeTone({.frequency = 50, .amplitude = 2}));
    rig::Instance& first = Place(kAc);
    rig::Instance& second = Place(kAc, {QStringLiteral("Синус")});
    second.Set(u"MeasureType", QStringLiteral("Amplitude"));
    Route();
    Run(true);
    Step(1500);
    ASSERT_NEAR(Reading(second, 3), 2.0, 2e-3);
    EXPECT_TRUE(first.SentOn(3).empty());

    // The control reports the link lost: the notice, then the program anew with both items and their settings.
    meters_->OnUnitLost(Meter::AcVoltmeter);
    EXPECT_EQ(TheHost().notices, QStringList{QStringLiteral("Потеряна связь с юнитом VoltmeterAC")});
    second.ClearSent();
    Step(1500);
    EXPECT_NEAR(Reading(second, 3), 2.0, 2e-3);
    EXPECT_TRUE(first.SentOn(3).empty());
}

// Each GPS component registers by its library's count of instances, so in this process registrations are made by
// GPS components alone, as the program makes them.
TEST_F(HostMetersTest, TheSynchronisationUnitReportsOnItsPortOnly) {
    tv::units::gps::SimulatedReceiver::ResetAll();
    rig::Instance& elsewhere = Place("JOV.GPS.1");
    rig::Instance& gps = Place("JOV.GPS.1");
    elsewhere.Set(u"InputPort", QStringLiteral("COM3"));
    gps.Set(u"InputPort", QStringLiteral("COM4"));
    Route();
    // The unit reads the last port written; the other registration hears nothing.
    Run(true);
    Step(2000);
    EXPECT_TRUE(elsewhere.SentOn(1).empty());
    ASSERT_FALSE(gps.SentOn(3).empty());
    // The receiver on that port stands where it starts, with its fix, and its time is the clock's.
    EXPECT_NEAR(Reading(gps, 3), tv::units::gps::kStartPosition.latitude, 1e-5);
    EXPECT_EQ(Reading(gps, 6), static_cast<float>(tv::units::gps::kSatellitesInView));
    const QDateTime wall = tv::Clock::WallNow();
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    const double days = static_cast<double>(epoch.secsTo(QDateTime(wall.date(), wall.time(), Qt::UTC))) / 86400;
    ASSERT_NE(gps.Last(2), nullptr);
    EXPECT_NEAR(gps.Last(2)->value, days, 1.5 / 86400);
}

// The GPS component on the service follows its receiver: a move north along a meridian, at the speed that distance
// on the Earth's sphere over the time gives, then a lost fix (no position and no satellites while the time goes on)
// and the fix regained where the receiver has got to.
TEST_F(HostMetersTest, TheGpsComponentFollowsItsReceiver) {
    namespace gps = tv::units::gps;
    gps::SimulatedReceiver::ResetAll();
    rig::Instance& c = Place("JOV.GPS.1");
    c.Set(u"InputPort", QStringLiteral("COM7"));
    Route();
    Run(true);
    Step(2000);
    enum Pin { kText = 1, kDate, kLatitude, kLongitude, kAltitude, kSatellites, kSpeed };
    const auto at = [&](std::int32_t pin) { return Reading(c, pin); };
    EXPECT_NEAR(at(kLatitude), 55.75, 1e-5);
    EXPECT_NEAR(at(kLongitude), 37.62, 1e-5);
    EXPECT_NEAR(at(kAltitude), 150, 1e-3);
    EXPECT_EQ(at(kSatellites), 9.0f);
    EXPECT_EQ(at(kSpeed), 0.0f);

    // 0.01° of latitude in 10 s.
    gps::SimulatedReceiver::On(QStringLiteral("COM7")).MoveTo({55.76, 37.62, 250}, 10'000);
    Step(5000);
    const double kmh = gps::kEarthRadius * (0.01 * std::numbers::pi / 180) / 10 * 3.6;
    EXPECT_NEAR(at(kSpeed), kmh, 0.01);
    EXPECT_GT(at(kLatitude), 55.753);
    EXPECT_LT(at(kLatitude), 55.756);
    EXPECT_NEAR(at(kLongitude), 37.62, 1e-5);
    Step(7000);
    EXPECT_NEAR(at(kLatitude), 55.76, 1e-5);
    EXPECT_NEAR(at(kAltitude), 250, 1e-3);
    EXPECT_EQ(at(kSpeed), 0.0f);

    gps::SimulatedReceiver::On(QStringLiteral("COM7")).SetFix(false);
    const double before = c.Last(kDate)->value;
    Step(2000);
    for (std::int32_t pin : {kLatitude, kLongitude, kAltitude, kSatellites, kSpeed})
        EXPECT_EQ(at(pin), 0.0f) << pin;
    EXPECT_NEAR((c.Last(kDate)->value - before) * 86400, 2, 1.01) << "the time goes on";
    ASSERT_TRUE(c.Last(kText)->typed && c.Last(kText)->typed->Text());
    EXPECT_EQ(c.Last(kText)->typed->Text()->size(), 19);

    gps::SimulatedReceiver::On(QStringLiteral("COM7")).SetFix(true);
    Step(2000);
    EXPECT_NEAR(at(kLatitude), 55.76, 1e-5);
    EXPECT_EQ(at(kSatellites), 9.0f);
}

}  // namespace
}  // namespace meters_test
