// The seismic event detector in a rig on the server stand-in: a burst on three axes at 1000 Hz, to which the trigger
// and its filters are rescaled, found with its start, end and onset and written as result files; a failed
// calculation's error file; starts that fail, and the choice of channels they leave; the settings' rules and their
// survival in a saved project.
#include "tests/components/detectors/seismic_fixture.h"

#include "suite/clients/jov_path.h"

#include "platform/files/text_files.h"
#include "suite/log/log_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace seismic_test {
namespace {

constexpr auto kProgId = u"JOV.SeismicDetector.1";
enum Pin { kChannelX = 1, kChannelY, kChannelZ, kOnOff, kEvent, kStartTime, kEndTime, kOnsetTime, kOnsetDate };

constexpr double kRate = 1000;
constexpr double kOnset = 30.0;

// The user's data folder of one test, so that result files stay in a temporary folder.
class ScopedDataHome {
public:
    ScopedDataHome() : previous_(qgetenv("XDG_DATA_HOME")) { qputenv("XDG_DATA_HOME", dir_.path().toUtf8()); }
    ~ScopedDataHome() {
        if (previous_.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", previous_);
    }
    ScopedDataHome(const ScopedDataHome&) = delete;
    ScopedDataHome& operator=(const ScopedDataHome&) = delete;

private:
    QTemporaryDir dir_;
    QByteArray previous_;
};

class SeismicDetectorTest : public SeismicTest {
protected:
    ScopedDataHome dataHome_;
    rig::Instance& Detector(Axis x = {.onset = kOnset}, Axis y = {.seed = 2, .onset = kOnset, .amplitude = 0.5},
                            Axis z = {.seed = 3, .onset = kOnset, .amplitude = 0.8}, double rateY = kRate) {
        AddAxis(QStringLiteral("Сейсмо X"), kRate, x);
        AddAxis(QStringLiteral("Сейсмо Y"), rateY, y);
        AddAxis(QStringLiteral("Сейсмо Z"), kRate, z);
        rig::Instance& d = rig_.Make(kProgId);
        PushChannels(d);
        d.Set(u"Activate", tv::VBool(true));
        return d;
    }
    static void ChooseAll(rig::Instance& d) {
        Choose(d, kChannelX, QStringLiteral("Сейсмо X"));
        Choose(d, kChannelY, QStringLiteral("Сейсмо Y"));
        Choose(d, kChannelZ, QStringLiteral("Сейсмо Z"));
    }
    static std::vector<int> Ints(const rig::Instance& d) {
        std::vector<int> values;
        for (const rig::Sent& s : d.SentOn(kEvent))
            values.push_back(s.AsInt());
        return values;
    }
    static std::vector<double> Doubles(const rig::Instance& d, std::int32_t pin) {
        std::vector<double> values;
        for (const rig::Sent& s : d.SentOn(pin))
            values.push_back(s.value);
        return values;
    }
    // A detector whose calculation cannot be made (bands of 16 samples at level 7 for a wavelet of 20 taps), run
    // until the burst's event has ended.
    rig::Instance& FailingCalculation() {
        rig::Instance& d = Detector();
        d.Set(u"NeedDTU", tv::VBool(true));
        d.Set(u"TimeSize", 1.024f);  // 1024 samples at 1000 Hz
        d.Set(u"TimeSTA", 0.1f);
        d.Set(u"TimeLTA", 0.4f);
        d.Set(u"TypeWavelet", 10);
        d.Set(u"LevelWavelet", 7);
        ChooseAll(d);
        rig_.Wait(2000);
        rig_.Run(true);
        rig_.Wait(static_cast<std::int64_t>((kOnset + 3) * 1000));
        return d;
    }
    QString ResultFolder() {
        tv::CDJovPath paths;
        EXPECT_TRUE(paths.Create(nullptr, &site_, 1701));
        const QString folder = paths.GetPath(QStringLiteral("DirResult"));
        paths.Destroy();
        return folder;
    }
};

TEST_F(SeismicDetectorTest, FindsTheStartEndAndOnsetOfABurstAndWritesItsWindow) {
    rig::Instance& d = Detector();
    d.Set(u"NeedDTU", tv::VBool(true));
    // A wide band, so that the low-pass half delays the burst's rise by no more than its order over 2 pi times its
    // cut-off: 12 / (2 pi 200 Hz), 10 ms.
    d.Set(u"Fmax", 200.0f);
    ChooseAll(d);
    rig_.Wait(2000);
    rig_.Run(true);
    // The trigger and the windows follow the channels from 2500 Hz to 1000 Hz; the times they stand for stay.
    EXPECT_FLOAT_EQ(d.Get(u"TimeSize")->ToFloat().value(), 20.0f);
    EXPECT_FLOAT_EQ(d.Get(u"TimeSizePage")->ToFloat().value(), 0.1f);
    EXPECT_FLOAT_EQ(d.Get(u"TimeSTA")->ToFloat().value(), 0.5f);
    EXPECT_FLOAT_EQ(d.Get(u"TimeLTA")->ToFloat().value(), 10.0f);
    rig_.Wait(static_cast<std::int64_t>((kOnset + 10) * 1000));

    EXPECT_EQ(Ints(d), (std::vector{0, 1, 0}));
    const std::vector<double> t0 = Doubles(d, kStartTime), t1 = Doubles(d, kEndTime), tp = Doubles(d, kOnsetTime),
                              date = Doubles(d, kOnsetDate);
    ASSERT_EQ(t0.size(), 2u);
    EXPECT_EQ(t0[0], 0.0);
    // The trigger starts once the short window of 0.5 s has taken in enough of the burst: against a noise of 0.01
    // the three ratios grow by some 160, 80 and 130 per second of burst in it, so D passes 10 within 0.03 s and the
    // filter's 10 ms. t0 is the server time of that very sample (a block's last sample lies at the time it was
    // read for), not a block later.
    EXPECT_GE(t0[1], kOnset);
    EXPECT_LT(t0[1], kOnset + 0.08);
    ASSERT_EQ(t1.size(), 2u);
    // The end comes once the burst is over and the running sum of ln(0.8 D) has given back what the burst gained,
    // at the latest N1 + N2 samples (10.5 s) after the start.
    EXPECT_GT(t1[1], kOnset + 5);
    EXPECT_LT(t1[1], t0[1] + 10.5);
    // The onset lies no further ahead of the burst than the wavelet's support at level 4 (45 samples), and behind
    // it by little more than the filter's delay.
    ASSERT_EQ(tp.size(), 2u);
    EXPECT_GT(tp[1], kOnset - 0.045);
    EXPECT_LT(tp[1], kOnset + 0.03);
    ASSERT_EQ(date.size(), 2u);
    EXPECT_NEAR(ServerTimeOfDate(date[1]), tp[1], 0.002);

    // The window before and after the denoising: seven lines of header and the 20 s of 20000 samples.
    const QString folder = ResultFolder();
    for (const QString& name : {QStringLiteral("0_SignalBefore.dtu"), QStringLiteral("1_SignalAfter.dtu")}) {
        const std::optional<QString> text = tv::ReadTextFileUtf8(folder + name);
        ASSERT_TRUE(text) << name.toStdString();
        const QStringList lines = text->split(u'\n');
        ASSERT_EQ(lines.size(), 7 + 20000 + 1);
        EXPECT_EQ(lines[2], QStringLiteral("Частотный диапазон - от 0Гц до 500.000000Гц"));
        EXPECT_EQ(lines[5], QStringLiteral("Время\tX\tY\tZ"));
        EXPECT_EQ(lines[6], QStringLiteral("c\tм/с2\tм/с2\tм/с2"));
        // The window ends at the block after which the short window had followed the start.
        const double first = lines[7].section(u'\t', 0, 0).toDouble(),
                     last = lines[20006].section(u'\t', 0, 0).toDouble();
        EXPECT_NEAR(last - first, 19.999, 1e-6);
        EXPECT_GT(last, t0[1] + 0.5);
        EXPECT_LT(last, t0[1] + 0.5 + 0.2);
    }
    rig_.Run(false);
}

// A calculation that cannot be made (bands of 16 samples at level 7 for a wavelet of 20 taps) writes its code into
// "error.txt" and takes the event's outputs back; the start time stays.
TEST_F(SeismicDetectorTest, AFailedCalculationWritesItsErrorFileAndResetsTheOutputs) {
    rig::Instance& d = FailingCalculation();
    const std::vector<int> events = Ints(d);
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[1], 1);
    EXPECT_EQ(events[2], 0);
    const std::optional<QString> error = tv::ReadTextFileUtf8(ResultFolder() + QStringLiteral("error.txt"));
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, QStringLiteral("При выполнении расчётов параметров события произошла ошибка. Код ошибки = -2"));
    EXPECT_EQ(Doubles(d, kOnsetTime).back(), 0.0);
    EXPECT_EQ(Doubles(d, kOnsetDate).back(), 0.0);
    EXPECT_GT(Doubles(d, kStartTime).back(), kOnset - 0.1);
    rig_.Run(false);
}

