// Damaged WAV files, result files and the station detector's dumps, signal archives and their slices, leak-detection
// system descriptions, 3D models and the sensor configurator's descriptions, each opened by the reader that the
// components use.
// A reader may refuse a file or take part of it, but what it answers must hold: no element written past its count,
// nothing written on a refusal, every value within what the format can give, every index inside its list.
#include "tests/files/mutation.h"

#include "components/array/common/result_file.h"
#include "components/array/common/wave_file.h"
#include "components/detectors/common/lds_config.h"
#include "components/detectors/common/seismo/signal_arrays.h"
#include "components/model3d/common/model_3ds.h"
#include "components/sensors/JOV7xxxConfigurator/sensor_parser.h"
#include "components/services/JOVBinaryArray/archive_slice.h"
#include "components/services/JovSound/wave_sound.h"
#include "suite/archive/signal_archive.h"
#include "tests/components/model3d/model_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace files {
namespace {

// The mark has an exact float representation, so Check can compare with != and no tolerance.
constexpr float kUntouched = 12345.5f;
constexpr std::size_t kMostCapacity = 600000;  // above every reader's own limit

// Opening for writing truncates the file, so a short case keeps no tail of a longer one before it.
// The file closes on return, before a reader opens the same path.
bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened gives an empty array, the same answer as an empty file.
QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Two output buffers as a component holds them, filled with a mark so that writes past the answered count show.
class Buffers {
public:
    // A room of 0 to a little above the readers' limits, picked by the case.
    std::size_t Pick(std::mt19937_64& rng) {
        // A repeated entry is drawn more often: 1000 and the full capacity come up in two of eight
        // picks each, the others in one. No entry may exceed kMostCapacity, the size of the
        // vectors behind the spans.
        static constexpr std::size_t kRooms[] = {0, 1, 7, 1000, 1000, 499999, kMostCapacity, kMostCapacity};
        room_ = kRooms[rng() % std::size(kRooms)];
        // The refill has to come before each read, because the previous case left its values in
        // the same storage. Elements past the room keep old contents, which does no harm as Check
        // stops at the room.
        std::fill(x_.begin(), x_.begin() + static_cast<std::ptrdiff_t>(room_), kUntouched);
        std::fill(y_.begin(), y_.begin() + static_cast<std::ptrdiff_t>(room_), kUntouched);
        return room_;
    }
    // The span carries the picked room as its length, so a reader learns its capacity from it. The
    // storage is not reallocated, but the length is that of the latest Pick.
    std::span<float> X() { return {x_.data(), room_}; }
    std::span<float> Y() { return {y_.data(), room_}; }
    // What is wrong with the buffers after a read that answered `count` (nothing for a refusal).
    std::optional<std::string> Check(std::optional<std::size_t> count) const {
        // A refusal counts as zero elements, so the whole room must still hold the mark. With a
        // room of 7 and an answer of 3, elements 3 to 6 are examined.
        const std::size_t n = count.value_or(0);
        // This test comes first: a count above the room would skip the loop below and pass as
        // correct.
        if (n > room_) return "answered " + std::to_string(n) + " elements for a room of " + std::to_string(room_);
        for (std::size_t i = n; i < room_; ++i)
            if (x_[i] != kUntouched || y_[i] != kUntouched)
                return "element " + std::to_string(i) + " written past the answered " + std::to_string(n);
        return std::nullopt;
    }
    // The index is not checked here. Callers stay below a count that Check has accepted, which
    // keeps them inside the room.
    float XAt(std::size_t i) const { return x_[i]; }
    float YAt(std::size_t i) const { return y_[i]; }

private:
    // Allocated once at full capacity, so the many cases of a round reuse the memory. Until the
    // first Pick the room is 0 and both spans are empty.
    std::vector<float> x_ = std::vector<float>(kMostCapacity), y_ = std::vector<float>(kMostCapacity);
    std::size_t room_ = 0;
};

// GoogleTest builds a new fixture for each test, so tests share neither the directory nor the
// buffers, and the directory is removed together with the fixture.
class FileRounds : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
    // directory to write in.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    Buffers buffers;
};

// ---- WAV

QByteArray Le16(std::uint16_t v) {
    // The conversion takes the string's full length, so zero bytes inside a number are kept.
    return QByteArray::fromStdString(model_files::U16(v));
}
QByteArray Le32(std::uint32_t v) {
    return QByteArray::fromStdString(model_files::U32(v));
}

