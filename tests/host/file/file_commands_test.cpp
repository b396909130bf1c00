// The Open, Save and Save As commands: the dialogs, the project path, the modified flag and a failed write.
#include "tests/host/file/file_fixture.h"

#include "host/shell/file_commands.h"
#include "platform/files/paths.h"
#include "platform/files/settings.h"
#include "tests/support/file_size_limit.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace tv {
namespace {

using shell::FileCommands;

// Runs the Open, Save and Save As commands against prepared dialog answers and checks what they
// leave in the model, the project path, the settings, the log and the disk. A test sets an answer
// in `questions`, or leaves it unset to cancel, and calls the command. The frame's callbacks then
// record log lines and the title in the fixture, or close the pages. Files saved from `model` are
// mostly opened again in `loaded`, which stands for a fresh program. This helper returns the bytes
// of a file, or an empty array if it cannot be opened, so callers comparing contents first check
// that they are not empty.
QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class FileCommandsTest : public FileTest {
protected:
    void SetUp() override {
        FileTest::SetUp();
        // LastPath is kept in the settings, so a value from an earlier test would spoil the check
        // that a cancelled dialog stores none.
        Settings().Remove(QStringLiteral("LastPath"));
        pages->CreatePageFrame({});
        Drop("JOV.Const.1", 0);
        Drop("JOV.Sum.1", 0);
        // Set last, so that a test can tell a command that clears the flag from one that leaves it
        // alone.
        model.SetModified(true);
    }
    // The callbacks hold the fixture and the given pages by reference, so the returned commands
    // must not outlive either. The pages must belong to the given model, as closing the project
    // closes them.
    FileCommands Commands(CCommon& m, HeadlessPages& p) {
        FileCommands::Frame frame;
        frame.dataFolder = PathOf(QStringLiteral("data/"));
        frame.writeLog = [this](const QString& text) { log.push_back(text); };
        frame.updateTitle = [this](const QString& path) { title = path; };
        frame.closeProject = [&p] { p.CloseAll(); };
        return FileCommands(m, p, frame);
    }
    std::vector<QString> log;
    QString title;
};

TEST_F(FileCommandsTest, CancelledDialogsChangeNothing) {
    model.projectPath = PathOf(QStringLiteral("kept.tpx"));
    FileCommands commands = Commands(model, *pages);
    EXPECT_FALSE(commands.OnFileSaveAs());
    commands.OnFileOpen();
    // One dialog for each command: both did ask, and it was the missing answer that stopped them.
    EXPECT_EQ(questions.dialogs, 2);
    EXPECT_TRUE(model.IsModified());
    EXPECT_EQ(model.projectPath, PathOf(QStringLiteral("kept.tpx")));
    EXPECT_EQ(model.ComponentCount(), 2);
    EXPECT_FALSE(QFile::exists(model.projectPath));
    EXPECT_FALSE(Settings().Contains(QStringLiteral("LastPath")));
}

TEST_F(FileCommandsTest, SaveAsTakesThePathWithTheExtensionAndSaveWritesThere) {
    FileCommands commands = Commands(model, *pages);
    questions.saveAnswer = PathOf(QStringLiteral("named"));
    // Save of a new project asks for the file, starting in the program's project folder.
    ASSERT_TRUE(commands.OnFileSave());
    EXPECT_EQ(questions.lastSave.folder, PathOf(QStringLiteral("data/Projects")));
    EXPECT_EQ(questions.lastSave.defaultSuffix, QStringLiteral("tpx"));
    // The answer "named" has no extension, so the file becomes named.tpx, while LastPath keeps the
    // answer as it was given.
    const QString written = PathOf(QStringLiteral("named.tpx"));
    EXPECT_EQ(model.projectPath, written);
    EXPECT_EQ(title, written);
    EXPECT_FALSE(model.IsModified());
    EXPECT_EQ(Settings().Text(QStringLiteral("LastPath")), PathOf(QStringLiteral("named")));
    ASSERT_TRUE(QFile::exists(written));

    // The next Save writes the same file without a dialog; Save As then starts at the project's own file.
    model.SetModified(true);
    ASSERT_TRUE(commands.OnFileSave());
    // Still the one dialog of the first Save: with a project path set, Save has nothing to ask.
    EXPECT_EQ(questions.dialogs, 1);
    EXPECT_FALSE(model.IsModified());
    // Without an answer the dialog is cancelled, but what it was offered is still recorded in
    // lastSave.
    questions.saveAnswer.reset();
    EXPECT_FALSE(commands.OnFileSaveAs());
    EXPECT_EQ(questions.lastSave.fileName, PathOf(QStringLiteral("named")));
}

TEST_F(FileCommandsTest, FailedSaveKeepsTheOldFileAndTheModifiedFlag) {
    FileCommands commands = Commands(model, *pages);
    // With the path set beforehand, Save writes old.tpx without a dialog.
    model.projectPath = PathOf(QStringLiteral("old.tpx"));
    ASSERT_TRUE(commands.OnFileSave());
    const QByteArray before = Contents(model.projectPath);
    ASSERT_FALSE(before.isEmpty());

    model.SetModified(true);
    // A third component makes the project differ from the saved file, so unchanged bytes prove
    // that nothing was written over it.
    Drop("JOV.Sum.1", 0);
    {
        // The limit is too small for the project, so the write fails. It lasts as long as its
        // block, and is gone before the file is read back.
        const rig::FileSizeLimit limit(64);
        EXPECT_FALSE(commands.OnFileSave());
    }
    EXPECT_TRUE(model.IsModified());
    EXPECT_EQ(Contents(model.projectPath), before);
    EXPECT_EQ(log, std::vector<QString>{QStringLiteral("Невозможно сохранить файл проекта!")});
    // The folder holds just the old file: the failed save leaves no partial or temporary file
    // beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("old.tpx")});

    // Save As to a new name that fails keeps the old path too.
    questions.saveAnswer = PathOf(QStringLiteral("other.tpx"));
    {
        const rig::FileSizeLimit limit(64);
        EXPECT_FALSE(commands.OnFileSaveAs());
    }
    EXPECT_EQ(model.projectPath, PathOf(QStringLiteral("old.tpx")));
    EXPECT_TRUE(model.IsModified());
}

TEST_F(FileCommandsTest, OpenTakesThePathOnlyAfterASuccessfulLoad) {
    FileCommands saver = Commands(model, *pages);
    questions.saveAnswer = PathOf(QStringLiteral("good.tpx"));
    ASSERT_TRUE(saver.OnFileSaveAs());
    QFile newer(PathOf(QStringLiteral("newer.tpx")));
    ASSERT_TRUE(newer.open(QIODevice::WriteOnly));
    newer.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Project ProjectXMLVersion=\"1.3\"/>\r\n");
    newer.close();

