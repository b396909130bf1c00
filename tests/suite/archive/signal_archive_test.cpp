// Archives written piece by piece come back whole through both readers; a failed write never leaves an archive that
// reads as whole.
#include "suite/archive/signal_archive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace tv::archive;

namespace {

// Each test gets a fresh fixture and so an empty folder of its own.
class SignalArchiveTest : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return dir_.filePath(name); }
    // Fields that tests compare after reading back. The comment and the unit are Cyrillic, so the
    // text encoding is tested along with them; numbers are given as text and must come back as the
    // same text.
    static ArchiveParams Params(const QString& frequency) {
        ArchiveParams p;
        p.comment = QStringLiteral("Вход 1");
        p.frequency = frequency;
        p.format = QStringLiteral("f2");
        p.convert = QStringLiteral("мВ");
        p.start = QStringLiteral("12.5");
        return p;
    }

    // Deletes the folder with its contents when the fixture goes.
    QTemporaryDir dir_;
};

TEST_F(SignalArchiveTest, WrittenInPiecesAndReadBackWhole) {
    std::vector<float> samples(2500);
    // A sine of 50 Hz sampled at 1000 Hz, so one period takes 20 samples and no value exceeds 1 in
    // size.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(std::sin(2 * std::numbers::pi * 50 * static_cast<double>(i) / 1000));
    ArchiveWriter writer;
    const QString path = Path(QStringLiteral("вход.ana"));
    ASSERT_TRUE(writer.Open(path));
    // Gives pieces of 1000, 1000 and 500 samples; the minimum keeps the last one from running past
    // the end.
    for (std::size_t at = 0; at < samples.size(); at += 1000)
        ASSERT_TRUE(writer.Append(std::span(samples).subspan(at, std::min<std::size_t>(1000, samples.size() - at))));
    ASSERT_TRUE(writer.Finish(Params(QStringLiteral("1000"))));
    // 2500 samples of 4 bytes each: the sample file has no header, and the parameters lie in a
    // file of their own.
    EXPECT_EQ(QFileInfo(path).size(), 10000);

    ArchiveReader reader;
    ASSERT_TRUE(reader.Open(path));
    EXPECT_EQ(reader.SampleCount(), 2500);
    EXPECT_EQ(reader.Rate(), 1000.0);
    EXPECT_EQ(reader.Comment(), QStringLiteral("Вход 1"));
    EXPECT_EQ(reader.Params().convert, QStringLiteral("мВ"));
    // Filled with 7, which no sample can be, so an element that Read() left alone shows. From
    // sample 2000 only 500 remain, and tail[500] must still be 7.
    std::vector<float> tail(600, 7.0f);
    ASSERT_EQ(reader.Read(2000, tail), 500u);  // the file ends first
    EXPECT_TRUE(std::equal(tail.begin(), tail.begin() + 500, samples.begin() + 2000));
    EXPECT_EQ(tail[500], 7.0f);

    // The deterministic array's reader takes the same archive, with its time axis.
    std::vector<float> x(3000), y(3000);
    ArchiveParams params;
    ASSERT_EQ(ReadSignalArchive(path, params, x, y), 2500u);
    EXPECT_EQ(params.sampleCount, 2500);
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), y.begin()));
    // The time axis is in seconds: sample 1000 at 1000 Hz lies at 1.0.
    EXPECT_FLOAT_EQ(x[1000], 1.0f);
}

// A comment that holds a key would be found in its place: it is left out rather than spoil the frequency.
TEST_F(SignalArchiveTest, TheParameterTextReadsBackItsFields) {
    // The second comment contains a parameter key and the third a line break; both read back
    // empty, while an ordinary comment with spaces is kept.
    const struct {
        QString comment;
        QString read;
    } cases[] = {
        {QStringLiteral("Ток фазы A"), QStringLiteral("Ток фазы A")},
        {QStringLiteral("сигнал FRQ  99"), QString()},
        {QStringLiteral("две\nстроки"), QString()},
        {QString(), QString()},
    };
    for (const auto& c : cases) {
        ArchiveParams written = Params(QStringLiteral("25000"));
        written.comment = c.comment;
        written.dc = QStringLiteral("0.5");
        ArchiveParams read;
        // Formats and parses in memory, with no file between. The other fields are checked for
        // each comment, because a bad comment would harm those that follow it.
        ParseArchiveParams(read, FormatArchiveParams(written));
        EXPECT_EQ(read.comment, c.read) << c.comment.toStdString();
        EXPECT_EQ(read.frequency, QStringLiteral("25000"));
        EXPECT_EQ(read.format, QStringLiteral("f2"));
        EXPECT_EQ(read.start, QStringLiteral("12.5"));
        EXPECT_EQ(read.dc, QStringLiteral("0.5"));
    }
    // Each forbidden character, the tab included, becomes one underscore, while blanks at the ends
    // and the final dot are dropped. A name of dots alone yields "_" rather than an empty name.
    EXPECT_EQ(ArchiveFileName(QStringLiteral(" a/b\\c:d*e?f\"g<h>i|j\tk. ")), QStringLiteral("a_b_c_d_e_f_g_h_i_j_k"));
    EXPECT_EQ(ArchiveFileName(QStringLiteral("..")), QStringLiteral("_"));
}