// A canonical PCM file: a tone on every channel, then whatever chunks follow the samples.
QByteArray Wave(std::uint16_t channels, std::uint16_t bits, std::uint32_t rate, int frames, const QByteArray& after) {
    // Samples are interleaved: all channels of one frame, then the next frame. Channel c makes c +
    // 1 periods in 50 frames, so the channels differ from one another. Widths other than 8, 16 and
    // 32 bits would add no samples.
    QByteArray data;
    for (int k = 0; k < frames; ++k) {
        for (int c = 0; c < channels; ++c) {
            const double s = std::sin(2 * std::numbers::pi * (c + 1) * k / 50.0) * 0.9;
            // 8-bit samples are unsigned around 128. With the tone held to 0.9 they stay between
            // 13 and 242, so the conversion cannot overflow.
            if (bits == 8) data += static_cast<char>(static_cast<std::uint8_t>(128 + 127 * s));
            // The step through the signed type is needed: converting a negative double straight to
            // an unsigned integer is undefined, while signed to unsigned wraps to the wanted bit
            // pattern.
            if (bits == 16) data += Le16(static_cast<std::uint16_t>(static_cast<std::int16_t>(32767 * s)));
            if (bits == 32) data += Le32(static_cast<std::uint32_t>(static_cast<std::int32_t>(2147483647.0 * s)));
        }
    }
    // Bytes in one frame over all channels: 2 channels of 16 bits give 4, 6 channels of 32 bits
    // give 24.
    const std::uint16_t align = static_cast<std::uint16_t>(channels * bits / 8);
    // This part is 36 bytes long, and with "RIFF" and its length in front the samples start at
    // byte 44. WaveLayout relies on these fixed offsets, so a field added here must be added there
    // too.
    const QByteArray format = QByteArray("WAVE") + "fmt " + Le32(16) + Le16(1) + Le16(channels) + Le32(rate) +
                              Le32(rate * align) + Le16(align) + Le16(bits) + "data" +
                              Le32(static_cast<std::uint32_t>(data.size()));
    // The RIFF length counts what follows its own field, which is the file size less 8. For 300
    // stereo frames of 16 bits that is 36 + 1200 = 1236 in a file of 1244 bytes.
    return "RIFF" + Le32(static_cast<std::uint32_t>(format.size() + data.size() + after.size())) + format + data +
           after;
}

// The header's fields as numbers; its three parts and four stretches of samples as pieces.
Layout WaveLayout(const QByteArray& bytes) {
    Layout layout;
    // Pairs of offset and width in bytes: the RIFF length, the format chunk's length, format tag,
    // channels, rate, bytes per second, frame size, bits, and the length of the samples.
    layout.numbers = {{4, 4}, {16, 4}, {20, 2}, {22, 2}, {24, 4}, {28, 4}, {32, 2}, {34, 2}, {40, 4}};
    // Pairs of begin and end, the end not included: the RIFF header, the format chunk, and the
    // header of the data chunk.
    layout.pieces = {{0, 12}, {12, 36}, {36, 44}};
    const std::size_t size = static_cast<std::size_t>(bytes.size());
    if (size > 44) {
        // Rounding up keeps the stretches to four at most, and with size above 44 the step is at
        // least 1, so the loop ends. A file of 1244 bytes is split at 44, 344, 644 and 944. Chunks
        // after the samples fall into these stretches as well.
        const std::size_t quarter = (size - 44 + 3) / 4;
        for (std::size_t at = 44; at < size; at += quarter)
            layout.pieces.push_back({at, std::min(at + quarter, size)});
    }
    return layout;
}

TEST_F(FileRounds, DamagedWaveFiles) {
    // An extra chunk placed after the samples, so that the reader also meets bytes in the file
    // that are not sound.
    const QByteArray list = "LIST" + Le32(14) + "INFOISFT" + Le32(2) + "x";
    std::vector<Sample> samples;
    for (const auto& [name, channels, bits, rate, frames, after] :
         std::vector<std::tuple<const char*, int, int, int, int, QByteArray>>{
             {"stereo 16-bit", 2, 16, 8000, 300, {}},
             {"mono 8-bit with a list after the samples", 1, 8, 11025, 400, list},
             {"six channels of 32 bits", 6, 32, 48000, 60, {}}})
        samples.push_back({name,
                           Wave(static_cast<std::uint16_t>(channels), static_cast<std::uint16_t>(bits),
                                static_cast<std::uint32_t>(rate), frames, after),
                           WaveLayout});
    const QString path = Path("case.wav");

    // The lambda answers nothing when the case held and a text saying what did not. Its returns
    // spell out the optional type because a lambda's deduced return type must be the same in all
    // of them.
    ExpectNoFailures(RunRound("wav", samples, [&](const Sample&, const QByteArray& bytes, std::mt19937_64& rng) {
        if (!WriteBytes(path, bytes)) return std::optional<std::string>("the case could not be written");
        // The returned room is not needed here, since the spans given to the reader carry it.
        buffers.Pick(rng);
        // Mostly the first channel; now and then any number, 0 and 7 never being one.
        const int channel = rng() % 4 == 0 ? static_cast<int>(rng() % 8) : 1;
        const std::optional<std::size_t> frames = jov::array::ReadWaveFile(path, channel, buffers.X(), buffers.Y());
        // The count has to be accepted before the loop reads the buffers by index, or the loop
        // could run past the room.
        if (auto wrong = buffers.Check(frames)) return wrong;
        for (std::size_t k = 0; k < frames.value_or(0); ++k) {
            // 8-bit samples are unsigned and read from 0 to 1, wider ones are signed and read from -0.5 to 0.5.
            const float y = buffers.YAt(k), x = buffers.XAt(k);
            // Written as a negated range so that NaN, which fails every comparison, is reported
            // too. The bounds join the ranges of both kinds of sample, because damage may change
            // the width that the header states.
            if (!(y >= -0.5f && y < 1.0f))
                return std::optional<std::string>("sample " + std::to_string(k) + " reads " + std::to_string(y));
            // Times start at zero or later and may not go back; equal neighbours pass. A damaged
            // rate that made the times infinite or NaN is caught by the first condition.
            if (!std::isfinite(x) || x < 0 || (k > 0 && x < buffers.XAt(k - 1)))
                return std::optional<std::string>("time " + std::to_string(k) + " reads " + std::to_string(x));
        }
        return std::optional<std::string>();
    }));
}

