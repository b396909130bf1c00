// The program start: what a start command names, programs started exactly as named and watched until they end,
// documents opened, programs that cannot start or never end, a program's window pinged until it stops answering and
// closed at the stop, and the settings through a saved project.
#include "components/services/JOVCreateProcess/desktop_windows.h"
#include "components/services/JOVCreateProcess/launch.h"
#include "platform/files/paths.h"
#include "suite/log/log_store.h"
#include "tests/platform/files/scratch.h"
#include "tests/support/rig.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <xcb/xcb.h>

#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <set>

namespace services_test {
namespace {

using jov::services::Launch;
using jov::services::PlanLaunch;

// Waits up to half a minute for the started program `pid` to end, and leaves it to be collected by whoever started
// it; one that was collected already counts as ended. Answers the signal that ended it, 0, or -1 for a program still
// running then, so that a program the component failed to end fails the test instead of holding it. The wait is the
// kernel's, on a descriptor of the process that becomes readable when it ends.
int WaitForEnd(pid_t pid) {
    const int process = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (process < 0) return 0;
    pollfd ended{.fd = process, .events = POLLIN, .revents = 0};
    int ready = 0;
    do {
        ready = ::poll(&ended, 1, 30000);
    } while (ready < 0 && errno == EINTR);
    ::close(process);
    if (ready == 0) return -1;
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | WNOHANG | __WALL) != 0 || info.si_pid == 0)
        return 0;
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

// Waits for the end of every process that this one started since `before` was taken, leaving each to be collected
// by whoever started it.
void WaitForNewChildren(const std::set<pid_t>& before) {
    for (const pid_t pid : Children())
        if (!before.contains(pid)) WaitForEnd(pid);
}

// The records of the event log that hold all of `words`.
int Recorded(const QStringList& words) {
    int found = 0;
    for (const tv::LogRecord& r : tv::LogStore(tv::LogStore::DefaultPath()).Records())
        found += std::all_of(words.begin(), words.end(), [&r](const QString& w) { return r.text.contains(w); });
    return found;
}

// The desktop's opener of documents, the test's own, first on the program search path while it lives: it writes
// each document it is asked to open on a line of its own, says `words` and ends with `code`. Without a script, no
// opener is on the search path at all.
class DesktopOpener {
public:
    explicit DesktopOpener(int code = 0, const QByteArray& words = {}, bool present = true) : path_(qgetenv("PATH")) {
        if (present) {
            const QString opener = dir_.filePath(u"xdg-open"_qs);
            tv::testing::WriteBytes(opener,
                                    "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$(dirname \"$0\")/opened\"\n"
                                    "echo '" +
                                        words + "'\nexit " + QByteArray::number(code) + "\n");
            EXPECT_TRUE(QFile::setPermissions(opener, QFile::ReadOwner | QFile::ExeOwner));
        }
        qputenv("PATH", QFile::encodeName(dir_.path()) + (present ? ":" + path_ : QByteArray()));
    }
    ~DesktopOpener() { qputenv("PATH", path_); }
    DesktopOpener(const DesktopOpener&) = delete;
    DesktopOpener& operator=(const DesktopOpener&) = delete;

