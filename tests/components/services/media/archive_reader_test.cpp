// The signal-archive reader: its keys and moments alone, then slices of archives made here, through the component.
#include "components/services/JOVBinaryArray/archive_slice.h"
#include "suite/archive/signal_archive.h"
#include "suite/log/log_store.h"
#include "tests/support/rig.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <ctime>

namespace services_test {
namespace {

using jov::services::ArchiveKeys;
using jov::services::ParseDateTime;
using jov::services::ReadArchiveKeys;
using jov::services::SampleFormat;

// The local moment as the C library makes it, daylight saving decided by the system.
std::int64_t LocalMoment(int year, int month, int day, int hour, int minute, int second) {
    // mktime takes these fields as local time in the process's own zone, with years counted from
    // 1900 and months from 0: 31.12.2015 goes in as tm_year 115 and tm_mon 11.
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // The zero left by t{} would claim standard time, and in a zone with summer time a moment such
    // as 01.07.2024 would come out an hour off.
    t.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&t));
}

// A parameter file of the suite's own layout: the date, the time of day and the keys given, padded to 16 lines.
QByteArray ParamText(const QString& format, double frequency, const QString& date = u"31.12.2015"_qs,
                     const QString& start = u"12:34:56.500"_qs, const QString& more = {}) {
    // Seventeen significant digits bring any double back exactly, so a test may compare the period
    // read with 1.0 / frequency. The extra keys must end in their own line break, since the
    // padding is appended straight after them.
    QString text = u"COMMENT\r\nDATE "_qs + date + u"\r\nSTART "_qs + start + u"\r\nFORMAT "_qs + format +
                   u"\r\nFRQ "_qs + QString::number(frequency, 'g', 17) + u"\r\n"_qs + more;
    // The fixed part has five lines, so without extra keys eleven CHANNEL lines follow. Tests that
    // need a file too short for its keys cut the text at the first of them.
    while (text.count(u'\n') < 16)
        text += u"CHANNEL 1\r\n"_qs;
    return text.toLatin1();
}

TEST(ArchiveSliceTest, MomentsAreReadByPositionAndCheckedAsACalendar) {
    // The fraction is dropped, not rounded: 56.789 s gives second 56.
    EXPECT_EQ(ParseDateTime(u"31.12.2015"_qs, u"12:34:56.789"_qs), LocalMoment(2015, 12, 31, 12, 34, 56));
    // Blanks and a line break around either field do no harm. The July date also takes the summer
    // side of a zone that has daylight saving.
    EXPECT_EQ(ParseDateTime(u" 01.07.2024\r\n"_qs, u"00:00:05.000 "_qs), LocalMoment(2024, 7, 1, 0, 0, 5));
    struct Bad {
        const char16_t* date;
        const char16_t* time;
    };
    // Each row but the last spoils one field, and the last leaves both empty. Leaning on mktime
    // would not do for the days: it carries 31.02.2015 over into 3 March instead of refusing it.
    for (const Bad& bad :
         {Bad{u"31.12.1899", u"12:00:00.000"}, Bad{u"01.13.2015", u"12:00:00.000"}, Bad{u"00.12.2015", u"12:00:00.000"},
          Bad{u"31.02.2015", u"12:00:00.000"}, Bad{u"01.12.2015", u"24:00:00.000"}, Bad{u"01.12.2015", u"12:60:00.000"},
          Bad{u"01.12.2015", u"12:00:60.000"}, Bad{u"", u""}})
        EXPECT_FALSE(ParseDateTime(QString::fromUtf16(bad.date), QString::fromUtf16(bad.time)))
            << QString::fromUtf16(bad.date).toStdString() << " " << QString::fromUtf16(bad.time).toStdString();
}