// The sound alarm's own reader of the same files: what it keeps to play is whole frames of a format it can play.
TEST_F(FileRounds, DamagedSounds) {
    const std::vector<Sample> samples{{"stereo 16-bit", Wave(2, 16, 8000, 300, {}), WaveLayout},
                                      {"six channels of 32 bits", Wave(6, 32, 48000, 60, {}), WaveLayout}};

    // This parser works on the bytes in memory, so the round needs neither a file nor the output
    // buffers.
    ExpectNoFailures(RunRound("sound", samples, [](const Sample&, const QByteArray& bytes, std::mt19937_64&) {
        const jov::services::WaveParse parse = jov::services::ParseWave(bytes);
        if (!parse.sound) {
            if (parse.failure.isEmpty()) return std::optional<std::string>("refused without a reason");
            return std::optional<std::string>();
        }
        const jov::services::WaveSound& s = *parse.sound;
        // These limits must be tested before the frame size is used below: at least one channel of
        // 8 bits makes that divisor 1 or more, so the remainder is never taken by zero.
        if (s.channels < 1 || s.channels > 8 || !(s.bits == 8 || s.bits == 16 || s.bits == 24 || s.bits == 32) ||
            s.rate <= 0)
            return std::optional<std::string>("kept " + std::to_string(s.channels) + " channels of " +
                                              std::to_string(s.bits) + " bits at " + std::to_string(s.rate));
        // The samples kept cannot outgrow the file they came from and must end on a frame
        // boundary. For stereo of 16 bits their size is a multiple of 4.
        if (s.samples.size() > bytes.size() || s.samples.size() % (s.channels * s.bits / 8) != 0)
            return std::optional<std::string>("kept " + std::to_string(s.samples.size()) + " bytes of samples");
        return std::optional<std::string>();
    }));
}

// ---- result files

QByteArray WrittenResultFile(const QString& path, const QString& text) {
    // EXPECT and not ASSERT, because the fatal form can be used only in functions that return
    // void.
    EXPECT_TRUE(jov::array::WriteResultFile(path, text));
    return ReadBytes(path);
}

TEST_F(FileRounds, DamagedResultFiles) {
    QString table =
        jov::array::ResultFileHeader(QStringLiteral("Спектр"), QDateTime(QDate(2026, 3, 1), QTime(8, 5, 9)));
    // Copied before a row is added, so both texts begin with the same header and differ in how
    // their values are laid out.
    QString blanks = table;
    for (int i = 0; i < 200; ++i) {
        const double x = i * 0.5 - 20;
        // Four numbers to a row: the argument, running from -20 to 79.5 in steps of a half, and
        // three functions of it, one of them falling below zero in small steps.
        jov::array::AppendResultRow(table, std::vector<double>{x, std::sin(x), x * x, -1e-3 * i});
        // Ten values to a line: the break comes after i = 9, 19 and so on, which makes 20 lines of
        // the 200 values.
        blanks += QString::number(std::cos(x)) + (i % 10 == 9 ? u'\n' : u' ');
    }
    const std::vector<Sample> samples{
        {"table of three columns", WrittenResultFile(Path("table.dtu"), table)},
        {"values separated by blanks", WrittenResultFile(Path("blanks.dtu"), blanks)},
    };
    const QString path = Path("case.dtu");

    ExpectNoFailures(
        RunRound("result file", samples, [&](const Sample&, const QByteArray& bytes, std::mt19937_64& rng) {
            if (!WriteBytes(path, bytes)) return std::optional<std::string>("the case could not be written");
            buffers.Pick(rng);
            // The kind is drawn without regard to the sample, so both ways of reading meet both
            // layouts.
            const auto kind = rng() % 2 ? jov::array::ResultFileKind::Dtu : jov::array::ResultFileKind::Dtn;
            // From -1 to 4, which takes in a negative number and reaches as far as the four
            // numbers of a table row.
            const int column = static_cast<int>(rng() % 6) - 1;
            const std::optional<std::size_t> count =
                jov::array::ReadResultFile(path, kind, column, buffers.X(), buffers.Y());
            // The reader's own limit is tested apart from the room, because the largest room lies
            // above it and Check alone would accept a larger count.
            if (count && *count > jov::array::kResultFileCapacity)
                return std::optional<std::string>("took " + std::to_string(*count) + " lines");
            if (auto wrong = buffers.Check(count)) return wrong;
            // The component's tests of the file before it reads.
            jov::array::IsTabularResultFile(path);
            // The answers of these two calls are not examined; they only have to return on a
            // damaged file. They come after the buffers were checked, so whatever they do with the
            // file cannot change this case's reading.
            jov::array::ConvertToTabularFileText(path);
            return std::optional<std::string>();
        }));
}

