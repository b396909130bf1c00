// Recording and playback on the real components and the suite's own recorder and player: a tone recorded from the
// server comes back as a played channel sample for sample, and the recorder's failures are told and leave nothing
// that reads as a whole archive.
#include "tests/components/channels/channels_fixture.h"

#include "platform/files/numbers.h"
#include "platform/files/settings.h"
#include "platform/window/clock.h"
#include "suite/archive/signal_archive.h"
#include "suite/clients/unit.h"
#include "suite/log/log_store.h"
#include "suite/units/frame/unit_program.h"

#include <QDir>
#include <QTemporaryDir>

#include <set>

namespace channels_test {
namespace {

constexpr double kDuration = 10, kPreambleMs = 500;
// The samples of a record of the tone: the preamble and the duration.
constexpr std::int64_t kRecorded = static_cast<std::int64_t>((kDuration + kPreambleMs / 1000) * kToneRate);

class RecordingRoadTest : public ChannelsTest {
protected:
    // Steps the clock in the programs' pace and lets their workers finish each pass.
    void Step(std::int64_t ms) {
        for (std::int64_t t = 0; t < ms; t += 100) {
            rig_.Wait(100);
        }
        rig_.Wait(0);
    }

    static QString Signals() { return QDir(tv::UserDataFolder()).filePath(QStringLiteral("Signals")); }
    static std::set<QString> Records() {
        const QStringList names = QDir(Signals()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        return {names.begin(), names.end()};
    }

    // Records the tone with the recording component and answers the record's folder.
    QString RecordTone() {
        const std::set<QString> before = Records();
        rig_.Wait(2000);  // the preamble lies in the channel's history
        rig::Instance& writer = Make("JOV.WriterCtrl.1");
        writer.Set(u"ChannelList", kToneName + u';');
        writer.Set(u"Duration", static_cast<float>(kDuration));
        writer.Set(u"Preamble", static_cast<float>(kPreambleMs));
        writer.Set(u"Activate", true);  // stopped: only the wish is kept
        rig_.Run(true);
        Step(static_cast<std::int64_t>(kDuration * 1000) + 500);
        rig_.Run(false);
        EXPECT_EQ(writer.Get(u"Activate")->ToBool(), false) << "the record's end switches recording off";
        std::vector<QString> made;
        for (const QString& name : Records())
            if (before.count(name) == 0) made.push_back(name);
        EXPECT_EQ(made.size(), 1u);
        rig_.Destroy(&writer);
        return made.empty() ? QString() : QDir(Signals()).filePath(made.front());
    }

    std::vector<float> Read(std::int32_t position, double last, std::int64_t count) {
        tv::ArrayView buffer = tv::ArrayView::NewFloats(static_cast<std::size_t>(count));
        const std::int32_t result = server_.GetData(position, 0, last, static_cast<std::int32_t>(count), buffer);
        EXPECT_EQ(result, 0);
        if (result != 0) return {};
        const auto values = buffer.Floats();
        return {values.begin(), values.end()};
    }
    static std::vector<float> Samples(tv::archive::ArchiveReader& reader) {
        std::vector<float> samples(static_cast<std::size_t>(reader.SampleCount()));
        EXPECT_EQ(reader.Read(0, samples), samples.size());
        return samples;
    }
    // The last channel of that name: a played channel follows the live one of the same name.
    std::int32_t LastPositionOf(const QString& name) {
        std::int32_t found = -1;
        for (std::int32_t i = 0; i < server_.GetChannelCount(); ++i)
            if (server_.GetChannelName(i) == name) found = i;
        return found;
    }
};

TEST_F(RecordingRoadTest, ARecordedToneIsPlayedBackSampleForSample) {
    const QString folder = RecordTone();
    ASSERT_FALSE(folder.isEmpty());
    tv::archive::ArchiveReader archive;
    ASSERT_TRUE(archive.Open(QDir(folder).filePath(kToneName + QStringLiteral(".ana"))));
    EXPECT_EQ(archive.SampleCount(), kRecorded);
    EXPECT_EQ(archive.Rate(), kToneRate);
    EXPECT_EQ(archive.Comment(), kToneName);
    EXPECT_EQ(archive.Params().convert, QStringLiteral("В"));
    const std::vector<float> recorded = Samples(archive);

    // The archive holds the input's samples from half a second before the switch-on, as the server still has them.
    const double start = tv::ParseNumber(archive.Params().start).value_or(-1);
    const double newest = ToneTime();
    const auto behind = std::llround((newest - start) * kToneRate) - (kRecorded - 1);
    ASSERT_GE(behind, 0);
    EXPECT_EQ(Read(tonePosition_, newest - static_cast<double>(behind) / kToneRate, kRecorded), recorded);
    EXPECT_NEAR(tv::ParseNumber(archive.Params().tmi).value_or(-1), kPreambleMs / 1000, 1 / kToneRate);
    EXPECT_NEAR(recorded.front(), Tone(start), 1e-5);

    rig::Instance& reader = Make("JOV.Reader.1");
    reader.Set(u"Directory", folder);
    reader.Set(u"Infinite", true);
    reader.Set(u"Activate", true);
    rig_.Run(true);
    // Playback begins a second after the run start, sample 0 at that server time.
    const double playStart = server_.GetServerTime() + 1.0;
    Step(12500);
    const std::int32_t played = LastPositionOf(kToneName);
    ASSERT_NE(played, tonePosition_);
    EXPECT_EQ(server_.GetChannelFrequency(played), static_cast<float>(kToneRate));
    EXPECT_EQ(Read(played, playStart + static_cast<double>(kRecorded - 1) / kToneRate, kRecorded), recorded);
    // Played round and round, the next pass follows on at once.
    EXPECT_EQ(Read(played, playStart + static_cast<double>(kRecorded + 9) / kToneRate, 10),
              std::vector<float>(recorded.begin(), recorded.begin() + 10));
    EXPECT_EQ(reader.Get(u"Activate")->ToBool(), true);

    // Without repetition the end of playback switches it off, and the played channel goes.
    reader.Set(u"Infinite", false);
    rig_.Run(false);
    rig_.Run(true);
    Step(13000);
    EXPECT_EQ(reader.Get(u"Activate")->ToBool(), false);
    EXPECT_EQ(LastPositionOf(kToneName), tonePosition_);
}

// The recorder driven directly, as the recording component drives it, into a folder of the test's choosing.
class RecorderProgramTest : public RecordingRoadTest {
protected:
    void SetUp() override {
        RecordingRoadTest::SetUp();
        ASSERT_TRUE(unit_.Create(nullptr, &site_, 1001, {}, false));
        ASSERT_EQ(unit_.Start(QStringLiteral("SignalRecorder")), 0);
    }
    void TearDown() override {
        unit_.Stop();
        unit_.Destroy();
        RecordingRoadTest::TearDown();
    }
    // Records the channels of these numbers for `seconds` and steps 1.5 s.
    void Record(const QString& folder, const std::vector<std::int32_t>& numbers, double seconds = 1) {
        unit_.SetTextParam(0, folder);
        for (std::int32_t n : numbers)
            unit_.SetParam(3, n);
        unit_.SetParam(2, seconds);
        unit_.SetParam(255, 0.0);
        Step(1500);
    }
    std::vector<std::int32_t> Kinds() {
        std::vector<std::int32_t> kinds;
        float value = 0;
        std::int32_t count = 0, kind = 0;
        while (unit_.ReadResult(count, std::span<float>(&value, 1), kind) == 0)
            kinds.push_back(kind);
        return kinds;
    }
    static bool Logged(const QString& part) {
        for (const tv::LogRecord& r : tv::LogStore(tv::LogStore::DefaultPath()).Records())
            if (r.text.contains(part)) return true;
        return false;
    }