TEST(ArchiveSliceTest, KeysAreFoundAnywhereInTheirLines) {
    const ArchiveKeys keys =
        ReadArchiveKeys(ParamText(u"i2"_qs, 250, u"31.12.2015"_qs, u"12:34:56.500"_qs,
                                  u"ABSVOLT 6\r\nGAIN 0\r\nSENSE 2\r\nAMPL 1.5\r\nDC -0.25\r\n"_qs));
    EXPECT_EQ(keys.format, SampleFormat::Int32);
    EXPECT_DOUBLE_EQ(keys.period, 1.0 / 250);
    // The scale is ABSVOLT divided by GAIN, SENSE and AMPL in turn, here 2.
    EXPECT_DOUBLE_EQ(keys.Scale(), 6.0 / 1 / 2 / 1.5);  // a gain of 0 counts as 1
    EXPECT_DOUBLE_EQ(keys.offset, -0.25);
    EXPECT_EQ(jov::services::ArchiveStart(keys), LocalMoment(2015, 12, 31, 12, 34, 56));
    // Only the names ending in 2 give 32-bit samples here; a bare f and the unknown x both fall
    // back to 16-bit integers.
    const struct {
        const char16_t* format;
        SampleFormat expected;
    } formats[] = {{u"i", SampleFormat::Int16},
                   {u"i2", SampleFormat::Int32},
                   {u"f", SampleFormat::Int16},
                   {u"f2", SampleFormat::Float32},
                   {u"x", SampleFormat::Int16}};
    for (const auto& f : formats)
        EXPECT_EQ(ReadArchiveKeys(ParamText(QString::fromUtf16(f.format), 1)).format, f.expected)
            << QString::fromUtf16(f.format).toStdString();
    // Thirteen lines are no parameter file, whatever they hold.
    QByteArray short13 = ParamText(u"f2"_qs, 1000);
    // Cutting at the first CHANNEL leaves the five heading lines, and eight lines of X then bring
    // the count to 13.
    short13.truncate(short13.indexOf("CHANNEL"));
    while (short13.count('\n') < 13)
        short13 += "X\r\n";
    EXPECT_EQ(short13.count('\n'), 13);
    const ArchiveKeys none = ReadArchiveKeys(short13);
    // The text does hold FORMAT f2, FRQ 1000 and a date, so these defaults show that the line
    // count alone made the reader pass over them.
    EXPECT_EQ(none.format, SampleFormat::Int16);
    EXPECT_EQ(none.period, 0);
    EXPECT_TRUE(none.date.isEmpty());
}

// A preamble or a period so large that the archive would begin or end beyond any calendar gives no moments to
// compare: the slice is refused for the key that is wrong.
TEST(ArchiveSliceTest, APreambleOrPeriodBeyondAnyCalendarIsRefused) {
    ArchiveKeys keys;
    keys.date = u"29.12.2026 01:38:26"_qs;
    // The preamble is in seconds, and 1e23 of them exceed what a signed 64-bit count can hold
    // (about 9.2e18), so there is no start to return.
    keys.preamble = 1e23;
    EXPECT_FALSE(jov::services::ArchiveStart(keys));
    keys.preamble = 12.3;
    // The preamble is taken off the moment in DATE: 26 - 12.3 = 13.7 s, cut down to second 13.
    EXPECT_EQ(jov::services::ArchiveStart(keys), LocalMoment(2026, 12, 29, 1, 38, 13));

    QTemporaryDir dir;
    const QByteArray samples(400, '\0');
    // Each row has one impossible key and leaves the other usable, so the failure text shows which
    // was blamed. A rate of 1e-300 Hz is above zero, yet its period of 1e300 s fits no calendar.
    const struct {
        QByteArray params;
        const char* failure;
    } cases[] = {
        {ParamText(u"f2"_qs, 100, u"29.12.2026 01:38:26"_qs, {}, u"TMI 1e23\r\n"_qs), "нет начала архива"},
        {ParamText(u"f2"_qs, 1e-300, u"29.12.2026 01:38:26"_qs, {}, u"TMI 1\r\n"_qs), "нет частоты отсчётов"},
    };
    for (const auto& c : cases) {
        QFile anp(dir.filePath(u"sig0001.anp"_qs)), ana(dir.filePath(u"sig0001.ana"_qs));
        ASSERT_TRUE(anp.open(QIODevice::WriteOnly) && ana.open(QIODevice::WriteOnly));
        anp.write(c.params);
        ana.write(samples);
        // The slice reader opens the files by name, so what QFile still buffers has to be written
        // out first.
        anp.close();
        ana.close();
        std::vector<float> x(10), y(10);
        const auto slice =
            jov::services::ReadArchiveSlice({dir.path(), 1, u"29.12.2026"_qs, u"01:38:26"_qs, 0.5f}, y, x);
        EXPECT_FALSE(slice.count) << c.failure;
        EXPECT_TRUE(slice.failure.contains(QString::fromUtf8(c.failure))) << slice.failure.toStdString();
    }
}