// The station detector's signal dumps, read back by the same reader as the other result files.
TEST_F(FileRounds, DamagedStationDumps) {
    // Three series of different size: x within 1, y within a thousandth, and z climbing to 74750,
    // so the dumps hold numbers of very different magnitude.
    std::vector<float> x(300), y(300), z(300);
    for (std::size_t i = 0; i < x.size(); ++i) {
        x[i] = static_cast<float>(std::sin(i * 0.05));
        y[i] = static_cast<float>(std::cos(i * 0.05) * 1e-3);
        z[i] = static_cast<float>(i) * 250.0f;
    }
    std::vector<Sample> samples;
    // The first entry names std::tuple so that the list's element type can be deduced; the bare
    // braces after it are then converted to that type.
    for (const auto& [name, columns, amplitude] :
         {std::tuple{"three columns", 3, false}, {"one column", 1, false}, {"amplitude", 3, true}}) {
        jov::detectors::seismo::SignalDump dump;
        dump.title = QStringLiteral("Станция 1: событие");
        dump.amplitudeMode = amplitude;
        // The dump holds plain pointers into the vectors, which therefore have to outlive the
        // write and keep their size until it is done.
        dump.x = x.data();
        dump.y = y.data();
        dump.z = z.data();
        dump.names[0] = QStringLiteral("Z");
        dump.names[1] = QStringLiteral("N");
        dump.names[2] = QStringLiteral("E");
        dump.units[0] = dump.units[1] = dump.units[2] = QStringLiteral("мкм/с");
        dump.startDate = 46386.5;
        dump.t0 = 12.25;
        // The pointers carry no length, so this count must not exceed the size of any of the three
        // vectors.
        dump.count = static_cast<std::uint32_t>(x.size());
        dump.columns = columns;
        dump.sampleRate = 100;
        const QString path = Path("dump.dtu");
        EXPECT_TRUE(jov::detectors::seismo::WriteSignalDump(path, dump));
        // The bytes are taken now because the next pass writes its dump to the same path.
        samples.push_back({name, ReadBytes(path)});
        std::vector<float> times(1000), values(1000);
        // The undamaged dump must give back all 300 values. Without this a reader that refused
        // every file would still pass the round below.
        EXPECT_EQ(jov::array::ReadResultFile(path, jov::array::ResultFileKind::Dtu, 1, times, values),
                  std::optional<std::size_t>(x.size()))
            << name;
    }
    const QString path = Path("case.dtu");

    ExpectNoFailures(
        RunRound("station dump", samples, [&](const Sample&, const QByteArray& bytes, std::mt19937_64& rng) {
            if (!WriteBytes(path, bytes)) return std::optional<std::string>("the case could not be written");
            buffers.Pick(rng);
            // From -1 to 3, whatever number of columns the dump was written with, so the
            // one-column dump is also asked for columns it lacks.
            const int column = static_cast<int>(rng() % 5) - 1;
            const std::optional<std::size_t> count =
                jov::array::ReadResultFile(path, jov::array::ResultFileKind::Dtu, column, buffers.X(), buffers.Y());
            if (count && *count > jov::array::kResultFileCapacity)
                return std::optional<std::string>("took " + std::to_string(*count) + " lines");
            return buffers.Check(count);
        }));
}

// ---- signal archives

