// Compiled programs: the project carried after the program's bytes, read back at start with its compile parameters,
// one copy per name, and a real program compiled from a small project, started from another folder, that runs the
// project at once and keeps its snapshot.
#include "host/project/common.h"
#include "host/shell/compiled_program.h"
#include "host/shell/main_frame.h"
#include "host/workbench/workbench.h"
#include "platform/window/post.h"
#include "platform/window/questions.h"
#include "tests/support/questions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtEndian>

#include <sys/stat.h>

#include <csignal>

namespace tv::shell {
namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "talvane_compiled_test";
    static char* argv[] = {name, nullptr};
    // The extracted projects and the locks go to a private folder of the test's own.
    static QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    // Never destroyed: the component libraries stay loaded to the end.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

using Recording = rig::MessageAnswers;

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray ProjectBytes(const char* compileParams) {
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Project ProjectXMLVersion=\"1.2\">\r\n\t") +
           compileParams + "\r\n</Project>\r\n";
}

class CompiledTest : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        ASSERT_TRUE(dir.isValid());
        program = dir.filePath(QStringLiteral("station"));
        image = QByteArray(
                    "\x7f"
                    "ELF",
                    4) +
                QByteArray(300, 'x');
        Write(program, image);
        project = dir.filePath(QStringLiteral("station.tpx"));
    }

    QTemporaryDir dir;
    QString program, project;
    QByteArray image;
    Recording questions;
};

TEST_F(CompiledTest, EmbeddingReplacesAnEarlierProjectAndReadsBackExactly) {
    const QByteArray first = ProjectBytes("<CompileParams ProjectGUID=\"{1}\"/>");
    Write(project, first);
    ASSERT_EQ(EmbedProjectResource(program, project).program, program);
    EXPECT_EQ(ReadCarriedProject(program).bytes, first);

    const QByteArray second = "<Project/>";
    Write(project, second);
    ASSERT_EQ(EmbedProjectResource(program, project).program, program);
    const CarriedProject carried = ReadCarriedProject(program);
    EXPECT_EQ(carried.state, CarriedProject::State::Present);
    EXPECT_EQ(carried.bytes, second);
    // The program's own bytes stay as they were, with one trailer after them: the marker and the length.
    const QByteArray whole = ReadAll(program);
    EXPECT_TRUE(whole.startsWith(image));
    EXPECT_EQ(whole.size(), image.size() + second.size() + 16 + 8);
    EXPECT_EQ(qFromLittleEndian<quint64>(whole.constData() + whole.size() - 8), quint64(second.size()));
    EXPECT_TRUE(QFileInfo(program).isExecutable());
    EXPECT_TRUE(questions.texts.isEmpty());
}

