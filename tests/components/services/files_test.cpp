// The file components on the rig, in a scratch folder that is the current one: reading, writing and finding text
// files, bad names and failing disks, and a file written by one component read by another.
#include "platform/files/cp1251.h"
#include "platform/window/questions.h"
#include "tests/platform/files/scratch.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/rig.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace services_test {
namespace {

using tv::testing::ReadBytes;
using tv::testing::WriteBytes;

const QByteArray kBom = "\xEF\xBB\xBF";

// The save dialog's answers, and what it was asked.
class SaveAnswers final : public tv::UnattendedQuestions {
public:
    SaveAnswers() { tv::Questions::Install(this); }
    ~SaveAnswers() override { tv::Questions::Install(nullptr); }
    std::optional<QString> SaveFile(tv::WindowHandle, const tv::FileQuestion& question) override {
        asked.push_back(question);
        return answer;
    }
    std::optional<QString> answer;
    std::vector<tv::FileQuestion> asked;
};

class FilesTest : public tv::testing::InScratchFolder {
protected:
    static QString LastText(const rig::Instance& c, std::int32_t pin) {
        const rig::Sent* sent = c.Last(pin);
        if (sent == nullptr || !sent->typed) return QStringLiteral("<nothing>");
        return sent->typed->Text() != nullptr ? *sent->typed->Text() : QStringLiteral("<no text>");
    }
    rig::Rig rig_;
};

TEST_F(FilesTest, ReadSendsTheWholeUtf8FileWithoutItsMarkAndWithLfLineEnds) {
    rig::Instance& read = rig_.Make(u"JOV.JOVFileRead.1");
    ASSERT_EQ(read.Pins().size(), 3u);
    EXPECT_EQ(read.Pins()[1].type, jov::PinType::OUT_STRING);
    EXPECT_EQ(read.Get(u"CodeName")->ToText(), u"UTF-8"_qs);
    ASSERT_TRUE(QDir().mkdir(At("in dir")));
    WriteBytes(At("in dir/с пробелом.txt"), kBom + QString("первая\r\nвторая\r\n").toUtf8());
    read.Set(u"fileName", u"in dir\\..\\in dir\\с пробелом.txt"_qs);
    read.SendInt(1, 1);  // in design as well
    ASSERT_EQ(read.SentOn(2).size(), 1u);
    EXPECT_EQ(LastText(read, 2), u"первая\nвторая\n"_qs);
    EXPECT_EQ(read.Last(2)->label, read.Get(u"sHelpString")->ToText());

    read.SendInt(1, 0);
    read.SendInt(1, 2);
    read.Send(1, 1.0f);  // its bits are not the integer 1
    EXPECT_EQ(read.SentOn(2).size(), 1u);
}

TEST_F(FilesTest, ReadSendsNothingForFilesThatCannotBeReadAndKeepsThePreviousContent) {
    rig::Instance& read = rig_.Make(u"JOV.JOVFileRead.1");
    WriteBytes(At("a.txt"), "A");
    WriteBytes(At("empty.txt"), "");
    ASSERT_TRUE(QDir().mkdir(At("folder")));
    read.Set(u"fileName", u"a.txt"_qs);
    read.SendInt(1, 1);
    ASSERT_EQ(LastText(read, 2), u"A"_qs);

    ASSERT_EQ(mkfifo(QFile::encodeName(At("pipe")).constData(), 0600), 0);
    for (const char* name : {"missing.txt", "folder", "\"a.txt\"", "", "pipe", "/dev/zero"}) {
        read.Set(u"fileName", QString::fromUtf8(name));
        read.SendInt(1, 1);
        EXPECT_EQ(read.SentOn(2).size(), 1u) << name;
    }
    // A plain file whose reading fails (the process's own memory from address 0), in both encodings.
    for (const char* code : {"UTF-8", "ASCII"}) {
        read.Set(u"CodeName", QString::fromUtf8(code));
        read.Set(u"fileName", u"/proc/self/mem"_qs);
        read.SendInt(1, 1);
        EXPECT_EQ(read.SentOn(2).size(), 1u) << code;
    }
    read.Set(u"CodeName", u"UTF-8"_qs);
    if (geteuid() != 0) {  // a file that cannot be opened, where permissions hold
        WriteBytes(At("locked.txt"), "secret");
        ASSERT_TRUE(QFile::setPermissions(At("locked.txt"), {}));
        for (const char* code : {"UTF-8", "ASCII"}) {
            read.Set(u"CodeName", QString::fromUtf8(code));
            read.Set(u"fileName", u"locked.txt"_qs);
            read.SendInt(1, 1);
            EXPECT_EQ(read.SentOn(2).size(), 1u) << code;
        }
        read.Set(u"CodeName", u"UTF-8"_qs);
    }
    // An unknown encoding name, lower case too, sends the previous content again; an empty file the empty text.
    read.Set(u"fileName", u"empty.txt"_qs);
    read.Set(u"CodeName", u"utf-8"_qs);
    read.SendInt(1, 1);
    EXPECT_EQ(LastText(read, 2), u"A"_qs);
    read.Set(u"CodeName", u"UTF-8"_qs);
    read.SendInt(1, 1);
    EXPECT_EQ(LastText(read, 2), QString());
}

TEST_F(FilesTest, ReadInAsciiModeDecodesTheCodePageAndOpensAnyName) {
    rig::Instance& read = rig_.Make(u"JOV.JOVFileRead.1");
    read.Set(u"CodeName", u"ASCII"_qs);
    // A name outside the code page opens by its own name.
    WriteBytes(At("文件.txt"), tv::EncodeCp1251(u"Привет\r\nмир"));
    read.Set(u"fileName", u"文件.txt"_qs);
    read.SendInt(1, 1);
    EXPECT_EQ(LastText(read, 2), u"Привет\nмир"_qs);
}

TEST_F(FilesTest, WriteOnChangeReplacesTheFileWithAMarkAndCrLf) {
    rig::Instance& write = rig_.Make(u"JOV.FileWrite.1");
    EXPECT_EQ(write.Get(u"typeMode")->ToText(), u"По изменению"_qs);
    EXPECT_EQ(write.Get(u"writeMode")->ToText(), u"Перезаписывать"_qs);
    // Working one folder down, the name climbs back into the scratch folder; its folder is made first.
    ASSERT_TRUE(QDir().mkdir(At("work")));
    ASSERT_TRUE(QDir::setCurrent(At("work")));
    write.Set(u"fileName", u"..\\out dir\\log.txt"_qs);
    write.SendText(1, u"до запуска"_qs);  // stopped: dropped
    EXPECT_TRUE(write.SentOn(3).empty());
    rig_.Run(true);
    const QString path = At("out dir/log.txt");
    for (const QString& text : {u"один\nдва"_qs, u"три"_qs}) {
        write.SendText(1, text);
        EXPECT_EQ(ReadBytes(path), kBom + QString(text).replace(u"\n"_qs, u"\r\n"_qs).toUtf8());
    }
    ASSERT_EQ(write.SentOn(3).size(), 2u);
    EXPECT_EQ(write.Last(3)->AsInt(), 1);
    EXPECT_EQ(write.Last(3)->kind, jov::kind::kInteger);
    EXPECT_EQ(write.Last(3)->label, QString());
}

TEST_F(FilesTest, WriteAppendsWithOneMarkAndOnPulsesOnly) {
    rig::Instance& write = rig_.Make(u"JOV.FileWrite.1");
    write.Set(u"fileName", u"log.txt"_qs);
    write.Set(u"writeMode", u"Добавлять в конец"_qs);
    write.Set(u"typeMode", u"По импульсу"_qs);
    rig_.Run(true);
    write.SendText(1, u"a\n"_qs);
    EXPECT_FALSE(QFile::exists(At("log.txt")));  // only kept
    write.SendInt(2, 1);
    write.SendText(1, u"b"_qs);
    write.SendInt(2, 7);  // any nonzero value
    write.SendInt(2, 0);
    EXPECT_EQ(ReadBytes(At("log.txt")), kBom + "a\r\nb");
    ASSERT_EQ(write.SentOn(3).size(), 2u);
    EXPECT_EQ(write.Last(3)->AsInt(), 1);
}

TEST_F(FilesTest, WriteTellsZeroWhenTheFileIsNotWrittenAndLeavesTheOldOne) {
    rig::Instance& write = rig_.Make(u"JOV.FileWrite.1");
    rig_.Run(true);
    // No name: nothing is written in the change mode.
    write.SendText(1, u"x"_qs);
    ASSERT_EQ(write.SentOn(3).size(), 1u);
    EXPECT_EQ(write.Last(3)->AsInt(), 0);

    // A folder stands where the file should be, a file where a folder should be, or the disk is full.
    ASSERT_TRUE(QDir().mkdir(At("folder")));
    WriteBytes(At("plain"), "old");
    const struct {
        const char* name;
        const char* mode;
    } cases[] = {
        {"folder", "Перезаписывать"},
        {"plain\\x.txt", "Перезаписывать"},
        {"/dev/full", "Добавлять в конец"},
        {"pipe", "Добавлять в конец"},
    };
    ASSERT_EQ(mkfifo(QFile::encodeName(At("pipe")).constData(), 0600), 0);
    for (const auto& c : cases) {
        write.Set(u"fileName", QString::fromUtf8(c.name));
        write.Set(u"writeMode", QString::fromUtf8(c.mode));
        write.SendText(1, u"новое"_qs);
        EXPECT_EQ(write.Last(3)->AsInt(), 0) << c.name;
    }
    EXPECT_EQ(ReadBytes(At("plain")), "old");
    EXPECT_TRUE(QFileInfo(At("folder")).isDir());
}

// A replacing write whose aside file cannot be written whole, as on a full disk (here a file size limit, which holds
// for every user): 0 is told, the old file stays as it was and nothing is left beside it.
TEST_F(FilesTest, AReplacingWriteThatCannotBeWrittenAsideLeavesTheOldFile) {
    rig::Instance& write = rig_.Make(u"JOV.FileWrite.1");
    rig_.Run(true);
    WriteBytes(At("plain.txt"), "old");
    write.Set(u"fileName", u"plain.txt"_qs);
    {
        const rig::FileSizeLimit limit(8);
        ASSERT_TRUE(limit.Held());
        write.SendText(1, u"новое и длинное"_qs);
    }
    ASSERT_EQ(write.SentOn(3).size(), 1u);
    EXPECT_EQ(write.Last(3)->AsInt(), 0);
    EXPECT_EQ(ReadBytes(At("plain.txt")), "old");
    EXPECT_EQ(QDir(At("")).entryList(QDir::Files | QDir::Hidden), QStringList{u"plain.txt"_qs});
    // With room again, the same write goes through.
    write.SendText(1, u"новое"_qs);
    EXPECT_EQ(write.Last(3)->AsInt(), 1);
    const QByteArray whole = kBom + u"новое"_qs.toUtf8();
    EXPECT_EQ(ReadBytes(At("plain.txt")), whole);

    // An append that the limit cuts short is cut back to where it began.
    write.Set(u"writeMode", u"Добавлять в конец"_qs);
    {
        const rig::FileSizeLimit limit(rlim_t(whole.size() + 4));
        ASSERT_TRUE(limit.Held());
        write.SendText(1, u"новое и длинное"_qs);
    }
    EXPECT_EQ(write.Last(3)->AsInt(), 0);
    EXPECT_EQ(ReadBytes(At("plain.txt")), whole);
}

TEST_F(FilesTest, WritePulseWithoutANameAsksForAFileForThisWriteOnly) {
    SaveAnswers answers;
    rig::Instance& write = rig_.Make(u"JOV.FileWrite.1");
    rig_.Run(true);
    write.SendInt(2, 1);  // cancelled
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0].fileName, u"file.dtu"_qs);
    EXPECT_EQ(answers.asked[0].defaultSuffix, u"dtu"_qs);
    EXPECT_EQ(write.Last(3)->AsInt(), 0);

    answers.answer = At("chosen.dtu");
    write.SendInt(2, 1);  // before any text: only the mark
    EXPECT_EQ(write.Last(3)->AsInt(), 1);
    EXPECT_EQ(ReadBytes(At("chosen.dtu")), kBom);
    EXPECT_EQ(write.Get(u"fileName")->ToText(), QString());
}