TEST_F(FileRounds, DamagedSignalArchives) {
    const QString good = Path("good.ana");
    {
        // The writer wants this order: open, append the samples, finish with the parameters. The
        // block ends its life before the files are read back.
        tv::archive::ArchiveWriter writer;
        ASSERT_TRUE(writer.Open(good));
        std::vector<float> samples(1000);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<float>(std::sin(i * 0.1));
        ASSERT_TRUE(writer.Append(samples));
        tv::archive::ArchiveParams params;
        params.comment = QStringLiteral("Канал 1, стенд");
        params.frequency = QStringLiteral("25000");
        params.format = QString::fromUtf16(tv::archive::kFloatFormat);
        params.gain = QStringLiteral("1.5");
        params.date = QStringLiteral("01.03.2026");
        params.start = QStringLiteral("08:05:09");
        ASSERT_TRUE(writer.Finish(params));
    }
    // Both files are kept in memory, and only the parameter text is handed to the round to be
    // damaged.
    const QByteArray samples = ReadBytes(good);
    const std::vector<Sample> parameters{{"parameter text", ReadBytes(tv::archive::ArchiveParamsPath(good))}};
    const QString path = Path("case.ana");

    ExpectNoFailures(
        RunRound("signal archive", parameters, [&](const Sample&, const QByteArray& bytes, std::mt19937_64& rng) {
            // The samples are cut at any byte now and then; they have no header to damage.
            const QByteArray ana =
                rng() % 4 == 0 ? samples.left(static_cast<qsizetype>(rng() % samples.size())) : samples;
            // Both files are written anew in each case, as the case before may have left shortened
            // samples behind.
            if (!WriteBytes(path, ana) || !WriteBytes(tv::archive::ArchiveParamsPath(path), bytes))
                return std::optional<std::string>("the case could not be written");
            buffers.Pick(rng);
            tv::archive::ArchiveParams params;
            const std::optional<std::size_t> count =
                tv::archive::ReadSignalArchive(path, params, buffers.X(), buffers.Y());
            if (auto wrong = buffers.Check(count)) return wrong;
            // A float takes 4 bytes and a cut tail is not a sample: a file cut to 10 bytes allows
            // 2.
            if (count && *count > static_cast<std::size_t>(ana.size() / 4))
                return std::optional<std::string>("read " + std::to_string(*count) + " samples from " +
                                                  std::to_string(ana.size()) + " bytes");

            tv::archive::ArchiveReader reader;
            QString error;
            // A second reader opens the same pair of files. It may refuse on its own account, but
            // has to say why.
            if (!reader.Open(path, &error)) {
                if (error.isEmpty()) return std::optional<std::string>("a refusal without a reason");
                return std::optional<std::string>();
            }
            // The number of samples must follow from the file's size whatever the damaged text
            // claims. The negated comparison also reports a rate that is NaN.
            if (reader.SampleCount() != ana.size() / 4 || !(reader.Rate() > 0))
                return std::optional<std::string>("opened with " + std::to_string(reader.SampleCount()) +
                                                  " samples at " + std::to_string(reader.Rate()));
            std::vector<float> out(rng() % 3000);
            // From -100 to 1099 over an archive of at most 1000 samples, so reads begin before the
            // first sample, inside, and past the last.
            const std::int64_t first = static_cast<std::int64_t>(rng() % 1200) - 100;
            const std::size_t read = reader.Read(first, out);
            // The most that can be read from this start, counted from sample 0 when the start is
            // negative. For 1000 samples, a start of 990 leaves 10, one of 1050 leaves 0, and one
            // of -100 is allowed the full 1000.
            const std::int64_t left =
                std::max<std::int64_t>(0, reader.SampleCount() - std::max<std::int64_t>(first, 0));
            if (read > out.size() || static_cast<std::int64_t>(read) > left)
                return std::optional<std::string>("read " + std::to_string(read) + " samples from " +
                                                  std::to_string(first));
            return std::optional<std::string>();
        }));
}

// The archive reader's slices: a time span of the samples, placed by the parameter file's keys.
TEST_F(FileRounds, DamagedArchiveSlices) {
    const QString folder = Path("slices");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The slice reader is given a folder and a number, not a path, so the name has to match the
    // number 3 in the requests below.
    const QString ana = folder + QStringLiteral("/sig0003.ana");
    {
        tv::archive::ArchiveWriter writer;
        ASSERT_TRUE(writer.Open(ana));
        std::vector<float> samples(2000);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<float>(std::sin(i * 0.01));
        ASSERT_TRUE(writer.Append(samples));
        tv::archive::ArchiveParams params;
        params.gain = params.absoluteVolts = params.sense = params.reference = QStringLiteral("1");
        // At 100 samples a second the 2000 samples last 20 seconds, the span that the requested
        // times below are chosen around.
        params.frequency = QStringLiteral("100");
        params.tmi = QStringLiteral("1");
        params.format = QString::fromUtf16(tv::archive::kFloatFormat);
        params.start = QStringLiteral("12.3");
        params.date = QStringLiteral("29.12.2026 01:38:26");
        params.amplitude = QStringLiteral("199.5");
        params.dc = QStringLiteral("0");
        ASSERT_TRUE(writer.Finish(params));
    }
    const QByteArray samples = ReadBytes(ana);
    const std::vector<Sample> parameters{{"recorder's parameters", ReadBytes(tv::archive::ArchiveParamsPath(ana))}};
    {
        // The first sample was recorded 12.3 s before the switch-on: half a second from 01:38:27 is 50 samples.
        std::vector<float> x(100), y(100);
        // The fields go by position: folder, number, date, time, interval. This reader takes the
        // buffer for values before the one for times, the reverse of the other readers here.
        const auto whole = jov::services::ReadArchiveSlice(
            {folder, 3, QStringLiteral("29.12.2026"), QStringLiteral("01:38:27"), 0.5f}, y, x);
        ASSERT_EQ(whole.count, std::optional<std::size_t>(50)) << whole.failure.toStdString();
    }

    ExpectNoFailures(
        RunRound("archive slice", parameters, [&](const Sample&, const QByteArray& bytes, std::mt19937_64& rng) {
            const QByteArray cut =
                rng() % 4 == 0 ? samples.left(static_cast<qsizetype>(rng() % samples.size())) : samples;
            // The damaged files replace the good archive itself, since the reader finds it by
            // number. The originals are still held in memory, so each case starts from them.
            if (!WriteBytes(ana, cut) || !WriteBytes(tv::archive::ArchiveParamsPath(ana), bytes))
                return std::optional<std::string>("the case could not be written");
            buffers.Pick(rng);
            jov::services::SliceRequest request;
            request.directory = folder;
            request.number = 3;
            request.date = QStringLiteral("29.12.2026");
            // Seconds 26 to 33. With the good parameters the recording ends 7.7 s after 01:38:26,
            // so the latest start, 01:38:33, leaves 0.7 s: enough for the interval of 0.5 s and
            // too little for 3 s.
            request.time = QStringLiteral("01:38:%1").arg(26 + static_cast<int>(rng() % 8));
            // The last interval is far longer than the recording: at 100 samples a second it asks
            // for 1e11 samples, more than 32 bits can count, and the reader has to stop at what
            // the file holds.
            request.interval = std::array{0.5f, 3.0f, 1e9f}[rng() % 3];
            const jov::services::SliceResult slice = jov::services::ReadArchiveSlice(request, buffers.Y(), buffers.X());
            if (auto wrong = buffers.Check(slice.count)) return wrong;
            if (!slice.count) {
                if (slice.failure.isEmpty()) return std::optional<std::string>("refused without a reason");
                return std::optional<std::string>();
            }
            // Two bytes to a sample and not four, because a damaged format text may have the
            // reader take the file as narrower samples. The full 8000 bytes thus allow 4000.
            if (*slice.count > static_cast<std::size_t>(cut.size() / 2))
                return std::optional<std::string>("read " + std::to_string(*slice.count) + " samples from " +
                                                  std::to_string(cut.size()) + " bytes");
            // Times may not go back, but unlike those of the WAV round they may be negative.
            for (std::size_t k = 0; k < *slice.count; ++k)
                if (!std::isfinite(buffers.XAt(k)) || (k > 0 && buffers.XAt(k) < buffers.XAt(k - 1)))
                    return std::optional<std::string>("time " + std::to_string(k) + " reads " +
                                                      std::to_string(buffers.XAt(k)));
            return std::optional<std::string>();
        }));
}

