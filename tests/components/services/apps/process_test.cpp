// The program start: what a start command names, programs started exactly as named and watched until they end,
// documents opened, programs that cannot start or never end, and the settings through a saved project.
#include "components/services/JOVCreateProcess/launch.h"
#include "suite/log/log_store.h"
#include "tests/components/services/apps/opened_documents.h"
#include "tests/platform/files/scratch.h"
#include "tests/support/rig.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <set>

namespace services_test {
namespace {

using jov::services::Launch;
using jov::services::PlanLaunch;

// Blocks until the started program `pid` has ended, and leaves it to be collected by whoever started it; one that
// was collected already counts as ended. Answers the signal that ended it, or 0.
int WaitForEnd(pid_t pid) {
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | __WALL) != 0)
        if (errno != EINTR) return 0;
    return info.si_code == CLD_KILLED ? info.si_status : 0;
}

// The processes that this one started and that have not been collected yet.
std::set<pid_t> Children() {
    std::set<pid_t> found;
    const pid_t self = getpid();
    for (const QString& entry : QDir(u"/proc"_qs).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number) continue;
        QFile stat(u"/proc/"_qs + entry + u"/stat"_qs);
        if (!stat.open(QIODevice::ReadOnly)) continue;
        // pid (name) state ppid ...: the name may hold blanks, so the fields are counted after its closing bracket.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toInt() == self) found.insert(pid);
    }
    return found;
}

// The line of a script that tells the test its process id, which it then waits for.
constexpr const char* kTellPid = "echo $$ > \"$(dirname \"$0\")/pid\"\n";

// A shell script made executable, in a folder whose name holds blanks and quotes.
class Scripts {
public:
    Scripts() : folder_(dir_.filePath(QStringLiteral("a b 'c' \"d\""))) {
        QDir().mkpath(folder_);
        EXPECT_EQ(mkfifo(QFile::encodeName(folder_ + u"/pid"_qs).constData(), 0600), 0);
    }

    // The process id that a started script told with kTellPid, once it has told it.
    pid_t StartedPid() const {
        QFile fifo(folder_ + u"/pid"_qs);
        EXPECT_TRUE(fifo.open(QIODevice::ReadOnly));
        return static_cast<pid_t>(fifo.readAll().trimmed().toInt());
    }