// Data of version 0x30001 holds neither mode: both stay empty, which writes on pulses only and overwrites.
TEST_F(FilesTest, OlderStoredWritersWithoutTheirModesOverwriteOnPulses) {
    rig::Instance& saved = rig_.Make(u"JOV.FileWrite.1");
    saved.Set(u"fileName", u"old.txt"_qs);
    tv::PropertyStream stream;
    saved.Scheme().Save(stream);
    ASSERT_EQ(stream.entries.front().name, u"_Version");
    stream.entries.front().value = tv::Variant(std::uint32_t{0x30001});
    rig::Instance& write = rig_.MakeFromExchange(saved.ProgId(), stream);
    EXPECT_EQ(write.Get(u"typeMode")->ToText(), QString());
    EXPECT_EQ(write.Get(u"writeMode")->ToText(), QString());
    WriteBytes(At("old.txt"), "old");
    write.Set(u"fileName", u"old.txt"_qs);
    rig_.Run(true);
    write.SendText(1, u"new"_qs);
    EXPECT_EQ(ReadBytes(At("old.txt")), "old");
    write.SendInt(2, 1);
    EXPECT_EQ(ReadBytes(At("old.txt")), kBom + "new");
}

TEST_F(FilesTest, FindListsMatchingFilesOfTheFolderOnly) {
    for (const char* name : {"b.txt", "a.TXT", "c.log", "data1.txt"})
        WriteBytes(At(QString::fromUtf8(name)), "");
    ASSERT_TRUE(QDir().mkpath(At("d.txt")));
    WriteBytes(At("d.txt/inner.txt"), "");
    rig::Instance& find = rig_.Make(u"JOV.FindDirFilesCtrl.1");
    EXPECT_EQ(find.Get(u"dirName")->ToText(), u"c:\\"_qs);
    EXPECT_EQ(find.Get(u"fileExt")->ToText(), u"*.txt"_qs);

    const QString folder = base_ + u'/';
    find.SendText(1, folder);  // in design too
    EXPECT_EQ(LastText(find, 3), folder + "a.TXT;" + folder + "b.txt;" + folder + "data1.txt;");
    const std::size_t sent = find.SentOn(3).size();
    find.Set(u"addFolderToFile", tv::VBool(false));  // alone it sends nothing
    EXPECT_EQ(find.SentOn(3).size(), sent);
    find.SendText(2, u"?.txt"_qs);
    EXPECT_EQ(LastText(find, 3), u"a.TXT;b.txt;"_qs);
    find.Set(u"fileExt", u"?.txt"_qs);  // the same again searches again
    EXPECT_EQ(find.SentOn(3).size(), sent + 2);

    // A folder without its separator begins the names; a missing folder or no match sends the empty list.
    find.Set(u"addFolderToFile", tv::VBool(true));
    find.Set(u"fileExt", u"*.txt"_qs);
    find.Set(u"dirName", base_ + u"/data"_qs);
    EXPECT_EQ(LastText(find, 3), base_ + u"/data"_qs + u"data1.txt;"_qs);
    find.Set(u"dirName", At("missing/"));
    EXPECT_EQ(LastText(find, 3), QString());
    find.Set(u"dirName", folder);
    find.Set(u"fileExt", u"d.txt\\*.txt"_qs);  // a folder in the mask: the bare names
    EXPECT_EQ(LastText(find, 3), folder + u"inner.txt;"_qs);
    find.Set(u"fileExt", QString(300, u'x') + u"*.txt"_qs);
    EXPECT_EQ(LastText(find, 3), QString());
}

