// The earthquake detector in a rig over the simulated seismic ground: a quake set off at a known time and distance
// is found, with its phases and distance against the model's closed forms; an hour of noise and a single click are
// no earthquake; three detectors decide as a group; and the settings' rules and a saved project.
#include "suite/clients/jov_path.h"
#include "suite/clients/ostrel.h"
#include "suite/server/server.h"
#include "tests/components/detectors/seismic_fixture.h"
#include "tests/support/rig.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

namespace sim = tv::server::simulated;

constexpr auto kProgId = u"JOV.EarthQuakeCtrl.1";
enum Pin { kEvent = 5, kType, kMagnitude, kPText, kSText, kDistance, kDataX = 12, kPDate = 17, kSDate, kOriginDate };

// One axis of the ground as a test channel: the sample of server time t is the ground's acceleration at t, and
// between `holeFrom` and `holeTo` not a number.
class GroundAxis final : public tv::server::Source {
public:
    GroundAxis(std::shared_ptr<const sim::Ground> ground, int axis, double holeFrom = 0, double holeTo = 0)
        : ground_(std::move(ground)), axis_(axis), holeFrom_(holeFrom), holeTo_(holeTo) {}
    void Fill(std::int64_t first, double rate, std::span<float> out) const override { FillAt(0, first, rate, out); }
    void FillAt(double start, std::int64_t first, double rate, std::span<float> out) const override {
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = At(start + static_cast<double>(first + static_cast<std::int64_t>(i)) / rate, rate);
    }
    float At(double t, double rate) const {
        return t >= holeFrom_ && t < holeTo_
                   ? std::numeric_limits<float>::quiet_NaN()
                   : static_cast<float>(ground_->Acceleration(axis_, t, std::llround(t * rate)));
    }

private:
    std::shared_ptr<const sim::Ground> ground_;
    int axis_;
    double holeFrom_, holeTo_;
};

class EarthQuakeTest : public ::testing::Test {
protected:
    struct NoSite final : tv::ControlSite {
        void OnControlEvent(tv::Control&, tv::DispId, std::span<tv::Variant>) override {}
    };
    void SetUp() override {
        tv::server::Server::Instance().Reset();
        ASSERT_GE(tv::server::Server::Instance().AddSimulatedGround({}), 0);
        ground = tv::server::Server::Instance().SimulatedGround();
        ASSERT_TRUE(server.Create(nullptr, &site, 1700, {}, false));
        server.Connect();
    }
    void TearDown() override {
        server.Disconnect();
        server.Destroy();
    }

    // A detector on three axes (the ground's unless another first position is given), switched on, its dumps off.
    rig::Instance& Detector(std::int32_t first = -1) {
        rig::Instance& d = rig_.Make(kProgId);
        d.Call(u"removeAllChannels");
        for (std::int32_t i = 0; i < server.GetChannelCount(); ++i) {
            std::int32_t id = 0;
            server.GetChannelId(i, id);
            d.Call(u"fillChannels", {id, server.GetChannelName(i), server.GetChannelUnit(i),
                                     server.GetChannelFrequency(i), 0.1f, server.GetChannelType(i)});
        }
        if (first < 0) first = GroundFirst();
        for (int axis = 0; axis < 3; ++axis) {
            const std::int32_t position = first + axis;
            std::int32_t id = 0;
            server.GetChannelId(position, id);
            d.SendInt(1 + axis, id, jov::kind::kLabelledText, server.GetChannelName(position) + u';');
        }
        d.Set(u"NeedDTU", tv::VBool(false));
        d.Set(u"Activate", tv::VBool(true));
        return d;
    }
    // Three channels of the ground's axes at 100 Hz, named <prefix>-0 to -2, at the end of the server's list.
    void AddGroundAxes(const QString& prefix, double holeFrom = 0, double holeTo = 0) {
        for (int axis = 0; axis < 3; ++axis) {
            tv::server::ChannelSpec spec;
            spec.name = QStringLiteral("%1-%2").arg(prefix).arg(axis);
            spec.unit = QStringLiteral("м/с^2");
            spec.rate = 100;
            ASSERT_NE(tv::server::Server::Instance().AddTestChannel(
                          spec, std::make_shared<GroundAxis>(ground, axis, holeFrom, holeTo)),
                      0);
        }
    }
    std::int32_t GroundFirst() {
        for (std::int32_t i = 0; i < server.GetChannelCount(); ++i)
            if (server.GetChannelName(i) == QStringLiteral("GS01-X")) return i;
        return -1;
    }
    // Server seconds of a date that a detector sent.
    static double ServerSeconds(double date) {
        const double start = tv::server::Server::Instance().StartTime();
        const QDateTime local = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(start)).toLocalTime();
        const double startDate =
            QDate(1899, 12, 30).daysTo(local.date()) + local.time().msecsSinceStartOfDay() / 86400e3;
        return (date - startDate) * 86400.0;
    }
    static std::vector<int> Ints(const rig::Instance& d, int pin) {
        std::vector<int> values;
        for (const rig::Sent& s : d.SentOn(pin))
            values.push_back(s.kind == jov::kind::kFloat ? static_cast<int>(s.AsFloat()) : s.AsInt());
        return values;
    }

    NoSite site;
    tv::CDOstrel server;
    std::shared_ptr<sim::Ground> ground;
    rig::Rig rig_;
};