    QString Make(const QString& name, const QByteArray& body) {
        const QString path = folder_ + u'/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body);
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    QString Folder() const { return folder_; }
    QStringList Lines(const QString& name) const {
        QFile file(folder_ + u'/' + name);
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir dir_;
    QString folder_;
};

TEST(LaunchPlan, TellsProgramsFromDocumentsAndSplitsNoWholeFileName) {
    Scripts scripts;
    const QString lone = scripts.Make(QStringLiteral("my"), "exit 0\n");
    const QString spaced = scripts.Make(QStringLiteral("my prog \"x\".sh"), "exit 0\n");
    QFile plain(scripts.Folder() + QStringLiteral("/Tool.EXE"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // Executable files that are neither an ELF binary nor a script: documents from a disk that marks every file so.
    const QString marked = scripts.Folder() + QStringLiteral("/notes.txt");
    tv::testing::WriteBytes(marked, "#not a script\n");
    ASSERT_TRUE(QFile::setPermissions(marked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString empty = scripts.Folder() + QStringLiteral("/Empty.EXE");
    tv::testing::WriteBytes(empty, "");
    ASSERT_TRUE(QFile::setPermissions(empty, QFile::ReadOwner | QFile::ExeOwner));
    const QString binary = QFileInfo(QStandardPaths::findExecutable(u"true"_qs)).canonicalFilePath();
    ASSERT_FALSE(binary.isEmpty());
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(scripts.Folder()));

    struct Case {
        QString name, parameter;
        Launch::Way way;
        QString program;
        QStringList arguments;
        QString document;
    };
    const QString folder = QDir::currentPath();
    const Case cases[] = {
        // A name with ".exe" is one command line with the parameter, as stored projects give it.
        {u"notepad.exe"_qs, u"C:\\a.txt"_qs, Launch::Way::Program, u"notepad.exe"_qs, {u"C:\\a.txt"_qs}, {}},
        {u"tool.exe -q"_qs, u"\"b c\""_qs, Launch::Way::Program, u"tool.exe"_qs, {u"-q"_qs, u"b c"_qs}, {}},
        // The whole name of an existing program is that program, whatever blanks it holds and whatever file is
        // named by its first word.
        {spaced, u"one \"two three\""_qs, Launch::Way::Program, spaced, {u"one"_qs, u"two three"_qs}, {}},
        {u"my prog \"x\".sh"_qs, {}, Launch::Way::Program, spaced, {}, {}},
        {u"my"_qs, {}, Launch::Way::Program, lone, {}, {}},
        {u"sh"_qs, u"-c"_qs, Launch::Way::Program, QStandardPaths::findExecutable(u"sh"_qs), {u"-c"_qs}, {}},
        {binary, u"x"_qs, Launch::Way::Program, binary, {u"x"_qs}, {}},  // an ELF binary by its path
        // Anything else is a document in the current folder, and the parameter is not used.
        {u"report.txt"_qs, u"x"_qs, Launch::Way::Document, {}, {}, folder + u"/report.txt"_qs},
        {u"Tool.EXE"_qs, {}, Launch::Way::Document, {}, {}, folder + u"/Tool.EXE"_qs},
        {u"notes.txt"_qs, {}, Launch::Way::Document, {}, {}, marked},
        {u"Empty.EXE"_qs, {}, Launch::Way::Document, {}, {}, empty},
        {u"docs\\day 1.odt"_qs, {}, Launch::Way::Document, {}, {}, folder + u"/docs/day 1.odt"_qs},
        {u"/srv/a b.pdf"_qs, {}, Launch::Way::Document, {}, {}, u"/srv/a b.pdf"_qs},
    };
    for (const Case& c : cases) {
        const Launch launch = PlanLaunch(c.name, c.parameter);
        EXPECT_EQ(launch.way, c.way) << c.name.toStdString();
        EXPECT_EQ(launch.program, c.program) << c.name.toStdString();
        EXPECT_EQ(launch.arguments, c.arguments) << c.name.toStdString();
        EXPECT_EQ(launch.document, c.document) << c.name.toStdString();
    }
    QDir::setCurrent(current);
}

class ProgramStartTest : public ::testing::Test {
protected:
    rig::Instance& Starter(const QString& fileName, const QString& parameter = {}) {
        rig::Instance& c = rig_.Make(u"JOV.JOVCreateProcessCtrl.1");
        c.Set(u"fileName", fileName);
        c.Set(u"fileParametr", parameter);
        return c;
    }
    // The values of the pulses on pin 3 so far.
    static std::vector<std::int32_t> Ended(rig::Instance& c) {
        std::vector<std::int32_t> values;
        for (const rig::Sent& s : c.SentOn(3))
            values.push_back(s.AsInt());
        return values;
    }

    Scripts scripts_;
    rig::Rig rig_;
};

TEST_F(ProgramStartTest, PinsPutTheManagerBeforeTheOutput) {
    rig::Instance& c = Starter({});
    const std::vector<rig::PublishedPin>& pins = c.Pins();
    ASSERT_EQ(pins.size(), 3u);
    EXPECT_EQ(pins[0].type, jov::PinType::IN_BOOL);
    EXPECT_EQ(pins[1].number, 2);
    EXPECT_EQ(pins[1].type, jov::PinType::IN_MANAGE);
    EXPECT_EQ(pins[2].number, 3);
    EXPECT_EQ(pins[2].type, jov::PinType::OUT_BOOL);
    EXPECT_EQ(pins[2].description, u"Программа завершила работу"_qs);
}

// The script writes each argument it got on a line of its own; its end is told with 1 and 0 at the next check.
TEST_F(ProgramStartTest, AProgramWithBlanksAndQuotesInItsPathStartsAsNamedAndItsEndIsTold) {
    scripts_.Make(u"run"_qs, "echo wrong > \"$(dirname \"$0\")/args\"\n");
    const QString program =
        scripts_.Make(u"run me 'now'"_qs,
                      QByteArray("for a in \"$@\"; do echo \"$a\"; done > \"$(dirname \"$0\")/args\"\n") + kTellPid);
    rig::Instance& c = Starter(program, u"один \"два три\" 'x'"_qs);
    rig_.Run(true);
    c.SendInt(1, 1);
    EXPECT_EQ(WaitForEnd(scripts_.StartedPid()), 0);
    EXPECT_TRUE(Ended(c).empty());  // told only at the watch's next look
    rig_.Wait(1000);
    EXPECT_EQ(Ended(c), (std::vector<std::int32_t>{1, 0}));
    EXPECT_EQ(scripts_.Lines(u"args"_qs), (QStringList{u"один"_qs, u"два три"_qs, u"'x'"_qs}));
    EXPECT_EQ(c.Last(3)->label, c.Get(u"sHelpString")->ToText().value_or(QString()));
    rig_.Wait(3000);
    EXPECT_EQ(Ended(c).size(), 2u);

    // Idle again: the next pulse starts it again.
    c.SendInt(1, 1);
    WaitForEnd(scripts_.StartedPid());
    rig_.Wait(1000);
    EXPECT_EQ(Ended(c).size(), 4u);
}

// Only a pulse of exactly 1 while running and nothing watched starts; stopping asks the program to close, tells
// nothing and waits for nothing.
TEST_F(ProgramStartTest, AProgramThatNeverEndsIsStartedOnceAndClosedAtTheStop) {
    const QString program = scripts_.Make(
        u"forever"_qs, QByteArray("echo started >> \"$(dirname \"$0\")/log\"\n") + kTellPid + "exec sleep 1000\n");
    rig::Instance& c = Starter(program);
    c.SendInt(1, 1);  // not running
    rig_.Run(true);
    c.SendInt(1, 2);
    c.SendInt(1, 1);
    c.SendInt(1, 1);  // watched already
    const pid_t pid = scripts_.StartedPid();
    rig_.Wait(5000);
    EXPECT_TRUE(Ended(c).empty());
    rig_.Run(false);
    EXPECT_EQ(WaitForEnd(pid), SIGTERM);
    rig_.Wait(5000);
    EXPECT_TRUE(Ended(c).empty());
    EXPECT_EQ(scripts_.Lines(u"log"_qs), QStringList{u"started"_qs});
}

TEST_F(ProgramStartTest, ClosingTheComponentClosesItsProgram) {
    rig::Instance& c = Starter(scripts_.Make(u"forever"_qs, QByteArray(kTellPid) + "exec sleep 1000\n"));
    rig_.Run(true);
    c.SendInt(1, 1);
    const pid_t pid = scripts_.StartedPid();
    rig_.Destroy(&c);
    EXPECT_EQ(WaitForEnd(pid), SIGTERM);
}

TEST_F(ProgramStartTest, AProgramThatCannotStartIsRecordedAndLeavesTheComponentIdle) {
    QFile plain(scripts_.Folder() + u"/not runnable.exe"_qs);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // Names of their own, as the event log keeps the records of earlier runs.
    const QString missing = QStringLiteral("no-such-program-%1.exe").arg(QUuid::createUuid().toString(QUuid::Id128));
    for (const QString& name : {missing, plain.fileName()}) {
        rig::Instance& c = Starter(name);
        rig_.Run(true);
        c.SendInt(1, 1);
        c.SendInt(1, 1);
        rig_.Wait(2000);
        EXPECT_TRUE(Ended(c).empty());
        int found = 0;
        for (const tv::LogRecord& r : tv::LogStore(tv::LogStore::DefaultPath()).Records())
            found += r.text.contains(u"не удалось запустить") && r.text.contains(name);
        EXPECT_EQ(found, 2) << name.toStdString();  // each pulse tried, as nothing was watched
        rig_.Run(false);
    }
}

TEST_F(ProgramStartTest, ADocumentIsOpenedInTheCurrentFolderAtEveryPulse) {
    OpenedDocuments opened;
    rig::Instance& c = Starter(u"отчёт за \"май\".txt"_qs, u"ignored"_qs);
    rig_.Run(true);
    c.SendInt(1, 1);
    c.SendInt(1, 1);
    const QString expected = QDir::currentPath() + u"/отчёт за \"май\".txt"_qs;
    EXPECT_EQ(opened.paths, (QStringList{expected, expected}));
    rig_.Wait(2000);
    EXPECT_TRUE(Ended(c).empty());
}

// A ".exe" name that the system refuses to run (no known format): the start does not wait for the refusal, which
// is recorded at the watch's next look once the refused child has ended; the component is idle again.
TEST_F(ProgramStartTest, AStartTheSystemRefusesIsRecordedWithoutWaitingForIt) {
    const QString garbage =
        scripts_.Folder() + QStringLiteral("/garbage %1.exe").arg(QUuid::createUuid().toString(QUuid::Id128));
    tv::testing::WriteBytes(garbage, QByteArray(64, '\x01'));
    ASSERT_TRUE(QFile::setPermissions(garbage, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    rig::Instance& c = Starter(garbage);
    rig_.Run(true);
    const std::set<pid_t> before = Children();
    c.SendInt(1, 1);
    for (const pid_t pid : Children())
        if (!before.contains(pid)) WaitForEnd(pid);
    rig_.Wait(1000);
    int found = 0;
    for (const tv::LogRecord& r : tv::LogStore(tv::LogStore::DefaultPath()).Records())
        found += r.text.contains(u"не удалось запустить") && r.text.contains(garbage);
    EXPECT_EQ(found, 1);
    EXPECT_TRUE(Ended(c).empty());
    c.SendInt(1, 1);  // idle: it tries again
    for (const pid_t pid : Children())
        if (!before.contains(pid)) WaitForEnd(pid);
    rig_.Wait(1000);
    found = 0;
    for (const tv::LogRecord& r : tv::LogStore(tv::LogStore::DefaultPath()).Records())
        found += r.text.contains(u"не удалось запустить") && r.text.contains(garbage);
    EXPECT_EQ(found, 2);
}

// An executable document is opened, not run.
TEST_F(ProgramStartTest, ADocumentWithTheExecutableMarkIsOpened) {
    OpenedDocuments opened;
    const QString marked = scripts_.Folder() + QStringLiteral("/notes.txt");
    tv::testing::WriteBytes(marked, "echo run > ran\n");
    ASSERT_TRUE(QFile::setPermissions(marked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    rig::Instance& c = Starter(marked);
    rig_.Run(true);
    c.SendInt(1, 1);
    EXPECT_EQ(opened.paths, QStringList{marked});
    rig_.Wait(2000);
    EXPECT_TRUE(Ended(c).empty());
}

TEST_F(ProgramStartTest, NameAndParameterSurviveAProject) {
    rig::Instance& c = Starter(u"/opt/my tools/\"run\".exe"_qs, u"-f 'a b'"_qs);
    rig::Instance& opened = rig_.SaveAndOpen(c);
    EXPECT_EQ(opened.Get(u"fileName")->ToText(), u"/opt/my tools/\"run\".exe"_qs);
    EXPECT_EQ(opened.Get(u"fileParametr")->ToText(), u"-f 'a b'"_qs);
}

}  // namespace
}  // namespace services_test
