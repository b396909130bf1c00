// The seismic event windows alone: the fitting of the STA/LTA detector's windows, the event extraction with its
// amplitude, onset and part to send, and the seismic event calculation with its codes and result files.
#include "components/detectors/common/event_window.h"
#include "components/detectors/common/seismic_event.h"

#include "platform/files/text_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stop_token>

namespace jov::detectors {
namespace {

// Hand calculations at 100 Hz in a capacity of 25000 (95 %: 23750 samples), the STA at most 1187 samples.
TEST(FitWindows, ShortensTheLongWindowThenTheStretchBefore) {
    struct Case {
        float sta, lta, before, after;
        FittedWindows expected;
    };
    const Case cases[] = {
        {10, 190, 5, 10, {1000, 19000, 500, 1000}},  // the defaults fit as they are
        // 3 x 1187 + 23000 > 23750: 23000 x 0.94 = 21620, still too long; 21620 x 0.93 = 20106.6.
        {20, 230, 5, 10, {1187, 20106, 500, 1000}},
        // 3000 + 23000 + 1000 > 23750: 23000 x 0.95 = 21850 fits with the 1000 after.
        {10, 190, 230, 10, {1000, 19000, 21850, 1000}},
        // The stretch after is held to what three short windows leave: 23750 - 3000.
        {10, 190, 5, 300, {1000, 19000, 500, 20750}},
        // Fitted lengths read back as float seconds fit again to themselves, although as float products they fall
        // just short of the whole counts: 2.29 x 100 = 228.99999, 201.06 x 100 = 20105.9998, 0.7 x 100 = 69.99999.
        {2.29f, 20, 0.69f, 0.7f, {229, 2000, 69, 70}},
        {11.87f, 201.06f, 5, 10, {1187, 20106, 500, 1000}},
    };
    for (const Case& c : cases) {
        const FittedWindows w = FitWindowsToBuffer(c.sta, c.lta, c.before, c.after, 100.0, 25000);
        EXPECT_EQ(w.sta, c.expected.sta) << c.sta << " " << c.lta << " " << c.before << " " << c.after;
        EXPECT_EQ(w.lta, c.expected.lta) << c.lta;
        EXPECT_EQ(w.before, c.expected.before) << c.before;
        EXPECT_EQ(w.after, c.expected.after) << c.after;
    }
    // Times beyond every count still give lengths inside the capacity.
    const FittedWindows huge = FitWindowsToBuffer(1e30f, 1e30f, 1e30f, 1e30f, 100.0, 25000);
    EXPECT_EQ(huge.sta, 1187);
    EXPECT_LE(3 * huge.sta + huge.lta, 23750);
    EXPECT_GE(huge.lta, 0);
    EXPECT_LE(std::max(3 * huge.sta, huge.before) + huge.after, 23750);
}

// Three seconds of 5 Hz from sample `onset` on, and quiet before and after, so that nothing of the burst wraps round
// into the noise at the window's start.
std::vector<float> Burst(int n, int onset, float amplitude, double rate = 100) {
    std::vector<float> x(static_cast<std::size_t>(n), 0.0f);
    for (int i = onset; i < std::min(n, onset + 300); ++i)
        x[static_cast<std::size_t>(i)] =
            amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * 5 * (i - onset + 0.5) / rate));
    return x;
}

StaLtaEvent Window(int channels, int n, int onset) {
    StaLtaEvent e;
    e.channels = channels;
    e.length = n;
    e.frequency = 100;
    e.windowStart = 1000.0;
    e.staTime = 1.0;
    e.timeBefore = 5.0;
    e.timeAfter = 10.0;
    e.arrays.assign(static_cast<std::size_t>(channels) + 1, std::vector<float>(static_cast<std::size_t>(n)));
    const float amplitudes[] = {1.0f, -2.0f, 0.5f};
    for (int c = 0; c < channels; ++c)
        e.arrays[static_cast<std::size_t>(c)] = Burst(n, onset, amplitudes[c]);
    return e;
}