// The trigger warms up for 200 s; the quake's P wave arrives at 300 s, its S wave 10.9 s later.
TEST_F(EarthQuakeTest, AQuakeIsFoundWithItsPhasesAndDistance) {
    rig::Instance& d = Detector();
    sim::Quake quake;
    quake.time = 300 - quake.distance / quake.speedP;
    ground->SetOffQuake(quake);
    rig_.Run(true);
    rig_.Wait(400'000);
    rig_.Run(false);

    EXPECT_EQ(Ints(d, kEvent), (std::vector{0, 1, 0}));
    ASSERT_EQ(d.SentOn(kDistance).size(), 3u) << "zeros at the start and at the event, then its distance";
    EXPECT_EQ(Ints(d, kType).back(), 4) << "the band's peak lies above ThresholdAccelEvent";
    EXPECT_NEAR(d.Last(kDistance)->AsFloat(), quake.distance, 0.1 * quake.distance);
    // The S pick is the energy maximum of the S burst, as the engine's scan back from it stops at once: the burst's
    // envelope peaks 0.24 s after the arrival and the band of 1 to 10 Hz holds it back a little more, so the pick
    // comes 0.4 to 0.6 s late, not within the 0.05 s that a first-motion pick would give.
    const double ts = ServerSeconds(d.Last(kSDate)->value);
    EXPECT_GE(ts, quake.SArrival() + 0.2);
    EXPECT_LE(ts, quake.SArrival() + 0.65);
    // The P pick is never late, and early by the reach of the denoising's reconstruction and its noise: here a few
    // tenths of a second (several seconds when a noise coefficient before the wave beats all of the pre-event part).
    const double tp = ServerSeconds(d.Last(kPDate)->value);
    EXPECT_LE(tp, quake.PArrival() + 0.05);
    EXPECT_GE(tp, quake.PArrival() - 0.5);
    const double origin = ServerSeconds(d.Last(kOriginDate)->value);
    EXPECT_NEAR(origin, tp - (ts - tp) / 0.74, 0.01);
    EXPECT_FALSE(d.Last(kPText)->typed->Text()->isEmpty());
    EXPECT_GT(d.Last(kDataX)->count, 0);
}

// With its dumps on, the detector has the engine write them into the result folder.
TEST_F(EarthQuakeTest, TheDumpsGoToTheResultFolder) {
    // The user's data folder of this test alone, so that the result folder starts empty.
    QTemporaryDir data;
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const auto restore = qScopeGuard([&] {
        if (previous.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", previous);
    });
    rig::Instance& d = Detector();
    d.Set(u"NeedDTU", tv::VBool(true));
    tv::CDJovPath paths;
    ASSERT_TRUE(paths.Create(nullptr, &site, 1701, {}, false));
    const QString folder = paths.GetPath(QStringLiteral("DirResult"));
    paths.Destroy();
    ASSERT_TRUE(folder.startsWith(data.path())) << folder.toStdString();
    ASSERT_TRUE(QDir(folder).isEmpty());
    sim::Quake quake;
    quake.time = 300 - quake.distance / quake.speedP;
    ground->SetOffQuake(quake);
    rig_.Run(true);
    rig_.Wait(400'000);
    rig_.Run(false);
    ASSERT_EQ(Ints(d, kType).back(), 4);
    QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, (QStringList{"0_DataServer.dtu", "10_Param.txt", "1_DataServer.dtu", "2_DataBefore.dtu",
                                  "3_DataAmplBefore.dtu", "4_DataAfterFiltrNoise.dtu", "5_SelfNumberBefore.dtu",
                                  "6_SelfNumberAfter.dtu", "7_DataAfterFiltrPphase.dtu", "8_0_mm_comp.dtu",
                                  "8_1_mm_filter.dtu", "9_SignalForArray.dtu"}));
    QFile summary(folder + QStringLiteral("10_Param.txt"));
    ASSERT_TRUE(summary.open(QIODevice::ReadOnly));
    const QByteArray bytes = summary.readAll();
    EXPECT_TRUE(
        bytes.startsWith("\xEF\xBB\xBF"
                         "GS01-X\r\ncode = 4\r\n"))
        << bytes.left(40).toHex().data();
    EXPECT_TRUE(bytes.contains("retGetData = 0, 0, 0\r\n"));
}

TEST_F(EarthQuakeTest, AnHourOfNoiseAndAClickAreNoEarthquake) {
    rig::Instance& d = Detector();
    rig_.Run(true);
    rig_.Wait(3'600'000);
    EXPECT_TRUE(std::ranges::count(Ints(d, kEvent), 1) == 0) << "no event opened in an hour of noise";
    EXPECT_EQ(Ints(d, kDistance), std::vector{0}) << "only the zero of the start";

    ground->Click(tv::server::Server::Instance().Time() + 10, 1.0);
    rig_.Wait(300'000);
    rig_.Run(false);
    for (int type : Ints(d, kType))
        EXPECT_TRUE(type != 3 && type != 4) << type;
}

// The server's list renumbered under a running detector: a channel before the ground's goes, and the axes follow
// their channels to their new positions by id, so the quake is still found.
TEST_F(EarthQuakeTest, RenumberedChannelsAreFollowed) {
    rig::Instance& d = Detector();
    sim::Quake quake;
    quake.time = 300 - quake.distance / quake.speedP;
    ground->SetOffQuake(quake);
    rig_.Run(true);
    rig_.Wait(100'000);
    const std::int32_t first = GroundFirst();
    ASSERT_GT(first, 0);
    std::int32_t before = 0;
    server.GetChannelId(first - 1, before);
    ASSERT_TRUE(tv::server::Server::Instance().RemoveChannel(before));
    rig_.Wait(300'000);
    rig_.Run(false);
    ASSERT_EQ(GroundFirst(), first - 1);
    EXPECT_EQ(Ints(d, kEvent), (std::vector{0, 1, 0}));
    const int type = Ints(d, kType).back();
    EXPECT_TRUE(type == 3 || type == 4) << type;
}

// A second of samples that are not numbers, before the quake, does not blind the detector.
TEST_F(EarthQuakeTest, SamplesThatAreNoNumbersPassOver) {
    AddGroundAxes(QStringLiteral("Holed"), 250, 251);
    rig::Instance& d = Detector(server.GetChannelCount() - 3);
    sim::Quake quake;
    quake.time = 300 - quake.distance / quake.speedP;
    ground->SetOffQuake(quake);
    rig_.Run(true);
    rig_.Wait(400'000);
    rig_.Run(false);
    ASSERT_EQ(d.SentOn(kDistance).size(), 3u);
    EXPECT_NEAR(d.Last(kDistance)->AsFloat(), quake.distance, 0.1 * quake.distance);
}

// The P date names the sample itself: the X data sent are the server's samples from the P pick on, less their
// pre-event mean, so their steps are those of the ground's samples from the dated one on, and not from the sample
// before or after it (a date one period early, as the event start's capacity - p periods would give, fails).
TEST_F(EarthQuakeTest, ThePDateNamesTheFirstSampleOfTheDataSent) {
    AddGroundAxes(QStringLiteral("Known"));
    rig::Instance& d = Detector(server.GetChannelCount() - 3);
    sim::Quake quake;
    quake.time = 300 - quake.distance / quake.speedP;
    ground->SetOffQuake(quake);
    rig_.Run(true);
    rig_.Wait(400'000);
    rig_.Run(false);
    ASSERT_EQ(Ints(d, kType).back(), 4);
    const double tp = ServerSeconds(d.Last(kPDate)->value);
    const std::int64_t k = std::llround(tp * 100);
    ASSERT_NEAR(tp * 100, static_cast<double>(k), 1e-3) << "a date on a sample";
    const std::vector<float> x = d.Last(kDataX)->Floats();
    ASSERT_GT(x.size(), 200u);
    const GroundAxis axis(ground, 0);
    // The largest difference between the data's steps and the ground's from sample `from` on.
    const auto mismatch = [&](std::int64_t from) {
        double worst = 0;
        for (std::size_t j = 1; j < 200; ++j) {
            const double ground0 = axis.At(static_cast<double>(from) / 100, 100);
            const double groundJ = axis.At(static_cast<double>(from + static_cast<std::int64_t>(j)) / 100, 100);
            worst = std::max(worst, std::fabs((x[j] - x[0]) - (groundJ - ground0)));
        }
        return worst;
    };
    EXPECT_LT(mismatch(k), 1e-5);
    EXPECT_GT(mismatch(k - 1), 1e-4);
    EXPECT_GT(mismatch(k + 1), 1e-4);
}

// The channels' times are read 100 ms after a start, so a start at x.95 s reads blocks from a second later than the
// time at the start would give. Two members of a group: one whose three axes burst at 300.1 s, so that its trigger
// starts in its block of 300.5 s, and one on silent axes, which never starts but, once warmed up by 200 s of blocks,
// holds the group's event back. Started at 98.95 s it reads its first block at 100.5 s and is warm at 300 s, in time
// to hold the event back; started at 99.95 s it is warm only at 301 s, and the event is declared.
TEST_F(EarthQuakeTest, TheChannelsTimesAreReadAWaitAfterTheStart) {
    for (const auto& [quietStart, declared] : {std::pair{98.95, false}, std::pair{99.95, true}}) {
        SCOPED_TRACE(quietStart);
        const double base = std::ceil(tv::server::Server::Instance().Time()) + 1;
        const auto waitUntil = [&](double t) {
            rig_.Wait(std::llround((base + t - tv::server::Server::Instance().Time()) * 1000));
        };
        const auto add = [&](const QString& name, std::shared_ptr<const tv::server::Source> source) {
            tv::server::ChannelSpec spec;
            spec.name = QStringLiteral("%1 %2").arg(name).arg(quietStart);
            spec.unit = QStringLiteral("м/с^2");
            spec.rate = 100;
            ASSERT_NE(tv::server::Server::Instance().AddTestChannel(spec, std::move(source)), 0);
        };
        for (std::uint64_t axis = 1; axis <= 3; ++axis)
            add(QStringLiteral("Burst-%1").arg(axis),
                std::make_shared<seismic_test::AxisSource>(
                    seismic_test::Axis{.noise = 0.001, .seed = axis, .onset = base + 300.1, .duration = 20}));
        for (int axis = 1; axis <= 3; ++axis)
            add(QStringLiteral("Quiet-%1").arg(axis), tv::server::MakeSilence());
        waitUntil(0);
        rig::Instance& loud = Detector(server.GetChannelCount() - 6);
        rig::Instance& quiet = Detector(server.GetChannelCount() - 3);
        quiet.Set(u"Activate", tv::VBool(false));
        for (rig::Instance* m : {&loud, &quiet})
            m->Set(u"GroupWork", tv::VBool(true));
        rig_.Run(true);
        waitUntil(quietStart);
        quiet.Set(u"Activate", tv::VBool(true));
        waitUntil(310);
        rig_.Run(false);
        EXPECT_EQ(std::ranges::count(Ints(loud, kEvent), 1), declared ? 1 : 0);
        rig_.Destroy(&loud);
        rig_.Destroy(&quiet);
    }
}

// Three detectors of one group on the same sensor: the one whose start completes the group declares the event, and
// the one whose calculation ends last sends the merged results, once.
TEST_F(EarthQuakeTest, AGroupOfThreeDeclaresAndReportsOnce) {
    rig::Instance* members[3] = {&Detector(), &Detector(), &Detector()};
    for (rig::Instance* m : members)
        m->Set(u"GroupWork", tv::VBool(true));
    sim::Quake quake;
    quake.time = 300 - quake.distance / quake.speedP;
    ground->SetOffQuake(quake);
    rig_.Run(true);
    rig_.Wait(400'000);
    rig_.Run(false);
    int declared = 0, reported = 0;
    for (rig::Instance* m : members) {
        declared += static_cast<int>(std::ranges::count(Ints(*m, kEvent), 1));
        for (const rig::Sent& s : m->SentOn(kDistance))
            if (s.AsFloat() != 0) {
                ++reported;
                EXPECT_NEAR(s.AsFloat(), quake.distance, 0.1 * quake.distance);
            }
    }
    EXPECT_EQ(declared, 1);
    EXPECT_EQ(reported, 1);
}

// A member destroyed before the quake no longer holds the group back: the two left declare and report.
TEST_F(EarthQuakeTest, AGoneMemberLeavesTheGroup) {
    rig::Instance* members[3] = {&Detector(), &Detector(), &Detector()};
    for (rig::Instance* m : members)
        m->Set(u"GroupWork", tv::VBool(true));
    sim::Quake quake;
    quake.time = 300 - quake.distance / quake.speedP;
    ground->SetOffQuake(quake);
    rig_.Run(true);
    rig_.Wait(250'000);  // warmed, so that all three have been ready
    rig_.Destroy(members[2]);
    rig_.Wait(150'000);
    rig_.Run(false);
    int declared = 0, reported = 0;
    for (rig::Instance* m : {members[0], members[1]}) {
        declared += static_cast<int>(std::ranges::count(Ints(*m, kEvent), 1));
        for (const rig::Sent& s : m->SentOn(kDistance))
            reported += s.AsFloat() != 0;
    }
    EXPECT_EQ(declared, 1);
    EXPECT_EQ(reported, 1);
}

// A shaking that does not die down is ended by the trigger's length rule: too long to analyse, type 6.
TEST_F(EarthQuakeTest, AnEventEndedByItsLengthIsTooLong) {
    rig::Instance& d = Detector();
    sim::Quake quake;
    quake.time = 300 - quake.distance / quake.speedP;
    quake.decayS = 1e6;
    ground->SetOffQuake(quake);
    rig_.Run(true);
    rig_.Wait(600'000);
    rig_.Run(false);
    EXPECT_EQ(Ints(d, kEvent), (std::vector{0, 1, 0}));
    EXPECT_EQ(Ints(d, kType).back(), 6);
    EXPECT_EQ(Ints(d, kDistance), (std::vector{0, 0})) << "not analysed";
}

// Detectors outside a group keep their events apart: both report the same quake, also when the shorter STA of one
// ends its event, and sends its results, while the other's is still open.
TEST_F(EarthQuakeTest, UngroupedDetectorsEachReport) {
    rig::Instance& a = Detector();
    rig::Instance& b = Detector();
    b.Set(u"TimeSTA", 5.0f);
    sim::Quake quake;
    quake.time = 300 - quake.distance / quake.speedP;
    ground->SetOffQuake(quake);
    rig_.Run(true);
    rig_.Wait(400'000);
    rig_.Run(false);
    for (rig::Instance* d : {&a, &b}) {
        EXPECT_EQ(Ints(*d, kEvent), (std::vector{0, 1, 0}));
        const int type = Ints(*d, kType).back();
        EXPECT_TRUE(type == 3 || type == 4) << type;
        EXPECT_GT(d->Last(kDistance)->AsFloat(), 0.0f);
    }
}

// A sensor declared faulty: the trigger runs, but no event is opened or closed.
TEST_F(EarthQuakeTest, AFaultySensorOpensNoEvent) {
    rig::Instance& d = Detector();
    d.Set(u"SeismicSensorOk", tv::VBool(false));
    sim::Quake quake;
    quake.time = 300 - quake.distance / quake.speedP;
    ground->SetOffQuake(quake);
    rig_.Run(true);
    rig_.Wait(400'000);
    rig_.Run(false);
    EXPECT_EQ(Ints(d, kEvent), std::vector{0});
    EXPECT_EQ(Ints(d, kDistance), std::vector{0});
}

// Channels at 50 Hz halve the trigger's lengths and keep the settings' times; channels at 500 Hz are refused, and
// the refused rate is not kept for the next start to rescale from.
TEST_F(EarthQuakeTest, ARateChangeRescalesAndARefusedRateIsNotKept) {
    for (double rate : {500.0, 50.0}) {
        for (int axis = 0; axis < 3; ++axis) {
            tv::server::ChannelSpec spec;
            spec.name = QStringLiteral("R%1-%2").arg(rate).arg(axis);
            spec.unit = QStringLiteral("м/с^2");
            spec.rate = rate;
            ASSERT_NE(tv::server::Server::Instance().AddTestChannel(spec, tv::server::MakeSilence()), 0);
        }
    }
    rig::Instance& d = Detector();
    rig_.Run(true);
    const auto choose = [&](std::int32_t first) {
        for (int axis = 0; axis < 3; ++axis) {
            std::int32_t id = 0;
            server.GetChannelId(first + axis, id);
            d.Call(u"fillChannels", {id, server.GetChannelName(first + axis), server.GetChannelUnit(first + axis),
                                     server.GetChannelFrequency(first + axis), 0.1f, 0});
        }
        for (int axis = 0; axis < 3; ++axis) {
            std::int32_t id = 0;
            server.GetChannelId(first + axis, id);
            d.SendInt(1 + axis, id, jov::kind::kLabelledText, server.GetChannelName(first + axis) + u';');
        }
    };
    const std::int32_t count = server.GetChannelCount();
    choose(count - 6);  // 500 Hz
    EXPECT_EQ(*d.Get(u"TimeSTA")->ToDouble(), 10.0);
    EXPECT_EQ(*d.Get(u"ThresholdZigZag")->ToDouble(), 1.0);
    choose(count - 3);  // 50 Hz: the trigger's STA is 500 samples, PreHistory keeps its 2000
    EXPECT_EQ(*d.Get(u"TimeSTA")->ToDouble(), 10.0);
    EXPECT_EQ(*d.Get(u"ThresholdZigZag")->ToDouble(), 1.0);
    EXPECT_EQ(*d.Get(u"PreHistory")->ToDouble(), 4.0);
    rig_.Run(false);
}

TEST_F(EarthQuakeTest, SettingsKeepTheirRulesAndSurviveAProject) {
    rig::Instance& d = rig_.Make(kProgId);
    ASSERT_EQ(d.Pins().size(), 22u);
    EXPECT_EQ(d.Pins()[14].number, 15) << "the property manager after pin 14";
    EXPECT_EQ(d.Get(u"TimeSTA")->ToDouble(), 10.0);
    d.Set(u"TimeSTA", 5.0f);  // 500 samples: PreHistory keeps its multiple
    EXPECT_FLOAT_EQ(static_cast<float>(*d.Get(u"PreHistory")->ToDouble()), 2.0f);
    const float kInf = std::numeric_limits<float>::infinity();
    for (const auto& [name, value, expected] :
         std::vector<std::tuple<const char16_t*, float, double>>{{u"PreHistory", 5, 2},
                                                                 {u"TimeAverage", 1, 0.2},
                                                                 {u"ThresholdZigZag", 20, 10},
                                                                 {u"Fmax", 60, 49.996},
                                                                 {u"Fmin", 0.001f, 0.004},
                                                                 // Refused, though above 0: the distance divides
                                                                 // by the ratio - 1 (docs/mends.md).
                                                                 {u"RatioSpeedPSpeedS", 1.0f, 1.74},
                                                                 {u"AmplitudeRation", 1, 0.3},
                                                                 {u"ThresholdSTA", 1, 3},
                                                                 {u"SpeedPhaseP", kInf, 6.8},
                                                                 {u"ThresholdAccelEvent", kInf, 0.03},
                                                                 {u"FminForMag", kInf, 0.2},
                                                                 {u"TimeAverageForMainPeriod", kInf, 0.5},
                                                                 {u"BearingY", 360, 0},
                                                                 {u"BearingY", -1, 0},
                                                                 // no sample, more than the window, and a length
                                                                 // that would leave TimeAverage no sample
                                                                 {u"TimeSTA", 0.001f, 5},
                                                                 {u"TimeSTA", 1e30f, 5},
                                                                 {u"TimeSTA", 0.04f, 5},
                                                                 {u"TimeLTA", 1e6f, 190},
                                                                 {u"TimeLTA", 0.001f, 190},
                                                                 {u"TimeSTA", 10, 10}}) {
        d.Set(name, value);
        EXPECT_NEAR(*d.Get(name)->ToDouble(), expected, 1e-4) << QString::fromUtf16(name).toStdString();
    }
    d.Set(u"LevelWavelet", 9);
    EXPECT_EQ(d.Get(u"LevelWavelet")->ToInt32(), 7);
    d.Set(u"TypeWavelet", QStringLiteral("sym3"));
    d.Set(u"Magn_A", -1.5f);
    d.Set(u"GroupWork", tv::VBool(true));
    rig::Instance& opened = rig_.SaveAndOpen(d);
    EXPECT_EQ(opened.Get(u"TypeWavelet")->ToText(), QStringLiteral("sym3"));
    EXPECT_EQ(opened.Get(u"Magn_A")->ToDouble(), -1.5);
    EXPECT_EQ(opened.Get(u"GroupWork")->ToBool(), true);
    EXPECT_NEAR(*opened.Get(u"Fmax")->ToDouble(), 49.996, 1e-4);
}

}  // namespace