    tv::CDUnit unit_;
};

TEST_F(RecorderProgramTest, AFolderThatCannotBeMadeIsToldAndNothingIsRecorded) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Record(dir.filePath(QStringLiteral("file/records")), {tonePosition_ + 1});
    EXPECT_TRUE(Logged(dir.filePath(QStringLiteral("file/records"))));
    EXPECT_TRUE(Kinds().empty()) << "no record is reported as ended";
}

// A channel whose archive cannot be made (its name is too long for a file name) stops the record: the others are
// finished and read as whole, the failed one leaves nothing, and no end is reported.
TEST_F(RecorderProgramTest, AFileThatCannotBeWrittenStopsTheRecord) {
    tv::server::ChannelSpec spec;
    spec.name = QString(300, u'ж');
    spec.rate = 100;
    ASSERT_NE(tv::server::Server::Instance().AddTestChannel(spec, tv::server::MakeTone({.frequency = 5})), 0);
    QTemporaryDir dir;
    Record(dir.path(), {tonePosition_ + 1}, 10);
    unit_.SetParam(3, server_.GetChannelCount());
    Step(500);
    EXPECT_TRUE(Logged(QStringLiteral("запись остановлена")));
    EXPECT_TRUE(Kinds().empty());
    const QStringList records = QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(records.size(), 1);
    const QDir record(dir.filePath(records.front()));
    EXPECT_EQ(record.entryList(QDir::Files, QDir::Name),
              QStringList({kToneName + QStringLiteral(".ana"), kToneName + QStringLiteral(".anp")}));
    tv::archive::ArchiveReader archive;
    ASSERT_TRUE(archive.Open(record.filePath(kToneName + QStringLiteral(".ana"))));
    EXPECT_NEAR(static_cast<double>(archive.SampleCount()), 1.5 * kToneRate, 0.1 * kToneRate);
}

// Switched off and stopped at once, as the recording component does, the recorder still leaves a whole archive up to
// the switch-off.
TEST_F(RecorderProgramTest, AStopKeepsWhatWasRecorded) {
    QTemporaryDir dir;
    Record(dir.path(), {tonePosition_ + 1}, 10);
    unit_.SetParam(127, 0.0);
    unit_.Stop();
    const QStringList records = QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(records.size(), 1);
    tv::archive::ArchiveReader archive;
    ASSERT_TRUE(archive.Open(QDir(dir.filePath(records.front())).filePath(kToneName + QStringLiteral(".ana"))));
    // A pass that ran at the very moment of the switch-off may have taken its sample already.
    EXPECT_NEAR(static_cast<double>(archive.SampleCount()), 1.5 * kToneRate, 1);
    EXPECT_TRUE(Kinds().empty());
}

// A channel that leaves the server ends its archive with what it had; the numbers of the selection mean other
// channels then, so the recorder asks for it again and meanwhile keeps the channels it has.
TEST_F(RecorderProgramTest, AVanishedChannelEndsItsArchiveAndTheSelectionIsAskedAgain) {
    tv::server::ChannelSpec spec;
    spec.name = QStringLiteral("Уходящий");
    spec.rate = 100;
    const std::int32_t leaving = tv::server::Server::Instance().AddTestChannel(spec, tv::server::MakeSilence());
    ASSERT_NE(leaving, 0);
    QTemporaryDir dir;
    Record(dir.path(), {tonePosition_ + 1, server_.GetChannelCount()}, 10);
    ASSERT_TRUE(tv::server::Server::Instance().RemoveChannel(leaving));
    Step(500);
    EXPECT_EQ(Kinds(), std::vector<std::int32_t>({2}));
    unit_.SetParam(127, 0.0);
    Step(200);
    const QStringList records = QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(records.size(), 1);
    const QDir record(dir.filePath(records.front()));
    const struct {
        QString name;
        double seconds, rate;
    } archives[] = {{kToneName, 2.0, kToneRate}, {spec.name, 1.5, 100}};
    for (const auto& a : archives) {
        tv::archive::ArchiveReader archive;
        ASSERT_TRUE(archive.Open(record.filePath(a.name + QStringLiteral(".ana")))) << a.name.toStdString();
        EXPECT_NEAR(static_cast<double>(archive.SampleCount()), a.seconds * a.rate, 0.12 * a.rate);
    }
}

// With the infinite flag one record follows another without a gap, each reported as it ends.
TEST_F(RecorderProgramTest, InfiniteRecordsFollowOnSampleForSample) {
    QTemporaryDir dir;
    unit_.SetParam(5, 1.0);
    Record(dir.path(), {tonePosition_ + 1});
    Step(1000);
    EXPECT_EQ(Kinds(), std::vector<std::int32_t>({1, 1}));
    QStringList records = QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    ASSERT_GE(records.size(), 2);
    tv::archive::ArchiveReader first, second;
    ASSERT_TRUE(first.Open(QDir(dir.filePath(records[0])).filePath(kToneName + QStringLiteral(".ana"))));
    ASSERT_TRUE(second.Open(QDir(dir.filePath(records[1])).filePath(kToneName + QStringLiteral(".ana"))));
    EXPECT_EQ(first.SampleCount(), static_cast<std::int64_t>(kToneRate));
    const double firstStart = tv::ParseNumber(first.Params().start).value_or(0);
    const double secondStart = tv::ParseNumber(second.Params().start).value_or(0);
    EXPECT_NEAR(secondStart - firstStart, 1.0, 1e-6);
    const std::vector<float> a = Samples(first), b = Samples(second);
    EXPECT_NEAR(b.front(), Tone(firstStart + 1.0), 1e-5);
    EXPECT_NEAR(a.back(), Tone(firstStart + 1.0 - 1 / kToneRate), 1e-5);
}

// A folder with nothing playable ends the playback at once, with a warning for each archive passed over.
TEST_F(RecordingRoadTest, APlayerWithNothingToPlayEndsAtOnce) {
    QTemporaryDir dir;
    QFile samples(dir.filePath(QStringLiteral("без параметров.ana")));
    ASSERT_TRUE(samples.open(QIODevice::WriteOnly));
    samples.write(QByteArray(40, '\0'));
    samples.close();
    tv::CDUnit unit;
    ASSERT_TRUE(unit.Create(nullptr, &site_, 1001, {}, false));
    ASSERT_EQ(unit.Start(QStringLiteral("SignalPlayer")), 0);
    const std::int32_t channels = server_.GetChannelCount();
    unit.SetTextParam(0, dir.path());
    unit.SetParam(255, 0.0);
    Step(300);
    float value = -1;
    std::int32_t count = 0, kind = -1;
    ASSERT_EQ(unit.ReadResult(count, std::span<float>(&value, 1), kind), 0);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(unit.GetPlayState(), -2.0);
    EXPECT_EQ(server_.GetChannelCount(), channels);
    bool warned = false;
    for (const tv::LogRecord& r : tv::LogStore(tv::LogStore::DefaultPath()).Records())
        warned = warned || r.text.contains(QStringLiteral("без параметров.ana"));
    EXPECT_TRUE(warned);
    unit.Destroy();
}

}  // namespace
}  // namespace channels_test
