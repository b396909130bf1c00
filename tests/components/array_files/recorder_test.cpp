// The array recorder, through the real library, writing into a folder of its own.
#include "tests/components/array/array_fixture.h"
#include "tests/components/array_files/temp_files.h"

#include "platform/window/questions.h"

#include <QDir>
#include <QFile>

using namespace array_test;

namespace {

class RecorderTest : public ArrayTest {
protected:
    RecorderTest() : previous_(QDir::currentPath()) { QDir::setCurrent(files_.Folder()); }
    ~RecorderTest() override { QDir::setCurrent(previous_); }

    rig::Instance& Recorder(const QString& fileName) {
        rig::Instance& r = Make("JOV.ArrayRecorder.1");
        r.Set(u"FileName", tv::Variant(fileName));
        return r;
    }
    // The file's lines after the title, date and time, once the recorder has gone (which waits for its write).
    QStringList Body(rig::Instance& recorder, const QString& path) {
        rig_.Destroy(&recorder);
        return Lines(path);
    }
    QStringList Lines(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return {QStringLiteral("(no file)")};
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF\xD0\x9C")) << "a byte-order mark, then the title";
        QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
        EXPECT_EQ(lines.value(0), QStringLiteral("Массив данных"));
        EXPECT_TRUE(lines.value(1).startsWith(QStringLiteral("Дата:   ")));
        EXPECT_TRUE(lines.value(2).startsWith(QStringLiteral("Время:  ")));
        EXPECT_EQ(lines.takeLast(), QString());  // the last line ends with CR LF too
        return lines.mid(3);
    }
    QString Path(const char* name) const { return files_.Path(QString::fromUtf8(name)); }