    // A fresh program: the blank start project, modified by a user's page colour.
    loadedPages->CreatePageFrame({});
    loaded.SetModified(true);
    FileCommands commands = Commands(loaded, *loadedPages);
    questions.openAnswer = newer.fileName();
    commands.OnFileOpen();
    // The refused file leaves the path empty, the modified flag set and the blank page in place,
    // after a single message.
    EXPECT_TRUE(loaded.projectPath.isEmpty());
    EXPECT_TRUE(loaded.IsModified());
    EXPECT_EQ(loaded.Pages().size(), 1u);
    EXPECT_EQ(questions.messages.size(), 1u);

    // The good file replaces the blank page.
    questions.openAnswer = PathOf(QStringLiteral("good.tpx"));
    commands.OnFileOpen();
    EXPECT_EQ(loaded.projectPath, PathOf(QStringLiteral("good.tpx")));
    EXPECT_FALSE(loaded.IsModified());
    // One page means that the blank one was closed; had the file been added beside it, there would
    // be two.
    EXPECT_EQ(loaded.Pages().size(), 1u);
    EXPECT_EQ(loaded.ComponentCount(), 2);
    EXPECT_EQ(Settings().Text(QStringLiteral("LastPath")), PathOf(QStringLiteral("good.tpx")));

    // Opened on top of components of its own, the project is more than the file: it stays modified.
    model.SetModified(false);
    // The open answer is still good.tpx, so its two components join the two already in `model`,
    // making four. The flag was cleared just before, so the opening itself must set it.
    saver.OnFileOpen();
    EXPECT_EQ(model.ComponentCount(), 4);
    EXPECT_TRUE(model.IsModified());
    EXPECT_EQ(model.projectPath, PathOf(QStringLiteral("good.tpx")));
}

