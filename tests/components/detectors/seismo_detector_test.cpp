// The seismic station detector in a rig over the simulated seismic ground and over test channels of the same rest
// noise: a quake is detected and analysed, its event structure held against the model's closed forms; a click, a
// common-mode noise burst and an impulse on one axis are false events, each because of the check named for it; an
// axis that delivers no numbers gives its fault and recovers; a peak structure goes out every second; everything sent
// is found in the log; a log that cannot be opened stops nothing; and the settings' rules and a saved project.
#include "components/detectors/common/reader_worker.h"
#include "components/detectors/common/seismo/detector_structures.h"
#include "components/detectors/common/seismo/false_checks.h"
#include "components/detectors/common/seismo/false_event.h"
#include "components/detectors/common/seismo/structure_log.h"
#include "components/structures/common/frame.h"
#include "components/structures/common/structure_tools.h"
#include "components/structures/common/time_stamp.h"
#include "platform/window/post.h"
#include "suite/clients/jov_path.h"
#include "suite/clients/ostrel.h"
#include "suite/server/server.h"
#include "suite/server/simulated_ground.h"
#include "suite/server/simulated_pipeline.h"
#include "suite/server/source.h"
#include "tests/support/rig.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

namespace sim = tv::server::simulated;
namespace seismo = jov::detectors::seismo;

constexpr auto kProgId = u"JOV.SeismoDetector.1";
enum Pin { kRestart = 5, kAccelX, kAccelY, kAccelZ, kResults, kFaults, kDiagnostics, kTrainer };

// Rest noise of the ground's level on each axis and, on top, one disturbance: a spike on some axes, or one noise
// burst common to all three; between gapFrom and gapTo one axis gives no numbers.
struct Disturbance {
    double noise = 0.0005;
    double spikeTime = -1, spikeHeight = 0;
    std::array<bool, 3> spikeAxes{true, true, true};
    double burstFrom = -1, burstTo = -1, burstSigma = 0;
    int gapAxis = -1;
    double gapFrom = 0, gapTo = 0;
};

class DisturbedAxis final : public tv::server::Source {
public:
    DisturbedAxis(Disturbance d, int axis) : d_(d), axis_(axis) {}
    void Fill(std::int64_t first, double rate, std::span<float> out) const override { FillAt(0, first, rate, out); }
    void FillAt(double start, std::int64_t first, double rate, std::span<float> out) const override {
        for (std::size_t i = 0; i < out.size(); ++i) {
            const std::int64_t n = first + static_cast<std::int64_t>(i);
            const double t = start + static_cast<double>(n) / rate;
            double x = d_.noise * tv::server::NoiseSample(20240701 + axis_, n);
            // A knock: one sample far out, and a swing back of a twentieth of it on the next.
            if (d_.spikeAxes[static_cast<std::size_t>(axis_)] && std::llround(d_.spikeTime * rate) == n)
                x += d_.spikeHeight;
            if (d_.spikeAxes[static_cast<std::size_t>(axis_)] && std::llround(d_.spikeTime * rate) + 1 == n)
                x -= d_.spikeHeight / 20;
            if (t >= d_.burstFrom && t < d_.burstTo) x += d_.burstSigma * tv::server::NoiseSample(777, n);
            if (axis_ == d_.gapAxis && t >= d_.gapFrom && t < d_.gapTo) x = std::numeric_limits<double>::quiet_NaN();
            out[i] = static_cast<float>(x);
        }
    }

private:
    Disturbance d_;
    int axis_;
};

// The sensor's supply in mV: 3000, and `low` between `from` and `to`.
class Supply final : public tv::server::Source {
public:
    Supply(double from, double to, double low) : from_(from), to_(to), low_(low) {}
    void Fill(std::int64_t first, double rate, std::span<float> out) const override { FillAt(0, first, rate, out); }
    void FillAt(double start, std::int64_t first, double rate, std::span<float> out) const override {
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double t = start + static_cast<double>(first + static_cast<std::int64_t>(i)) / rate;
            out[i] = static_cast<float>(t >= from_ && t < to_ ? low_ : 3000.0);
        }
    }

private:
    double from_, to_, low_;
};

// A knock on some axes at 80 s.
Disturbance Knock(std::array<bool, 3> axes) {
    Disturbance knock;
    knock.spikeTime = 80;
    knock.spikeHeight = 1.0;
    knock.spikeAxes = axes;
    return knock;
}

class SeismoDetectorTest : public ::testing::Test {
protected:
    struct NoSite final : tv::ControlSite {
        void OnControlEvent(tv::Control&, tv::DispId, std::span<tv::Variant>) override {}
    };

