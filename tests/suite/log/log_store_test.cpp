// The event log's store: records round trip in UTF-8 as one line each, times follow the clock, the file never grows
// beyond its bound and keeps the newest records, a line cut off by a crash is passed over, and writers on several
// threads neither interleave nor reuse a number.
#include "suite/log/log_store.h"

#include "platform/window/clock.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace {

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class LogStoreTest : public testing::Test {
protected:
    void SetUp() override { tv::Clock::SetManual(true); }
    void TearDown() override { tv::Clock::SetManual(false); }

    QString File(const char* name) const { return folder_.path() + QStringLiteral("/log/") + name; }

    QTemporaryDir folder_;
};

TEST_F(LogStoreTest, RecordsRoundTripAsOneLineEach) {
    tv::LogStore store(File("events.log"));
    const QString texts[] = {
        QStringLiteral("Невозможно создать ActiveX компонент JovPath.ocx"),
        QStringLiteral("две строки\nв одной записи\r\nи ещё"),
        QStringLiteral("поля\tчерез\tтабуляцию"),
        QStringLiteral("C:\\Morvik\\new\\table \\n \\"),  // backslashes that look like escapes
        QString(),
        QStringLiteral("😀 вне основной плоскости"),
    };
    const std::int32_t types[] = {1, 2, 4, 0, 1, 4};
    const std::uint32_t flags[] = {0xC0020008, 0xC002000C, 0x000200D8, 0, 0xFFFFFFFF, 1};
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(
            store.Append(types[i], flags[i], i % 2 ? QStringLiteral("JOV") : QStringLiteral("Талвейн\t1"), texts[i]),
            std::uint64_t(i + 1));
    }

    const std::vector<tv::LogRecord> records = store.Records();
    ASSERT_EQ(records.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(records[i].number, std::uint64_t(i + 1));
        EXPECT_EQ(records[i].type, types[i]);
        EXPECT_EQ(records[i].flags, flags[i]);
        EXPECT_EQ(records[i].source, i % 2 ? QStringLiteral("JOV") : QStringLiteral("Талвейн\t1"));
        EXPECT_EQ(records[i].text, texts[i]) << i;
    }
    const QByteArray bytes = ReadBytes(store.Path());
    EXPECT_EQ(bytes.count('\n'), 6);
    EXPECT_FALSE(bytes.contains('\r'));
    EXPECT_TRUE(bytes.contains(QStringLiteral("Невозможно создать").toUtf8()));  // plain UTF-8, not escaped
    EXPECT_EQ(tv::LogStore(store.Path()).Records(), records);                    // another reader sees the same
}

TEST_F(LogStoreTest, RecordsCarryTheClocksWallTimeInUtc) {
    tv::LogStore store(File("events.log"));
    const QDateTime first = tv::Clock::WallNow();
    ASSERT_TRUE(store.Append(4, 0, {}, QStringLiteral("a")));
    tv::Clock::Advance(90'061'250);  // a day, an hour, a minute, a second and a quarter
    ASSERT_TRUE(store.Append(4, 0, {}, QStringLiteral("b")));

    const std::vector<tv::LogRecord> records = store.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].time.toMSecsSinceEpoch(), first.toMSecsSinceEpoch());
    EXPECT_EQ(records[0].time.timeSpec(), Qt::UTC);
    EXPECT_EQ(records[1].time.toMSecsSinceEpoch() - records[0].time.toMSecsSinceEpoch(), 90'061'250);
}

TEST_F(LogStoreTest, StaysWithinItsBoundAndKeepsTheNewestRecords) {
    constexpr qint64 kBound = 1024;
    tv::LogStore store(File("bounded.log"), kBound);
    std::uint64_t last = 0;
    for (int i = 1; i <= 300; ++i) {
        last = store.Append(1, 0xC0020008, QStringLiteral("JOV"), QStringLiteral("запись номер %1").arg(i)).value();
        ASSERT_LE(QFile(store.Path()).size(), kBound) << "after record " << i;
    }
    EXPECT_EQ(last, 300u);  // numbers go on across the trims

    const std::vector<tv::LogRecord> records = store.Records();
    ASSERT_GT(records.size(), 5u);
    EXPECT_GT(records.front().number, 1u);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::uint64_t number = 300 - (records.size() - 1 - i);
        EXPECT_EQ(records[i].number, number);
        EXPECT_EQ(records[i].text, QStringLiteral("запись номер %1").arg(number));
    }
}

TEST_F(LogStoreTest, TextLongerThanHalfTheBoundIsCutToFit) {
    constexpr qint64 kBound = 512;
    tv::LogStore store(File("bounded.log"), kBound);
    ASSERT_TRUE(store.Append(4, 0, {}, QStringLiteral("до")));
    const QString longText = QString(1000, QChar(u'ж'));
    ASSERT_TRUE(store.Append(1, 0, {}, longText));
    EXPECT_LE(QFile(store.Path()).size(), kBound);

    const std::vector<tv::LogRecord> records = store.Records();
    ASSERT_FALSE(records.empty());
    const QString& cut = records.back().text;
    EXPECT_TRUE(cut.endsWith(u'…'));
    EXPECT_GT(cut.size(), 50);
    EXPECT_TRUE(longText.startsWith(cut.chopped(1)));
}