// An "error.txt" that cannot be written (a folder holds its name) is told in the event log, and the outputs are
// still taken back.
TEST_F(SeismicDetectorTest, AnErrorFileThatCannotBeWrittenIsRecorded) {
    const QString path = ResultFolder() + QStringLiteral("error.txt");
    ASSERT_TRUE(QDir().mkpath(path)) << path.toStdString();
    const auto recorded = [&] {
        int n = 0;
        for (const tv::LogRecord& r : tv::LogStore(tv::LogStore::DefaultPath()).Records())
            n += r.text.contains(QStringLiteral("error.txt"));
        return n;
    };
    const int before = recorded();
    rig::Instance& d = FailingCalculation();
    EXPECT_EQ(recorded(), before + 1);
    EXPECT_EQ(Ints(d).back(), 0);
    EXPECT_EQ(Doubles(d, kOnsetTime).back(), 0.0);
    rig_.Run(false);
}

TEST_F(SeismicDetectorTest, StartsThatCannotWorkSendNothing) {
    struct Case {
        const char* what;
        double rateY;
        bool chooseZ;
    };
    const Case cases[] = {{"unequal frequencies", 500, true}, {"a channel unselected", kRate, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tv::server::Server::Instance().Reset();
        rig::Instance& d = Detector({}, {}, {}, c.rateY);
        Choose(d, kChannelX, QStringLiteral("Сейсмо X"));
        Choose(d, kChannelY, QStringLiteral("Сейсмо Y"));
        if (c.chooseZ) Choose(d, kChannelZ, QStringLiteral("Сейсмо Z"));
        rig_.Wait(2000);
        rig_.Run(true);
        rig_.Wait(3000);
        EXPECT_TRUE(d.SentOn(kEvent).empty());
        EXPECT_TRUE(d.SentOn(kStartTime).empty());
        rig_.Run(false);
        rig_.Destroy(&d);
    }
    // Below 10 Hz nothing is read, for one channel too.
    tv::server::Server::Instance().Reset();
    AddAxis(QStringLiteral("Медленный"), 9.9, {});
    rig::Instance& slow = rig_.Make(kProgId);
    PushChannels(slow);
    slow.Set(u"NumberChannels", 1);
    slow.Set(u"Activate", tv::VBool(true));
    Choose(slow, kChannelX, QStringLiteral("Медленный"));
    rig_.Wait(2000);
    rig_.Run(true);
    EXPECT_TRUE(slow.SentOn(kEvent).empty());
    rig_.Run(false);
}

// With X unselected the start fails; the choice of Y and Z stays as it was, so that choosing X then reads all three.
TEST_F(SeismicDetectorTest, AFailedStartLeavesTheChoiceOfChannels) {
    rig::Instance& d = Detector({}, {.seed = 2, .onset = kOnset}, {.seed = 3});
    Choose(d, kChannelY, QStringLiteral("Сейсмо Y"));
    Choose(d, kChannelZ, QStringLiteral("Сейсмо Z"));
    rig_.Wait(2000);
    rig_.Run(true);
    EXPECT_TRUE(d.SentOn(kEvent).empty());
    Choose(d, kChannelX, QStringLiteral("Сейсмо X"));  // a channel text restarts a running detector
    EXPECT_EQ(Ints(d), std::vector{0});
    rig_.Wait(static_cast<std::int64_t>((kOnset + 10) * 1000));
    EXPECT_EQ(Ints(d), (std::vector{0, 1, 0})) << "the burst on Y alone is seen";
    rig_.Run(false);
}

// A start at 1024 Hz leaves a window of 20480 samples in blocks of 102, no whole number of them: a new channel count
// still gets its channels, and the next start on one channel finds the burst.
TEST_F(SeismicDetectorTest, AnotherChannelCountAfterAStartAtAnUnevenRateStillDetects) {
    AddAxis(QStringLiteral("Сейсмо X"), 1024, {.onset = kOnset});
    AddAxis(QStringLiteral("Сейсмо Y"), 1024, {.seed = 2});
    AddAxis(QStringLiteral("Сейсмо Z"), 1024, {.seed = 3});
    rig::Instance& d = rig_.Make(kProgId);
    PushChannels(d);
    d.Set(u"Activate", tv::VBool(true));
    ChooseAll(d);
    rig_.Wait(2000);
    rig_.Run(true);
    rig_.Wait(3000);
    rig_.Run(false);
    EXPECT_FLOAT_EQ(d.Get(u"TimeSize")->ToFloat().value(), 20480.0f / 1024);
    d.Set(u"NumberChannels", 1);
    EXPECT_EQ(d.Get(u"NumberChannels")->ToInt32(), 1);
    rig_.Run(true);
    rig_.Wait(static_cast<std::int64_t>((kOnset - 2) * 1000));  // to 3 s into the burst
    EXPECT_EQ(Ints(d), (std::vector{0, 0, 1})) << "two starts, then the burst on X";
    rig_.Run(false);
}

// Fmax 1000 Hz, allowed at 2500 Hz, cannot be designed at 100 Hz: the start holds it inside the new band, as the
// setter would, and the detector works.
TEST_F(SeismicDetectorTest, AStartAtALowerRateHoldsTheBandInsideIt) {
    AddAxis(QStringLiteral("Сейсмо X"), 100, {.onset = kOnset});
    AddAxis(QStringLiteral("Сейсмо Y"), 100, {.seed = 2, .onset = kOnset});
    AddAxis(QStringLiteral("Сейсмо Z"), 100, {.seed = 3, .onset = kOnset});
    rig::Instance& d = rig_.Make(kProgId);
    PushChannels(d);
    d.Set(u"Activate", tv::VBool(true));
    d.Set(u"Fmax", 1000.0f);
    ASSERT_FLOAT_EQ(d.Get(u"Fmax")->ToFloat().value(), 1000.0f);
    ChooseAll(d);
    rig_.Wait(2000);
    rig_.Run(true);
    // 50 Hz less the least distance from it, max(100 / 500000, 0.2 / 100).
    EXPECT_FLOAT_EQ(d.Get(u"Fmax")->ToFloat().value(), 49.998f);
    rig_.Wait(static_cast<std::int64_t>(kOnset * 1000));  // to 2 s into the burst
    EXPECT_EQ(Ints(d), (std::vector{0, 1}));
    rig_.Run(false);
}

// A channel before the axes leaves the list while running: the choice follows the axes by their ids, so a later
// start still reads them (the old positions would now name Y, Z and no channel).
TEST_F(SeismicDetectorTest, TheChoiceFollowsTheChannelsWhenTheListMoves) {
    auto& server = tv::server::Server::Instance();
    tv::server::ChannelSpec spec;
    spec.name = QStringLiteral("Лишний");
    spec.rate = kRate;
    const std::int32_t extra = server.AddTestChannel(spec, tv::server::MakeSilence());
    rig::Instance& d = Detector();
    ChooseAll(d);
    rig_.Wait(2000);
    rig_.Run(true);
    rig_.Wait(3000);
    ASSERT_TRUE(server.RemoveChannel(extra));
    rig_.Wait(2000);
    d.Set(u"Activate", tv::VBool(false));
    d.Set(u"Activate", tv::VBool(true));
    rig_.Wait(static_cast<std::int64_t>((kOnset - 4) * 1000));  // to 3 s into the burst
    EXPECT_EQ(Ints(d), (std::vector{0, 0, 1}));
    rig_.Run(false);
}

TEST_F(SeismicDetectorTest, SettersKeepTheirRules) {
    rig::Instance& d = rig_.Make(kProgId);
    struct Whole {
        const char16_t* name;
        std::int32_t value, expected;
    };
    const Whole whole[] = {
        {u"LevelWavelet", 0, 2},   {u"LevelWavelet", 12, 7},  {u"LevelWavelet", 5, 5},
        {u"NumberChannels", 0, 3}, {u"NumberChannels", 4, 3}, {u"NumberChannels", 2, 2},
    };
    for (const Whole& c : whole) {
        d.Set(c.name, c.value);
        EXPECT_EQ(d.Get(c.name)->ToInt32(), c.expected) << QString::fromUtf16(c.name).toStdString() << " " << c.value;
    }
    struct Real {
        const char16_t* name;
        float value, expected;
    };
    const Real real[] = {
        // At 2500 Hz: no cut-off below 2500 / 500000, nor closer than that to 1250 Hz. No memory is asked for a
        // window or block of 10^5 s, 250 million samples, a gigabyte a channel.
        {u"Fmin", 0.001f, 0.005f},      {u"Fmax", 2000.0f, 1249.995f}, {u"Fmin", -1.0f, 0.0f},
        {u"Threshold", 1.5f, 10.0f},    {u"Threshold", 12.0f, 12.0f},  {u"TimeSTA", 0.3f, 0.3f},
        {u"TimeSTA", 0.0f, 0.3f},       {u"TimeSize", 0.0f, 20.0f},    {u"TimeSizePage", 0.2f, 0.2f},
        {u"TimeSizePage", -1.0f, 0.2f}, {u"TimeSize", 1e5f, 20.0f},    {u"TimeSizePage", 1e5f, 0.2f},
    };
    for (const Real& c : real) {
        d.Set(c.name, c.value);
        EXPECT_FLOAT_EQ(d.Get(c.name)->ToFloat().value(), c.expected)
            << QString::fromUtf16(c.name).toStdString() << " " << c.value;
    }
}

TEST_F(SeismicDetectorTest, PinsAndSettingsSurviveAProject) {
    rig::Instance& d = rig_.Make(kProgId);
    ASSERT_EQ(d.Pins().size(), 10u);
    EXPECT_EQ(d.Pins()[3].shortName, QStringLiteral("Вкл/Выкл"));
    EXPECT_EQ(d.Pins()[3].type, jov::PinType::IN_BOOL);
    EXPECT_EQ(d.Pins()[8].shortName, QStringLiteral("Tp"));
    EXPECT_EQ(d.Pins()[8].type, jov::PinType::OUT_DOUBLE);
    EXPECT_EQ(d.Pins()[8].kind, jov::kind::kDouble);
    EXPECT_FLOAT_EQ(d.Pins()[8].y, 5.0f / 6);
    EXPECT_EQ(d.Get(u"Activate")->ToBool(), false);
    d.Set(u"Activate", tv::VBool(true));
    d.Set(u"NumberChannels", 1);
    d.Set(u"Fmin", 2.0f);
    d.Set(u"Fmax", 40.0f);
    d.Set(u"TimeSTA", 0.4f);
    d.Set(u"TimeLTA", 8.0f);
    d.Set(u"TypeWavelet", 5);
    d.Set(u"LevelWavelet", 6);
    d.Set(u"NeedDTU", tv::VBool(true));
    d.Set(u"TimeSize", 15.0f);
    d.Set(u"TimeSizePage", 0.2f);
    d.Set(u"Threshold", 12.0f);
    rig::Instance& opened = rig_.SaveAndOpen(d);
    EXPECT_EQ(opened.Get(u"Activate")->ToBool(), true);
    EXPECT_EQ(opened.Get(u"NumberChannels")->ToInt32(), 1);
    EXPECT_FLOAT_EQ(opened.Get(u"Fmin")->ToFloat().value(), 2.0f);
    EXPECT_FLOAT_EQ(opened.Get(u"Fmax")->ToFloat().value(), 40.0f);
    EXPECT_FLOAT_EQ(opened.Get(u"TimeSTA")->ToFloat().value(), 0.4f);
    EXPECT_FLOAT_EQ(opened.Get(u"TimeLTA")->ToFloat().value(), 8.0f);
    EXPECT_EQ(opened.Get(u"TypeWavelet")->ToInt32(), 5);
    EXPECT_EQ(opened.Get(u"LevelWavelet")->ToInt32(), 6);
    EXPECT_EQ(opened.Get(u"NeedDTU")->ToBool(), true);
    EXPECT_FLOAT_EQ(opened.Get(u"TimeSize")->ToFloat().value(), 15.0f);
    EXPECT_FLOAT_EQ(opened.Get(u"TimeSizePage")->ToFloat().value(), 0.2f);
    EXPECT_FLOAT_EQ(opened.Get(u"Threshold")->ToFloat().value(), 12.0f);
}

}  // namespace
}  // namespace seismic_test