// The chain: the found list goes into a file on change, whose written pulse makes the reader send it.
TEST_F(FilesTest, AFileWrittenByOneComponentIsReadByAnother) {
    for (const char* name : {"один.txt", "два.txt"})
        WriteBytes(At(QString::fromUtf8(name)), "");
    rig::Instance& find = rig_.Make(u"JOV.FindDirFilesCtrl.1");
    rig::Instance& write = rig_.Make(u"JOV.FileWrite.1");
    rig::Instance& read = rig_.Make(u"JOV.JOVFileRead.1");
    write.Set(u"fileName", u"список.lst"_qs);
    read.Set(u"fileName", At("список.lst"));
    rig_.Connect(find, 3, write, 1);
    rig_.Connect(write, 3, read, 1);
    rig_.Run(true);
    find.Set(u"addFolderToFile", tv::VBool(false));
    find.Set(u"dirName", base_ + u'/');
    EXPECT_EQ(LastText(read, 2), u"два.txt;один.txt;"_qs);
    EXPECT_EQ(ReadBytes(At("список.lst")), kBom + QString("два.txt;один.txt;").toUtf8());
}

TEST_F(FilesTest, SettingsSurviveSavingAndOpening) {
    rig::Instance& write = rig_.Make(u"JOV.FileWrite.1");
    write.Set(u"fileName", u"..\\x y.txt"_qs);
    write.Set(u"typeMode", u"По импульсу"_qs);
    write.Set(u"writeMode", u"Добавлять в конец"_qs);
    rig::Instance& writeBack = rig_.SaveAndOpen(write);
    EXPECT_EQ(writeBack.Get(u"fileName")->ToText(), u"..\\x y.txt"_qs);
    EXPECT_EQ(writeBack.Get(u"typeMode")->ToText(), u"По импульсу"_qs);
    EXPECT_EQ(writeBack.Get(u"writeMode")->ToText(), u"Добавлять в конец"_qs);

    rig::Instance& read = rig_.Make(u"JOV.JOVFileRead.1");
    read.Set(u"fileName", u"f.txt"_qs);
    read.Set(u"CodeName", u"ASCII"_qs);
    rig::Instance& readBack = rig_.SaveAndOpen(read);
    EXPECT_EQ(readBack.Get(u"fileName")->ToText(), u"f.txt"_qs);
    EXPECT_EQ(readBack.Get(u"CodeName")->ToText(), u"ASCII"_qs);

    rig::Instance& find = rig_.Make(u"JOV.FindDirFilesCtrl.1");
    find.Set(u"dirName", base_ + u'/');
    find.Set(u"fileExt", u"*.log"_qs);
    find.Set(u"addFolderToFile", tv::VBool(false));
    rig::Instance& findBack = rig_.SaveAndOpen(find);
    EXPECT_EQ(findBack.Get(u"DirecrionName")->ToText(), base_ + u'/');
    EXPECT_EQ(findBack.Get(u"FileExtension")->ToText(), u"*.log"_qs);
    EXPECT_EQ(findBack.Get(u"AddFolderName")->ToBool(), false);
}

}  // namespace
}  // namespace services_test