// Runs the component against a temporary folder. Write lays down a signal's two files, Reader
// makes an instance with folder, date, time and interval on pins 1 to 4, and Pulse triggers a read
// through pin 5. The values then come out on pin 6 and their times on pin 7.
class ArchiveReaderTest : public ::testing::Test {
protected:
    // Signal 1 of the folder: the parameter text and the samples' bytes.
    void Write(const QByteArray& params, const QByteArray& samples, int number = 1) {
        // The number is padded to four digits: signal 1 is sig0001.anp with sig0001.ana.
        const QString name = dir_.path() + QString::asprintf("/sig%04d", number);
        QFile anp(name + u".anp"_qs), ana(name + u".ana"_qs);
        ASSERT_TRUE(anp.open(QIODevice::WriteOnly) && ana.open(QIODevice::WriteOnly));
        // Both files are flushed and closed as Write returns, so a pulse sent afterwards finds
        // them complete. Opening for writing empties an older pair, which lets a test replace its
        // archive between pulses.
        anp.write(params);
        ana.write(samples);
    }
    // Callers name T themselves, because it cannot be deduced from a lambda; once it is given, a
    // lambda without captures converts to the function pointer.
    template <class T>
    static QByteArray Samples(int count, T (*value)(int)) {
        // The bytes are little-endian whatever the host. Floats are passed as the quint32 holding
        // their bits, so they take the same path as integers.
        QByteArray bytes(count * static_cast<int>(sizeof(T)), '\0');
        for (int i = 0; i < count; ++i)
            qToLittleEndian(value(i), bytes.data() + i * sizeof(T));
        return bytes;
    }
    rig::Instance& Reader(const QString& date = u"31.12.2015"_qs, const QString& time = u"12:34:56"_qs,
                          float interval = 1) {
        rig::Instance& r = rig_.Make(u"JOV.BinaryArray.1");
        r.SendText(1, dir_.path());
        r.SendText(2, date);
        r.SendText(3, time);
        r.Send(4, interval);
        return r;
    }
    // A pulse while running, and the read's hand-over.
    void Pulse(rig::Instance& r) {
        // Forgetting earlier output lets a test that pulses one instance repeatedly still expect
        // exactly one array each time.
        r.ClearSent();
        r.SendInt(5, 1);
        rig_.Wait(10);
    }
    // The log is the default one, shared with other tests, so a record counts only if it also
    // names this test's temporary folder.
    bool Logged(const QString& words) const {
        for (const tv::LogRecord& record : tv::LogStore(tv::LogStore::DefaultPath()).Records())
            if (record.text.contains(words) && record.text.contains(dir_.path())) return true;
        return false;
    }

    // Members go in reverse order: the rig and its instances end before the folder they read from
    // is removed.
    QTemporaryDir dir_;
    rig::Rig rig_;
};

// Multiples of one half are exact in a float at these sizes, so whole slices can be compared with
// ==.
float Ramp(int i) {
    return 0.5f * static_cast<float>(i);
}