// ---- leak-detection system descriptions

TEST_F(FileRounds, DamagedLeakDetectionSystems) {
    // LDS_SAMPLE must expand to a string literal holding a path, as QStringLiteral accepts nothing
    // else.
    const std::vector<Sample> samples{{"two sensors", ReadBytes(QStringLiteral(LDS_SAMPLE))}};
    const QString path = Path("lds.xml");
    {
        // The good description must load and have sensors. This also shows that the sample above
        // was really read, since ReadBytes gives an empty array for a file it cannot open.
        jov::detectors::lds::LdsConfig whole;
        ASSERT_TRUE(whole.Load(QStringLiteral(LDS_SAMPLE)));
        ASSERT_FALSE(whole.line.sensors.empty());
    }

    ExpectNoFailures(
        RunRound("leak-detection system", samples, [&](const Sample&, const QByteArray& bytes, std::mt19937_64&) {
            if (!WriteBytes(path, bytes)) return std::optional<std::string>("the case could not be written");
            jov::detectors::lds::LdsConfig config;
            // A description nothing was loaded into, as the reference for what a refused load must
            // leave in place.
            const jov::detectors::lds::LdsConfig before;
            if (!config.Load(path)) {
                if (config.line.sensors.size() != before.line.sensors.size() || config.line.id != before.line.id ||
                    config.pipeId != before.pipeId)
                    return std::optional<std::string>("a refused file changed the description");
                return std::optional<std::string>();
            }
            if (config.line.sensors.size() > jov::detectors::lds::LdsConfig::kMaxSensors)
                return std::optional<std::string>(std::to_string(config.line.sensors.size()) + " sensors");
            QString name;
            // Identifiers run from 0 to one above the number of sensors, so two sensors are asked
            // about as 0 to 3 and some of the questions name no sensor. The limit on sensors
            // tested above keeps this loop short.
            for (std::uint32_t id = 0; id <= config.line.sensors.size() + 1; ++id)
                config.SensorChannelName(id, id % 2 == 0, name);
            return std::optional<std::string>();
        }));
}

// ---- 3D models

bool IsContainer(std::uint16_t id) {
    // Chunks whose body is made of further chunks. The face list 0x4120 is left out because its
    // faces come before its inner chunks; WalkChunks steps over them itself.
    return id == 0x4D4D || id == 0x3D3D || id == 0x4000 || id == 0x4100 || id == 0xAFFF || id == 0xA200 || id == 0xA020;
}

