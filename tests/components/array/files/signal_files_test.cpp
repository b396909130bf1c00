// The signal archive and WAV reading. The WAV files are made by sox at test time from a closed form.
#include "components/array/common/wave_file.h"
#include "suite/archive/signal_archive.h"
#include "tests/components/array/files/temp_files.h"

#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace jov::array;
using namespace tv::archive;

namespace {

class SignalFilesTest : public ::testing::Test {
protected:
    QString Write(const QString& name, const QByteArray& bytes) { return files_.Write(name, bytes); }
    static QByteArray Floats(const std::vector<float>& values) { return files_test::LittleEndianFloats(values); }
    void Fill(std::size_t room = 8) {
        x_.assign(room, 7);
        y_.assign(room, 7);
    }

    files_test::TempFiles files_;
    std::vector<float> x_, y_;
};

constexpr char kParams[] = "a short comment\nCOMMENT\nFRQ  1000\nFORMAT f2\nGAIN 12345678901234567890123\n";

TEST_F(SignalFilesTest, ParameterText) {
    const QString text = QString::fromLatin1(kParams);
    EXPECT_EQ(GetArchiveParam(text, u"FRQ  "), QStringLiteral("1000"));
    EXPECT_EQ(GetArchiveParam(QStringLiteral("FRQ 1000\n"), u"FRQ  "), QString());
    EXPECT_EQ(GetArchiveParam(text, u"DC "), QString());  // missing, not the first line
    ArchiveParams p;
    ParseArchiveParams(p, text);
    EXPECT_EQ(p.comment, QStringLiteral("a short comment"));
    EXPECT_EQ(p.format, QStringLiteral("f2"));
    EXPECT_EQ(p.gain, QStringLiteral("1234567890123456789"));  // 19 characters
    ParseArchiveParams(p, QStringLiteral("COMMENT\nFORMAT f4\n"));
    EXPECT_EQ(p.comment, QString());
    EXPECT_EQ(p.format, QStringLiteral("f4"));
    EXPECT_EQ(ArchiveParamsPath(QStringLiteral("/d.ana/s.ana")), QStringLiteral("/d.ana/s.anp"));
}

TEST_F(SignalFilesTest, ArchiveSamplesAndTimes) {
    Write(QStringLiteral("s.anp"), kParams);
    // 10 bytes: two whole samples, the last two bytes ignored.
    const QString path = Write(QStringLiteral("s.ana"), Floats({1.5f, -2.25f}) + "xy");
    ArchiveParams params;
    Fill();
    ASSERT_EQ(ReadSignalArchive(path, params, x_, y_), 2u);
    EXPECT_EQ(params.sampleCount, 2);
    EXPECT_EQ(std::vector<float>(y_.begin(), y_.begin() + 2), (std::vector<float>{1.5f, -2.25f}));
    EXPECT_EQ(std::vector<float>(x_.begin(), x_.begin() + 3), (std::vector<float>{0, 0.001f, 7}));

    // 2,400,000 bytes hold 500,000 samples and no more.
    Write(QStringLiteral("big.anp"), "FRQ  2\nFORMAT f2\n");
    const QString big = Write(QStringLiteral("big.ana"), QByteArray(2400000, '\0') + Floats({1, 2, 3}));
    Fill(600000);
    ASSERT_EQ(ReadSignalArchive(big, params, x_, y_), 500000u);
    EXPECT_EQ(x_[499999], 249999.5f);
    EXPECT_EQ(y_[500000], 7);
}

// A frequency of 0 or a text is refused too, rather than read on into a time axis that is not finite: every time
// would be infinite or not a number, and the samples of no use to anyone drawing or measuring them.
TEST_F(SignalFilesTest, ArchiveFailuresTouchNothing) {
    struct Case {
        const char* name;
        QByteArray samples;
        const char* params;
    } cases[] = {
        {"3 bytes", "abc", kParams},
        {"format", Floats({1}), "FRQ  1000\nFORMAT f4\n"},
        {"one blank", Floats({1}), "FRQ 1000\nFORMAT f2\n"},
        {"frequency 0", Floats({1}), "FRQ  0\nFORMAT f2\n"},
        {"frequency text", Floats({1}), "FRQ  fast\nFORMAT f2\n"},
        {"no parameter file", Floats({1}), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(files_.Path(QStringLiteral("f.anp")));
        if (c.params != nullptr) Write(QStringLiteral("f.anp"), c.params);
        ArchiveParams params;
        params.format = QStringLiteral("f2");  // left from an earlier archive
        params.frequency = QStringLiteral("10");
        Fill();
        EXPECT_FALSE(ReadSignalArchive(Write(QStringLiteral("f.ana"), c.samples), params, x_, y_));
        EXPECT_EQ(x_, std::vector<float>(8, 7));
        EXPECT_EQ(y_, std::vector<float>(8, 7));
    }
    ArchiveParams params;
    EXPECT_FALSE(ReadSignalArchive(files_.Path(QStringLiteral("missing.ana")), params, x_, y_));
}

// A WAV made by sox: `vol` times a sine of each channel's frequency from phase 0, without dither.
struct Wave {
    int bits;
    int rate;
    std::vector<int> frequencies;  // one a channel
    double vol;
};

TEST_F(SignalFilesTest, WaveSamplesMadeBySox) {
    const Wave waves[] = {
        {16, 8000, {100}, 0.5},
        {16, 44100, {440, 1000}, 0.9},
        {8, 8000, {100, 250}, 0.5},
        {32, 16000, {300}, 0.7},
        {32, 8000, {100, 200, 300, 400}, 0.5},
        {16, 11025, {100, 200, 300, 400, 500, 600}, 0.25},
    };
    int file = 0;
    for (const Wave& w : waves) {
        const int channels = static_cast<int>(w.frequencies.size());
        SCOPED_TRACE(testing::Message() << w.bits << " bits, " << channels << " channels, " << w.rate << " Hz");
        const QString path = files_.Path(QStringLiteral("w%1.wav").arg(++file));
        QStringList args{"-D",
                         "-r",
                         QString::number(w.rate),
                         "-c",
                         QString::number(channels),
                         "-n",
                         "-b",
                         QString::number(w.bits),
                         "-t",
                         "wavpcm",
                         path,
                         "synth",
                         "0.05"};
        for (const int f : w.frequencies)
            args << "sine" << QString::number(f);
        args << "vol" << QString::number(w.vol);
        ASSERT_EQ(QProcess::execute(QStringLiteral("sox"), args), 0) << "sox is needed (scripts/packages.txt)";
        const std::size_t frames = static_cast<std::size_t>(w.rate) / 20;
        const double quantum = std::ldexp(1.0, -w.bits);
        const double offset = w.bits == 8 ? 0.5 : 0.0;  // 8-bit samples are unsigned
        for (int c = 1; c <= channels; ++c) {
            SCOPED_TRACE(c);
            Fill(frames + 10);
            ASSERT_EQ(ReadWaveFile(path, c, x_, y_), frames);
            for (std::size_t k = 0; k < frames; k += 7) {
                const double t = static_cast<double>(k) / w.rate;
                const double expected =
                    offset + 0.5 * w.vol * std::sin(2 * std::numbers::pi * w.frequencies[c - 1] * t);
                ASSERT_NEAR(y_[k], expected, 1.01 * quantum + 1e-6) << k;
                ASSERT_FLOAT_EQ(x_[k], static_cast<float>(k) / static_cast<float>(w.rate)) << k;
            }
        }
        // A channel the file does not have is refused before anything is touched, so the arrays read before stay
        // whole with their element count (zeroing the count would lose them).
        Fill();
        EXPECT_FALSE(ReadWaveFile(path, channels + 1, x_, y_));
        EXPECT_EQ(y_, std::vector<float>(8, 7));
    }
}

using files_test::WaveHeader;

TEST_F(SignalFilesTest, WaveLimitsAndRefusals) {
    // 16-bit mono of 4,000,044 bytes: 2,000,000 samples in the file, 500,000 read.
    Fill(600000);
    QByteArray big = WaveHeader(1, 1, 1000, 16, 4000000);
    qToLittleEndian<std::int16_t>(16384, big.data() + 44);
    ASSERT_EQ(ReadWaveFile(Write(QStringLiteral("big.wav"), big), 1, x_, y_), 500000u);
    // 16,384 / 65,536, the same scale as with several channels: 2^-32 for every width would make a mono file read
    // 65,536 times smaller than the same samples in stereo.
    EXPECT_EQ(y_[0], 0.25f);
    EXPECT_EQ(y_[500000], 7);
    // Stereo 16-bit of 2,044 bytes: 500 frames.
    Fill(1000);
    EXPECT_EQ(ReadWaveFile(Write(QStringLiteral("st.wav"), WaveHeader(1, 2, 1000, 16, 2000)), 2, x_, y_), 500u);

    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"float", WaveHeader(3, 1, 8000, 32, 8)},
        {"24 bits", WaveHeader(1, 1, 8000, 24, 9)},
        {"7 channels", WaveHeader(1, 7, 8000, 16, 28)},
        {"0 channels", WaveHeader(1, 0, 8000, 16, 8)},
        {"rate 0", WaveHeader(1, 1, 0, 16, 8)},  // refused like a frequency of 0 in an archive
        {"no data tag", WaveHeader(1, 1, 8000, 16, 8).replace(36, 4, "LIST")},
        {"short", WaveHeader(1, 1, 8000, 16, 0).left(43)},
        {"no samples", WaveHeader(1, 1, 8000, 16, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fill();
        EXPECT_FALSE(ReadWaveFile(Write(QStringLiteral("bad.wav"), c.bytes), 1, x_, y_));
        EXPECT_EQ(y_, std::vector<float>(8, 7));
    }
}

TEST_F(SignalFilesTest, RandomAndTruncatedFilesStayInBounds) {
    QRandomGenerator random(7);
    const QByteArray good = WaveHeader(1, 2, 8000, 16, 400);
    Write(QStringLiteral("r.anp"), "FRQ  100\nFORMAT f2\n");
    for (int i = 0; i < 300; ++i) {
        QByteArray bytes(static_cast<qsizetype>(random.bounded(120)), '\0');
        for (char& b : bytes)
            b = static_cast<char>(random.bounded(256));
        if (i % 2 == 0) bytes = good.left(random.bounded(good.size())) + bytes.left(i % 5);
        Fill(4);
        const auto wave = ReadWaveFile(Write(QStringLiteral("r.wav"), bytes), 1 + i % 6, x_, y_);
        if (wave) {
            EXPECT_LE(*wave, 4u);
        }
        ArchiveParams params;
        const auto archive = ReadSignalArchive(Write(QStringLiteral("r.ana"), bytes), params, x_, y_);
        if (archive) {
            EXPECT_EQ(*archive, std::min<std::size_t>(4, static_cast<std::size_t>(bytes.size()) / 4));
        }
    }
}

}  // namespace
