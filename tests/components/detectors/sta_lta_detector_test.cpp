// The STA/LTA detector in a rig on the server stand-in: a burst on a sensor's three axes found with its onset, its
// window and its amplitude channel; the scalar mode; starts that fail; blocks that hold no numbers; the liveness
// value; the settings' rules and their survival in a saved project.
#include "tests/components/detectors/seismic_fixture.h"

#include "suite/server/channel.h"

#include <QRegularExpression>

#include <algorithm>

namespace seismic_test {
namespace {

constexpr auto kProgId = u"JOV.DetectorSTA_LTA.1";
enum Pin {
    kChannelX = 1,
    kChannelY,
    kChannelZ,
    kOnOff,
    kRestart,
    kVitality,
    kSync,
    kEvent,
    kTime,
    kDataX,
    kDataY,
    kDataZ,
    kDataAmplitude,
    kAmplitudeChannel,
};

constexpr double kOnset = 60.0;

class StaLtaDetectorTest : public SeismicTest {
protected:
    // Three axes at `rate` with a burst at kOnset; windows short enough for a quick warm-up and a long noise
    // reference: STA 1 s, LTA 20 s, 20 s before and 10 s after.
    rig::Instance& Detector(double rate = 100, Axis x = {.onset = kOnset, .amplitude = 1.0},
                            Axis y = {.seed = 2, .onset = kOnset, .amplitude = 0.5},
                            Axis z = {.seed = 3, .onset = kOnset, .amplitude = 0.8}) {
        AddAxis(QStringLiteral("Сейсмо X"), rate, x, QStringLiteral("мкм"));
        AddAxis(QStringLiteral("Сейсмо Y"), rate, y);
        AddAxis(QStringLiteral("Сейсмо Z"), rate, z);
        rig::Instance& d = rig_.Make(kProgId);
        PushChannels(d);
        d.Set(u"TimeSTA", 1.0f);
        d.Set(u"TimeLTA", 20.0f);
        d.Set(u"TimeBefore", 20.0f);
        d.Set(u"TimeAfter", 10.0f);
        return d;
    }
    static void ChooseAll(rig::Instance& d) {
        Choose(d, kChannelX, QStringLiteral("Сейсмо X"));
        Choose(d, kChannelY, QStringLiteral("Сейсмо Y"));
        Choose(d, kChannelZ, QStringLiteral("Сейсмо Z"));
    }
    static std::vector<int> Ints(const rig::Instance& d, std::int32_t pin) {
        std::vector<int> values;
        for (const rig::Sent& s : d.SentOn(pin))
            values.push_back(s.AsInt());
        return values;
    }
    static QString LastText(const rig::Instance& d) {
        const rig::Sent* s = d.Last(kTime);
        return s != nullptr && s->typed && s->typed->Text() != nullptr ? *s->typed->Text() : QString();
    }
    // The server time that a "Time" text tells.
    static double TimeOfText(const QString& text) {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral(R"(^(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d)(\.\d+)?$)")).match(text);
        EXPECT_TRUE(m.hasMatch()) << text.toStdString();
        const QDateTime local = QDateTime::fromString(m.captured(1), QStringLiteral("dd.MM.yyyy hh:mm:ss"));
        return ServerTimeOf(local) + (m.captured(2).isEmpty() ? 0.0 : m.captured(2).toDouble());
    }
};

TEST_F(StaLtaDetectorTest, FindsTheOnsetOfABurstOnThreeAxesAndSendsItsWindow) {
    rig::Instance& d = Detector();
    ChooseAll(d);
    rig_.Wait(2000);
    rig_.Run(true);
    rig_.Wait(static_cast<std::int64_t>((kOnset + 20) * 1000));

    EXPECT_EQ(Ints(d, kEvent), (std::vector{0, 1, 0}));
    const QString text = LastText(d);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_EQ(text.section(u'.', 2).section(u'.', 1).size(), 2) << "two decimals at 100 Hz: " << text.toStdString();
    // The onset lies no further ahead of the burst than the wavelet's support at level 4 (0.45 s at 100 Hz) and
    // behind it by no more than the filter's first periods.
    const double onset = TimeOfText(text);
    EXPECT_GT(onset, kOnset - 0.5) << text.toStdString();
    EXPECT_LT(onset, kOnset + 0.3) << text.toStdString();

    // The window: the same part of each axis, and their amplitude as the magnitude of the vector.
    ASSERT_EQ(d.SentOn(kDataX).size(), 1u);
    const std::vector<float> x = d.Last(kDataX)->Floats(), y = d.Last(kDataY)->Floats(), z = d.Last(kDataZ)->Floats(),
                             a = d.Last(kDataAmplitude)->Floats();
    ASSERT_GT(x.size(), 1000u);
    EXPECT_LE(x.size(), 3000u);
    ASSERT_EQ(a.size(), x.size());
    ASSERT_EQ(y.size(), x.size());
    for (std::size_t i = 0; i < x.size(); i += 97)
        EXPECT_NEAR(a[i], std::sqrt(x[i] * x[i] + y[i] * y[i] + z[i] * z[i]), 1e-6 * (1 + a[i])) << i;

    // The amplitude channel on the server: quiet before the burst, loud in it.
    ASSERT_EQ(d.SentOn(kAmplitudeChannel).size(), 1u);
    EXPECT_EQ(d.Last(kAmplitudeChannel)->label, QStringLiteral("м/с2;")) << "the unit of Z's channel";
    const std::int32_t position = tv::server::Server::Instance().PositionOf(d.Last(kAmplitudeChannel)->AsInt());
    ASSERT_GE(position, 0);
    EXPECT_EQ(server_.GetChannelName(position), d.Get(u"Caption")->ToText().value() + QStringLiteral(" - Амплитуда"));
    EXPECT_EQ(server_.GetChannelFrequency(position), 100.0f);
    const tv::ArrayView quiet = tv::ArrayView::NewFloats(100), loud = tv::ArrayView::NewFloats(100);
    ASSERT_EQ(server_.GetData(position, 0, kOnset - 10, 100, quiet), 0);
    ASSERT_EQ(server_.GetData(position, 0, kOnset + 3, 100, loud), 0);
    EXPECT_LT(*std::max_element(quiet.Floats().begin(), quiet.Floats().end()), 0.1f);
    EXPECT_GT(*std::max_element(loud.Floats().begin(), loud.Floats().end()), 0.5f);
    rig_.Run(false);
    EXPECT_EQ(tv::server::Server::Instance().PositionOf(d.Last(kAmplitudeChannel)->AsInt()), -1)
        << "the channel goes with the run";
}

// The onset time names the sample itself. The window sent begins TimeBefore ahead of the onset, and the filters
// answer nothing before the burst's first sample, so the window's first loud sample, counted from the onset time,
// must fall on that sample (dating the window N / f before the read time would put it one period early).
TEST_F(StaLtaDetectorTest, TheOnsetTimeNamesTheSampleItself) {
    constexpr double kStart = 60.0001;  // the first sample of the burst is the one after 60 s
    rig::Instance& d = Detector(100, {.noise = 1e-9, .onset = kStart, .amplitude = 10},
                                {.noise = 1e-9, .seed = 2, .onset = kStart, .amplitude = 5},
                                {.noise = 1e-9, .seed = 3, .onset = kStart, .amplitude = 8});
    d.Set(u"TimeBefore", 1.0f);
    ChooseAll(d);
    rig_.Wait(2000);
    rig_.Run(true);
    rig_.Wait(80'000);
    rig_.Run(false);
    double channelStart = 0;
    for (std::int32_t i = 0; i < server_.GetChannelCount(); ++i)
        if (server_.GetChannelName(i) == QStringLiteral("Сейсмо X"))
            channelStart = tv::server::Server::Instance().ChannelAt(i)->StartTime();
    const double firstLoud = channelStart + std::ceil((kStart - channelStart) * 100) / 100;
    const QString text = LastText(d);
    ASSERT_FALSE(text.isEmpty());
    ASSERT_EQ(d.SentOn(kDataX).size(), 1u);
    const std::vector<float> x = d.Last(kDataX)->Floats();
    const auto loud = std::ranges::find_if(x, [](float v) { return std::fabs(v) > 1e-6f; });
    ASSERT_NE(loud, x.end());
    const double before = *d.Get(u"TimeBefore")->ToDouble() * 100;
    EXPECT_NEAR(TimeOfText(text) + (static_cast<double>(loud - x.begin()) - before) / 100, firstLoud, 0.004)
        << text.toStdString();
}

// The channels' times are read 100 ms after a start: at 20.95 s they read 21.05 s, so the first block ends at
// 22.5 s, not at 21.5 s, as the amplitude channel shows.
TEST_F(StaLtaDetectorTest, TheChannelsTimesAreReadAWaitAfterTheStart) {
    rig::Instance& d = Detector();
    ChooseAll(d);
    const auto waitUntil = [&](double t) {
        rig_.Wait(std::llround((t - tv::server::Server::Instance().Time()) * 1000));
    };
    waitUntil(20.95);
    rig_.Run(true);
    ASSERT_EQ(d.SentOn(kAmplitudeChannel).size(), 1u);
    const std::int32_t position = tv::server::Server::Instance().PositionOf(d.Last(kAmplitudeChannel)->AsInt());
    waitUntil(22.3);
    EXPECT_LT(server_.GetChannelTime(position), 21.0) << "no block written yet";
    waitUntil(22.6);
    EXPECT_NEAR(server_.GetChannelTime(position), 22.5, 1e-9);
    rig_.Run(false);
}

// A window that the trigger's 25000 samples cannot hold, (max(3 x 1, 20) + 300) x 100 = 32000, is not cut: the
// event flag rises and falls at once, and nothing is sent of it.
TEST_F(StaLtaDetectorTest, AnEventWindowBeyondTheCapacityIsNotCut) {
    rig::Instance& d = Detector();
    ChooseAll(d);
    rig_.Wait(2000);
    rig_.Run(true);
    d.Set(u"TimeAfter", 300.0f);  // taken while running, at the next trigger start
    rig_.Wait(static_cast<std::int64_t>((kOnset + 40) * 1000));
    EXPECT_EQ(Ints(d, kEvent), (std::vector{0, 1, 0, 0}));
    EXPECT_TRUE(d.SentOn(kDataX).empty());
    EXPECT_EQ(d.SentOn(kTime).size(), 1u) << "only the start's empty text";
    rig_.Run(false);
}

// The threshold is the trigger's at once, also while running: raised beyond what the burst gives, no event starts.
TEST_F(StaLtaDetectorTest, AThresholdSetWhileRunningTakesEffectAtOnce) {
    rig::Instance& d = Detector();
    ChooseAll(d);
    rig_.Wait(2000);
    rig_.Run(true);
    rig_.Wait(30'000);
    d.Set(u"Threshold", 1.0e6f);
    EXPECT_FLOAT_EQ(d.Get(u"Threshold")->ToFloat().value(), 1.0e6f);
    rig_.Wait(static_cast<std::int64_t>((kOnset - 10) * 1000));
    EXPECT_EQ(Ints(d, kEvent), std::vector{0});
    rig_.Run(false);
}

// Scalar mode reads X alone: its amplitude is |x|, only X and the amplitude carry arrays, and the amplitude
// channel takes X's unit, Z being unselected.
TEST_F(StaLtaDetectorTest, TheScalarModeReadsOneChannel) {
    rig::Instance& d = Detector();
    d.Set(u"Signal", QStringLiteral("Скалярный"));
    EXPECT_EQ(d.Get(u"Signal")->ToText(), QStringLiteral("Скалярный"));
    Choose(d, kChannelX, QStringLiteral("Сейсмо X"));
    rig_.Wait(2000);
    rig_.Run(true);
    rig_.Wait(static_cast<std::int64_t>((kOnset + 20) * 1000));
    EXPECT_EQ(Ints(d, kEvent), (std::vector{0, 1, 0}));
    EXPECT_FALSE(LastText(d).isEmpty());
    ASSERT_EQ(d.SentOn(kDataX).size(), 1u);
    EXPECT_TRUE(d.SentOn(kDataY).empty());
    EXPECT_TRUE(d.SentOn(kDataZ).empty());
    const std::vector<float> x = d.Last(kDataX)->Floats(), a = d.Last(kDataAmplitude)->Floats();
    ASSERT_EQ(a.size(), x.size());
    for (std::size_t i = 0; i < x.size(); i += 89)
        EXPECT_EQ(a[i], std::fabs(x[i])) << i;
    EXPECT_EQ(d.Last(kAmplitudeChannel)->label, QStringLiteral("мкм;"));
    EXPECT_EQ(d.SentOn(kSync).size(), 1u) << "the spread is for three channels only";
    rig_.Run(false);
}

// A start at 128 Hz sets blocks of 64 samples, no whole number of which make the trigger's 25000: a change of mode
// still gives the trigger its channel, and the next start finds the burst.
TEST_F(StaLtaDetectorTest, AModeChangeAfterAStartAtAnUnevenRateStillDetects) {
    rig::Instance& d = Detector(128);
    ChooseAll(d);
    rig_.Wait(2000);
    rig_.Run(true);
    rig_.Wait(3000);
    rig_.Run(false);
    d.Set(u"Signal", QStringLiteral("Скалярный"));
    rig_.Run(true);
    rig_.Wait(static_cast<std::int64_t>((kOnset + 15) * 1000));
    ASSERT_NE(d.Last(kVitality), nullptr);
    EXPECT_NE(d.Last(kVitality)->AsFloat(), -1.0f);
    EXPECT_EQ(Ints(d, kEvent), (std::vector{0, 0, 1, 0}));
    EXPECT_FALSE(LastText(d).isEmpty());
    rig_.Run(false);
}

// Through the warm-up (N1 + N2 = 2100 samples, 21 s) every ratio is 1, so the liveness value of three quiet axes is
// D = 3 - 2 = 1.
TEST_F(StaLtaDetectorTest, TheLivenessValueIsTheDetectionFunction) {
    rig::Instance& d = Detector();
    ChooseAll(d);
    rig_.Wait(2000);
    rig_.Run(true);
    rig_.Wait(15'000);
    const std::vector<rig::Sent>& values = d.SentOn(kVitality);
    ASSERT_GE(values.size(), 14u);
    EXPECT_EQ(values[0].AsFloat(), 0.0f);
    for (std::size_t i = 2; i < values.size(); ++i)
        EXPECT_EQ(values[i].AsFloat(), 1.0f) << i;
    rig_.Run(false);
}

// Samples that are not numbers would stay in the filters for good: their blocks are passed over, and the burst
// after them is still found.
TEST_F(StaLtaDetectorTest, BlocksOfNoNumbersArePassedOver) {
    rig::Instance& d = Detector(100, {.onset = kOnset, .gapFrom = 30, .gapTo = 31});
    ChooseAll(d);
    rig_.Wait(2000);
    rig_.Run(true);
    rig_.Wait(static_cast<std::int64_t>((kOnset + 20) * 1000));
    for (const rig::Sent& s : d.SentOn(kVitality))
        EXPECT_TRUE(std::isfinite(s.AsFloat()));
    EXPECT_EQ(Ints(d, kEvent), (std::vector{0, 1, 0}));
    EXPECT_FALSE(LastText(d).isEmpty());
    rig_.Run(false);
}

// Z on a device of its own that stops for three seconds: its time stands, the spread of the channels' times is sent
// while it grows beyond a second, and once the device starts again the reading goes on from the new times.
TEST_F(StaLtaDetectorTest, TheSpreadOfTheChannelsTimesIsSentAndAStoppedDeviceIsFollowed) {
    AddAxis(QStringLiteral("Сейсмо X"), 100, {});
    AddAxis(QStringLiteral("Сейсмо Y"), 100, {.seed = 2});
    auto& server = tv::server::Server::Instance();
    const std::int32_t device = server.AddDevice({.name = QStringLiteral("Датчик Z"), .type = 90, .serial = 2});
    ASSERT_GE(device, 0);
    tv::server::ChannelSpec spec;
    spec.name = QStringLiteral("Сейсмо Z");
    spec.unit = QStringLiteral("м/с2");
    spec.rate = 100;
    ASSERT_NE(server.AddChannel(device, spec, std::make_shared<AxisSource>(Axis{.seed = 3})), 0);
    rig::Instance& d = rig_.Make(kProgId);
    PushChannels(d);
    ChooseAll(d);
    rig_.Wait(2000);
    rig_.Run(true);
    rig_.Wait(5000);
    EXPECT_EQ(d.SentOn(kSync).size(), 1u) << "a spread within a second is not sent";
    ASSERT_TRUE(server.StopDevice(device));
    rig_.Wait(3500);
    const std::vector<rig::Sent>& spreads = d.SentOn(kSync);
    ASSERT_GE(spreads.size(), 3u);
    EXPECT_GT(spreads.back().AsFloat(), 2.0f);
    EXPECT_LT(spreads.back().AsFloat(), 4.0f);
    ASSERT_TRUE(server.StartDevice(device));
    const std::size_t vitality = d.SentOn(kVitality).size();
    rig_.Wait(5000);
    EXPECT_GT(d.SentOn(kVitality).size(), vitality);
    // The reading goes on: the amplitude channel gets the new seconds.
    const std::int32_t position = server.PositionOf(d.Last(kAmplitudeChannel)->AsInt());
    EXPECT_GT(server_.GetChannelTime(position), server_.GetChannelTime(0) - 2.0);
    rig_.Run(false);
}

// A channel before the axes leaves the server's list: the axes move up one position, and the detector follows them
// by their ids.
TEST_F(StaLtaDetectorTest, TheAxesAreFollowedWhenTheChannelListMoves) {
    auto& server = tv::server::Server::Instance();
    tv::server::ChannelSpec spec;
    spec.name = QStringLiteral("Лишний");
    spec.rate = 100;
    const std::int32_t extra = server.AddTestChannel(spec, tv::server::MakeSilence());
    rig::Instance& d = Detector();
    ChooseAll(d);
    rig_.Wait(2000);
    rig_.Run(true);
    rig_.Wait(8000);
    ASSERT_TRUE(server.RemoveChannel(extra));
    rig_.Wait(static_cast<std::int64_t>((kOnset + 10) * 1000));
    EXPECT_EQ(Ints(d, kEvent), (std::vector{0, 1, 0}));
    EXPECT_FALSE(LastText(d).isEmpty());
    rig_.Run(false);
}

TEST_F(StaLtaDetectorTest, StartsThatCannotWorkSendMinusOneAndRunNothing) {
    struct Case {
        const char* what;
        double rateY, rate;
        bool chooseZ;
        float sta;
        float fmin = 0.5f, fmax = 10.0f;
    };
    const Case cases[] = {
        {"an axis unselected", 100, 100, false, 1.0f},
        {"unequal frequencies", 200, 100, true, 1.0f},
        {"a frequency below 100 Hz", 50, 50, true, 1.0f},
        {"a short window under 10 samples", 100, 100, true, 0.09f},
        {"Fmax above half the rate", 100, 100, true, 1.0f, 0.5f, 60.0f},
        {"Fmin above Fmax", 100, 100, true, 1.0f, 5.0f, 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tv::server::Server::Instance().Reset();
        AddAxis(QStringLiteral("Сейсмо X"), c.rate, {});
        AddAxis(QStringLiteral("Сейсмо Y"), c.rateY, {});
        AddAxis(QStringLiteral("Сейсмо Z"), c.rate, {});
        rig::Instance& d = rig_.Make(kProgId);
        PushChannels(d);
        d.Set(u"TimeSTA", c.sta);
        d.Set(u"Fmin", c.fmin);
        d.Set(u"Fmax", c.fmax);
        Choose(d, kChannelX, QStringLiteral("Сейсмо X"));
        Choose(d, kChannelY, QStringLiteral("Сейсмо Y"));
        if (c.chooseZ) Choose(d, kChannelZ, QStringLiteral("Сейсмо Z"));
        rig_.Wait(2000);
        rig_.Run(true);
        ASSERT_NE(d.Last(kVitality), nullptr);
        EXPECT_EQ(d.Last(kVitality)->AsFloat(), -1.0f);
        const std::size_t sent = d.SentOn(kVitality).size();
        rig_.Wait(5000);
        EXPECT_EQ(d.SentOn(kVitality).size(), sent) << "no timer runs";
        EXPECT_TRUE(d.SentOn(kAmplitudeChannel).empty());
        rig_.Run(false);
        rig_.Destroy(&d);
    }
}

// The windows are fitted into the trigger's 25000 samples at the start, and the properties show what was fitted.
TEST_F(StaLtaDetectorTest, TheWindowsAreFittedAtTheStart) {
    rig::Instance& d = Detector();
    ChooseAll(d);
    d.Set(u"TimeSTA", 20.0f);
    d.Set(u"TimeLTA", 230.0f);
    rig_.Wait(2000);
    rig_.Run(true);
    EXPECT_FLOAT_EQ(d.Get(u"TimeSTA")->ToFloat().value(), 11.87f);
    EXPECT_FLOAT_EQ(d.Get(u"TimeLTA")->ToFloat().value(), 201.06f);
    EXPECT_FLOAT_EQ(d.Get(u"TimeBefore")->ToFloat().value(), 20.0f);
    d.Set(u"TimeSTA", 1.0f);
    EXPECT_FLOAT_EQ(d.Get(u"TimeSTA")->ToFloat().value(), 11.87f) << "ignored while running";
    rig_.Run(false);

    // What was fitted, and lengths that fitted as they were, stay what they are over later starts, although their
    // seconds as floats times the rate fall just short of the whole counts (2.3 x 100 = 229.99999).
    d.Set(u"TimeAfter", 0.7f);
    rig_.Run(true);
    d.Set(u"TimeSTA", 2.3f);
    for (int start = 0; start < 3; ++start) {
        d.SendInt(kRestart, 1);
        EXPECT_FLOAT_EQ(d.Get(u"TimeSTA")->ToFloat().value(), 11.87f) << start;
        EXPECT_FLOAT_EQ(d.Get(u"TimeLTA")->ToFloat().value(), 201.06f) << start;
        EXPECT_FLOAT_EQ(d.Get(u"TimeAfter")->ToFloat().value(), 0.7f) << start;
    }
    rig_.Run(false);
    d.Set(u"TimeSTA", 2.3f);
    for (int start = 0; start < 3; ++start) {
        rig_.Run(true);
        rig_.Run(false);
        EXPECT_FLOAT_EQ(d.Get(u"TimeSTA")->ToFloat().value(), 2.3f) << start;
    }
}

TEST_F(StaLtaDetectorTest, AChannelTextRestartsOnlyWhenItChangesTheChannel) {
    rig::Instance& d = Detector();
    AddAxis(QStringLiteral("Другой"), 100, {});
    PushChannels(d);
    ChooseAll(d);
    rig_.Wait(2000);
    rig_.Run(true);
    const auto starts = [&d] { return d.SentOn(kTime).size(); };  // each start clears the time text
    EXPECT_EQ(starts(), 1u);
    Choose(d, kChannelY, QStringLiteral("сейсмо y"));  // the same channel, named without case
    EXPECT_EQ(starts(), 1u);
    Choose(d, kChannelY, QStringLiteral("Другой"));
    EXPECT_EQ(starts(), 2u);
    d.SendInt(kRestart, 1);
    EXPECT_EQ(starts(), 3u);
    Choose(d, kChannelZ, QStringLiteral("Нет такого"));  // unselects Z, with no restart
    EXPECT_EQ(starts(), 3u);
    d.SendInt(kRestart, 1);
    EXPECT_EQ(d.Last(kVitality)->AsFloat(), -1.0f);
    d.SendInt(kOnOff, 0);
    EXPECT_EQ(d.Get(u"Activate")->ToBool(), false);
    rig_.Run(false);
}

TEST_F(StaLtaDetectorTest, SettersKeepTheirRules) {
    rig::Instance& d = rig_.Make(kProgId);
    struct Case {
        const char16_t* name;
        float value;
        float expected;
    };
    const Case cases[] = {
        {u"Threshold", 1.5f, 3.0f},
        {u"Threshold", 1.6f, 1.6f},
        {u"TimeBefore", -1.0f, 5.0f},
        {u"TimeBefore", 0.0f, 0.0f},
        {u"TimeAfter", 0.0f, 10.0f},
        {u"PeriodVitality", 0.0f, 1.0f},
        {u"TimeSTA", 0.0f, 10.0f},
        {u"TimeLTA", -5.0f, 190.0f},
        {u"Fmin", 0.0f, 0.5f},
        {u"Fmin", 2.0f, 2.0f},
        {u"Fmax", -1.0f, 10.0f},
        {u"Fmax", 49.0f, 49.0f},
        // Each cut-off on its own, whatever the other and the rate: the start checks the band (docs/mends.md).
        {u"Fmin", 60.0f, 60.0f},
        {u"Fmax", 200.0f, 200.0f},
    };
    for (const Case& c : cases) {
        d.Set(c.name, c.value);
        EXPECT_FLOAT_EQ(d.Get(c.name)->ToFloat().value(), c.expected) << QString::fromUtf16(c.name).toStdString();
    }
    d.Set(u"Signal", QStringLiteral("что угодно"));
    EXPECT_EQ(d.Get(u"Signal")->ToText(), QStringLiteral("Векторный 3D"));
}

TEST_F(StaLtaDetectorTest, PinsAndSettingsSurviveAProject) {
    rig::Instance& d = rig_.Make(kProgId);
    ASSERT_EQ(d.Pins().size(), 15u);
    EXPECT_EQ(d.Pins()[0].shortName, QStringLiteral("Канал X"));
    EXPECT_EQ(d.Pins()[0].type, jov::PinType::IN_POLYSIGNAL);
    EXPECT_EQ(d.Pins()[4].shortName, QStringLiteral("ReStart"));
    EXPECT_EQ(d.Pins()[8].type, jov::PinType::OUT_STRING);
    EXPECT_EQ(d.Pins()[12].shortName, QStringLiteral("Данные Ampl"));
    EXPECT_EQ(d.Pins()[12].kind, jov::kind::kFloatArray);
    EXPECT_EQ(d.Pins()[13].type, jov::PinType::OUT_POLYSIGNAL);
    EXPECT_EQ(d.Pins()[13].side, jov::PinSide::Right);
    EXPECT_FLOAT_EQ(d.Pins()[13].y, 0.9f);
    d.Set(u"Activate", tv::VBool(false));
    d.Set(u"Signal", QStringLiteral("Скалярный"));
    // A band beyond the default rate's half and above the default upper cut-off, as a detector on 1 kHz channels
    // saves it.
    d.Set(u"Fmin", 15.0f);
    d.Set(u"Fmax", 200.0f);
    d.Set(u"TimeSTA", 2.0f);
    d.Set(u"TimeLTA", 60.0f);
    d.Set(u"Threshold", 4.0f);
    d.Set(u"TimeBefore", 3.0f);
    d.Set(u"TimeAfter", 7.0f);
    d.Set(u"PeriodVitality", 2.5f);
    rig::Instance& opened = rig_.SaveAndOpen(d);
    EXPECT_EQ(opened.Get(u"Activate")->ToBool(), false);
    EXPECT_EQ(opened.Get(u"Signal")->ToText(), QStringLiteral("Скалярный"));
    EXPECT_FLOAT_EQ(opened.Get(u"Fmin")->ToFloat().value(), 15.0f);
    EXPECT_FLOAT_EQ(opened.Get(u"Fmax")->ToFloat().value(), 200.0f);
    EXPECT_FLOAT_EQ(opened.Get(u"TimeSTA")->ToFloat().value(), 2.0f);
    EXPECT_FLOAT_EQ(opened.Get(u"TimeLTA")->ToFloat().value(), 60.0f);
    EXPECT_FLOAT_EQ(opened.Get(u"Threshold")->ToFloat().value(), 4.0f);
    EXPECT_FLOAT_EQ(opened.Get(u"TimeBefore")->ToFloat().value(), 3.0f);
    EXPECT_FLOAT_EQ(opened.Get(u"TimeAfter")->ToFloat().value(), 7.0f);
    EXPECT_FLOAT_EQ(opened.Get(u"PeriodVitality")->ToFloat().value(), 2.5f);
}

}  // namespace
}  // namespace seismic_test