TEST_F(CompiledTest, AFailedEmbedAnswersItsFailureAndLeavesTheProgramFileUnchanged) {
    const struct {
        const char* name;
        QByteArray programBytes;
        std::optional<QByteArray> projectBytes;  // none: the project file is missing
        const char* message;                     // nullptr: no message
    } cases[] = {
        // Going on would embed nothing and report a program that opens no project as made.
        {"empty project", image, QByteArray(), "Проблемы с чтением файла"},
        {"not a program", QByteArray("MZ plain text"), QByteArray("<Project/>"), "Нет ресурса у файла"},
        {"missing project", image, std::nullopt, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        questions.texts.clear();
        Write(program, c.programBytes);
        QFile::remove(project);
        if (c.projectBytes) Write(project, *c.projectBytes);
        const CompileOutcome outcome = EmbedProjectResource(program, project);
        EXPECT_TRUE(outcome.program.isEmpty());
        EXPECT_EQ(ReadAll(program), c.programBytes);
        EXPECT_EQ(outcome.failure, c.message != nullptr ? QString::fromUtf8(c.message) : QString());
        // Told by the caller once the build is over, never from inside it.
        EXPECT_TRUE(questions.texts.isEmpty());
    }
}

TEST_F(CompiledTest, ACarriedProjectLongerThanThePlaceholderMakesACompiledProgram) {
    for (const qsizetype size : {15, 16}) {
        Write(project, QByteArray(size, ' '));
        Write(program, image);
        ASSERT_FALSE(EmbedProjectResource(program, project).program.isEmpty());
        const CompiledProgramState state = ReadCompiledProgram(program);
        EXPECT_EQ(state.isCompiled, size > 15) << size;
        if (state.isCompiled) QFile::remove(state.extractedPath);
    }
    // Sixteen blanks are no XML: the program starts with its parameters at their defaults and says so.
    EXPECT_EQ(questions.texts, QStringList{QStringLiteral("Ошибка открытия файла проекта. Ошибка открытия XML")});
}

TEST_F(CompiledTest, StartExtractsTheProjectAndReadsItsParametersExactly) {
    const QByteArray bytes = ProjectBytes(
        "<CompileParams AsDialog=\"true\" AsFullWindowMax=\"True\" CX=\"640\" CY=\"-12x\" SaveConfigOnClose=\"True\" "
        "ProjectGUID=\"{A0B1C2D3-E4F5-0617-2839-4A5B6C7D8E9F}\"/>");
    Write(project, bytes);
    ASSERT_FALSE(EmbedProjectResource(program, project).program.isEmpty());
    const CompiledProgramState state = ReadCompiledProgram(program);
    ASSERT_TRUE(state.isCompiled);
    EXPECT_FALSE(state.asDialog);  // only "True" counts
    EXPECT_TRUE(state.asFullWindowMax);
    EXPECT_EQ(state.cx, 640);
    EXPECT_EQ(state.cy, -12);  // read as a C long reads it
    EXPECT_TRUE(state.saveConfigOnClose);
    EXPECT_EQ(state.projectGuid, QStringLiteral("{A0B1C2D3-E4F5-0617-2839-4A5B6C7D8E9F}"));
    EXPECT_EQ(state.programBaseName, QStringLiteral("station"));
    EXPECT_EQ(state.startProjectPath, state.extractedPath);
    EXPECT_TRUE(state.extractedPath.endsWith(QStringLiteral("/station.tmp")));
    EXPECT_EQ(ReadAll(state.extractedPath), bytes);

    // A file left in the extracted project's place, even a link, is replaced and never written through.
    const QString victim = dir.filePath(QStringLiteral("victim"));
    Write(victim, "keep");
    QFile::remove(state.extractedPath);
    ASSERT_TRUE(QFile::link(victim, state.extractedPath));
    const CompiledProgramState again = ReadCompiledProgram(program);
    EXPECT_EQ(ReadAll(again.extractedPath), bytes);
    EXPECT_EQ(ReadAll(victim), QByteArray("keep"));
    QFile::remove(again.extractedPath);
    EXPECT_TRUE(questions.texts.isEmpty());
}

TEST_F(CompiledTest, ADamagedTrailerIsToldAndTheProgramStartsWithoutAProject) {
    QByteArray damaged = image;
    damaged.append("\0TALVANE-PROJECT", 16);
    std::array<char, 8> length{};
    qToLittleEndian<quint64>(100000, length.data());
    damaged.append(length.data(), 8);
    Write(program, damaged);
    EXPECT_EQ(ReadCarriedProject(program).state, CarriedProject::State::Damaged);
    const CompiledProgramState state = ReadCompiledProgram(program);
    EXPECT_FALSE(state.isCompiled);
    EXPECT_TRUE(state.startProjectPath.isEmpty());
    EXPECT_EQ(questions.texts, QStringList{QStringLiteral("Не могу прочитать размер ресурса")});
    // Compiling over it gives a sound program again.
    Write(project, "<Project/>");
    ASSERT_FALSE(EmbedProjectResource(program, project).program.isEmpty());
    EXPECT_EQ(ReadCarriedProject(program).bytes, QByteArray("<Project/>"));
}

TEST_F(CompiledTest, TheProgramLiesBesideItsProjectWithoutTheExtension) {
    EXPECT_EQ(CompiledProgramPath(QStringLiteral("/P/My.TPX")), QStringLiteral("/P/My"));
    EXPECT_EQ(CompiledProgramPath(QStringLiteral("/p/line.tpx")), QStringLiteral("/p/line"));
    EXPECT_EQ(CompiledProgramPath(QStringLiteral("/p/line")), QStringLiteral("/p/line.run"));
}

// The compile writes where the project's name says, so only an earlier compiled program gives way there. Any other
// file of that name is named in the failure and left as it was, and no program is made.
TEST_F(CompiledTest, ACompileReplacesOnlyAnEarlierCompiledProgram) {
    const QByteArray carried = ProjectBytes("<CompileParams/>");
    const QString earlier = dir.filePath(QStringLiteral("earlier"));
    Write(earlier, image);
    Write(project, carried);
    ASSERT_FALSE(EmbedProjectResource(earlier, project).program.isEmpty());
    const QByteArray earlierBytes = ReadAll(earlier);
    Write(dir.filePath(QStringLiteral("notes")), "the user's notes");
    Write(dir.filePath(QStringLiteral("tool")), image);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    ASSERT_TRUE(QFile::link(earlier, dir.filePath(QStringLiteral("link"))));
    const QString itself = QStringLiteral("— это сама программа TALVANE, он не будет заменён.");
    const QString notProgram = QStringLiteral("не является исполняемым модулем проекта, он не будет заменён.");
    enum Outcome { Replaced, ItselfRefused, Refused };
    const struct {
        const char* name;
        Outcome outcome;
    } cases[] = {
        {"station", ItselfRefused},                     // the program that the copy is made from
        {"notes", Refused},         {"tool", Refused},  // a program, but not one that carries a project
        {"folder", Refused},        {"link", Refused},  // a link, even to a compiled program
        {"earlier", Replaced},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString output = dir.filePath(QLatin1String(c.name));
        const QFileInfo before(output);
        const QByteArray bytes = before.isFile() ? ReadAll(output) : QByteArray();
        const QString named = dir.filePath(QLatin1String(c.name) + QStringLiteral(".tpx"));
        Write(named, carried + "<!-- again -->");
        const CompileOutcome outcome = CompileProgram(program, named);
        if (c.outcome == Replaced) {
            EXPECT_EQ(outcome.program, output);
            EXPECT_TRUE(outcome.failure.isEmpty()) << outcome.failure.toStdString();
            EXPECT_EQ(ReadCarriedProject(output).bytes, carried + "<!-- again -->");
            continue;
        }
        EXPECT_TRUE(outcome.program.isEmpty());
        EXPECT_EQ(outcome.failure,
                  QStringLiteral("Файл «%1» ").arg(output) + (c.outcome == ItselfRefused ? itself : notProgram));
        const QFileInfo after(output);
        EXPECT_EQ(after.isDir(), before.isDir());
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
        if (before.isFile()) {
            EXPECT_EQ(ReadAll(output), bytes);
        }
    }
    EXPECT_EQ(ReadAll(earlier).left(image.size()), image);
    EXPECT_EQ(ReadAll(program), image);

    // Nor is the program that runs replaced: here a project named after this test's own program, beside it.
    const QString running = QCoreApplication::applicationFilePath();
    const QString beside = running + QStringLiteral(".tpx");
    Write(beside, carried);
    const auto removeBeside = qScopeGuard([&] { QFile::remove(beside); });
    const CompileOutcome outcome = CompileProgram(program, beside);
    EXPECT_TRUE(outcome.program.isEmpty());
    EXPECT_EQ(outcome.failure, QStringLiteral("Файл «%1» ").arg(running) + itself);
    EXPECT_TRUE(QFileInfo(running).isExecutable());
    EXPECT_EQ(ReadCarriedProject(running).state, CarriedProject::State::None);
    EXPECT_TRUE(questions.texts.isEmpty());
}

TEST_F(CompiledTest, OnlyOneCopyOfANameHoldsItsLock) {
    const QString name = QStringLiteral("lock-%1").arg(QCoreApplication::applicationPid());
    EXPECT_TRUE(LockSingleCopy(name));
    EXPECT_FALSE(LockSingleCopy(name));
    EXPECT_TRUE(LockSingleCopy(name + QStringLiteral("-other")));
}

// A constant of 3.25 linked to the first input of a sum: once the project has run, the sum holds 3.25 as its first
// operand, and a snapshot says so.
QByteArray RunningProject() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
           "<Project ProjectXMLVersion=\"1.2\" ComponentCount=\"2\" ConnLinkCount=\"1\" "
           "CheckConfiguration=\"False\">\r\n"
           "\t<CompileParams AsDialog=\"False\" AsFullWindowMax=\"False\" CX=\"498\" CY=\"500\" "
           "SaveConfigOnClose=\"True\" ProjectGUID=\"{A0B1C2D3-E4F5-0617-2839-4A5B6C7D8E9F}\"/>\r\n"
           "\t<Page name=\"Главная\" StartVisibility=\"True\" BackColor=\"16777215\" ForeColor=\"8421504\" "
           "CoordinateGrid=\"False\" Top=\"0\" Bottom=\"600\" Left=\"0\" Right=\"800\">\r\n"
           "\t\t<Component GUID=\"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}\" ProgID=\"JOV.Const.1\" "
           "CLSID=\"{11111111-2222-3333-4444-555555555555}\" IsOperatorView=\"False\" Caption=\"U.1\" "
           "IsVisibleLable=\"True\" IsDebug=\"False\" IsVisibleAtRunTime=\"True\" m_sHelpString=\"\" "
           "Width=\"62\" height=\"52\" Left=\"100\" Top=\"20\" SortIndex=\"0\" Value=\"3.25\"/>\r\n"
           "\t\t<Component GUID=\"{22222222-3333-4444-5555-666666666666}\" ProgID=\"JOV.Sum.1\" "
           "CLSID=\"{11111111-2222-3333-4444-555555555556}\" IsOperatorView=\"False\" Caption=\"Сумма\" "
           "IsVisibleLable=\"True\" IsDebug=\"False\" IsVisibleAtRunTime=\"True\" m_sHelpString=\"\" Width=\"62\" "
           "height=\"52\" Left=\"300\" Top=\"40\" SortIndex=\"1\" FirstReaction=\"True\" SecondReaction=\"True\" "
           "First=\"0\" Second=\"1.5\"/>\r\n"
           "\t</Page>\r\n\t<Connections>\r\n"
           "\t\t<ConnectionLink firstCont_hostGUID=\"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}\" firstContNum=\"1\" "
           "secondCont_hostGUID=\"{22222222-3333-4444-5555-666666666666}\" secondContNum=\"1\" linkColor=\"32768\" "
           "isVertical=\"False\"/>\r\n"
           "\t</Connections>\r\n\t<Configuration/>\r\n</Project>\r\n";
}