TEST_F(ArchiveReaderTest, ASecondOfFloatsAtAThousandHertz) {
    Write(ParamText(u"f2"_qs, 1000, u"31.12.2015"_qs, u"12:34:56.500"_qs, u"DC 2\r\n"_qs),
          Samples<quint32>(3000, [](int i) { return std::bit_cast<quint32>(Ramp(i)); }));
    rig::Instance& r = Reader(u"31.12.2015"_qs, u"12:34:57"_qs);
    r.SendInt(5, 1);  // stopped: nothing
    rig_.Wait(10);
    EXPECT_TRUE(r.SentOn(6).empty());
    rig_.Run(true);
    r.SendInt(5, 0);
    rig_.Wait(10);
    EXPECT_TRUE(r.SentOn(6).empty());
    Pulse(r);
    ASSERT_EQ(r.SentOn(6).size(), 1u);
    ASSERT_EQ(r.SentOn(7).size(), 1u);
    EXPECT_EQ(r.Last(6)->kind, jov::kind::kFloatArray);
    EXPECT_EQ(r.Last(7)->kind, jov::kind::kFloatArray);
    const std::vector<float> y = r.Last(6)->Floats(), x = r.Last(7)->Floats();
    ASSERT_EQ(y.size(), 1000u);
    ASSERT_EQ(x.size(), 1000u);
    // START 12:34:56.500 counts from 12:34:56, so 12:34:57 is sample 1000; DC is added to float samples.
    for (int i : {0, 1, 999}) {
        // For i = 0 this is 2 + 0.5 * 1000 = 502. The times on pin 7 count from the start of the
        // slice, not of the archive.
        EXPECT_FLOAT_EQ(y[i], 2.0f + Ramp(1000 + i)) << i;
        EXPECT_FLOAT_EQ(x[i], static_cast<float>(i / 1000.0)) << i;
    }
}

// The byte position is the nearest whole sample of the start: at 3 Hz one second is exactly sample 3.
TEST_F(ArchiveReaderTest, TheStartFallsOnAWholeSampleAtARateOfNoExactPeriod) {
    // One third has no exact double, so a position cut down instead of rounded could land a sample
    // early or inside a sample's four bytes.
    Write(ParamText(u"f2"_qs, 3), Samples<quint32>(30, [](int i) { return std::bit_cast<quint32>(Ramp(i)); }));
    rig::Instance& r = Reader(u"31.12.2015"_qs, u"12:34:57"_qs, 2);
    rig_.Run(true);
    Pulse(r);
    ASSERT_EQ(r.SentOn(6).size(), 1u);
    EXPECT_EQ(r.Last(6)->Floats(), (std::vector<float>{Ramp(3), Ramp(4), Ramp(5), Ramp(6), Ramp(7), Ramp(8)}));
}

TEST_F(ArchiveReaderTest, IntegerSamplesAreRawAtSixteenBitsAndScaledAtThirtyTwo) {
    const QString keys = u"ABSVOLT 3\r\nGAIN 2\r\nSENSE 0\r\nAMPL 0.5\r\nDC 1\r\n"_qs;
    Write(ParamText(u"i"_qs, 4, u"31.12.2015"_qs, u"12:34:56.000"_qs, keys),
          Samples<qint16>(8, [](int i) { return static_cast<qint16>(-1000 * i); }));
    rig::Instance& r = Reader(u"31.12.2015"_qs, u"12:34:56"_qs);
    rig_.Run(true);
    Pulse(r);
    ASSERT_EQ(r.SentOn(6).size(), 1u);
    // The same keys would give a scale of 3 and an offset of 1, and neither touches 16-bit
    // samples.
    EXPECT_EQ(r.Last(6)->Floats(), (std::vector<float>{0, -1000, -2000, -3000}));
    Write(ParamText(u"i2"_qs, 4, u"31.12.2015"_qs, u"12:34:56.000"_qs, keys),
          Samples<qint32>(8, [](int i) { return static_cast<qint32>(100000 * i - 7); }));
    // The same running instance gets the new files, so each pulse must read the archive afresh.
    Pulse(r);
    ASSERT_EQ(r.SentOn(6).size(), 1u);
    // scale = 3 / 2 / 1 / 0.5 = 3
    std::vector<float> expected;
    // For i = 1 this is 99993 * 3 + 1 = 299980, worked out in double and narrowed last.
    for (int i = 0; i < 4; ++i)
        expected.push_back(static_cast<float>((100000.0 * i - 7) * 3 + 1));
    EXPECT_EQ(r.Last(6)->Floats(), expected);
}

