// The program's start: nothing of Qt's GUI is made before the screen test, and a platform that fails to come up
// ends the program with one sentence instead of an abort.
#include "host/shell/application.h"

#include "host/shell/glyph_icon.h"
#include "host/shell/main_frame.h"
#include "host/shell/qt_questions.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>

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

int RunApplication(CCommon& model, int argc, char** argv, const std::function<void(CMainFrame&)>& join) {
    const QString reason = MissingScreenReason(qEnvironmentVariable("QT_QPA_PLATFORM"), qEnvironmentVariable("DISPLAY"),
                                               qEnvironmentVariable("WAYLAND_DISPLAY"));
    if (!reason.isEmpty()) {
        std::fprintf(stderr, "%s: %s.\n", kNoScreenSentence, qPrintable(reason));
        return 1;
    }

    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    gPreviousHandler = qInstallMessageHandler(StartupMessageHandler);
    QApplication application(argc, argv);
    gStarting = false;
    QApplication::setApplicationName(QStringLiteral("Talvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("TALVANE"));
    QApplication::setWindowIcon(GlyphIcon(QStringLiteral("∿"), QColor(0x2b, 0x57, 0x9a)));
    InstallTranslations(application);

    QtQuestions questions;
    Questions::Install(&questions);
    int status = 0;
    {
        MainFrameOptions options;
        options.programFile = QCoreApplication::applicationFilePath();
        CMainFrame frame(model, options);
        questions.SetMainWindow(&frame);
        if (!frame.OnCreate()) {
            // The event log holds the reason (a control of the suite that could not be made).
            std::fprintf(stderr, "talvane: the main window could not be created; the event log says why.\n");
            Questions::Install(nullptr);
            return 1;
        }
        if (join) join(frame);
        // The shell command: the project named on the command line, or a new page.
        const QStringList arguments = QCoreApplication::arguments().mid(1);
        if (arguments.isEmpty()) {
            frame.Pages().NewPage();
        } else {
            frame.OnOpenDocument(QFileInfo(arguments.first()).absoluteFilePath());
        }
        // Without a window manager a maximized window keeps its size, so it is given the screen's room first.
        if (QScreen* screen = QGuiApplication::primaryScreen()) frame.setGeometry(screen->availableGeometry());
        frame.showMaximized();
        status = QApplication::exec();
    }
    Questions::Install(nullptr);
    return status;
}

}  // namespace tv::shell