class RealProgram : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        ASSERT_TRUE(home.isValid());
        for (const char* folder : {"project", "elsewhere", "run", "config", "data", "cache"})
            ASSERT_TRUE(QDir(home.path()).mkpath(QLatin1String(folder)));
        QFile::setPermissions(At("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        environment = QProcessEnvironment::systemEnvironment();
        // The copy must find its tree by itself.
        environment.remove(QStringLiteral("TALVANE_ROOT"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), At("run"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), At("config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), At("data"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), At("cache"));
    }
    void TearDown() override {
        for (QProcess* process : {&first, &second}) {
            if (process->state() == QProcess::NotRunning) continue;
            process->kill();
            process->waitForFinished(5000);
        }
    }

    QString At(const char* folder) const { return home.filePath(QLatin1String(folder)); }

    void Start(QProcess& process, const QString& path) {
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(At("elsewhere"));
        process.start(path, {});
        ASSERT_TRUE(process.waitForStarted(10000)) << process.errorString().toStdString();
    }

    // Asks the program to end until it does, as the desktop asks it at logout: it refuses while its project is on its
    // way.
    static void EndByRequest(QProcess& process) {
        ASSERT_TRUE(WaitFor(
            process,
            [&] {
                if (process.state() == QProcess::NotRunning) return true;
                ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
                return process.waitForFinished(500);
            },
            60000))
            << process.readAllStandardError().toStdString();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }

    void RunToTheEnd(const QString& program, const QString& extracted) {
        QProcess process;
        Start(process, program);
        ASSERT_TRUE(WaitFor(
            process, [&] { return QFileInfo::exists(extracted); }, 30000));
        EndByRequest(process);
    }

    // Looks at the condition whenever the child gives a sign of life (its output, its end) and at least every 50 ms,
    // waiting on the child itself rather than sleeping; false once the bound has passed, or the child has ended,
    // without it.
    static bool WaitFor(QProcess& process, const std::function<bool()>& condition, int milliseconds) {
        QElapsedTimer waited;
        waited.start();
        while (!condition()) {
            if (process.state() == QProcess::NotRunning || waited.hasExpired(milliseconds)) return condition();
            process.waitForReadyRead(50);
        }
        return true;
    }

    QTemporaryDir home;
    QProcessEnvironment environment;
    QProcess first, second;
};

TEST_F(RealProgram, ACompiledProjectRunsAtOnceFromAnotherFolderInOneCopyAndKeepsItsSnapshot) {
    const QString project = QDir(At("project")).filePath(QStringLiteral("Line.tpx"));
    Write(project, RunningProject());
    const CompileOutcome compiled = CompileProgram(QStringLiteral(TALVANE_PROGRAM), project);
    const QString output = compiled.program;
    ASSERT_EQ(output, QDir(At("project")).filePath(QStringLiteral("Line")));
    ASSERT_TRUE(compiled.failure.isEmpty()) << compiled.failure.toStdString();

    Start(first, output);
    const QString extracted = QDir(At("run")).filePath(QStringLiteral("line.tmp"));
    ASSERT_TRUE(WaitFor(
        first, [&] { return QFileInfo::exists(extracted); }, 30000))
        << first.readAllStandardError().toStdString();

    // A second copy of the same program is refused; it says why before its message box, ends with the box on a
    // request to end, and leaves the first's extracted project as it was.
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(extracted).constData(), &before), 0);
    for (const int request : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(request);
        Start(second, output);
        QByteArray refusal;
        ASSERT_TRUE(WaitFor(
            second,
            [&] {
                refusal += second.readAllStandardError();
                return refusal.contains("Нельзя запустить ещё одну копию проекта.");
            },
            30000))
            << refusal.toStdString();
        ASSERT_TRUE(WaitFor(
            second,
            [&] {
                if (second.state() == QProcess::NotRunning) return true;
                ::kill(static_cast<pid_t>(second.processId()), request);
                return second.waitForFinished(500);
            },
            10000));
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 1);
    }
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(extracted).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);

    // A request to end closes it as the close box does, once its project is running; it writes its snapshot and
    // deletes the project it extracted.
    EndByRequest(first);
    EXPECT_FALSE(QFileInfo::exists(extracted));

    QStringList snapshots;
    for (QDirIterator it(home.path(), {QStringLiteral("line*.tcfg")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        snapshots << it.next();
    ASSERT_EQ(snapshots.size(), 1) << snapshots.join(u' ').toStdString();
    const QByteArray snapshot = ReadAll(snapshots.first());
    EXPECT_TRUE(snapshot.contains("ProjectGUID=\"{A0B1C2D3-E4F5-0617-2839-4A5B6C7D8E9F}\""));
    // The constant reached the sum: the project ran.
    EXPECT_TRUE(snapshot.contains("First=\"3.25\"")) << snapshot.toStdString();

    // The next start opens the snapshot of the same project: its constant of 7.5 reaches the sum.
    QByteArray changed = snapshot;
    changed.replace("Value=\"3.25\"", "Value=\"7.5\"").replace("First=\"3.25\"", "First=\"0\"");
    Write(snapshots.first(), changed);
    RunToTheEnd(output, extracted);
    EXPECT_TRUE(ReadAll(snapshots.first()).contains("First=\"7.5\""));
    // A snapshot of another project is left aside: the carried project runs.
    Write(snapshots.first(), QByteArray(changed).replace("{A0B1C2D3-E4F5-0617-2839-4A5B6C7D8E9F}",
                                                         "{00000000-1111-2222-3333-444444444444}"));
    RunToTheEnd(output, extracted);
    EXPECT_TRUE(ReadAll(snapshots.first()).contains("First=\"3.25\""));
    // An unreadable snapshot gives way to the carried project too, and is replaced by a whole one at the end. Ending
    // the start-up there would leave an empty window, whose snapshot written at the close carries the program's own
    // identity, so that every later start would open that empty snapshot and the project would never come back.
    Write(snapshots.first(), "<Project");
    RunToTheEnd(output, extracted);
    EXPECT_TRUE(ReadAll(snapshots.first()).contains("First=\"3.25\""));
    EXPECT_EQ(ReadAll(output).left(4), QByteArray("\x7f"
                                                  "ELF",
                                                  4));
}

// A ticked check box linked to a lamp, both with operator windows and scheme twins, as the editor saves them.
QByteArray OperatorWindowsProject() {
    const auto component = [](const char* guid, const char* progId, bool op, const char* geometry, const char* own) {
        return QByteArray("\t\t<Component GUID=\"") + guid + "\" ProgID=\"" + progId +
               "\" CLSID=\"{11111111-2222-3333-4444-555555555555}\" IsOperatorView=\"" + (op ? "True" : "False") +
               "\" Caption=\"c\" IsVisibleLable=\"" + (op ? "False" : "True") +
               "\" IsDebug=\"False\" IsVisibleAtRunTime=\"True\" m_sHelpString=\"\" " + geometry + " SortIndex=\"0\" " +
               own + "/>\r\n";
    };
    const char* box = "{3C3C3C3C-1111-2222-3333-444444444444}";
    const char* lamp = "{4D4D4D4D-1111-2222-3333-444444444444}";
    return QByteArray(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
               "<Project ProjectXMLVersion=\"1.2\" ComponentCount=\"4\" ConnLinkCount=\"1\" "
               "CheckConfiguration=\"False\">\r\n"
               "\t<CompileParams AsDialog=\"False\" AsFullWindowMax=\"False\" CX=\"498\" CY=\"500\" "
               "SaveConfigOnClose=\"True\" ProjectGUID=\"{B1B2B3B4-E4F5-0617-2839-4A5B6C7D8E9F}\"/>\r\n"
               "\t<Page name=\"Главная\" StartVisibility=\"True\" BackColor=\"16777215\" "
               "ForeColor=\"8421504\" CoordinateGrid=\"False\" Top=\"0\" Bottom=\"600\" Left=\"0\" "
               "Right=\"800\">\r\n") +
           component(box, "JOV.CheckBox.1", true, "Width=\"60\" height=\"20\" Left=\"40\" Top=\"40\"",
                     "Check=\"True\"") +
           component(box, "JOV.CheckBox.1", false, "Width=\"115\" height=\"45\" Left=\"40\" Top=\"-40\"",
                     "Check=\"True\"") +
           component(lamp, "JOV.LampInd.1", true, "Width=\"40\" height=\"40\" Left=\"200\" Top=\"40\"",
                     "currentStatus=\"False\"") +
           component(lamp, "JOV.LampInd.1", false, "Width=\"115\" height=\"45\" Left=\"300\" Top=\"-40\"",
                     "currentStatus=\"False\"") +
           "\t</Page>\r\n\t<Connections>\r\n\t\t<ConnectionLink firstCont_hostGUID=\"" + box +
           "\" firstContNum=\"1\" secondCont_hostGUID=\"" + lamp +
           "\" secondContNum=\"1\" linkColor=\"255\" isVertical=\"False\"/>\r\n"
           "\t</Connections>\r\n\t<Configuration/>\r\n</Project>\r\n";
}

// A compiled program makes only the operator instances of such components; the stored link joins those.
TEST_F(RealProgram, ACompiledProgramLinksTheComponentsThatHaveOperatorWindows) {
    const QString project = QDir(At("project")).filePath(QStringLiteral("Panel.tpx"));
    Write(project, OperatorWindowsProject());
    const CompileOutcome compiled = CompileProgram(QStringLiteral(TALVANE_PROGRAM), project);
    const QString output = compiled.program;
    ASSERT_FALSE(output.isEmpty()) << compiled.failure.toStdString();
    RunToTheEnd(output, QDir(At("run")).filePath(QStringLiteral("panel.tmp")));

    QStringList snapshots;
    for (QDirIterator it(home.path(), {QStringLiteral("panel*.tcfg")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        snapshots << it.next();
    ASSERT_EQ(snapshots.size(), 1);
    const QByteArray snapshot = ReadAll(snapshots.first());
    EXPECT_TRUE(snapshot.contains("ConnLinkCount=\"1\"")) << snapshot.toStdString();
    EXPECT_TRUE(snapshot.contains("<ConnectionLink")) << snapshot.toStdString();
}

// Every question of the run command with the compile box on, and whether the project was running when it came: the
// scheme behind a box is drawn without its links while the build holds the run flag. Messages are answered No, and
// a file name to save under with `saveAs`.
struct CompileQuestions final : UnattendedQuestions {
    explicit CompileQuestions(const CCommon& m) : model(m) { Questions::Install(this); }
    ~CompileQuestions() override { Questions::Install(nullptr); }
    CompileQuestions(const CompileQuestions&) = delete;
    CompileQuestions& operator=(const CompileQuestions&) = delete;
    Answer Message(WindowHandle, const QString& text, const QString&, Buttons, Icon) override {
        texts.append(text);
        runningWhenAsked.push_back(model.running);
        return Answer::No;
    }
    std::optional<QString> SaveFile(WindowHandle, const FileQuestion& question) override {
        texts.append(question.title);
        runningWhenAsked.push_back(model.running);
        return saveAs;
    }
    const CCommon& model;
    QString saveAs;
    QStringList texts;
    std::vector<bool> runningWhenAsked;
};

// The frame with the workbench, the project opened (or a new page when none), and the run command given with the
// compile box on.
void RunWithTheCompileBox(CCommon& model, const QString& project) {
    CMainFrame frame(model, MainFrameOptions{.showSplash = false});
    ASSERT_TRUE(frame.OnCreate());
    new workbench::Workbench(frame);
    if (project.isEmpty()) {
        ASSERT_TRUE(frame.Commands().Execute(kFileNew));  // a page of a project never saved
    } else {
        frame.OnOpenDocument(project);
        DeliverPostedMessages();
        ASSERT_EQ(model.ComponentCount(), 2);
    }
    ASSERT_TRUE(frame.Commands().Execute(kCompileProgram));
    ASSERT_TRUE(frame.Commands().Execute(kRunProject));
    EXPECT_FALSE(model.running);
}

TEST_F(RealProgram, TheRunCommandWithTheCompileBoxSavesAndCompilesAndLeavesTheProjectStopped) {
    const QString project = QDir(At("project")).filePath(QStringLiteral("Line.tpx"));
    Write(project, RunningProject());
    const QString output = QDir(At("project")).filePath(QStringLiteral("Line"));
    ASSERT_EQ(CompileProgram(QStringLiteral(TALVANE_PROGRAM), project).program, output);
    // Not started now. The outcome is told once the project has stopped.
    CCommon model;
    CompileQuestions questions(model);
    RunWithTheCompileBox(model, project);
    EXPECT_EQ(model.projectPath, project);
    ASSERT_EQ(questions.texts.size(), 1) << questions.texts.join(u'\n').toStdString();
    EXPECT_EQ(questions.texts.first(), QStringLiteral("Подготовлен исполняемый модуль программы: ") + output +
                                           QStringLiteral(", Запустить программу?"));
    EXPECT_EQ(questions.runningWhenAsked, std::vector<bool>{false});
    // The copy is the program with the project as it was just saved, and nothing of the earlier file.
    const CarriedProject carried = ReadCarriedProject(output);
    ASSERT_EQ(carried.state, CarriedProject::State::Present);
    EXPECT_EQ(carried.bytes, ReadAll(project));
    EXPECT_TRUE(QFileInfo(output).isExecutable());
    EXPECT_EQ(ReadAll(output).left(4), QByteArray("\x7f"
                                                  "ELF",
                                                  4));
}

// A project never saved asks for its file name before the build, and a build that cannot write its program tells
// so after it: neither over a project flagged as running.
TEST_F(RealProgram, TheCompilesQuestionsComeOutsideTheBuild) {
    const QString saved = QDir(At("project")).filePath(QStringLiteral("New.tpx"));
    {
        CCommon model;
        CompileQuestions questions(model);
        questions.saveAs = saved;
        RunWithTheCompileBox(model, {});
        ASSERT_EQ(questions.texts.size(), 2) << questions.texts.join(u'\n').toStdString();
        EXPECT_EQ(questions.texts[0], QStringLiteral("Сохранение файла"));
        EXPECT_EQ(questions.texts[1], QStringLiteral("Подготовлен исполняемый модуль программы: ") +
                                          QDir(At("project")).filePath(QStringLiteral("New")) +
                                          QStringLiteral(", Запустить программу?"));
        EXPECT_EQ(questions.runningWhenAsked, (std::vector<bool>{false, false}));
    }
    // A folder holding a file stands where the program would go: the compile leaves it and says so.
    const QString project = QDir(At("project")).filePath(QStringLiteral("Line.tpx"));
    Write(project, RunningProject());
    const QString folder = QDir(At("project")).filePath(QStringLiteral("Line"));
    ASSERT_TRUE(QDir().mkpath(folder));
    Write(QDir(folder).filePath(QStringLiteral("keep")), "kept");
    CCommon model;
    CompileQuestions questions(model);
    RunWithTheCompileBox(model, project);
    EXPECT_EQ(questions.texts,
              (QStringList{
                  QStringLiteral("Файл «%1» не является исполняемым модулем проекта, он не будет заменён.").arg(folder),
                  QStringLiteral("Ошибка создания исполняемого модуля. Попробуйте ещё раз.")}));
    EXPECT_EQ(ReadAll(QDir(folder).filePath(QStringLiteral("keep"))), QByteArray("kept"));
    EXPECT_EQ(questions.runningWhenAsked, (std::vector<bool>{false, false}));
}

// A timer's pulses read a file of measurements into arrays and write them into a result file; both names are given
// without a folder.
QByteArray FileCopyProject() {
    const auto component = [](const char* guid, const char* progId, const char* own) {
        return QByteArray("\t\t<Component GUID=\"") + guid + "\" ProgID=\"" + progId +
               "\" CLSID=\"{11111111-2222-3333-4444-555555555555}\" IsOperatorView=\"False\" Caption=\"c\" "
               "IsVisibleLable=\"True\" IsDebug=\"False\" IsVisibleAtRunTime=\"True\" m_sHelpString=\"\" Width=\"62\" "
               "height=\"68\" Left=\"100\" Top=\"20\" SortIndex=\"0\" " +
               own + "/>\r\n";
    };
    const auto link = [](const char* from, int out, const char* to, int in) {
        return QByteArray("\t\t<ConnectionLink firstCont_hostGUID=\"") + from + "\" firstContNum=\"" +
               QByteArray::number(out) + "\" secondCont_hostGUID=\"" + to + "\" secondContNum=\"" +
               QByteArray::number(in) + "\" linkColor=\"128\" isVertical=\"False\"/>\r\n";
    };
    const char* timer = "{5E5E5E5E-1111-2222-3333-444444444444}";
    const char* reader = "{6F6F6F6F-1111-2222-3333-444444444444}";
    const char* recorder = "{7A7A7A7A-1111-2222-3333-444444444444}";
    return QByteArray(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
               "<Project ProjectXMLVersion=\"1.2\" ComponentCount=\"3\" ConnLinkCount=\"4\" "
               "CheckConfiguration=\"False\">\r\n"
               "\t<CompileParams AsDialog=\"False\" AsFullWindowMax=\"False\" CX=\"498\" CY=\"500\" "
               "SaveConfigOnClose=\"False\" ProjectGUID=\"{C1C2C3C4-E4F5-0617-2839-4A5B6C7D8E9F}\"/>\r\n"
               "\t<Page name=\"Главная\" StartVisibility=\"True\" BackColor=\"16777215\" "
               "ForeColor=\"8421504\" CoordinateGrid=\"False\" Top=\"0\" Bottom=\"600\" Left=\"0\" "
               "Right=\"800\">\r\n") +
           component(timer, "JOV.Timer.1", "status=\"1\" timer=\"0.2\"") +
           component(reader, "JOV.DetArray.1", "FileName=\"points.dtu\" FormType=\"File\" ColNumber=\"1\"") +
           component(recorder, "JOV.ArrayRecorder.1", "FileName=\"copy.dtu\"") + "\t</Page>\r\n\t<Connections>\r\n" +
           link(timer, 2, reader, 1) + link(timer, 2, recorder, 3) + link(reader, 2, recorder, 1) +
           link(reader, 3, recorder, 2) + "\t</Connections>\r\n\t<Configuration/>\r\n</Project>\r\n";
}

// A compiled program unpacks its project into a private folder of its own, yet the names its project gives without
// a folder are the files beside the program, as they were beside the project.
TEST_F(RealProgram, ACompiledProgramReadsAndWritesItsFilesBesideItself) {
    const QDir project(At("project"));
    Write(project.filePath(QStringLiteral("Copy.tpx")), FileCopyProject());
    Write(project.filePath(QStringLiteral("points.dtu")), "Points\r\nX\tY\r\n0\t1.5\r\n1\t2.5\r\n2\t4.25\r\n");
    const CompileOutcome compiled =
        CompileProgram(QStringLiteral(TALVANE_PROGRAM), project.filePath(QStringLiteral("Copy.tpx")));
    const QString output = compiled.program;
    ASSERT_FALSE(output.isEmpty()) << compiled.failure.toStdString();

    Start(first, output);
    const QString written = project.filePath(QStringLiteral("copy.dtu"));
    ASSERT_TRUE(WaitFor(
        first, [&] { return ReadAll(written).contains("4.25"); }, 30000))
        << first.readAllStandardError().toStdString();
    EndByRequest(first);
    const QByteArray copy = ReadAll(written);
    EXPECT_TRUE(copy.contains("1.5") && copy.contains("2.5")) << copy.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QDir(At("elsewhere")).filePath(QStringLiteral("copy.dtu"))));
}

}  // namespace
}  // namespace tv::shell