    files_test::TempFiles files_;
    QString previous_;
};

TEST_F(RecorderTest, ColumnsAndRows) {
    struct Case {
        const char* name;
        std::vector<float> y, x;  // empty: nothing arrived on that input
        QStringList body;
    } cases[] = {
        {"both",
         {0.5f, 1.5f, -2},
         {1, 2, 3, 4, 5},
         {"Икс\tИгрек", "1.000000\t0.500000", "2.000000\t1.500000", "3.000000\t-2.000000"}},
        {"only y", {0.5f, 1.5f}, {}, {"X\tИгрек", "0.000000\t0.500000", "1.000000\t1.500000"}},
        {"only x", {}, {-1, 4}, {"Икс\tY", "-1.000000\t0.000000", "4.000000\t0.000000"}},
        {"neither", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig::Instance& r = Recorder(QString::fromUtf8(c.name));
        if (!c.y.empty()) r.SendFloats(1, c.y, QStringLiteral("Игрек"));
        if (!c.x.empty()) r.SendFloats(2, c.x, QStringLiteral("Икс"));
        rig_.Run(true);
        r.SendInt(3, 1);
        EXPECT_EQ(Body(r, Path(c.name) + QStringLiteral(".dtu")), c.body);
        rig_.Run(false);
    }
}

TEST_F(RecorderTest, ArraysAreTakenAtThePulse) {
    rig::Instance& r = Recorder(QStringLiteral("taken"));
    const tv::ArrayView buffer = tv::ArrayView::FromFloats(std::vector<float>{1, 2});
    r.SendArray(1, buffer, 2, jov::kind::kFloatArray, QStringLiteral("Y"));
    // A count of 0 is taken as one element.
    r.SendArray(2, tv::ArrayView::FromFloats(std::vector<float>{9, 9}), 0, jov::kind::kFloatArray, QStringLiteral("X"));
    rig_.Run(true);
    r.SendInt(3, -1);
    // The sender computes again while the file is being written.
    buffer.WritableFloats()[0] = 100;
    EXPECT_EQ(Body(r, Path("taken.dtu")), (QStringList{"X\tY", "9.000000\t1.000000"}));
}

TEST_F(RecorderTest, PulsesThatWriteNothing) {
    rig::Instance& r = Recorder(QStringLiteral("none"));
    r.SendFloats(1, {1});
    r.SendInt(3, 1);  // stopped
    rig_.Run(true);
    r.SendInt(3, 0);
    r.SendInt(4, 1);  // not the pulse input
    rig_.Destroy(&r);
    EXPECT_FALSE(QFile::exists(Path("none.dtu")));
}

TEST_F(RecorderTest, WhereTheFileGoes) {
    // A bare name lands in the current folder; a path keeps its folders, which are made, and gets ".dtu".
    struct Case {
        QString fileName, written;
    } cases[] = {
        {QStringLiteral("bare"), Path("bare.dtu")},
        {QStringLiteral("named.dtu"), Path("named.dtu")},
        {Path("a\\b/c/deep"), Path("a/b/c/deep.dtu")},
        {QStringLiteral("C:") + Path("drive"), Path("drive.dtu")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName.toStdString());
        rig::Instance& r = Recorder(c.fileName);
        rig_.Run(true);
        r.SendInt(3, 1);
        EXPECT_EQ(Body(r, c.written), QStringList());
        rig_.Run(false);
    }
}

// Answers the save question with a fixed path, or cancels it.
class SaveAnswer final : public tv::UnattendedQuestions {
public:
    explicit SaveAnswer(std::optional<QString> path) : path_(std::move(path)) {}
    std::optional<QString> SaveFile(tv::WindowHandle, const tv::FileQuestion& q) override {
        asked = q;
        return path_;
    }
    std::optional<tv::FileQuestion> asked;

private:
    std::optional<QString> path_;
};

TEST_F(RecorderTest, AnEmptyNameIsAskedForEachWrite) {
    SaveAnswer answer(Path("chosen"));
    tv::Questions::Install(&answer);
    rig::Instance& r = Recorder(QString());
    r.SendFloats(1, {3}, QStringLiteral("Y"));
    rig_.Run(true);
    r.SendInt(3, 1);
    ASSERT_TRUE(answer.asked);
    EXPECT_EQ(answer.asked->fileName, QStringLiteral("arr.dtu"));
    EXPECT_EQ(r.Get(u"FileName")->ToText(), QString());
    EXPECT_EQ(Body(r, Path("chosen.dtu")), (QStringList{"X\tY", "0.000000\t3.000000"}));

    SaveAnswer cancel(std::nullopt);
    tv::Questions::Install(&cancel);
    rig::Instance& cancelled = Recorder(QString());
    rig_.Run(true);
    cancelled.SendInt(3, 1);
    rig_.Destroy(&cancelled);
    EXPECT_EQ(QDir(files_.Folder()).entryList(QDir::Files), QStringList{"chosen.dtu"});
    tv::Questions::Install(nullptr);
}

// Each pulse writes the arrays it found, also when it comes while an earlier file is still being written.
TEST_F(RecorderTest, PulsesInQuickSuccessionAreAllWritten) {
    rig::Instance& r = Recorder(QStringLiteral("first"));
    rig_.Run(true);
    r.SendFloats(1, {1});
    r.SendInt(3, 1);
    r.Set(u"FileName", QStringLiteral("second"));
    r.SendFloats(1, {2});
    r.SendInt(3, 1);
    r.Set(u"FileName", QStringLiteral("third"));
    r.SendFloats(1, {3});
    r.SendInt(3, 1);
    rig_.Destroy(&r);  // closing writes what is still queued
    EXPECT_EQ(Lines(Path("first.dtu")), (QStringList{"X\t", "0.000000\t1.000000"}));
    EXPECT_EQ(Lines(Path("second.dtu")), (QStringList{"X\t", "0.000000\t2.000000"}));
    EXPECT_EQ(Lines(Path("third.dtu")), (QStringList{"X\t", "0.000000\t3.000000"}));
}

TEST_F(RecorderTest, SettingsSurviveSavingAndOpening) {
    rig::Instance& r = Recorder(QStringLiteral("kept/name"));
    rig::Instance& loaded = rig_.SaveAndOpen(r);
    EXPECT_EQ(loaded.Get(u"FileName")->ToText(), QStringLiteral("kept/name"));
    ASSERT_EQ(loaded.Pins().size(), 4u);
    EXPECT_EQ(loaded.Pins()[2].shortName, QStringLiteral("Импульс"));
    EXPECT_EQ(loaded.Pins()[2].type, jov::PinType::IN_BOOL);
    EXPECT_TRUE(loaded.Pins()[2].flagB);
}

}  // namespace