    void SetUp() override {
        // The user's data folder of this test alone, so that the log and the dumps start empty.
        ASSERT_TRUE(data_.isValid());
        previous_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", data_.path().toUtf8());
        tv::server::Server::Instance().Reset();
        ASSERT_TRUE(server_.Create(nullptr, &site_, 1700, {}, false));
        server_.Connect();
    }
    void TearDown() override {
        server_.Disconnect();
        server_.Destroy();
        if (previous_.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", previous_);
    }

    QString Folder(const char* key) {
        tv::CDJovPath paths;
        EXPECT_TRUE(paths.Create(nullptr, &site_, 1701, {}, false));
        QString folder = paths.GetPath(QString::fromLatin1(key));
        paths.Destroy();
        return folder;
    }
    // The database the detector writes, named as it names it.
    QString LogName() {
        return jov::logging::LogDatabaseName(Folder("DirSignal"),
                                             QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    }

    std::int32_t FirstNamed(const QString& name) {
        for (std::int32_t i = 0; i < server_.GetChannelCount(); ++i)
            if (server_.GetChannelName(i) == name) return i;
        return -1;
    }
    // Three test channels at 100 Hz carrying a disturbance; the position of the first.
    std::int32_t AddDisturbedAxes(const Disturbance& d) {
        std::int32_t first = -1;
        for (int axis = 0; axis < 3; ++axis) {
            tv::server::ChannelSpec spec;
            spec.name = QStringLiteral("TS-%1").arg(QChar(u"XYZ"[axis]));
            spec.unit = QStringLiteral("м/с^2");
            spec.rate = 100;
            const std::int32_t id =
                tv::server::Server::Instance().AddTestChannel(spec, std::make_shared<DisturbedAxis>(d, axis));
            if (axis == 0) first = tv::server::Server::Instance().PositionOf(id);
        }
        return first;
    }

    // A detector on three axes from `first` on, with a short LTA of 20 s so that a test runs for two minutes, and
    // events of at least one pre-history (20 s, the pre-event part that the polarization check reads).
    rig::Instance& Detector(std::int32_t first) {
        rig::Instance& d = rig_.Make(kProgId);
        d.Call(u"removeAllChannels");
        for (std::int32_t i = 0; i < server_.GetChannelCount(); ++i) {
            std::int32_t id = 0;
            server_.GetChannelId(i, id);
            d.Call(u"fillChannels", {id, server_.GetChannelName(i), server_.GetChannelUnit(i),
                                     server_.GetChannelFrequency(i), 0.1f, server_.GetChannelType(i)});
        }
        EXPECT_EQ(d.Set(u"Dtct_TimeLTA", 20.0f), tv::HResult::Ok);
        d.Set(u"Dtct_size", 20000);
        d.Set(u"MinDurationEvent", 1.0f);
        for (int axis = 0; axis < 3; ++axis) {
            std::int32_t id = 0;
            server_.GetChannelId(first + axis, id);
            d.SendInt(1 + axis, id, jov::kind::kLabelledText, server_.GetChannelName(first + axis) + u';');
        }
        return d;
    }

    static std::vector<std::uint8_t> Bytes(const rig::Sent& s) {
        const auto* block = s.typed ? std::get_if<tv::Block>(&s.typed->payload) : nullptr;
        if (block == nullptr) return {};
        const auto b = block->Bytes();
        return {b.begin(), b.end()};
    }
    static std::uint32_t TypeOf(const std::vector<std::uint8_t>& s) {
        return s.size() >= 8 ? jov::ReadU32(s, jov::kTypeOffset) : 0;
    }
    template <class T>
    static T Field(const std::vector<std::uint8_t>& s, std::size_t offset) {
        T v{};
        if (s.size() >= offset + sizeof(T)) std::memcpy(&v, &s[offset], sizeof(T));
        return v;
    }
    static std::vector<std::uint32_t> Faults(const rig::Instance& d) {
        std::vector<std::uint32_t> codes;
        for (const rig::Sent& s : d.SentOn(kFaults))
            codes.push_back(Field<std::uint32_t>(Bytes(s), seismo::fault_param::kTypeFault));
        return codes;
    }
    // The types of the event structures in the log, in the order written.
    std::vector<std::int32_t> LoggedEventTypes() {
        std::vector<std::int32_t> types;
        const jov::logging::Logger log(LogName().toStdString(), {}, 0xA00000);
        for (const auto& s : log.ReadAll(seismo::TypeWord(seismo::kEventParamId)))
            types.push_back(seismo::EventTypeOf(s.bytes));
        return types;
    }

    // Server seconds of a structure's time stamp, as the detector makes its dates from server times.
    static double ServerSeconds(const std::vector<std::uint8_t>& s) {
        const double date = jov::TimeStamp::Read(std::span(s).subspan(jov::kTimeStampOffset, 16)).ToDate();
        const auto start = static_cast<qint64>(std::floor(tv::server::Server::Instance().StartTime()));
        const QDateTime local = QDateTime::fromSecsSinceEpoch(start).toLocalTime();
        const double startDate =
            QDate(1899, 12, 30).daysTo(local.date()) + local.time().msecsSinceStartOfDay() / 86400e3;
        return (date - startDate) * 86400.0;
    }

    // The false event made by a disturbance at 80 s: the logged event types, with the named check on or off.
    std::vector<std::int32_t> FalseEventTypes(const Disturbance& d, const char16_t* check, bool on) {
        rig::Instance& detector = Detector(AddDisturbedAxes(d));
        detector.Set(QStringView(check), tv::VBool(on));
        rig_.Run(true);
        rig_.Wait(150'000);
        rig_.Run(false);
        return LoggedEventTypes();
    }

    // The detector on the simulated ground sampled at `rate`, with a quake whose P wave arrives at 80 s (its S wave
    // 10.88 s later), run for 150 s. The buffer holds 125 s at 400 Hz (50000 samples), 200 s at 100 Hz.
    rig::Instance& QuakeDetector(double rate, const sim::Quake& quake) {
        sim::GroundSpec spec;
        spec.rate = rate;
        EXPECT_GE(tv::server::Server::Instance().AddSimulatedGround(spec), 0);
        rig::Instance& d = Detector(FirstNamed(QStringLiteral("GS01-X")));
        if (rate > 100) d.Set(u"Dtct_size", 50000);
        // Smoothing far shorter than the S burst's period of 0.4 s, which the default of 0.5 s would average away.
        d.Set(u"Calc_TimeAver_Txyz", 0.1f);
        tv::server::Server::Instance().SimulatedGround()->SetOffQuake(quake);
        return d;
    }
    static sim::Quake QuakeAt80() {
        sim::Quake quake;
        quake.time = 80 - quake.distance / quake.speedP;
        return quake;
    }
    // The event structures sent on the results pin.
    static std::vector<std::vector<std::uint8_t>> SentEvents(const rig::Instance& d) {
        std::vector<std::vector<std::uint8_t>> events;
        for (const rig::Sent& s : d.SentOn(kResults))
            if (TypeOf(Bytes(s)) == seismo::TypeWord(seismo::kEventParamId)) events.push_back(Bytes(s));
        return events;
    }

    QTemporaryDir data_{QDir::tempPath() + QStringLiteral("/seismodetector-XXXXXX")};
    QByteArray previous_;
    NoSite site_;
    tv::CDOstrel server_;
    rig::Rig rig_;
};

// The quake's P wave arrives at 80 s, its S wave 10.88 s later; the event is analysed and sent as a strong event.
// The ground is sampled at 400 Hz: the picks' look-ahead of the next test, fixed in samples, shrinks to a quarter of
// its length in seconds, and the entries lie within 0.05 s of the waves.
TEST_F(SeismoDetectorTest, AQuakeIsDetectedAnalysedSentAndLogged) {
    const double rate = 400;
    const sim::Quake quake = QuakeAt80();
    rig::Instance& d = QuakeDetector(rate, quake);
    // The detector's widest band: the bursts rise within a few hundredths of a second, which spreads them far below
    // the default lower edge of 1 Hz, whose filter would then ring above their peaks.
    d.Set(u"Sens_BandFreq_F1", 0.1f);
    d.Set(u"Sens_BandFreq_F2", 30.0f);
    d.Set(u"Sens_ID", 7);
    d.Set(u"Sens_bNeedDTU", tv::VBool(true));
    d.Set(u"Sens_bNeedDiagn", tv::VBool(true));
    rig_.Run(true);
    rig_.Wait(150'000);
    rig_.Run(false);

    const auto events = SentEvents(d);
    ASSERT_EQ(events.size(), 1u) << "one event, sent once; starts and long events are only logged";
    const auto& e = events[0];
    EXPECT_TRUE(jov::configuration::schema::IsStructureValid(e));
    EXPECT_EQ(Field<std::uint32_t>(e, seismo::event_param::kSensorId), 7u);
    EXPECT_EQ(Field<std::int32_t>(e, seismo::event_param::kTypeEvent), seismo::kStrongEvent)
        << "the peak lies above the threshold of 0.03 m/s²";

    // The stamp is the P entry, and dTps the S entry after it, each within 0.05 s of its wave.
    const double tp = ServerSeconds(e);
    EXPECT_NEAR(tp, quake.PArrival(), 0.05);
    const double dTps = Field<double>(e, seismo::event_param::kDTps);
    EXPECT_NEAR(tp + dTps, quake.SArrival(), 0.05);
    EXPECT_NEAR(dTps, quake.SArrival() - quake.PArrival(), 0.05);

    // The S burst turns in its plane at the length of its envelope, so an axis peaks at the envelope's peak times the
    // length of its share of the plane: √(0.5² + 0.7071²) on X and Y, 0.7071 on Z.
    const double peak = quake.PeakAcceleration();
    const double shares[] = {std::hypot(0.5, 0.7071), std::hypot(0.5, 0.7071), 0.7071, 1.0};
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_NEAR(Field<float>(e, seismo::event_param::kPeakAccel + 4 * k), peak * shares[k], 0.05 * peak * shares[k])
            << "axis " << k;
    // The displacement of a 2.5 Hz burst swings at 2.5 Hz on every axis.
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(Field<float>(e, seismo::event_param::kMainPeriod + 4 * k), 1 / quake.frequencyS,
                    0.1 / quake.frequencyS)
            << "axis " << k;
    EXPECT_GT(Field<float>(e, seismo::event_param::kPeakMotion + 12), 0.0f);

    // The start and the analysed event are in the log, and every structure sent is found there, byte for byte.
    const jov::logging::Logger log(LogName().toStdString(), {}, 0xA00000);
    const auto logged = log.ReadAll();
    std::size_t at = 0;
    int sent = 0;
    for (const int pin : {kResults, kFaults, kDiagnostics}) {
        at = 0;
        for (const rig::Sent& s : d.SentOn(pin)) {
            const auto bytes = Bytes(s);
            while (at < logged.size() && logged[at].bytes != bytes)
                ++at;
            ASSERT_LT(at, logged.size()) << "structure " << sent << " of pin " << pin << " is not in the log";
            ++at;
            ++sent;
        }
    }
    EXPECT_GT(sent, 40);
    EXPECT_EQ(LoggedEventTypes(), (std::vector<std::int32_t>{seismo::kStartEvent, seismo::kStrongEvent}));
    EXPECT_FALSE(log.Schema(seismo::TypeWord(seismo::kEventParamId)).empty()) << "the schemas are registered";
    // One diagnostic of each check, disabled ones too, after the analysis; the trainer's results only in its mode.
    std::vector<std::uint32_t> diagnostics;
    for (const rig::Sent& s : d.SentOn(kDiagnostics))
        diagnostics.push_back(TypeOf(Bytes(s)) & 0xFFFF);
    EXPECT_EQ(diagnostics, (std::vector<std::uint32_t>{0x25, 0x52, 0x27, 0x39, 0x29}));
    EXPECT_TRUE(d.SentOn(kTrainer).empty());

    // The dumps of every step and the parameter file, in the result folder.
    const QString folder = Folder("DirResult");
    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, (QStringList{"0_Ostrel.dtu", "1_Filtr.dtu", "2_FiltrAmpl.dtu", "3_Polar0.dtu", "4_Polar1.dtu",
                                  "5_Motion.dtu", "6_MotionAmpl.dtu", "7_P_S.dtu", "8_S.dtu", "Param.txt"}));
    QFile param(folder + QStringLiteral("Param.txt"));
    ASSERT_TRUE(param.open(QIODevice::ReadOnly));
    const QByteArray text = param.readAll();
    EXPECT_TRUE(text.startsWith("\xEF\xBB\xBFGS01-XYZ\r\nsize = ")) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Тип события = 2\r\n").toUtf8()));
}

// At 100 Hz the entries can be held only to what their picks allow. The P entry is moved on until the polarization
// signal rises, and that signal at a sample is the largest eigenvalue of the window of W = 20 samples starting there:
// it rises as the wave enters the window's end, up to W - 1 samples before the wave. The S entry is the first sample
// that a kept coefficient of the wavelet packets reaches, and a coefficient of the deepest level L reaches
// (2^L - 1)(N - 1) samples before the last one it is made of: with the defaults, db2 (N = 4 taps) at L = 4, 45 samples.
// Neither entry is late.
TEST_F(SeismoDetectorTest, AtAHundredHertzTheEntriesLeadByNoMoreThanTheirLookAhead) {
    const double rate = 100;
    const sim::Quake quake = QuakeAt80();
    rig::Instance& d = QuakeDetector(rate, quake);
    rig_.Run(true);
    rig_.Wait(150'000);
    rig_.Run(false);
    const auto events = SentEvents(d);
    ASSERT_EQ(events.size(), 1u);
    const auto& e = events[0];
    EXPECT_EQ(Field<std::int32_t>(e, seismo::event_param::kTypeEvent), seismo::kStrongEvent);
    const double polarizationLead = (seismo::CFalseEventPolarization::kWindow - 1) / rate;
    const int taps = 4, level = 4;
    const double waveletLead = ((1 << level) - 1) * (taps - 1) / rate;
    const double tp = ServerSeconds(e);
    EXPECT_LE(tp, quake.PArrival() + 1 / rate);
    EXPECT_GE(tp, quake.PArrival() - polarizationLead);
    const double ts = tp + Field<double>(e, seismo::event_param::kDTps);
    EXPECT_LE(ts, quake.SArrival() + 1 / rate);
    EXPECT_GE(ts, quake.SArrival() - waveletLead);
}

// The event window starts at its first sample: the dumped server signals hold at each row's time the server's sample
// of that time (a window dated d / f before its end would put every row one period early).
TEST_F(SeismoDetectorTest, TheEventWindowStartsAtItsFirstSample) {
    rig::Instance& d = QuakeDetector(100, QuakeAt80());
    d.Set(u"Sens_bNeedDTU", tv::VBool(true));
    rig_.Run(true);
    rig_.Wait(150'000);
    rig_.Run(false);
    ASSERT_EQ(SentEvents(d).size(), 1u);
    QFile dump(Folder("DirResult") + QStringLiteral("0_Ostrel.dtu"));
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(dump.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    qsizetype first = 0;  // the rows follow the line of the units
    while (first < lines.size() && !lines[first].startsWith(QStringLiteral("c\t")))
        ++first;
    ++first;
    ASSERT_GT(first, 0);
    ASSERT_GT(lines.size() - first, 1000);
    const std::int32_t x = FirstNamed(QStringLiteral("GS01-X"));
    const tv::ArrayView sample = tv::ArrayView::NewFloats(1);
    for (qsizetype row = first; row < lines.size(); row += 97) {
        const QStringList fields = lines[row].split(u'\t');
        ASSERT_GE(fields.size(), 2) << lines[row].toStdString();
        ASSERT_EQ(server_.GetData(x, 0, fields[0].toDouble(), 1, sample), 0) << lines[row].toStdString();
        const double value = sample.Floats()[0];
        EXPECT_NEAR(fields[1].toDouble(), value, 1e-5 * std::fabs(value) + 1e-9) << lines[row].toStdString();
    }
}

// The displacement is integrated from m/s² unless the X channel's unit has a "g" in it, when it is from g: the same
// quake on channels of both units gives the same accelerations and displacements 9807 / 1000 times larger.
TEST_F(SeismoDetectorTest, AUnitWithAGIsTakenAsGravity) {
    auto ground = std::make_shared<sim::Ground>(sim::GroundSpec{});
    ground->SetOffQuake(QuakeAt80());
    std::vector<rig::Instance*> detectors;
    for (const QString& unit : {QStringLiteral("м/с^2"), QStringLiteral("ед. g")}) {
        std::int32_t first = -1;
        for (int axis = 0; axis < 3; ++axis) {
            tv::server::ChannelSpec spec;
            spec.name = QStringLiteral("U%1-%2").arg(detectors.size()).arg(QChar(u"XYZ"[axis]));
            spec.unit = unit;
            spec.rate = 100;
            spec.maxLevel = 20;
            spec.minLevel = -20;
            const std::int32_t id =
                tv::server::Server::Instance().AddTestChannel(spec, sim::MakeGroundSource(ground, axis));
            if (axis == 0) first = tv::server::Server::Instance().PositionOf(id);
        }
        detectors.push_back(&Detector(first));
    }
    rig_.Run(true);
    rig_.Wait(150'000);
    rig_.Run(false);
    const auto metric = SentEvents(*detectors[0]), gravity = SentEvents(*detectors[1]);
    ASSERT_EQ(metric.size(), 1u);
    ASSERT_EQ(gravity.size(), 1u);
    const auto peak = [](const std::vector<std::uint8_t>& e, std::size_t field, std::size_t k) {
        return Field<float>(e, field + 4 * k);
    };
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(peak(gravity[0], seismo::event_param::kPeakAccel, k),
                        peak(metric[0], seismo::event_param::kPeakAccel, k));
        EXPECT_NEAR(peak(gravity[0], seismo::event_param::kPeakMotion, k),
                    9.807 * peak(metric[0], seismo::event_param::kPeakMotion, k),
                    1e-3 * peak(gravity[0], seismo::event_param::kPeakMotion, k))
            << k;
    }
}

// In trainer mode every second queues the last STA + LTA of the windows: each analysis sends the detector's result
// and those of the enabled checks on the trainer's pin, and no event structure.
TEST_F(SeismoDetectorTest, TheTrainerGetsTheResultsOfEveryAnalysis) {
    ASSERT_GE(tv::server::Server::Instance().AddSimulatedGround({}), 0);
    rig::Instance& d = Detector(FirstNamed(QStringLiteral("GS01-X")));
    d.Set(u"Sens_bNeedTrainer", tv::VBool(true));
    d.Set(u"Algr_Corr_OnOff", tv::VBool(false));
    rig_.Run(true);
    rig_.Wait(45'000);
    rig_.Run(false);
    const auto& sent = d.SentOn(kTrainer);
    ASSERT_GE(sent.size(), 5u);
    std::vector<std::string> names;
    for (const rig::Sent& s : sent) {
        const auto bytes = Bytes(s);
        ASSERT_EQ(TypeOf(bytes), seismo::TypeWord(seismo::kResultId));
        names.emplace_back(reinterpret_cast<const char*>(&bytes[seismo::CCustomFalseEvent::kNameOffset]));
    }
    names.resize(5);
    EXPECT_EQ(names, (std::vector<std::string>{"Detector", "AmplRatio", "EUC-2", "BroadBandNoise", "Polarization"}));
    for (const rig::Sent& s : d.SentOn(kResults))
        EXPECT_NE(TypeOf(Bytes(s)), seismo::TypeWord(seismo::kEventParamId));
}

// A channel that leaves the server closes the detector: nothing more is sent, and no analysis starts later.
TEST_F(SeismoDetectorTest, AChannelThatLeavesTheServerClosesTheDetector) {
    const std::int32_t first = AddDisturbedAxes(Knock({true, true, true}));
    rig::Instance& d = Detector(first);
    rig_.Run(true);
    rig_.Wait(85'000);
    std::int32_t z = 0;
    server_.GetChannelId(first + 2, z);
    ASSERT_TRUE(tv::server::Server::Instance().RemoveChannel(z));
    rig_.Wait(5'000);
    const std::size_t peaks = d.SentOn(kAccelX).size();
    const std::size_t faults = d.SentOn(kFaults).size();
    rig_.Wait(60'000);
    rig_.Run(false);
    EXPECT_EQ(d.SentOn(kAccelX).size(), peaks);
    EXPECT_EQ(d.SentOn(kFaults).size(), faults);
    EXPECT_EQ(LoggedEventTypes(), std::vector<std::int32_t>{seismo::kStartEvent}) << "the open event is dropped";
}

// In trainer mode every processed second queues a window, which is analysed 50 ms later. The reader's report that a
// channel left, arriving in that time, closes the detector with the window queued: its analysis never runs, and
// nothing more is read or sent.
TEST_F(SeismoDetectorTest, AClosedDetectorAnalysesNoQueuedWindow) {
    rig::Instance& d = Detector(AddDisturbedAxes({}));
    d.Set(u"Sens_bNeedTrainer", tv::VBool(true));
    rig_.Run(true);
    rig_.Wait(30'000);
    ASSERT_FALSE(d.SentOn(kTrainer).empty()) << "the windows are analysed while the detector runs";
    // Up to the moment a second is processed and its window queued.
    const std::size_t before = d.SentOn(kAccelX).size();
    for (int step = 0; step < 400 && d.SentOn(kAccelX).size() == before; ++step)
        rig_.Wait(5);
    ASSERT_GT(d.SentOn(kAccelX).size(), before);
    const std::size_t results = d.SentOn(kTrainer).size(), faults = d.SentOn(kFaults).size();
    ASSERT_TRUE(tv::PostMessage(d.Scheme().Handle(), jov::detectors::kChannelGone));
    rig_.Wait(60'000);
    rig_.Run(false);
    EXPECT_EQ(d.SentOn(kTrainer).size(), results) << "an analysis ran after the close";
    EXPECT_EQ(d.SentOn(kAccelX).size(), before + 1);
    EXPECT_EQ(d.SentOn(kFaults).size(), faults);
}

// Every processed second sends the three peaks and a peak structure stamped one second after the last.
TEST_F(SeismoDetectorTest, APeakStructureGoesOutEverySecond) {
    ASSERT_GE(tv::server::Server::Instance().AddSimulatedGround({}), 0);
    rig::Instance& d = Detector(FirstNamed(QStringLiteral("GS01-X")));
    rig_.Run(true);
    rig_.Wait(30'000);
    std::vector<double> times;
    for (const rig::Sent& s : d.SentOn(kResults))
        if (TypeOf(Bytes(s)) == seismo::TypeWord(seismo::kPeakAccelId)) times.push_back(ServerSeconds(Bytes(s)));
    ASSERT_GE(times.size(), 15u) << "all but the first seconds, which warm the filters up";
    for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_NEAR(times[i] - times[i - 1], 1.0, 1e-3);
    EXPECT_EQ(d.SentOn(kAccelX).size(), times.size());
    // The ground's rest is noise of 0.0005 m/s²: filtered to the band, no second peaks above a few tenths of that.
    for (const int pin : {kAccelX, kAccelY, kAccelZ}) {
        EXPECT_GT(d.Last(pin)->AsFloat(), 0.0f);
        EXPECT_LT(d.Last(pin)->AsFloat(), 0.003f);
    }
    rig_.Run(false);
}

// The detector reads its channels' times 100 ms after a start, and its blocks end one whole second after them: a
// start 0.15 s before a second has its first block end on that second, one 0.05 s before on the next.
TEST_F(SeismoDetectorTest, TheChannelsTimesAreReadAWaitAfterTheStart) {
    ASSERT_GE(tv::server::Server::Instance().AddSimulatedGround({}), 0);
    rig::Instance& d = Detector(FirstNamed(QStringLiteral("GS01-X")));
    // The first peak after a start at `t`, in seconds after `t`.
    const auto firstPeakAfter = [&](double t) {
        rig_.Wait(std::llround((t - tv::server::Server::Instance().Time()) * 1000));
        d.ClearSent();
        rig_.Run(true);
        rig_.Wait(15'000);
        rig_.Run(false);
        for (const rig::Sent& s : d.SentOn(kResults))
            if (TypeOf(Bytes(s)) == seismo::TypeWord(seismo::kPeakAccelId)) return ServerSeconds(Bytes(s)) - t;
        return -1.0;
    };
    const double early = firstPeakAfter(20.85), late = firstPeakAfter(40.95);
    ASSERT_GT(early, 0);
    EXPECT_NEAR(late - early, 0.9, 1e-3) << "0.15 s plus the warm-up, then 1.05 s plus the same";
}

// The ground's click is a single sample: the event it opens is all but empty after its entry, and the zero test
// calls it false (type 5); it is logged and not sent.
TEST_F(SeismoDetectorTest, AClickOnTheGroundIsNoEvent) {
    ASSERT_GE(tv::server::Server::Instance().AddSimulatedGround({}), 0);
    tv::server::Server::Instance().SimulatedGround()->Click(80, 1.0);
    rig::Instance& d = Detector(FirstNamed(QStringLiteral("GS01-X")));
    rig_.Run(true);
    rig_.Wait(150'000);
    rig_.Run(false);
    EXPECT_EQ(LoggedEventTypes(), (std::vector<std::int32_t>{seismo::kStartEvent, seismo::kFalseEventPolar}));
    for (const rig::Sent& s : d.SentOn(kResults))
        EXPECT_NE(TypeOf(Bytes(s)), seismo::TypeWord(seismo::kEventParamId));
}

// Each false event below is rejected (type 6, logged and not sent) with the check that its kind calls for, and is
// not without it, as no other check that votes against it weighs enough alone.

TEST_F(SeismoDetectorTest, AOneSidedClickIsAUnipolarClick) {
    EXPECT_EQ(FalseEventTypes(Knock({true, true, true}), u"Algr_EUC_OnOff", true),
              (std::vector<std::int32_t>{seismo::kStartEvent, seismo::kFalseEvent}));
}

TEST_F(SeismoDetectorTest, WithoutTheClickCheckTheClickPassesTheChecks) {
    const auto types = FalseEventTypes(Knock({true, true, true}), u"Algr_EUC_OnOff", false);
    ASSERT_EQ(types.size(), 2u);
    EXPECT_NE(types[1], seismo::kFalseEvent);
}

TEST_F(SeismoDetectorTest, AnImpulseOnOneAxisFailsTheAmplitudeRatio) {
    EXPECT_EQ(FalseEventTypes(Knock({false, true, false}), u"Algr_AmplRation_OnOff", true),
              (std::vector<std::int32_t>{seismo::kStartEvent, seismo::kFalseEvent}));
}

TEST_F(SeismoDetectorTest, WithoutTheAmplitudeRatioTheImpulsePassesTheChecks) {
    const auto types = FalseEventTypes(Knock({false, true, false}), u"Algr_AmplRation_OnOff", false);
    ASSERT_EQ(types.size(), 2u);
    EXPECT_NE(types[1], seismo::kFalseEvent);
}

// A burst of the same broadband noise on all three axes, with the detector's band open to 30 Hz: most of its energy
// lies above the check's boundary of 10 Hz.
Disturbance NoiseBurst() {
    Disturbance burst;
    burst.burstFrom = 80;
    burst.burstTo = 84;
    burst.burstSigma = 0.05;
    return burst;
}

TEST_F(SeismoDetectorTest, ACommonNoiseBurstIsBroadbandNoise) {
    rig::Instance& d = Detector(AddDisturbedAxes(NoiseBurst()));
    d.Set(u"Sens_BandFreq_F2", 30.0f);
    rig_.Run(true);
    rig_.Wait(150'000);
    rig_.Run(false);
    EXPECT_EQ(LoggedEventTypes(), (std::vector<std::int32_t>{seismo::kStartEvent, seismo::kFalseEvent}));
}

TEST_F(SeismoDetectorTest, WithoutTheNoiseCheckTheBurstPassesTheChecks) {
    rig::Instance& d = Detector(AddDisturbedAxes(NoiseBurst()));
    d.Set(u"Sens_BandFreq_F2", 30.0f);
    d.Set(u"Algr_BBN_OnOff", tv::VBool(false));
    rig_.Run(true);
    rig_.Wait(150'000);
    rig_.Run(false);
    const auto types = LoggedEventTypes();
    ASSERT_EQ(types.size(), 2u);
    EXPECT_NE(types[1], seismo::kFalseEvent);
}

// Y gives no numbers from 40 s to 60 s: after more than ten bad seconds its fault stands, through the fault timer's
// ticks, until Y's numbers come back; then the fault clears and the peaks go out again.
TEST_F(SeismoDetectorTest, AnAxisWithoutNumbersGivesItsFaultUntilItRecovers) {
    Disturbance gap;
    gap.gapAxis = 1;
    gap.gapFrom = 40;
    gap.gapTo = 60;
    rig::Instance& d = Detector(AddDisturbedAxes(gap));
    rig_.Run(true);
    rig_.Wait(55'000);
    EXPECT_EQ(Faults(d), (std::vector<std::uint32_t>{seismo::kFaultNone, seismo::kFaultBadChannelY}));
    const std::size_t peaks = d.SentOn(kAccelY).size();
    rig_.Wait(25'000);
    rig_.Run(false);
    EXPECT_EQ(Faults(d),
              (std::vector<std::uint32_t>{seismo::kFaultNone, seismo::kFaultBadChannelY, seismo::kFaultNone}));
    EXPECT_GT(d.SentOn(kAccelY).size(), peaks + 5) << "the seconds after the gap are processed";
    for (const rig::Sent& s : d.SentOn(kAccelY))
        EXPECT_TRUE(std::isfinite(s.AsFloat()));
}

// The supply falls below its range from 40 s to 60 s: after more than ten seconds of it the reading stops with the
// power fault; once it is back the detector starts again and the fault clears.
TEST_F(SeismoDetectorTest, ASupplyOutOfRangeStopsTheDetectorUntilItIsBack) {
    rig::Instance& d = Detector(AddDisturbedAxes(Disturbance{}));
    tv::server::ChannelSpec spec;
    spec.name = QStringLiteral("TS-P");
    spec.unit = QStringLiteral("мВ");
    spec.rate = 100;
    const std::int32_t p = tv::server::Server::Instance().AddTestChannel(spec, std::make_shared<Supply>(40, 60, 500));
    d.SendInt(4, p, jov::kind::kLabelledText);
    rig_.Run(true);
    rig_.Wait(57'000);
    EXPECT_EQ(Faults(d), (std::vector<std::uint32_t>{seismo::kFaultNone, seismo::kFaultPower}));
    const std::size_t peaks = d.SentOn(kAccelX).size();
    rig_.Wait(3'000);
    EXPECT_EQ(d.SentOn(kAccelX).size(), peaks) << "no reading while the supply is out of range";
    rig_.Wait(30'000);
    rig_.Run(false);
    EXPECT_EQ(Faults(d), (std::vector<std::uint32_t>{seismo::kFaultNone, seismo::kFaultPower, seismo::kFaultNone}));
    EXPECT_GT(d.SentOn(kAccelX).size(), peaks + 10);
}

// Switched off while running the sensor reports fault 1 and reads nothing; switched on it reports 0 and starts
// again, and so does a restart on its pin: the filters warm up for eleven seconds before the next peaks.
TEST_F(SeismoDetectorTest, SwitchingOffAndOnAndARestart) {
    rig::Instance& d = Detector(AddDisturbedAxes(Disturbance{}));
    rig_.Run(true);
    rig_.Wait(20'000);
    d.Set(u"Sens_Activate", tv::VBool(false));
    EXPECT_EQ(*d.Get(u"Sens_Activate"), tv::Variant(tv::VBool(false)));
    rig_.Wait(2'000);
    const std::size_t off = d.SentOn(kAccelX).size();
    ASSERT_GT(off, 5u);
    rig_.Wait(10'000);
    EXPECT_EQ(d.SentOn(kAccelX).size(), off);
    d.Set(u"Sens_Activate", tv::VBool(true));
    rig_.Wait(10'000);
    EXPECT_EQ(d.SentOn(kAccelX).size(), off) << "warming up";
    rig_.Wait(10'000);
    const std::size_t on = d.SentOn(kAccelX).size();
    EXPECT_GT(on, off + 5);
    d.SendInt(kRestart, 1);
    rig_.Wait(10'000);
    EXPECT_LE(d.SentOn(kAccelX).size(), on + 1) << "warming up again";
    rig_.Run(false);
    EXPECT_EQ(Faults(d),
              (std::vector<std::uint32_t>{seismo::kFaultNone, seismo::kFaultSwitchedOff, seismo::kFaultNone}));
}

// The axes of a sensor whose channels the server lacks at the start are refused with the missing channel's fault;
// once the channel is back with its id (here the pressure channels of three pipeline sites, one of them off the
// line), the detector restarts, reads, and the fault clears.
TEST_F(SeismoDetectorTest, RefusedChannelsAreReadOnceTheyCome) {
    sim::PipelineSpec line;
    line.sites = {{QStringLiteral("SS01"), 0}, {QStringLiteral("SS02"), 5000}, {QStringLiteral("SS03"), 10000}};
    auto& server = tv::server::Server::Instance();
    ASSERT_GE(server.AddSimulatedPipeline(line), 0);
    std::int32_t ids[3] = {};
    for (int site = 0; site < 3; ++site)
        server_.GetChannelId(FirstNamed(line.sites[static_cast<std::size_t>(site)].name + QStringLiteral("-1S")),
                             ids[site]);
    ASSERT_TRUE(server.SetPipelineSiteConnected(1, false));
    rig::Instance& d = rig_.Make(kProgId);
    d.Set(u"Dtct_TimeLTA", 20.0f);
    for (int axis = 0; axis < 3; ++axis)
        d.SendInt(1 + axis, ids[axis], jov::kind::kLabelledText);
    rig_.Wait(1'000);
    rig_.Run(true);
    rig_.Wait(10'000);
    EXPECT_EQ(Faults(d),
              (std::vector<std::uint32_t>{seismo::kFaultNone, seismo::kFaultNoChannelY, seismo::kFaultFrequencies}));
    EXPECT_TRUE(d.SentOn(kAccelX).empty());
    ASSERT_TRUE(server.SetPipelineSiteConnected(1, true));
    rig_.Wait(30'000);
    rig_.Run(false);
    EXPECT_EQ(Faults(d), (std::vector<std::uint32_t>{seismo::kFaultNone, seismo::kFaultNoChannelY,
                                                     seismo::kFaultFrequencies, seismo::kFaultNone}));
    EXPECT_GT(d.SentOn(kAccelX).size(), 10u);
}

// A missing axis, mismatched rates and a rate outside 40 to 2500 Hz are refused with their faults, each told once
// however often the fault timer looks; a channel of 45 Hz is read. Each detector has its own channels; the buffer of
// 22500 samples is a whole number of seconds at every rate, one of 20000 is none at 45 Hz, so that no trigger can be
// built, and that fault stands through the fault timer's ticks.
TEST_F(SeismoDetectorTest, ChannelsAreCheckedByIdAndRate) {
    struct Case {
        double rates[3];
        bool withZ;
        std::vector<std::uint32_t> faults;
        bool reads;
        std::int32_t buffer = 22500;
    };
    const Case cases[] = {
        {{100, 100, 100}, false, {seismo::kFaultNone, seismo::kFaultNoChannelZ, seismo::kFaultFrequencies}, false},
        {{100, 100, 50}, true, {seismo::kFaultNone, seismo::kFaultFrequencies}, false},
        {{39.9, 39.9, 39.9}, true, {seismo::kFaultNone, seismo::kFaultFrequencies}, false},
        {{2500.1, 2500.1, 2500.1}, true, {seismo::kFaultNone, seismo::kFaultFrequencies}, false},
        {{45, 45, 45}, true, {seismo::kFaultNone}, true},
        {{45, 45, 45}, true, {seismo::kFaultNone, seismo::kFaultTrigger}, false, 20000},
    };
    std::vector<rig::Instance*> detectors;
    for (const Case& c : cases) {
        rig::Instance& d = rig_.Make(kProgId);
        d.Set(u"Dtct_TimeSTA", 2.0f);
        d.Set(u"Dtct_TimeLTA", 20.0f);
        d.Set(u"Dtct_size", c.buffer);
        for (int axis = 0; axis < (c.withZ ? 3 : 2); ++axis) {
            tv::server::ChannelSpec spec;
            spec.name = QStringLiteral("R%1-%2").arg(detectors.size()).arg(axis);
            spec.rate = c.rates[axis];
            const std::int32_t id = tv::server::Server::Instance().AddTestChannel(
                spec, std::make_shared<DisturbedAxis>(Disturbance{}, axis));
            d.SendInt(1 + axis, id, jov::kind::kLabelledText);
        }
        detectors.push_back(&d);
    }
    rig_.Wait(1'000);  // the server's notices of the new channels, which a stopped detector passes over
    rig_.Run(true);
    rig_.Wait(20'000);
    rig_.Run(false);
    for (std::size_t i = 0; i < detectors.size(); ++i) {
        EXPECT_EQ(Faults(*detectors[i]), cases[i].faults) << cases[i].rates[0] << " " << cases[i].buffer;
        EXPECT_EQ(!detectors[i]->SentOn(kAccelX).empty(), cases[i].reads)
            << cases[i].rates[0] << " " << cases[i].buffer;
    }
}

// A log that cannot be opened (its name taken by a folder) or is no database leaves the detector without a log;
// faults and peaks are sent all the same.
TEST_F(SeismoDetectorTest, ALogThatCannotBeOpenedStopsNothing) {
    ASSERT_GE(tv::server::Server::Instance().AddSimulatedGround({}), 0);
    for (const bool damaged : {false, true}) {
        const QString name = LogName();
        QFile::remove(name);
        QDir().rmdir(name);
        if (damaged) {
            QFile file(name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'x'));
        } else {
            ASSERT_TRUE(QDir().mkpath(name));
        }
        rig::Instance& d = rig_.Make(kProgId);
        for (int axis = 0; axis < 3; ++axis) {
            const std::int32_t position = FirstNamed(QStringLiteral("GS01-X")) + axis;
            std::int32_t id = 0;
            server_.GetChannelId(position, id);
            d.SendInt(1 + axis, id, jov::kind::kLabelledText);
        }
        rig_.Run(true);
        rig_.Wait(15'000);
        rig_.Run(false);
        EXPECT_EQ(Faults(d), std::vector<std::uint32_t>{seismo::kFaultNone}) << damaged;
        EXPECT_FALSE(d.SentOn(kResults).empty()) << damaged;
        rig_.Destroy(&d);
    }
}

// The settings' limits and names, and a saved project that brings them back.
TEST_F(SeismoDetectorTest, SettingsAreClampedAndSurviveAProject) {
    rig::Instance& d = rig_.Make(kProgId);
    struct Put {
        const char16_t* name;
        tv::Variant value;
        tv::Variant expected;
    };
    const Put puts[] = {
        {u"Dtct_size", 10000, 20000},
        {u"Dtct_size", 60000, 50000},
        {u"Dtct_size", -1, 50000},
        {u"Sens_BandFreq_F1", 0.05f, 0.1f},
        {u"Calc_LevelFDWT", 20, 20},
        {u"Calc_TypeFDWT", QStringLiteral("sym3"), QStringLiteral("sym3")},
        {u"Calc_TypeFDWT", QStringLiteral("nothing"), QStringLiteral("db2")},
        {u"Sens_Type", QStringLiteral("Велосиметр"), QStringLiteral("Велосиметр")},
        {u"Sens_Type", QStringLiteral("другой"), QStringLiteral("Велосиметр")},
        {u"Sens_ID", 12, 12},
        {u"Sens_ID", 0, 12},
        {u"Sens_ID", -3, 12},
        {u"Dtct_MinDurationEvent", 3.5f, 3.5f},
        {u"Calc_numZeroMaxPercent", 60.0f, 50.0f},
        {u"Algr_BBN_Freq", 12.0f, 12.0f},
        {u"Algr_Polar_TimeAver_Signal", 0.2f, 1.0f},
        {u"Algr_AmplRation_OnOff", tv::VBool(false), tv::VBool(false)},
        {u"Sens_bNeedDiagn", tv::VBool(true), tv::VBool(true)},
        // Switching the sensor off acts only while running.
        {u"Sens_Activate", tv::VBool(false), tv::VBool(true)},
    };
    for (const Put& p : puts) {
        EXPECT_EQ(d.Set(QStringView(p.name), p.value), tv::HResult::Ok) << QString::fromUtf16(p.name).toStdString();
        EXPECT_EQ(*d.Get(QStringView(p.name)), p.expected) << QString::fromUtf16(p.name).toStdString();
    }
    rig::Instance& opened = rig_.SaveAndOpen(d);
    for (const char16_t* name :
         {u"Dtct_size", u"Sens_BandFreq_F1", u"Calc_LevelFDWT", u"Calc_TypeFDWT", u"Sens_Type", u"Sens_ID",
          u"MinDurationEvent", u"Algr_Polar_numZeroMax", u"Algr_BBN_Frequency", u"Algr_Polar_TimeAver_MaxAxis",
          u"Algr_AmplRation_OnOff", u"Sens_bNeedDiagn", u"Sens_Activate"})
        EXPECT_EQ(*opened.Get(QStringView(name)), *d.Get(QStringView(name))) << QString::fromUtf16(name).toStdString();
}

}  // namespace