// A file that does not open says why in a few words, for the status line, and the project stays as it was; the
// event log still gets the reader's record.
TEST_F(FileCommandsTest, AFileThatDoesNotOpenSaysWhy) {
    // A folder with a project's extension: the name alone would pass, so the command has to notice
    // that it is no file.
    QDir().mkpath(PathOf(QStringLiteral("folder.tpx")));
    const auto write = [this](const char* name, const QByteArray& bytes) {
        QFile file(PathOf(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write("text.tpx", "not a project");
    write("newer.tpx", "<?xml version=\"1.0\"?>\r\n<Project ProjectXMLVersion=\"9.0\"/>\r\n");
    // The content is a plain project; the name's extension is what gets it refused, and so the
    // reader logs nothing.
    write("notes.txt", "<?xml version=\"1.0\"?>\r\n<Project ProjectXMLVersion=\"1.2\"/>\r\n");
    write("book.tpx", "<?xml version=\"1.0\"?>\r\n<Workbook><Sheet/></Workbook>\r\n");
    // `logged` tells whether the XML error record is expected in the log. It is absent for the
    // newer version and for the wrong extension, though both still give a failure text.
    const struct {
        const char* name;
        const char16_t* failure;
        bool logged;
    } cases[] = {
        {"missing.tpx", u"файл не найден", true},     {"folder.tpx", u"это не файл", true},
        {"text.tpx", u"ошибка открытия XML", true},   {"newer.tpx", u"проект более новой версии", false},
        {"notes.txt", u"это не файл проекта", false}, {"book.tpx", u"это не файл проекта", true},
    };
    FileCommands commands = Commands(model, *pages);
    for (const auto& c : cases) {
        // Emptied for each case, or a record from an earlier file would count for a later one.
        log.clear();
        QString failure;
        EXPECT_FALSE(commands.OpenProject(PathOf(QString::fromUtf8(c.name)), &failure)) << c.name;
        EXPECT_EQ(failure, QString::fromUtf16(c.failure)) << c.name;
        EXPECT_EQ(model.ComponentCount(), 2) << c.name;
        const bool logged =
            std::find(log.begin(), log.end(), QStringLiteral("Ошибка открытия файла проекта. Ошибка открытия XML")) !=
            log.end();
        EXPECT_EQ(logged, c.logged) << c.name;
    }
}

// Opened into the blank start project, whose closing forgets the project folder as the frame's does, a project
// still has its relative names read in its own folder.
TEST_F(FileCommandsTest, AProjectOpenedIntoTheBlankOneReadsItsNamesInItsFolder) {
    QDir().mkpath(PathOf(QStringLiteral("line")));
    FileCommands saver = Commands(model, *pages);
    questions.saveAnswer = PathOf(QStringLiteral("line/line.tpx"));
    ASSERT_TRUE(saver.OnFileSaveAs());
    // Starts from no current folder, so that the folder found at the end can come only from the
    // opening.
    tv::SetCurrentFolder({});

    loadedPages->CreatePageFrame({});
    FileCommands::Frame frame;
    frame.dataFolder = PathOf(QStringLiteral("data/"));
    // Closing the blank project clears the current folder in the middle of the opening. A folder
    // set before the closing would be lost, so the check below holds only if it is set, or set
    // again, afterwards.
    frame.closeProject = [this] {
        loadedPages->CloseAll();
        tv::SetCurrentFolder({});
    };
    FileCommands commands(loaded, *loadedPages, frame);
    questions.openAnswer = PathOf(QStringLiteral("line/line.tpx"));
    commands.OnFileOpen();
    EXPECT_EQ(loaded.ComponentCount(), 2);
    EXPECT_EQ(tv::CurrentFolder(), QFileInfo(PathOf(QStringLiteral("line/line.tpx"))).absolutePath());
    // The current folder is shared state outside the fixture, so it is cleared for the tests that
    // follow.
    tv::SetCurrentFolder({});
}

TEST_F(FileCommandsTest, SaveAsProposesWhatThePathControlComposes) {
    // Declared before the commands, because the callback writes into it by reference.
    std::vector<std::pair<QString, QString>> asked;
    FileCommands::Frame frame;
    frame.composePath = [&asked](const QString& folder, const QString& name) {
        asked.emplace_back(folder, name);
        return QStringLiteral("/proposed/Проект");
    };
    FileCommands commands(model, *pages, frame);
    // No save answer is set, so both dialogs are cancelled; what counts is what they were offered.
    EXPECT_FALSE(commands.OnFileSaveAs());
    model.projectPath = PathOf(QStringLiteral("named.tpx"));
    EXPECT_FALSE(commands.OnFileSaveAs());
    // A new project passes an empty folder and name; named.tpx passes its folder and "named",
    // without the extension.
    const std::vector<std::pair<QString, QString>> expected = {{QString(), QString()},
                                                               {dir.path(), QStringLiteral("named")}};
    EXPECT_EQ(asked, expected);
    // The composed path reaches the dialog unchanged, in place of the project's own file name.
    EXPECT_EQ(questions.lastSave.fileName, QStringLiteral("/proposed/Проект"));
}

}  // namespace
}  // namespace tv