// Every chunk of the tree as a piece, its length and the count of a list as numbers.
void WalkChunks(const QByteArray& bytes, std::size_t begin, std::size_t end, int depth, Layout& layout) {
    const auto u16 = [&](std::size_t at) {
        // The bytes go through an unsigned type first: where char is signed, a byte such as 0x90
        // would otherwise fill the upper bits with ones.
        return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[static_cast<qsizetype>(at)]) |
                                          static_cast<std::uint8_t>(bytes[static_cast<qsizetype>(at + 1)]) << 8);
    };
    std::size_t at = begin;
    // A chunk needs its six header bytes inside the range before they are read. The depth limit
    // bounds the recursion.
    while (depth < 8 && at + 6 <= end) {
        const std::uint16_t id = u16(at);
        // The length is four bytes, low half first, and counts the header too. The upper half is
        // widened before the shift so that it cannot overflow an int.
        const std::uint32_t length = static_cast<std::uint32_t>(u16(at + 2)) | static_cast<std::uint32_t>(u16(at + 4))
                                                                                   << 16;
        // A length below the header's own size would not carry the walk past this chunk, and a
        // length of 0 would repeat it without end.
        if (length < 6) return;
        const std::size_t stop = std::min<std::size_t>(at + length, end);
        // A parent is added before its children, so pieces nest: damage may strike a whole object
        // or a single list within it.
        layout.pieces.push_back({at, stop});
        layout.numbers.push_back({at + 2, 4});
        std::size_t body = at + 6;
        // These lists begin with a 16-bit count of their elements, right after the chunk header.
        if (id == 0x4110 || id == 0x4120 || id == 0x4140) layout.numbers.push_back({body, 2});
        if (id == 0x4000) {  // the object's name comes first
            while (body < stop && bytes[static_cast<qsizetype>(body)] != '\0')
                ++body;
            // Steps over the terminating zero: "cube" takes 5 bytes. If no zero was found, body
            // ends up past stop and the nested walk finds no room for a header.
            ++body;
        }
        // Past the count, a face takes 8 bytes: three vertex indices and its flags, two bytes
        // each. The cube's 6 faces make 2 + 48 = 50 bytes, after which its material chunk begins.
        if (id == 0x4120 && body + 2 <= stop) body += 2 + 8 * static_cast<std::size_t>(u16(body));
        // The children are bounded by this chunk's own end, so a length inside cannot lead the
        // walk into a sibling.
        if (IsContainer(id) || id == 0x4120) WalkChunks(bytes, body, stop, depth + 1, layout);
        at = stop;
    }
}

Layout ModelLayout(const QByteArray& bytes) {
    Layout layout;
    WalkChunks(bytes, 0, static_cast<std::size_t>(bytes.size()), 0, layout);
    return layout;
}

// Returns the first rule that the model breaks, or nothing. These are the rules a user of the
// model needs in order to index its lists without further tests.
std::optional<std::string> CheckModel(const jov::model3d::ModelData& model) {
    for (const jov::model3d::MeshObject& object : model.objects) {
        if (object.name.size() > jov::model3d::kNameRoom)
            return "a name of " + std::to_string(object.name.size()) + " bytes";
        if (object.normals.size() != object.vertices.size())
            return std::string("normals and vertices differ in number");
        for (const auto& face : object.faces)
            for (const std::int32_t v : face.vertex)
                if (v < 0 || static_cast<std::size_t>(v) >= object.vertices.size())
                    return "a face names vertex " + std::to_string(v) + " of " + std::to_string(object.vertices.size());
        for (const auto& n : object.normals)
            if (!std::isfinite(n[0]) || !std::isfinite(n[1]) || !std::isfinite(n[2]))
                return std::string("a normal is not finite");
        // With two materials the index may be -1, 0 or 1. With none, 0 is still accepted beside
        // -1, which is why the size is raised to at least 1.
        if (object.materialIndex < -1 ||
            object.materialIndex >= static_cast<std::int32_t>(std::max<std::size_t>(model.materials.size(), 1)))
            return "material " + std::to_string(object.materialIndex) + " of " + std::to_string(model.materials.size());
    }
    for (const jov::model3d::MaterialRecord& material : model.materials)
        if (material.name.size() > jov::model3d::kNameRoom || material.textureFile.size() > jov::model3d::kNameRoom)
            return std::string("a material's name or file is too long");
    return std::nullopt;
}