    QStringList Opened() const {
        QFile file(dir_.filePath(u"opened"_qs));
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir dir_;
    QByteArray path_;
};

TEST(LaunchPlan, RunsExeNamesAndExecutableFilesByTheirPathAndOpensEverythingElse) {
    Scripts scripts;
    const QString lone = scripts.Make(QStringLiteral("my"), "exit 0\n");
    const QString upper = scripts.Make(QStringLiteral("Tool.EXE"), "exit 0\n");
    tv::testing::WriteBytes(scripts.Folder() + u"/notes"_qs, "plain text\n");
    tv::testing::WriteBytes(scripts.Folder() + u"/marked.txt"_qs, "plain text with the execute bit\n");
    ASSERT_TRUE(QFile::setPermissions(scripts.Folder() + u"/marked.txt"_qs, QFile::ReadOwner | QFile::ExeOwner));
    const QString spaced = scripts.Make(QStringLiteral("my prog \"x\".exe"), "exit 0\n");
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
        // A name with ".exe" is one command line with the parameter, as stored projects give it; a program named
        // without its folder is looked for in the current folder, never on the program search path.
        {u"notepad.exe"_qs, u"C:\\a.txt"_qs, Launch::Way::Program, folder + u"/notepad.exe"_qs, {u"C:\\a.txt"_qs}, {}},
        {u"tool.exe -q"_qs, u"\"b c\""_qs, Launch::Way::Program, folder + u"/tool.exe"_qs, {u"-q"_qs, u"b c"_qs}, {}},
        {u"bin\\run.exe"_qs, u"x"_qs, Launch::Way::Program, folder + u"/bin/run.exe"_qs, {u"x"_qs}, {}},
        {u"/opt/t/run.exe"_qs, {}, Launch::Way::Program, u"/opt/t/run.exe"_qs, {}, {}},
        // The whole name of an existing program is that program, whatever blanks it holds.
        {spaced, u"one \"two three\""_qs, Launch::Way::Program, spaced, {u"one"_qs, u"two three"_qs}, {}},
        {u"my prog \"x\".exe"_qs, {}, Launch::Way::Program, spaced, {}, {}},
        // An executable file of any name, named with its folder or lying in the current folder, is a program too.
        {u"my"_qs, u"-v \"a b\""_qs, Launch::Way::Program, lone, {u"-v"_qs, u"a b"_qs}, {}},
        {binary, u"x"_qs, Launch::Way::Program, binary, {u"x"_qs}, {}},
        {u"Tool.EXE"_qs, {}, Launch::Way::Program, upper, {}, {}},
        // Anything else is a document in the current folder, and the parameter is not used: a file that is not
        // executable or that the system would not run, or a name that is not in the current folder, even one that
        // the program search path holds.
        {u"report.txt"_qs, u"x"_qs, Launch::Way::Document, {}, {}, folder + u"/report.txt"_qs},
        {u"report"_qs, {}, Launch::Way::Document, {}, {}, folder + u"/report"_qs},
        {u"notes"_qs, u"x"_qs, Launch::Way::Document, {}, {}, folder + u"/notes"_qs},
        {u"marked.txt"_qs, {}, Launch::Way::Document, {}, {}, folder + u"/marked.txt"_qs},
        {u"sh"_qs, u"-c"_qs, Launch::Way::Document, {}, {}, folder + u"/sh"_qs},
        {u"Other.EXE"_qs, {}, Launch::Way::Document, {}, {}, folder + u"/Other.EXE"_qs},
        {scripts.Folder(), {}, Launch::Way::Document, {}, {}, scripts.Folder()},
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

// The script writes each argument it got on a line of its own, and where its output goes; its end is told with 1
// and 0 at the next check.
TEST_F(ProgramStartTest, AProgramWithBlanksAndQuotesInItsPathStartsAsNamedAndItsEndIsTold) {
    scripts_.Make(u"run"_qs, "echo wrong > \"$(dirname \"$0\")/args\"\n");
    const QString program = scripts_.Make(
        u"run me 'now'.exe"_qs, QByteArray("for a in \"$@\"; do echo \"$a\"; done > \"$(dirname \"$0\")/args\"\n"
                                           "o=$(readlink /proc/$$/fd/1); e=$(readlink /proc/$$/fd/2)\n"
                                           "printf '%s\\n' \"$o\" \"$e\" > \"$(dirname \"$0\")/output\"\n") +
                                    kTellPid);
    rig::Instance& c = Starter(program, u"один \"два три\" 'x'"_qs);
    rig_.Run(true);
    c.SendInt(1, 1);
    EXPECT_EQ(WaitForEnd(scripts_.StartedPid()), 0);
    EXPECT_TRUE(Ended(c).empty());  // told only at the watch's next look
    rig_.Wait(1000);
    EXPECT_EQ(Ended(c), (std::vector<std::int32_t>{1, 0}));
    EXPECT_EQ(scripts_.Lines(u"args"_qs), (QStringList{u"один"_qs, u"два три"_qs, u"'x'"_qs}));
    EXPECT_EQ(scripts_.Lines(u"output"_qs), (QStringList{u"/dev/null"_qs, u"/dev/null"_qs}));
    ASSERT_NE(c.Last(3), nullptr);
    EXPECT_EQ(c.Last(3)->label, c.Get(u"sHelpString")->ToText().value_or(QString()));
    rig_.Wait(3000);
    EXPECT_EQ(Ended(c).size(), 2u);

    // Idle again: the next pulse starts it again.
    c.SendInt(1, 1);
    WaitForEnd(scripts_.StartedPid());
    rig_.Wait(1000);
    EXPECT_EQ(Ended(c).size(), 4u);
}

// Only a pulse of exactly 1 while running and nothing watched starts; stopping asks a program without a window to
// end, and tells nothing.
TEST_F(ProgramStartTest, AProgramThatNeverEndsIsStartedOnceAndClosedAtTheStop) {
    const QString program = scripts_.Make(
        u"forever.exe"_qs, QByteArray("echo started >> \"$(dirname \"$0\")/log\"\n") + kTellPid + "exec sleep 1000\n");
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
    rig::Instance& c = Starter(scripts_.Make(u"forever.exe"_qs, QByteArray(kTellPid) + "exec sleep 1000\n"));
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
    // A program on the program search path but not in the current folder is not looked for there.
    const QTemporaryDir searched;
    const QString onPath = QStringLiteral("on-path-%1.exe").arg(QUuid::createUuid().toString(QUuid::Id128));
    tv::testing::WriteBytes(searched.filePath(onPath), "#!/bin/sh\necho ran > \"$(dirname \"$0\")/ran\"\n");
    ASSERT_TRUE(QFile::setPermissions(searched.filePath(onPath), QFile::ReadOwner | QFile::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(searched.path()) + ':' + path);
    for (const QString& name : {missing, plain.fileName(), onPath}) {
        rig::Instance& c = Starter(name);
        rig_.Run(true);
        c.SendInt(1, 1);
        c.SendInt(1, 1);
        rig_.Wait(2000);
        EXPECT_TRUE(Ended(c).empty());
        // Each pulse tried, as nothing was watched.
        EXPECT_EQ(Recorded({u"не удалось запустить"_qs, name}), 2) << name.toStdString();
        rig_.Run(false);
    }
    qputenv("PATH", path);
    EXPECT_FALSE(QFile::exists(searched.filePath(u"ran"_qs)));
}

// The desktop's opener gets the document at each pulse; one that ends with 0 records nothing.
TEST_F(ProgramStartTest, ADocumentIsOpenedInTheCurrentFolderAtEveryPulse) {
    const DesktopOpener opener;
    const QString name = QStringLiteral("отчёт за \"май\" %1.txt").arg(QUuid::createUuid().toString(QUuid::Id128));
    rig::Instance& c = Starter(name, u"ignored"_qs);
    rig_.Run(true);
    const std::set<pid_t> before = Children();
    c.SendInt(1, 1);
    c.SendInt(1, 1);
    WaitForNewChildren(before);
    rig_.Wait(2000);
    const QString expected = QDir::currentPath() + u'/' + name;
    EXPECT_EQ(opener.Opened(), (QStringList{expected, expected}));
    EXPECT_TRUE(Ended(c).empty());
    EXPECT_EQ(Recorded({name}), 0);
}

// The opener that finds no program for the document, and no opener at all: each failed open is recorded, with the
// opener's code and its last words, which reach no output of the program's.
TEST_F(ProgramStartTest, AFailedOpenIsRecordedByTheOpenersCode) {
    struct Case {
        int code;
        bool present;
        QStringList words;
    };
    const Case cases[] = {
        {3, true, {u"xdg-open ответила кодом 3: No applications found for mimetype: application/x-executable"_qs}},
        {0, false, {u"нет программы xdg-open"_qs}},
    };
    for (const Case& k : cases) {
        const DesktopOpener opener(k.code, "No applications found for mimetype: application/x-executable", k.present);
        const QString name = QStringLiteral("документ %1").arg(QUuid::createUuid().toString(QUuid::Id128));
        rig::Instance& c = Starter(name);
        rig_.Run(true);
        const std::set<pid_t> before = Children();
        c.SendInt(1, 1);
        c.SendInt(1, 1);
        WaitForNewChildren(before);
        rig_.Wait(100);
        EXPECT_EQ(Recorded(QStringList{u"не удалось открыть"_qs, name} + k.words), 2) << k.code;
        EXPECT_TRUE(Ended(c).empty());
        rig_.Run(false);
    }
}

// The host's current folder is the project's, not the process's working folder: a program named without its folder
// is found there and runs there, and a document named without its folder is opened from there.
TEST_F(ProgramStartTest, TheProjectsFolderIsWhereNamesAreFoundAndTheProgramRuns) {
    ASSERT_NE(QDir(scripts_.Folder()).canonicalPath(), QDir(QDir::currentPath()).canonicalPath());
    tv::SetCurrentFolder(scripts_.Folder());
    struct Restore {
        ~Restore() { tv::SetCurrentFolder({}); }
    } restore;
    scripts_.Make(u"here.exe"_qs, QByteArray("readlink /proc/$$/cwd > \"$(dirname \"$0\")/cwd\"\n") + kTellPid);
    const DesktopOpener opener;
    rig::Instance& program = Starter(u"here.exe"_qs);
    rig::Instance& document = Starter(u"report.txt"_qs);
    rig_.Run(true);
    program.SendInt(1, 1);
    EXPECT_EQ(WaitForEnd(scripts_.StartedPid()), 0);
    rig_.Wait(1000);
    EXPECT_EQ(Ended(program), (std::vector<std::int32_t>{1, 0}));
    EXPECT_EQ(scripts_.Lines(u"cwd"_qs), QStringList{QDir(scripts_.Folder()).canonicalPath()});
    const std::set<pid_t> before = Children();
    document.SendInt(1, 1);
    WaitForNewChildren(before);
    EXPECT_EQ(opener.Opened(), QStringList{scripts_.Folder() + u"/report.txt"_qs});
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
    WaitForNewChildren(before);
    rig_.Wait(1000);
    EXPECT_EQ(Recorded({u"не удалось запустить"_qs, garbage}), 1);
    EXPECT_TRUE(Ended(c).empty());
    c.SendInt(1, 1);  // idle: it tries again
    WaitForNewChildren(before);
    rig_.Wait(1000);
    EXPECT_EQ(Recorded({u"не удалось запустить"_qs, garbage}), 2);
}

// An executable file without ".exe" in its name, named with its folder or found in the project's folder, is started
// and watched as a ".exe" program is: its arguments come from the parameter, and its end is told.
TEST_F(ProgramStartTest, AnExecutableOfAnyNameIsStartedAndWatched) {
    const DesktopOpener opener;
    const QString script = scripts_.Make(
        u"notes"_qs, QByteArray("for a in \"$@\"; do echo \"$a\"; done >> \"$(dirname \"$0\")/args\"\n") + kTellPid);
    tv::SetCurrentFolder(scripts_.Folder());
    struct Restore {
        ~Restore() { tv::SetCurrentFolder({}); }
    } restore;
    for (const QString& name : {script, u"notes"_qs}) {
        rig::Instance& c = Starter(name, u"\"a b\""_qs);
        rig_.Run(true);
        c.SendInt(1, 1);
        EXPECT_EQ(WaitForEnd(scripts_.StartedPid()), 0) << name.toStdString();
        rig_.Wait(1000);
        EXPECT_EQ(Ended(c), (std::vector<std::int32_t>{1, 0})) << name.toStdString();
        rig_.Run(false);
    }
    EXPECT_EQ(scripts_.Lines(u"args"_qs), (QStringList{u"a b"_qs, u"a b"_qs}));
    EXPECT_TRUE(opener.Opened().isEmpty());
}

// A program of the test's own that shows a window: the start finds it, pings it once a second, ends it when it stops
// answering and asks it to close at the stop. The test pings the window too: its answer comes after that to the
// component's earlier ping, so that the component's next look finds its answer there. Each test runs twice: with
// the window naming its process, as Qt's do, and with the name taken off before the component looks, as a window of
// Tk's or of a plain X program never has it, so that only the server can tell whose it is.
class ProgramWindowTest : public ProgramStartTest, public ::testing::WithParamInterface<bool> {
protected:
    using Window = jov::services::DesktopWindows::Window;

    void SetUp() override {
        desktop_ = jov::services::DesktopWindows::Connect();
        if (desktop_ == nullptr) GTEST_SKIP() << "no desktop to show a window on";
        program_ = folder_.filePath(u"окно.exe"_qs);
        ASSERT_TRUE(QFile::link(QStringLiteral(TALVANE_ANSWERING_WINDOW), program_));
        for (const char* pipe : {"shown", "frozen"})
            ASSERT_EQ(mkfifo(QFile::encodeName(folder_.filePath(QString::fromLatin1(pipe))).constData(), 0600), 0);
    }

    // Starts the program and waits for its window to show; the component's next look finds it.
    pid_t StartShown(rig::Instance& c, Window& window) {
        c.SendInt(1, 1);
        const pid_t pid = static_cast<pid_t>(Told(u"shown"_qs).toInt());
        const std::optional<Window> found = desktop_->MainWindowOf(pid);
        EXPECT_TRUE(found);
        window = found.value_or(0);
        if (!GetParam() && found) {
            TakeProcessOff(*found);
            EXPECT_EQ(desktop_->MainWindowOf(pid), found);
        }
        rig_.Wait(100);
        return pid;
    }
    // Deletes the window's `_NET_WM_PID`, over a connection of the test's own.
    static void TakeProcessOff(Window window) {
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        ASSERT_EQ(xcb_connection_has_error(connection), 0);
        const char name[] = "_NET_WM_PID";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
        ASSERT_NE(atom, nullptr);
        const xcb_atom_t pid = atom->atom;
        std::free(atom);
        xcb_delete_property(connection, window, pid);
        xcb_get_property_reply_t* left = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, pid, XCB_ATOM_ANY, 0, 1), nullptr);
        EXPECT_TRUE(left != nullptr && left->type == XCB_ATOM_NONE);
        std::free(left);
        xcb_disconnect(connection);
    }
    rig::Instance& Starter() {
        return ProgramStartTest::Starter(program_,
                                         folder_.filePath(u"shown"_qs) + u' ' + folder_.filePath(u"frozen"_qs));
    }
    QByteArray Told(const QString& pipe) const {
        QFile fifo(folder_.filePath(pipe));
        EXPECT_TRUE(fifo.open(QIODevice::ReadOnly));
        return fifo.readAll().trimmed();
    }
    // Stops the program's event loop for good.
    void Freeze(pid_t pid) {
        ::kill(pid, SIGUSR1);
        EXPECT_EQ(Told(u"frozen"_qs), "frozen");
    }
    bool AnswersTheTest(Window window) {
        if (!desktop_->Ping(window)) return false;
        QElapsedTimer waited;
        waited.start();
        while (!desktop_->Answered(window))
            if (waited.elapsed() > 10000) return false;
        return true;
    }
    static bool Running(pid_t pid) {
        siginfo_t info{};
        return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
    }

    QTemporaryDir folder_;  // a plain one: the parameter names its pipes without quotes
    QString program_;
    std::unique_ptr<jov::services::DesktopWindows> desktop_;
};

TEST_P(ProgramWindowTest, AWindowThatStopsAnsweringIsReportedAndEnded) {
    rig::Instance& c = Starter();
    rig_.Run(true);
    Window window = 0;
    const pid_t pid = StartShown(c, window);
    for (int second = 0; second < 3; ++second) {
        rig_.Wait(1000);  // a ping, and from the second on the answer to the one before
        ASSERT_TRUE(AnswersTheTest(window));
    }
    EXPECT_TRUE(Ended(c).empty());
    Freeze(pid);
    rig_.Wait(1000);  // the last answer is there; a ping goes out that finds no answer
    EXPECT_TRUE(Ended(c).empty());
    rig_.Wait(1000);
    EXPECT_EQ(Ended(c), (std::vector<std::int32_t>{1, 0}));
    EXPECT_EQ(WaitForEnd(pid), SIGKILL);
}

// The window takes the close request and its program ends by itself; the stop tells nothing.
TEST_P(ProgramWindowTest, TheStopClosesTheProgramThroughItsWindow) {
    rig::Instance& c = Starter();
    rig_.Run(true);
    Window window = 0;
    const pid_t pid = StartShown(c, window);
    rig_.Wait(1000);
    rig_.Run(false);
    EXPECT_EQ(WaitForEnd(pid), 0);
    rig_.Wait(2000);
    EXPECT_TRUE(Ended(c).empty());
}

// A program that does not close within ten seconds of the stop keeps running, no longer watched; until then the
// component starts nothing else.
TEST_P(ProgramWindowTest, AProgramThatDoesNotCloseAtTheStopIsWaitedForTenSecondsAndLeftRunning) {
    rig::Instance& c = Starter();
    rig_.Run(true);
    Window window = 0;
    const pid_t pid = StartShown(c, window);
    Freeze(pid);
    rig_.Run(false);
    rig_.Run(true);
    const std::set<pid_t> before = Children();
    c.SendInt(1, 1);
    rig_.Wait(9900);
    c.SendInt(1, 1);  // still waited for
    EXPECT_EQ(Children(), before);
    rig_.Wait(100);
    EXPECT_TRUE(Running(pid));
    EXPECT_TRUE(Ended(c).empty());
    Window again = 0;
    const pid_t next = StartShown(c, again);  // idle again
    EXPECT_NE(next, pid);
    rig_.Run(false);
    EXPECT_EQ(WaitForEnd(next), 0);
    ::kill(pid, SIGKILL);
    WaitForEnd(pid);
}

INSTANTIATE_TEST_SUITE_P(, ProgramWindowTest, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "NamingItsProcess" : "NamingNoProcess";
});

TEST_F(ProgramStartTest, NameAndParameterSurviveAProject) {
    rig::Instance& c = Starter(u"/opt/my tools/\"run\".exe"_qs, u"-f 'a b'"_qs);
    rig::Instance& opened = rig_.SaveAndOpen(c);
    EXPECT_EQ(opened.Get(u"fileName")->ToText(), u"/opt/my tools/\"run\".exe"_qs);
    EXPECT_EQ(opened.Get(u"fileParametr")->ToText(), u"-f 'a b'"_qs);
}

}  // namespace
}  // namespace services_test
