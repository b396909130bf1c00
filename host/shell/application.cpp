// The program's start: nothing of Qt's GUI is made before the screen test, and a platform that fails to come up
// ends the program with one sentence instead of an abort.
#include "host/shell/application.h"

#include "host/shell/compiled_program.h"
#include "host/shell/glyph_icon.h"
#include "host/shell/main_frame.h"
#include "host/shell/qt_questions.h"
#include "host/shell/start_up.h"
#include "platform/crash/crash_dump.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QTranslator>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <sys/socket.h>
#include <unistd.h>

namespace tv::shell {
namespace {

constexpr auto kNoScreenSentence = "talvane: cannot open the screen";

// Until the application stands, Qt's own messages are held back: a failing platform says what it lacks in one
// sentence of ours, and exits with status 1.
bool gStarting = true;
QtMessageHandler gPreviousHandler = nullptr;

void StartupMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (!gStarting) {
        if (gPreviousHandler != nullptr) gPreviousHandler(type, context, message);
        return;
    }
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s: the window system could not be reached (check DISPLAY or WAYLAND_DISPLAY).\n",
                     kNoScreenSentence);
        std::_Exit(1);
    }
}

void InstallTranslations(QApplication& application) {
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    auto* translator = new QTranslator(&application);
    if (translator->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(translator);
    }
}

// A request to end the program from outside (SIGTERM, SIGINT, SIGHUP) closes the main window as its close box
// does, on the GUI thread: the handler only writes a byte that a socket notifier reads.
class TerminationRequests {
public:
    explicit TerminationRequests(std::function<void()> close) : close_(std::move(close)) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gPipe) != 0) return;
        notifier_ = std::make_unique<QSocketNotifier>(gPipe[1], QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
            char byte = 0;
            if (::read(gPipe[1], &byte, 1) > 0) close_();
        });
        struct sigaction action {};
        action.sa_handler = &TerminationRequests::OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int signal : kSignals)
            ::sigaction(signal, &action, nullptr);
    }
    ~TerminationRequests() {
        if (notifier_ == nullptr) return;
        // A request to end that comes while the program already ends (a second one, sent before the first was
        // done) is granted already: it must not cut the end short.
        for (int signal : kSignals)
            std::signal(signal, signal == SIGTERM ? SIG_IGN : SIG_DFL);
        notifier_.reset();
        ::close(gPipe[0]);
        ::close(gPipe[1]);
        gPipe[0] = gPipe[1] = -1;
    }
    TerminationRequests(const TerminationRequests&) = delete;
    TerminationRequests& operator=(const TerminationRequests&) = delete;

private:
    static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
    static void OnSignal(int) {
        const char byte = 1;
        if (gPipe[0] >= 0) (void)!::write(gPipe[0], &byte, 1);
    }
    static inline int gPipe[2] = {-1, -1};

    std::function<void()> close_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace

QString MissingScreenReason(const QString& platform, const QString& display, const QString& waylandDisplay) {
    const QString name = platform.section(u':', 0, 0).trimmed();
    if (name == QLatin1String("offscreen") || name == QLatin1String("minimal") || name == QLatin1String("vnc")) {
        return {};
    }
    if (name.startsWith(QLatin1String("wayland"))) {
        return waylandDisplay.isEmpty() ? QStringLiteral("WAYLAND_DISPLAY is not set") : QString();
    }
    if (name.startsWith(QLatin1String("xcb"))) {
        return display.isEmpty() ? QStringLiteral("DISPLAY is not set") : QString();
    }
    if (display.isEmpty() && waylandDisplay.isEmpty())
        return QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set");
    return {};
}

void SetUpApplication(QApplication& application) {
    // No display name: the window system would add it to every title, and the captions are whole as they stand.
    QApplication::setApplicationName(QStringLiteral("Talvane"));
    QApplication::setWindowIcon(GlyphIcon(QStringLiteral("∿"), QColor(0x2b, 0x57, 0x9a)));
    InstallTranslations(application);
}

int RunApplication(CCommon& model, int argc, char** argv, const std::function<void(CMainFrame&)>& join) {
    const QString reason = MissingScreenReason(qEnvironmentVariable("QT_QPA_PLATFORM"), qEnvironmentVariable("DISPLAY"),
                                               qEnvironmentVariable("WAYLAND_DISPLAY"));
    if (!reason.isEmpty()) {
        std::fprintf(stderr, "%s: %s.\n", kNoScreenSentence, qPrintable(reason));
        return 1;
    }

    // A failure from here on leaves a dump beside the program file.
    static const QByteArray dumpName = QFile::encodeName(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
    crash::InstallCrashDumpFilter(dumpName.constData());

    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    gPreviousHandler = qInstallMessageHandler(StartupMessageHandler);
    QApplication application(argc, argv);
    gStarting = false;
    SetUpApplication(application);

    QtQuestions questions;
    Questions::Install(&questions);
    int status = 0;
    {
        // Requests to end that come before the frame stands wait for it, except over a box that ends the start
        // (a refused second copy): that box goes as its OK would, and the program ends with it.
        CMainFrame* closing = nullptr;
        bool endsWithTheBox = false;
        const TerminationRequests termination([&closing, &endsWithTheBox] {
            if (closing != nullptr) {
                closing->close();
            } else if (endsWithTheBox) {
                if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) box->reject();
            }
        });
        const StartRequest request = ParseCommandLine(QCoreApplication::arguments().mid(1));
        MainFrameOptions options;
        options.embedded = request.embedded;
        options.programFile = QCoreApplication::applicationFilePath();
        // One running copy of each compiled program, decided before it touches its extracted project; the design
        // program itself may run in several.
        options.compiled = ReadCompiledProgram(options.programFile, [](const CompiledProgramState& state) {
            return QFileInfo(state.programPath).fileName() == QLatin1String(kDesignProgramName) ||
                   LockSingleCopy(state.programBaseName);
        });
        const CompiledProgramState& compiled = options.compiled;
        if (compiled.refused) {
            const QString refusal = QStringLiteral("Нельзя запустить ещё одну копию проекта.");
            std::fprintf(stderr, "talvane: %s\n", refusal.toUtf8().constData());
            endsWithTheBox = true;
            Questions::Current().Message(0, refusal, QString(), Buttons::Ok, Icon::None);
            Questions::Install(nullptr);
            return 1;
        }
        CMainFrame frame(model, options);
        closing = &frame;
        const auto forget = qScopeGuard([&closing] { closing = nullptr; });
        questions.SetMainWindow(&frame);
        if (!frame.OnCreate()) {
            // The event log holds the reason (a control of the suite that could not be made).
            std::fprintf(stderr, "talvane: the main window could not be created; the event log says why.\n");
            Questions::Install(nullptr);
            return 1;
        }
        if (join) join(frame);
        ProcessShellCommand(frame, request);
        ShowMainFrame(frame);
        status = QApplication::exec();
    }
    Questions::Install(nullptr);
    return status;
}

}  // namespace tv::shell