TEST_F(FileRounds, DamagedModels) {
    using namespace model_files;
    // Two materials of different make: "steel" has a colour of three bytes, "wood" a texture file.
    // The plus signs join sibling chunks, while the nested calls place one chunk inside another.
    const std::string materials =
        Chunk(0xAFFF, {Chunk(0xA000, Name("steel")), Chunk(0xA020, Chunk(0x0011, std::string("\x80\x90\xA0", 3)))}) +
        Chunk(0xAFFF, {Chunk(0xA000, Name("wood")), Chunk(0xA200, Chunk(0xA300, Name("wood.png")))});
    // Eight corners and six triangles, with "wood" assigned to 2 of the faces, numbers 0 and 1.
    // The last list has 8 pairs of texture coordinates, one for each vertex.
    const std::string cube = Object(
        "cube", Vertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}) +
                    Faces({{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4}},
                          Chunk(0x4130, {Name("wood"), U16(2), U16(0), U16(1)})) +
                    Chunk(0x4140, {U16(8), F32(0), F32(0), F32(1), F32(0), F32(1), F32(1), F32(0), F32(1), F32(0),
                                   F32(0), F32(1), F32(0), F32(1), F32(1), F32(0), F32(1)}));
    const std::vector<Sample> samples{
        {"two materials and two objects", QByteArray::fromStdString(Model(materials + cube + Square(2))), ModelLayout},
        {"one square", QByteArray::fromStdString(Model(Square(1))), ModelLayout},
    };
    const QString path = Path("case.3ds");

    ExpectNoFailures(RunRound("3D model", samples, [&](const Sample&, const QByteArray& bytes, std::mt19937_64&) {
        if (!WriteBytes(path, bytes)) return std::optional<std::string>("the case could not be written");
        jov::model3d::ModelData model;
        // Reader and model are both new in each case, so nothing left from an earlier file can
        // hide or cause a failure.
        if (!jov::model3d::C3dsReader().Read(model, path)) {
            if (!model.objects.empty() || !model.materials.empty())
                return std::optional<std::string>("a refused file left a model behind");
            return std::optional<std::string>();
        }
        return CheckModel(model);
    }));
}

// ---- sensor data files

// A description of every field type over a 64-byte image; the image lies between guards that no write may touch.
TEST_F(FileRounds, DamagedSensorDescriptions) {
    // In each row the fifth number is the field's size and the sixth its offset: 12 bytes at 0,
    // then 2 at 12, and so on. The fields lie end to end, and the last, 4 bytes at 60, ends
    // exactly at 64, so a slightly larger size or offset already reaches past the image.
    const QByteArray description =
        "# gauge settings\n"
        "7 0 0 1 12 0 1 Название\n"
        "7 0 1 2 2 12 1 Смещение\n"
        "7 0 2 4 2 14 1 Порог\n"
        "7 0 3 5 4 16 0 Номер\n"
        "7 0 4 6 4 20 1 Коэффициент\n"
        "7 0 5 7 8 24 1 Шкала\n"
        "\n"
        "9 1 0 3 4 32 1 Период\n"
        "9 1 1 8 4 36 1 Задержка\n"
        "9 1 2 9 20 40 1 Метка\n"
        "9 1 3 10 4 60 1 Режим\n";
    const std::vector<Sample> samples{{"two structures of every type", description}};
    // The image size must agree with the description, whose fields fill 64 bytes. The guards show
    // stray writes of up to 64 bytes to either side.
    constexpr std::size_t kGuard = 64, kImage = 64;
    constexpr std::uint8_t kMark = 0xA5;
    // Values at the edges of what fields can take: the lowest 16-bit and the highest unsigned
    // 32-bit number, a float near its limit, a text that is no number, NaN, an empty text, and 300
    // letters, far longer than the text fields of the description.
    static const QString kValues[] = {
        QStringLiteral("12"),           QStringLiteral("-32768"), QStringLiteral("4294967295"), QStringLiteral("1e38"),
        QStringLiteral("Проба текста"), QStringLiteral("nan"),    QStringLiteral(""),           QString(300, u'Ж')};

    ExpectNoFailures(
        RunRound("sensor description", samples, [&](const Sample&, const QByteArray& bytes, std::mt19937_64& rng) {
            // Declared before the parser and so destroyed after it: SetValue is given no image and
            // has to write through the one passed to Parse.
            std::vector<std::uint8_t> memory(kGuard + kImage + kGuard, kMark);
            const std::span<std::uint8_t> image(memory.data() + kGuard, kImage);
            jov::sensors::SensorParser parser;
            parser.Parse(image, std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                          static_cast<std::size_t>(bytes.size())));
            // The identifiers are asked of the parser and not taken as 7 and 9, because damage can
            // change them.
            for (const long id : parser.GetIdentificators()) {
                // The description uses structures 0 and 1, so number 2 asks for one that the
                // undamaged text does not have.
                for (unsigned number = 0; number < 3; ++number) {
                    const long fields = parser.GetNumFields(id, number);
                    // Runs from one below the first field to one past the last: a structure of 6
                    // fields is asked about -1 to 6.
                    for (long field = -1; field <= fields; ++field) {
                        (void)parser.GetFieldName(id, field, number);
                        (void)parser.GetTypeOfArg(id, field, number);
                        (void)parser.GetFieldSize(id, field, number);
                        // Whether the value was accepted does not matter here. What counts is
                        // where it was written, which the guards show afterwards.
                        parser.SetValue(id, field, kValues[rng() % std::size(kValues)], number);
                    }
                }
            }
            // Positions count from the start of the whole block of 192 bytes, where the image
            // takes 64 to 127.
            const auto outside = [&](std::size_t i) { return i < kGuard || i >= kGuard + kImage; };
            for (std::size_t i = 0; i < memory.size(); ++i)
                if (outside(i) && memory[i] != kMark)
                    return std::optional<std::string>("a write landed " + std::to_string(i) +
                                                      " bytes into the memory, " + "outside the image");
            return std::optional<std::string>();
        }));
}

}  // namespace
}  // namespace files