// 2.5 Hz and 5 samples end the file at 2 s; a slice from 1 s starts at sample 3 and keeps only the whole samples.
TEST_F(ArchiveReaderTest, ASliceRunningIntoTheEndOfATruncatedFileStopsAtItsLastWholeSample) {
    QByteArray samples = Samples<quint32>(5, [](int i) { return std::bit_cast<quint32>(Ramp(i)); });
    // Two stray bytes make 22 in all, half of a sixth sample, which must not appear in the slice.
    samples += "\x01\x02";
    Write(ParamText(u"f2"_qs, 2.5), samples);
    rig::Instance& r = Reader(u"31.12.2015"_qs, u"12:34:57"_qs);
    rig_.Run(true);
    Pulse(r);
    ASSERT_EQ(r.SentOn(6).size(), 1u);
    EXPECT_EQ(r.Last(6)->Floats(), (std::vector<float>{Ramp(3), Ramp(4)}));
}

TEST_F(ArchiveReaderTest, SlicesOutsideTheArchiveOrTooLongSendNothingAndAreRecorded) {
    // At 1000 Hz these samples last 5 s, from 12:34:56 to 12:35:01. The second request below would
    // end at 12:35:01.5.
    Write(ParamText(u"f2"_qs, 1000), Samples<quint32>(5000, [](int i) { return std::bit_cast<quint32>(Ramp(i)); }));
    struct Request {
        const char16_t* time;
        float interval;
    };
    // Before the start; ending after the end (56 + 5 s); 500,000 samples.
    for (const Request& q : {Request{u"12:34:55", 1}, Request{u"12:34:59", 2.5f}, Request{u"12:34:56", 500}}) {
        rig::Instance& r = Reader(u"31.12.2015"_qs, QString::fromUtf16(q.time), q.interval);
        rig_.Run(true);
        Pulse(r);
        rig_.Run(false);
        EXPECT_TRUE(r.SentOn(6).empty()) << QString::fromUtf16(q.time).toStdString();
        EXPECT_TRUE(r.SentOn(7).empty());
    }
    EXPECT_TRUE(Logged(u"интервал вне архива"_qs));
    // The last whole second still reads.
    rig::Instance& r = Reader(u"31.12.2015"_qs, u"12:34:59"_qs, 2);
    rig_.Run(true);
    Pulse(r);
    ASSERT_EQ(r.SentOn(6).size(), 1u);
    // 12:34:59 plus 2 s ends exactly with the archive, so the end itself is still within bounds.
    EXPECT_EQ(r.Last(6)->Floats().size(), 2000u);
}

TEST_F(ArchiveReaderTest, MissingOrDamagedFilesSendNothingAndAreRecorded) {
    rig::Instance& r = Reader();
    rig_.Run(true);
    Pulse(r);  // no files at all
    EXPECT_TRUE(r.SentOn(6).empty());
    EXPECT_TRUE(Logged(u"sig0001.anp"_qs));
    // Thirteen lines: no keys, so no start.
    QByteArray params = ParamText(u"f2"_qs, 1000);
    params.truncate(params.indexOf("CHANNEL"));
    Write(params, Samples<quint32>(5000, [](int i) { return std::bit_cast<quint32>(Ramp(i)); }));
    Pulse(r);
    EXPECT_TRUE(r.SentOn(6).empty());
    EXPECT_TRUE(Logged(u"нет начала архива"_qs));
    // An empty request (no interval) does nothing at all.
    Write(ParamText(u"f2"_qs, 1000), Samples<quint32>(5000, [](int i) { return std::bit_cast<quint32>(Ramp(i)); }));
    // Good files are in place by now, so only the zero interval can be what keeps the pulse from
    // sending.
    r.Send(4, 0.0f);
    Pulse(r);
    EXPECT_TRUE(r.SentOn(6).empty());
}