TEST_F(SignalArchiveTest, AFullDiskIsReportedAndLeavesNoParameterFile) {
    // A Linux device that can be opened but fails each write as if the disk were full.
    if (!QFileInfo::exists(QStringLiteral("/dev/full"))) GTEST_SKIP() << "no /dev/full here";
    const QString path = Path(QStringLiteral("full.ana"));
    // The link puts the device at the archive's path, so Open() succeeds and the first write is
    // what fails.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), path));
    ArchiveWriter writer;
    ASSERT_TRUE(writer.Open(path));
    const std::vector<float> samples(100, 1.0f);
    QString error;
    // Even 100 samples, 400 bytes, must fail here and not sit in a buffer until Finish(). The
    // count stays 0 because nothing was stored.
    EXPECT_FALSE(writer.Append(samples, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(writer.SampleCount(), 0);
    EXPECT_FALSE(writer.Append(samples));  // a file that failed takes nothing more
    EXPECT_FALSE(writer.Finish(Params(QStringLiteral("1000")), &error));
    // Only the parameter file is looked for, since the sample path is the link made above.
    EXPECT_FALSE(QFileInfo::exists(ArchiveParamsPath(path)));
}

TEST_F(SignalArchiveTest, AFolderThatCannotHoldTheFileIsReported) {
    // A plain file where the path below needs a folder, so the open fails whatever rights the user
    // has.
    QFile blocker(Path(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ArchiveWriter writer;
    QString error;
    EXPECT_FALSE(writer.Open(Path(QStringLiteral("file/a.ana")), &error));
    EXPECT_FALSE(error.isEmpty());
    // A writer whose Open() failed must refuse both calls rather than write nowhere and report
    // success.
    EXPECT_FALSE(writer.Append(std::vector<float>(4, 1.0f)));
    EXPECT_FALSE(writer.Finish(Params(QStringLiteral("1000"))));
}

TEST_F(SignalArchiveTest, TheReaderRefusesWhatIsNoFloatArchive) {
    // Writes a pair of files and returns the sample file's path. Both QFile objects close on
    // return, so the contents are on disk before the reader opens them.
    const auto write = [&](const QString& name, const QByteArray& samples, const QString& params) {
        QFile ana(Path(name + QStringLiteral(".ana"))), anp(Path(name + QStringLiteral(".anp")));
        EXPECT_TRUE(ana.open(QIODevice::WriteOnly) && anp.open(QIODevice::WriteOnly));
        ana.write(samples);
        // Enough for the plain ASCII texts used here; letters outside Latin-1 would be lost.
        anp.write(params.toLatin1());
        return ana.fileName();
    };
    // Room for exactly two floats, so the cases that use it can only be refused for their
    // parameters.
    const QByteArray eight(8, '\0');
    // One flaw per case: 3 bytes are no whole number of floats, the format is not f2, the rate is
    // zero, FRQ is followed by one blank instead of two, or the parameter text is empty.
    const struct {
        const char* name;
        QByteArray samples;
        QString params;
    } cases[] = {
        {"short", QByteArray(3, '\0'), QStringLiteral("COMMENT\nFRQ  100\nFORMAT f2\n")},
        {"format", eight, QStringLiteral("COMMENT\nFRQ  100\nFORMAT f4\n")},
        {"rate", eight, QStringLiteral("COMMENT\nFRQ  0\nFORMAT f2\n")},
        {"blanks", eight, QStringLiteral("COMMENT\nFRQ 100\nFORMAT f2\n")},
        {"none", eight, QString()},
    };
    for (const auto& c : cases) {
        ArchiveReader reader;
        QString error;
        EXPECT_FALSE(reader.Open(write(QString::fromUtf8(c.name), c.samples, c.params), &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
    ArchiveReader reader;
    // The counterpart to the refusals: the same eight bytes open once the parameters are right,
    // and 8 / 4 gives 2 samples. It differs from the "blanks" case by a single space.
    EXPECT_TRUE(reader.Open(write(QStringLiteral("good"), eight, QStringLiteral("COMMENT\nFRQ  100\nFORMAT f2\n"))));
    EXPECT_EQ(reader.SampleCount(), 2);
}

}  // namespace
