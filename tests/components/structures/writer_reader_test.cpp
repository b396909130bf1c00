// The structure writer and reader through their libraries, and the whole road: packager, writer, data file and
// index, reader, parser.
#include "tests/components/structures/components_fixture.h"

#include "components/structures/common/structure_file.h"
#include "platform/automation/prop_exchange.h"
#include "suite/log/log_store.h"
#include "suite/server/server.h"
#include "tests/support/file_size_limit.h"

#include <QFileInfo>

using namespace structures_test;

namespace {

constexpr const char* kWriter = "JOV.StructureWriter.1";
constexpr const char* kReader = "JOV.StructureReader.1";

enum WriterPin { kWriterData = 1, kWriterSwitch };
enum ReaderPin { kReaderData = 1, kReaderSwitch };

class WriterReaderTest : public StructuresTest {
protected:
    // A structure of type 7 whose payload holds `n`; `extra` bytes more make structures of other sizes.
    static Bytes Numbered(std::uint32_t n, std::uint32_t extra = 0) {
        Bytes s(56 + extra);
        schema::OpenStructure(s, 7, static_cast<std::uint32_t>(s.size()));
        std::memcpy(s.data() + 40, &n, 4);
        schema::CloseStructure(s);
        return s;
    }
    static std::uint32_t NumberOf(const Bytes& s) { return s.size() >= 44 ? Get<std::uint32_t>(s, 40) : 0; }