// The noise is the stretch before the trigger's short window, (max(3 x 1, 5) - 1) x 100 = 400 samples; the onset is
// where the denoised channels first leave 0, which the transform's support may move ahead of the burst by at most
// its length at level 4: 3 x 15 samples.
TEST(ExtractEvent, FindsTheOnsetAndThePartToSend) {
    for (int channels : {1, 3}) {
        StaLtaEvent e = Window(channels, 3000, 700);
        ASSERT_EQ(ExtractEvent(e), kOnsetFound) << channels;
        const double i = (e.onsetTime - e.windowStart) * 100;
        EXPECT_NEAR(i, std::round(i), 1e-3);
        EXPECT_LE(i, 700);
        EXPECT_GE(i, 700 - 45);
        EXPECT_EQ(e.sendStart, static_cast<int>(std::round(i)) - 500);
        EXPECT_EQ(e.sendCount, 1500);
        // The amplitude: the magnitude of the channels' vector, |x| for one channel.
        for (std::size_t k : {0u, 650u, 703u, 2999u}) {
            double sum = 0;
            for (int c = 0; c < channels; ++c)
                sum += std::pow(e.arrays[static_cast<std::size_t>(c)][k], 2);
            EXPECT_NEAR(e.arrays[static_cast<std::size_t>(channels)][k], std::sqrt(sum), 1e-6) << k;
        }
    }
}

TEST(ExtractEvent, LateOnsetsSendWhatIsLeftAndQuietWindowsFail) {
    StaLtaEvent late = Window(1, 1500, 1300);
    late.timeBefore = 0;  // the send start is then the onset itself; the noise is 2 STA long
    ASSERT_EQ(ExtractEvent(late), kOnsetFound);
    const int i = static_cast<int>(std::round((late.onsetTime - late.windowStart) * 100));
    EXPECT_EQ(late.sendStart, i);
    EXPECT_EQ(late.sendCount, 1500 - i - 1) << "one sample less than the rest of the window";

    StaLtaEvent quiet = Window(3, 1500, 1500);
    EXPECT_EQ(ExtractEvent(quiet), kExtractionNoOnset);
    StaLtaEvent noNoise = Window(1, 1500, 700);
    noNoise.staTime = noNoise.timeBefore = 0;  // no stretch before the trigger is left for the noise
    EXPECT_EQ(ExtractEvent(noNoise), kExtractionDenoiseFailed);
    StaLtaEvent missing = Window(3, 1500, 700);
    missing.arrays.pop_back();
    EXPECT_EQ(ExtractEvent(missing), kExtractionDenoiseFailed);
}

// One channel block through the band filter; a NaN stops it before it reaches the filter's state.
TEST(FilterBlock, RefusesWhatIsNotFinite) {
    const double rate = 100;
    CIirFiltrBandDouble filter;
    ASSERT_TRUE(filter.SetSampleRate(&rate));
    ASSERT_TRUE(filter.Init(0.5, 10));
    std::vector<double> scratch;
    std::vector<float> block(50, 1.0f);
    block[20] = std::nanf("");
    EXPECT_FALSE(FilterBlock(filter, block, scratch));
    std::vector<float> fine = Burst(50, 0, 1.0f);
    ASSERT_TRUE(FilterBlock(filter, fine, scratch));
    for (float x : fine)
        EXPECT_TRUE(std::isfinite(x));
}

SeismicEventRecord Copy(int channels, int onset) {
    SeismicEventRecord r;
    r.unit = QStringLiteral("м/с2");
    r.channels = channels;
    r.frequency = 100;
    r.period = 0.01;
    r.length = 2000;
    r.staLength = 100;
    r.triggerPosition = 1000;  // the noise: the 900 samples before the start's short window
    r.windowStart = 1234.5;
    r.windowStartDate = 46377.25;  // 21 December 2026, 06:00
    for (int c = 0; c < channels; ++c)
        r.arrays.push_back(Burst(2000, onset, 1.0f + c));
    return r;
}

TEST(CalcEvent, TheOnsetInServerTimeAndAsADate) {
    for (int wavelet : {2, 99}) {  // an index outside the table takes the Haar wavelet
        SeismicEventRecord r = Copy(3, 1200);
        r.wavelet = wavelet;
        ASSERT_EQ(CalcEvent(r), 0) << wavelet;
        const double i = std::round((r.onsetTime - r.windowStart) / r.period);
        EXPECT_LE(i, 1200);
        EXPECT_GE(i, 1200 - 45);
        EXPECT_NEAR(r.onsetDate, r.windowStartDate + i * 0.01 / 86400, 1e-9);
    }
}