TEST_F(LogStoreTest, LineCutOffByACrashIsPassedOverAndNumbersGoOn) {
    const QString path = File("crashed.log");
    tv::LogStore first(path);
    ASSERT_TRUE(first.Append(1, 0, {}, QStringLiteral("до сбоя")));
    {
        // Another writer adds a record numbered 41, then stops in the middle of the next line.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("41\t2024-05-01T10:00:00.000Z\t4\t000200D8\tJOV\tчужая запись\n42\t2024-05-01T10:00:01.0");
    }
    tv::LogStore store(path);
    EXPECT_EQ(store.Append(4, 0, {}, QStringLiteral("после сбоя")), 42u);  // the cut-off record never was

    const std::vector<tv::LogRecord> records = store.Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].text, QStringLiteral("чужая запись"));
    EXPECT_EQ(records[2].text, QStringLiteral("после сбоя"));
}

TEST_F(LogStoreTest, WritersOnSeveralThreadsNeitherInterleaveNorReuseNumbers) {
    const QString path = File("threads.log");
    constexpr int kThreads = 4, kEach = 200;
    {
        std::vector<std::jthread> writers;
        writers.reserve(kThreads);
        for (int t = 0; t < kThreads; ++t) {
            writers.emplace_back([&path, t] {
                tv::LogStore store(path, qint64{16} * 1024);  // small enough to trim while the others append
                for (int i = 0; i < kEach; ++i)
                    EXPECT_TRUE(store.Append(t, i, QStringLiteral("поток"), QString(30, u'ы')));
            });
        }
    }
    const std::vector<tv::LogRecord> records = tv::LogStore(path).Records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(ReadBytes(path).count('\n'), qsizetype(records.size()));  // every line is a whole record
    EXPECT_EQ(records.back().number, std::uint64_t(kThreads * kEach));
    for (std::size_t i = 1; i < records.size(); ++i)
        EXPECT_EQ(records[i].number, records[i - 1].number + 1);
}

// A reader goes on from the line of the last record it saw: the lines before it are not read again, so a record
// there numbered above the mark (written by hand here) is not given. A position whose record is gone (the oldest
// half dropped) falls back to the whole file, numbers deciding.
TEST_F(LogStoreTest, ReadingGoesOnFromTheLastRecordsLine) {
    const QString path = File("reader.log");
    {
        tv::LogStore hand(path);
        ASSERT_TRUE(hand.Append(1, 0, {}, QStringLiteral("первая")));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("90\t2024-05-01T10:00:00.000Z\t1\t00000000\tJOV\tпозже по номеру\n");
        file.write("7\t2024-05-01T10:00:01.000Z\t1\t00000000\tJOV\tметка\n");
    }
    tv::LogStore store(path);
    tv::LogPosition at = store.End();
    EXPECT_EQ(at.number, 7u);
    EXPECT_EQ(at.offset, ReadBytes(path).indexOf("7\t"));
    ASSERT_EQ(store.Append(1, 0, {}, QStringLiteral("новая")), 91u);
    std::uint64_t newest = 0;
    std::vector<tv::LogRecord> records = store.RecordsAfter(at, &newest);
    ASSERT_EQ(records.size(), 1u) << "record 90 lies before the mark's line";
    EXPECT_EQ(records[0].text, QStringLiteral("новая"));
    EXPECT_EQ(newest, 91u);
    EXPECT_EQ(at.number, 91u);
    EXPECT_TRUE(store.RecordsAfter(at).empty()) << "each record once";

    // The file trimmed: the mark's line is gone, so the whole file is read once and numbers decide.
    tv::LogStore small(path, 1024);
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(small.Append(1, 0, {}, QStringLiteral("запись %1").arg(i)));
    records = store.RecordsAfter(at, &newest);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().text, QStringLiteral("запись 39"));
    EXPECT_GT(records.front().number, 91u);
    EXPECT_EQ(at.number, newest);
    EXPECT_EQ(at.offset, ReadBytes(path).lastIndexOf("\n", -2) + 1);

    // The end of a file whose last record is longer than the first piece read back, after a line cut off.
    const QString longer = File("long.log");
    tv::LogStore big(longer);
    ASSERT_TRUE(big.Append(1, 0, {}, QStringLiteral("короткая")));
    ASSERT_TRUE(big.Append(1, 0, {}, QString(20000, u'ж')));
    {
        QFile file(longer);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("3\t2024-05-01T10:00:0");
    }
    EXPECT_EQ(big.End().number, 2u);
    EXPECT_EQ(big.End().offset, ReadBytes(longer).indexOf("\n") + 1);
    EXPECT_EQ(tv::LogStore(File("empty.log")).End().offset, -1) << "no file";
}

}  // namespace