// An archive as the recorder writes it: the switch-on moment in DATE and the preamble before it in TMI.
TEST_F(ArchiveReaderTest, ReadsTheRecordersArchive) {
    tv::archive::ArchiveWriter writer;
    ASSERT_TRUE(writer.Open(dir_.path() + u"/sig0007.ana"_qs));
    std::vector<float> samples(400);
    for (int i = 0; i < 400; ++i)
        samples[i] = Ramp(i);
    ASSERT_TRUE(writer.Append(samples));
    // Although AMPL is 199.5, the largest sample, the values are expected back unchanged: float
    // samples are not scaled.
    tv::archive::ArchiveParams p;
    p.gain = p.absoluteVolts = p.sense = p.reference = u"1"_qs;
    p.frequency = u"100"_qs;
    p.tmi = u"1"_qs;
    p.format = u"f2"_qs;
    p.start = u"12.3"_qs;
    p.date = u"29.12.2026 01:38:26"_qs;
    p.amplitude = u"199.5"_qs;
    p.dc = u"0"_qs;
    ASSERT_TRUE(writer.Finish(p));
    rig::Instance& r = Reader(u"29.12.2026"_qs, u"01:38:27"_qs, 0.5f);
    // Number selects the file pair; left at its default of 1, the reader would look for sig0001.
    r.Set(u"Number", std::int32_t{7});
    rig_.Run(true);
    Pulse(r);
    ASSERT_EQ(r.SentOn(6).size(), 1u);
    const std::vector<float> y = r.Last(6)->Floats();
    ASSERT_EQ(y.size(), 50u);
    // TMI 1 puts sample 0 at 01:38:25, so 01:38:27 is 2 s in, which is sample 200 at 100 Hz.
    EXPECT_FLOAT_EQ(y[0], Ramp(200));  // the first sample is one second before the switch-on at 01:38:26
    EXPECT_FLOAT_EQ(y[49], Ramp(249));
}

TEST_F(ArchiveReaderTest, SettersKeepTheirBoundsAndTheSettingsAreKept) {
    rig::Instance& r = rig_.Make(u"JOV.BinaryArray.1");
    EXPECT_EQ(r.Get(u"Number")->ToInt32(), 1);
    EXPECT_FLOAT_EQ(r.Get(u"Interval")->ToFloat().value_or(-1), 1.0f);
    r.Set(u"Number", std::int32_t{-3});
    EXPECT_EQ(r.Get(u"Number")->ToInt32(), 1);
    // A negative interval becomes 0, the empty request that sends nothing.
    r.Set(u"Interval", -2.0f);
    EXPECT_FLOAT_EQ(r.Get(u"Interval")->ToFloat().value_or(-1), 0.0f);
    // These values all differ from what the instance held before, so a setting lost in saving
    // would show up in the opened copy.
    r.Set(u"Directory", u"/data/архив"_qs);
    r.Set(u"Number", std::int32_t{12});
    r.Set(u"Date", u"01.02.2020"_qs);
    r.Set(u"Time", u"03:04:05"_qs);
    r.Set(u"Interval", 2.5f);
    rig::Instance& opened = rig_.SaveAndOpen(r);
    EXPECT_EQ(opened.Get(u"Directory")->ToText(), u"/data/архив"_qs);
    EXPECT_EQ(opened.Get(u"Number")->ToInt32(), 12);
    EXPECT_EQ(opened.Get(u"Date")->ToText(), u"01.02.2020"_qs);
    EXPECT_EQ(opened.Get(u"Time")->ToText(), u"03:04:05"_qs);
    EXPECT_FLOAT_EQ(opened.Get(u"Interval")->ToFloat().value_or(-1), 2.5f);
    const auto& pins = opened.Pins();
    ASSERT_EQ(pins.size(), 8u);
    // This list counts from 0 while sends count from 1: pins[5] is the output the other tests read
    // as pin 6.
    EXPECT_EQ(pins[5].type, jov::PinType::OUT_PARRAY);
    EXPECT_EQ(pins[7].type, jov::PinType::IN_MANAGE);
}

// A read still on its worker is joined when the component goes.
TEST_F(ArchiveReaderTest, DestroyingDuringAReadJoinsItsWorker) {
    Write(ParamText(u"f2"_qs, 1000), Samples<quint32>(5000, [](int i) { return std::bit_cast<quint32>(Ramp(i)); }));
    rig::Instance& r = Reader();
    rig_.Run(true);
    r.SendInt(5, 1);
    // No wait comes between the pulse and this call, so the read has not yet been handed over when
    // the component goes.
    rig_.Destroy(&r);
    // Anything the read had left queued gets its turn here, after the instance is gone; the test
    // passes by neither crashing nor hanging.
    rig_.Wait(10);
}

}  // namespace
}  // namespace services_test