TEST(CalcEvent, FailuresGiveTheirCodesAndNoOnset) {
    SeismicEventRecord quiet = Copy(2, 2000);
    EXPECT_EQ(CalcEvent(quiet), kSeismicNoOnset);
    EXPECT_EQ(quiet.onsetTime, 0.0);
    EXPECT_EQ(quiet.onsetDate, 0.0);

    SeismicEventRecord early = Copy(1, 1200);
    early.triggerPosition = early.staLength;  // no noise before the short window
    EXPECT_EQ(CalcEvent(early), kDenoiseThresholdsFailed);

    // The deepest split of 1024 samples at level 7 parts bands of 16, too short for a wavelet of 20 taps.
    SeismicEventRecord deep = Copy(1, 600);
    deep.length = 1024;
    deep.arrays[0].resize(1024);
    deep.wavelet = 10;
    deep.level = 7;
    EXPECT_EQ(CalcEvent(deep), kDenoiseForwardFailed);
    EXPECT_EQ(CalculationErrorText(-2),
              QStringLiteral("При выполнении расчётов параметров события произошла ошибка. Код ошибки = -2"));
}

TEST(CalcEvent, DumpFilesHoldTheWindowBeforeAndAfterTheDenoising) {
    QTemporaryDir folder;
    SeismicEventRecord r = Copy(1, 1200);
    r.dump = true;
    r.folder = folder.path() + u'/';
    r.arrays[0][0] = 0.00125f;
    ASSERT_EQ(CalcEvent(r), 0);
    EXPECT_TRUE(r.unwritten.isEmpty());

    QFile before(folder.filePath(kSignalBeforeFile));
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "UTF-8 with its byte-order mark";
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 7 + 2000 + 1);  // the last line end leaves an empty piece
    EXPECT_EQ(lines[0], QStringLiteral("Временная реализация сигнала"));
    EXPECT_EQ(lines[1], QStringLiteral("Исходный сигнал"));
    EXPECT_EQ(lines[2], QStringLiteral("Частотный диапазон - от 0Гц до 50.000000Гц"));
    EXPECT_EQ(lines[3], QStringLiteral("Дата:\t21.12.2026"));
    EXPECT_EQ(lines[4], QStringLiteral("Время:\t06:00:00.00"));
    EXPECT_EQ(lines[5], QStringLiteral("Время\tX"));
    EXPECT_EQ(lines[6], QStringLiteral("c\tм/с2"));
    EXPECT_EQ(lines[7], QStringLiteral("1234.5000\t0.00125"));
    EXPECT_EQ(lines[8].section(u'\t', 0, 0), QStringLiteral("1234.5100"));

    const std::optional<QString> after = tv::ReadTextFileUtf8(folder.filePath(kSignalAfterFile));
    ASSERT_TRUE(after);
    EXPECT_TRUE(after->startsWith(QStringLiteral("Временная реализация сигнала\n") + kSignalAfterTitle + u'\n'));
    EXPECT_TRUE(kSignalAfterTitle.startsWith(u'C')) << "a Latin letter first";
    // Three channels have three columns of names, units and samples.
    SeismicEventRecord three = Copy(3, 1200);
    three.folder = folder.path() + QStringLiteral("/three-");
    QString error;
    ASSERT_TRUE(WriteDumpFile(three, kSignalBeforeFile, kSignalBeforeTitle, &error)) << error.toStdString();
    const QStringList threeLines = tv::ReadTextFileUtf8(three.folder + kSignalBeforeFile)->split(u'\n');
    EXPECT_EQ(threeLines[5], QStringLiteral("Время\tX\tY\tZ"));
    EXPECT_EQ(threeLines[6], QStringLiteral("c\tм/с2\tм/с2\tм/с2"));
    EXPECT_EQ(threeLines[7].count(u'\t'), 3);

    // A folder that cannot hold the files: the calculation goes on and tells what it could not write.
    SeismicEventRecord nowhere = Copy(1, 1200);
    nowhere.dump = true;
    nowhere.folder = folder.path() + QStringLiteral("/missing/");
    EXPECT_EQ(CalcEvent(nowhere), 0);
    EXPECT_EQ(nowhere.unwritten.size(), 2);
}

// A stop (the owner closing) ends both calculations early: no onset, no result file, and nothing to report.
TEST(CalcEvent, AStopEndsTheWorkEarly) {
    QTemporaryDir folder;
    std::stop_source stop;
    stop.request_stop();
    SeismicEventRecord r = Copy(3, 1200);
    r.dump = true;
    r.folder = folder.path() + u'/';
    EXPECT_LT(CalcEvent(r, stop.get_token()), 0);
    EXPECT_EQ(r.onsetTime, 0.0);
    EXPECT_FALSE(QFile::exists(folder.filePath(kSignalBeforeFile)));
    EXPECT_TRUE(r.unwritten.isEmpty());
    StaLtaEvent e = Window(3, 1500, 700);
    EXPECT_EQ(ExtractEvent(e, stop.get_token()), kExtractionDenoiseFailed);
}

}  // namespace
}  // namespace jov::detectors