    rig::Instance& Writer(const QString& file, const QString& method = {}) {
        rig::Instance& w = Make(kWriter);
        w.Set(u"FileName", file);
        if (!method.isEmpty()) w.Set(u"WriteMethod", method);
        return w;
    }
    static void Feed(rig::Instance& w, std::initializer_list<Bytes> structures) {
        for (const Bytes& s : structures) {
            const tv::TypedValue v = Typed(s);
            w.SendTyped(kWriterData, &v);
        }
    }
    static std::vector<std::uint32_t> Numbers(const std::vector<Bytes>& structures) {
        std::vector<std::uint32_t> out;
        for (const Bytes& s : structures)
            out.push_back(NumberOf(s));
        return out;
    }
    std::vector<std::uint32_t> SentNumbers(rig::Instance& r) const {
        std::vector<Bytes> sent;
        for (const rig::Sent& s : r.SentOn(kReaderData))
            sent.push_back(BytesOf(s));
        return Numbers(sent);
    }
    // A data file of the numbered structures and, unless `times` is empty, an index with these replay times.
    QString Recorded(const QString& name, std::initializer_list<std::uint32_t> numbers, std::vector<double> times) {
        Bytes data, index;
        std::uint32_t offset = 0;
        std::size_t i = 0;
        for (std::uint32_t n : numbers) {
            const Bytes s = Numbered(n);
            data.insert(data.end(), s.begin(), s.end());
            std::array<std::uint8_t, 16> record{};
            jov::StructureIndexRecord{7, offset, i < times.size() ? times[i] : 0.0}.Write(record);
            index.insert(index.end(), record.begin(), record.end());
            offset += static_cast<std::uint32_t>(s.size());
            ++i;
        }
        const QString path = WriteFile(name, data);
        if (!times.empty()) WriteFile(name + ".idx", index);
        return path;
    }
    // Index records: (type, offset, replay time).
    std::vector<jov::StructureIndexRecord> Index(const QString& data) const {
        const Bytes bytes = ReadFile(data + ".idx");
        std::vector<jov::StructureIndexRecord> out;
        for (std::size_t at = 0; at + 16 <= bytes.size(); at += 16)
            out.push_back(jov::StructureIndexRecord::Read(std::span(bytes).subspan(at).first<16>()));
        return out;
    }
};

TEST_F(WriterReaderTest, AppendModeRecordsWhileSwitchedOnAndKeepsBothRunsInTheFile) {
    const QString data = Path("run.dat");
    rig::Instance& w = Writer(data);
    w.SendInt(kWriterSwitch, 1);  // stopped: nothing happens
    rig_.Run(true);
    Feed(w, {Numbered(1)});  // not recording yet
    w.SendInt(kWriterSwitch, 1);
    Bytes damaged = Numbered(99);
    damaged[41] ^= 1;
    Feed(w, {Numbered(2), damaged, Numbered(3, 8), Numbered(4)});
    tv::TypedValue wrongKind = tv::TypedValue::FromText(QStringLiteral("нет"));
    w.SendTyped(kWriterData, &wrongKind);
    w.SendInt(kWriterSwitch, 1);  // 1 again: off
    Feed(w, {Numbered(5)});
    rig_.Run(false);
    rig_.Run(true);
    w.SendInt(kWriterSwitch, 1);
    Feed(w, {Numbered(6)});
    rig_.Run(false);  // what is still queued is written before the run ends

    EXPECT_EQ(Numbers(Split(ReadFile(data))), (std::vector<std::uint32_t>{2, 3, 4, 6}));
    const auto index = Index(data);
    ASSERT_EQ(index.size(), 4u);
    EXPECT_EQ((std::vector<std::uint32_t>{index[0].offset, index[1].offset, index[2].offset, index[3].offset}),
              (std::vector<std::uint32_t>{0, 56, 120, 0}))
        << "offsets count from 0 in each run";
    for (const auto& r : index) {
        EXPECT_EQ(r.type, 7u);
        EXPECT_EQ(r.replayTime, 0.0);
    }
}

TEST_F(WriterReaderTest, OverwriteModeKeepsOnlyTheNewestStructureAndWritesNoIndex) {
    const QString data = Path("latest.dat");
    rig::Instance& w = Writer(data, QStringLiteral("Перезаписывать"));
    rig_.Run(true);
    w.SendInt(kWriterSwitch, 1);
    for (std::uint32_t n = 1; n <= 10; ++n)
        Feed(w, {Numbered(n)});
    w.Set(u"WriteMethod", QStringLiteral("Добавлять в конец"));  // ignored while running
    EXPECT_EQ(w.Get(u"WriteMethod")->ToText(), QStringLiteral("Перезаписывать"));
    rig_.Wait(10);
    Feed(w, {Numbered(11)});
    w.SendInt(kWriterSwitch, 0);
    rig_.Run(false);
    EXPECT_EQ(Numbers(Split(ReadFile(data))), (std::vector<std::uint32_t>{11}));
    EXPECT_FALSE(QFile::exists(data + ".idx"));
}

TEST_F(WriterReaderTest, ANewFileNameDuringARunClosesTheOldFilesWithWhatWasQueuedForThem) {
    rig::Instance& w = Writer(Path("a.dat"));
    rig_.Run(true);
    w.SendInt(kWriterSwitch, 1);
    Feed(w, {Numbered(1), Numbered(2)});
    w.Set(u"FileName", Path("b.dat"));
    Feed(w, {Numbered(3)});
    rig_.Destroy(&w);  // closing writes the queue out
    EXPECT_EQ(Numbers(Split(ReadFile(Path("a.dat")))), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(Numbers(Split(ReadFile(Path("b.dat")))), (std::vector<std::uint32_t>{3}));
    ASSERT_EQ(Index(Path("b.dat")).size(), 1u);
    EXPECT_EQ(Index(Path("b.dat"))[0].offset, 0u);
}

// A data file that cannot be written is recorded in the event log under the writer's caption: once in a run, however
// many passes fail, and again in the next run.
TEST_F(WriterReaderTest, ADataFileThatCannotBeWrittenIsRecordedOnceARun) {
    for (const QString& method : {QStringLiteral("Добавлять в конец"), QStringLiteral("Перезаписывать")}) {
        SCOPED_TRACE(method.toStdString());
        const QString path = Path(QStringLiteral("нет папки/") + method + QStringLiteral(".dat"));
        rig::Instance& w = Writer(path, method);
        const QString caption = w.Get(u"Caption")->ToText().value_or(QString());
        ASSERT_FALSE(caption.isEmpty());
        const QString entry = QStringLiteral(": %1: Файл не записан: %2 (").arg(caption, path);
        const auto recorded = [&] {
            int n = 0;
            for (const tv::LogRecord& r : tv::LogStore(tv::LogStore::DefaultPath()).Records())
                n += r.text.contains(entry) && r.flags == 0xC0020008u;
            return n;
        };
        for (int run = 1; run <= 2; ++run) {
            rig_.Run(true);
            w.SendInt(kWriterSwitch, 1);
            Feed(w, {Numbered(1), Numbered(2)});
            rig_.Wait(10);
            Feed(w, {Numbered(3)});
            rig_.Run(false);
            EXPECT_EQ(recorded(), run);
        }
        EXPECT_FALSE(QFile::exists(path));
        rig_.Destroy(&w);
    }
}

// A disk that fills in the middle of a run (1 MiB of room, structures of 60,000 bytes): the data file keeps the 17
// whole structures and never a part of the 18th, the index as many records, and the log hears of it once. What did
// not go stays queued, and the next run, with room again, writes it before its own.
TEST_F(WriterReaderTest, AFullDiskLosesNothingOnceThereIsRoomAgain) {
    const QString data = Path("full.dat");
    rig::Instance& w = Writer(data);
    const QString entry = QStringLiteral("Файл не записан: %1 (").arg(data);
    const auto recorded = [&] {
        int n = 0;
        for (const tv::LogRecord& r : tv::LogStore(tv::LogStore::DefaultPath()).Records())
            n += r.text.contains(entry);
        return n;
    };
    ASSERT_LT(QFileInfo(tv::LogStore::DefaultPath()).size(), 1 << 19) << "the log itself must stay below the limit";
    const auto numbers = [](std::uint32_t first, std::uint32_t last) {
        std::vector<std::uint32_t> out;
        for (std::uint32_t n = first; n <= last; ++n)
            out.push_back(n);
        return out;
    };
    rig_.Run(true);
    w.SendInt(kWriterSwitch, 1);
    {
        const rig::FileSizeLimit disk(1 << 20);
        for (std::uint32_t n = 1; n <= 20; ++n) {
            Feed(w, {Numbered(n, 60000 - 56)});
            rig_.Wait(1);
        }
        rig_.Run(false);  // its last pass fails too
    }
    EXPECT_EQ(ReadFile(data).size(), 17 * 60000u);
    EXPECT_EQ(Numbers(Split(ReadFile(data))), numbers(1, 17));
    EXPECT_EQ(Index(data).size(), 17u);
    EXPECT_EQ(recorded(), 1);

    rig_.Run(true);
    w.SendInt(kWriterSwitch, 1);
    Feed(w, {Numbered(21)});
    rig_.Run(false);
    std::vector<std::uint32_t> expected = numbers(1, 17);
    for (std::uint32_t n : {18, 19, 20, 21})
        expected.push_back(n);
    EXPECT_EQ(Numbers(Split(ReadFile(data))), expected);
    const auto index = Index(data);
    ASSERT_EQ(index.size(), 21u);
    for (std::size_t i = 17; i < 21; ++i)
        EXPECT_EQ(index[i].offset, (i - 17) * 60000) << "the second run counts from 0, what the first left first";
    EXPECT_EQ(recorded(), 1);
}

// What a file that cannot be written did not take goes to the next file, with offsets into that file: here the
// 56-byte structures 1 and 2, queued for a file in a missing folder, lie at 0 and 56 of b.dat, and 3 after them.
TEST_F(WriterReaderTest, WhatAFailingFileDidNotTakeGoesToTheNextWithOffsetsIntoIt) {
    rig::Instance& w = Writer(Path(QStringLiteral("нет папки/a.dat")));
    rig_.Run(true);
    w.SendInt(kWriterSwitch, 1);
    Feed(w, {Numbered(1), Numbered(2)});
    rig_.Wait(10);
    w.Set(u"FileName", Path("b.dat"));
    Feed(w, {Numbered(3)});
    rig_.Destroy(&w);
    EXPECT_EQ(Numbers(Split(ReadFile(Path("b.dat")))), (std::vector<std::uint32_t>{1, 2, 3}));
    const auto index = Index(Path("b.dat"));
    ASSERT_EQ(index.size(), 3u);
    EXPECT_EQ((std::vector<std::uint32_t>{index[0].offset, index[1].offset, index[2].offset}),
              (std::vector<std::uint32_t>{0, 56, 112}));
}

// A file that never takes anything: of 1100 structures of 64 KiB, the queue keeps 64 MiB (1024 of them) and gives
// up the 76 oldest; the close counts both in the event log.
TEST_F(WriterReaderTest, StructuresGivenUpAndLeftAtTheCloseAreCountedInTheLog) {
    const QString path = Path(QStringLiteral("нет папки/big.dat"));
    rig::Instance& w = Writer(path);
    const auto recorded = [&](const QString& text) {
        int n = 0;
        for (const tv::LogRecord& r : tv::LogStore(tv::LogStore::DefaultPath()).Records())
            n += r.text.endsWith(text);
        return n;
    };
    rig_.Run(true);
    w.SendInt(kWriterSwitch, 1);
    for (std::uint32_t n = 1; n <= 1100; ++n)
        Feed(w, {Numbered(n, 65536 - 56)});
    rig_.Destroy(&w);
    EXPECT_EQ(recorded(QStringLiteral("Структур не записано: 76 (очередь записи переполнена): %1").arg(path)), 1);
    EXPECT_EQ(recorded(QStringLiteral("Структур не записано: 1024 (компонент закрыт): %1").arg(path)), 1);
}

// The persisted mode text is the mode used, for the writer and the reader alike.
TEST_F(WriterReaderTest, LoadedModeTextsSetTheModes) {
    rig::Instance& w = Writer(Path("x.dat"), QStringLiteral("Перезаписывать"));
    rig::Instance& loaded = rig_.SaveAndOpen(w);
    loaded.Set(u"FileName", Path("x.dat"));
    EXPECT_EQ(loaded.Get(u"WriteMethod")->ToText(), QStringLiteral("Перезаписывать"));
    rig_.Run(true);
    loaded.SendInt(kWriterSwitch, 1);
    Feed(loaded, {Numbered(1), Numbered(2)});
    rig_.Run(false);
    EXPECT_EQ(Numbers(Split(ReadFile(Path("x.dat")))), (std::vector<std::uint32_t>{2}));

    rig::Instance& r = Make(kReader);
    r.Set(u"ReadMode", QStringLiteral("По изменению"));
    const QString indexed = Recorded("y.dat", {1, 2}, {0, 0});  // pulse mode would play it at once
    rig::Instance& loadedReader = rig_.SaveAndOpen(r);
    EXPECT_EQ(loadedReader.Get(u"ReadMode")->ToText(), QStringLiteral("По изменению"));
    loadedReader.Set(u"FileName", indexed);
    rig_.Run(true);
    loadedReader.SendInt(kReaderSwitch, 1);
    rig_.Wait(1500);
    EXPECT_TRUE(loadedReader.SentOn(kReaderData).empty()) << "change mode sends nothing until the file changes";
    rig_.Run(false);
}

// The property pane lists the two modes of each; both read back as chosen.
TEST_F(WriterReaderTest, TheListedModesAreTheModes) {
    for (const char* progId : {kWriter, kReader}) {
        const auto lists = rig::UnkeptChoices(Make(progId));
        ASSERT_EQ(lists.size(), 1u) << progId;
        EXPECT_TRUE(lists[0].second.isEmpty()) << progId << ": " << lists[0].second.join(u", ").toStdString();
    }
}

class ReaderTest : public WriterReaderTest {
protected:
    rig::Instance& Reader(const QString& file) {
        rig::Instance& r = Make(kReader);
        r.Set(u"FileName", file);
        return r;
    }
};

TEST_F(ReaderTest, PulseModeReplaysOneStructurePerCycleThenGoesOff) {
    rig::Instance& r = Reader(Recorded("three.dat", {1, 2, 3}, {0, 0, 0}));
    rig_.Run(true);
    r.SendInt(kReaderSwitch, 1);
    std::vector<std::size_t> counts;
    for (int i = 0; i < 6; ++i) {
        rig_.Wait(20);
        counts.push_back(r.SentOn(kReaderData).size());
    }
    EXPECT_EQ(counts, (std::vector<std::size_t>{1, 2, 3, 3, 3, 3}));
    EXPECT_EQ(SentNumbers(r), (std::vector<std::uint32_t>{1, 2, 3}));
    r.SendInt(kReaderSwitch, 1);  // reading went off at the end; the file stays at its end
    rig_.Wait(200);
    EXPECT_EQ(r.SentOn(kReaderData).size(), 3u);
    rig_.Run(false);
    rig_.Run(true);
    r.SendInt(kReaderSwitch, 1);
    rig_.Wait(200);
    EXPECT_EQ(SentNumbers(r), (std::vector<std::uint32_t>{1, 2, 3, 1, 2, 3})) << "a new run reads from the start";
}

TEST_F(ReaderTest, PulseModeFollowsTheReplayTimesByTheServerClock) {
    constexpr double kSecond = 1.0 / 86400.0;
    rig::Instance& r = Reader(Recorded("paced.dat", {1, 2, 3, 4}, {0, kSecond, 2 * kSecond, 62 * kSecond}));
    rig_.Run(true);
    r.SendInt(kReaderSwitch, 1);
    rig_.Wait(100);
    EXPECT_EQ(SentNumbers(r), (std::vector<std::uint32_t>{1, 2})) << "the origin is the first nonzero time";
    rig_.Wait(1000);
    EXPECT_EQ(SentNumbers(r), (std::vector<std::uint32_t>{1, 2, 3}));
    rig_.Wait(59'000);
    EXPECT_EQ(SentNumbers(r).size(), 3u);
    rig_.Wait(2000);
    EXPECT_EQ(SentNumbers(r), (std::vector<std::uint32_t>{1, 2, 3, 4}));
}

TEST_F(ReaderTest, PulseModeStopsOnZeroAndOnAMissingIndexOrAnUnfinishedStructure) {
    rig::Instance& r = Reader(Recorded("stop.dat", {1, 2, 3, 4}, {0, 0, 0, 0}));
    rig::Instance& noIndex = Reader(Recorded("alone.dat", {1, 2}, {}));
    Bytes cut = ReadFile(Recorded("cut.dat", {1, 2, 3}, {0, 0, 0}));
    cut.resize(cut.size() - 10);
    rig::Instance& truncated = Reader(WriteFile("cut.dat", cut));
    rig_.Run(true);
    for (rig::Instance* i : {&r, &noIndex, &truncated})
        i->SendInt(kReaderSwitch, 1);
    rig_.Wait(40);
    r.SendInt(kReaderSwitch, 0);
    rig_.Wait(200);
    EXPECT_EQ(SentNumbers(r), (std::vector<std::uint32_t>{1, 2}));
    r.SendInt(kReaderSwitch, 1);
    rig_.Wait(200);
    EXPECT_EQ(SentNumbers(r).back(), 4u) << "goes on from where it stopped";
    EXPECT_TRUE(noIndex.SentOn(kReaderData).empty());
    EXPECT_EQ(SentNumbers(truncated), (std::vector<std::uint32_t>{1, 2})) << "what is whole plays back";
}

TEST_F(ReaderTest, ChangeModeSendsTheWholeFileAtEachChange) {
    const QString path = Path("watched.dat");
    rig::Instance& r = Reader(path);
    r.Set(u"ReadMode", QStringLiteral("По изменению"));
    rig_.Run(true);
    r.Set(u"ReadMode", QStringLiteral("По импульсу"));  // ignored while running
    r.SendInt(kReaderSwitch, 1);
    rig_.Wait(1000);
    Recorded("watched.dat", {1, 2, 3, 4}, {});  // made after the switch-on
    rig_.Wait(1000);
    EXPECT_EQ(SentNumbers(r), (std::vector<std::uint32_t>{1, 2, 3, 4}));
    rig_.Wait(3000);
    EXPECT_EQ(SentNumbers(r).size(), 4u) << "no change, nothing sent";

    Bytes data = ReadFile(path);
    const Bytes fifth = Numbered(5);
    data.insert(data.end(), fifth.begin(), fifth.end());
    WriteFile("watched.dat", data);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    file.close();
    rig_.Wait(1000);
    EXPECT_EQ(SentNumbers(r), (std::vector<std::uint32_t>{1, 2, 3, 4, 1, 2, 3, 4, 5}));
}

// The reader asks the server only for its clock, so a refused connection is no failure of its own.
TEST_F(ReaderTest, ARefusedServerConnectionWritesNothingToTheEventLog) {
    const auto failures = [] {
        std::size_t n = 0;
        for (const tv::LogRecord& r : tv::LogStore(tv::LogStore::DefaultPath()).Records())
            n += r.text.contains(QStringLiteral("Структурное чтение"));
        return n;
    };
    const std::size_t before = failures();
    tv::server::Server::Instance().SetConnectResult(-1);  // no free place for a connection
    Make(kReader);
    tv::server::Server::Instance().SetConnectResult(0);
    EXPECT_EQ(failures(), before);
}

// Packager -> writer -> data file and index; reader -> parser -> the values that were packed. Every component is
// saved into a project and opened from it before it works, so its settings are the ones the project brought back.
TEST_F(ReaderTest, WhatIsPackedAndWrittenComesBackOnTheParsersOutputsAcrossAProject) {
    constexpr std::string_view text = "struct Road : 0x31 { u32 count char name[8] f32 level f64 exact f32 wave[4] }";
    const QString schemaFile = WriteFile("road.schema", QByteArray(text.data(), std::ssize(text)));
    const QString data = Path("road.dat");
    rig::Instance& packager = rig_.SaveAndOpen([&]() -> rig::Instance& {
        rig::Instance& p = Make("JOV.StructurePackager.1");
        p.Set(u"FileName", schemaFile);
        return p;
    }());
    rig::Instance& writer = rig_.SaveAndOpen(Writer(data));
    EXPECT_EQ(writer.Get(u"FileName")->ToText(), data);
    rig::Instance& overwriting = rig_.SaveAndOpen(Writer(Path("other.dat"), QStringLiteral("Перезаписывать")));
    EXPECT_EQ(overwriting.Get(u"WriteMethod")->ToText(), QStringLiteral("Перезаписывать"));
    rig_.Connect(packager, 2, writer, kWriterData);
    rig_.Run(true);
    writer.SendInt(kWriterSwitch, 1);
    for (std::int32_t n = 1; n <= 3; ++n) {
        packager.SendInt(4, n);
        packager.SendText(5, QStringLiteral("имя %1").arg(n));
        packager.Send(6, 0.5f * static_cast<float>(n));
        packager.SendDouble(7, n / 3.0);
        packager.SendFloats(8, {1.0f * n, 2.0f * n, 3.0f * n, 4.0f * n});
        packager.SendDouble(3, 45000.0 + n);
        packager.SendInt(1, 1);
    }
    rig_.Run(false);
    ASSERT_EQ(Split(ReadFile(data)).size(), 3u);
    ASSERT_EQ(Index(data).size(), 3u);

    rig::Instance& reader = rig_.SaveAndOpen(Reader(data));
    EXPECT_EQ(reader.Get(u"FileName")->ToText(), data);
    rig::Instance& changeReader = [&]() -> rig::Instance& {
        rig::Instance& r = Reader(data);
        r.Set(u"ReadMode", QStringLiteral("По изменению"));
        return rig_.SaveAndOpen(r);
    }();
    EXPECT_EQ(changeReader.Get(u"ReadMode")->ToText(), QStringLiteral("По изменению"));
    rig::Instance& parser = rig_.SaveAndOpen([&]() -> rig::Instance& {
        rig::Instance& p = Make("JOV.StructureParser.1");
        p.Set(u"FileName", schemaFile);
        return p;
    }());
    rig_.Connect(reader, kReaderData, parser, 1);
    rig_.Run(true);
    reader.SendInt(kReaderSwitch, 1);
    changeReader.SendInt(kReaderSwitch, 1);
    rig_.Wait(200);
    EXPECT_TRUE(changeReader.SentOn(kReaderData).empty()) << "change mode waits for the file to change";
    ASSERT_EQ(parser.SentOn(3).size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const auto n = static_cast<std::int32_t>(i + 1);
        EXPECT_EQ(parser.SentOn(2)[i].value, jov::TimeStamp::FromDate(45000.0 + n).ToDate());
        EXPECT_EQ(parser.SentOn(3)[i].AsFloat(), static_cast<float>(n));
        EXPECT_EQ(*parser.SentOn(4)[i].typed->Text(), QStringLiteral("имя %1").arg(n));
        EXPECT_EQ(parser.SentOn(5)[i].AsFloat(), 0.5f * static_cast<float>(n));
        EXPECT_EQ(parser.SentOn(6)[i].value, n / 3.0);
        EXPECT_EQ(parser.SentOn(7)[i].count, 4);
    }
    EXPECT_EQ(parser.Last(7)->Floats(), (std::vector<float>{3, 6, 9, 12}));
}

}  // namespace
