// The command line's switches and the main window's first placement.
#include "host/shell/start_up.h"

#include "host/project/project_file.h"
#include "host/shell/main_frame.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

namespace tv::shell {
namespace {

bool IsAutomationSwitch(const QString& argument) {
    if (argument.size() < 2 || (argument.front() != u'/' && argument.front() != u'-')) return false;
    const QStringView name = QStringView(argument).mid(1);
    return name.compare(u"Embedding", Qt::CaseInsensitive) == 0 ||
           name.compare(u"Automation", Qt::CaseInsensitive) == 0;
}

}  // namespace

StartRequest ParseCommandLine(const QStringList& arguments) {
    StartRequest request;
    for (const QString& argument : arguments) {
        if (IsAutomationSwitch(argument)) {
            request.embedded = true;
        } else if (request.project.isEmpty() && !argument.isEmpty()) {
            request.project = QFileInfo(argument).absoluteFilePath();
        }
    }
    return request;
}

void ProcessShellCommand(CMainFrame& frame, const StartRequest& request) {
    if (frame.Compiled().isCompiled || request.embedded) return;
    if (request.project.isEmpty()) {
        frame.Pages().NewPage();
    } else {
        frame.OnOpenDocument(request.project);
    }
}

void ShowMainFrame(CMainFrame& frame) {
    frame.HoldLoadsUntilFirstFrame();
    const CompiledProgramState& compiled = frame.Compiled();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (compiled.isCompiled && compiled.asDialog && !compiled.asFullWindowMax) {
        // A size that is no size (a file without one, or zero) gives the size a new project has, so that the
        // program's window is there to be seen.
        const CompileParams defaults;
        frame.setWindowFlag(Qt::WindowMaximizeButtonHint, false);
        frame.KeepWindowSize(
            QSize(compiled.cx > 0 ? compiled.cx : defaults.cx, compiled.cy > 0 ? compiled.cy : defaults.cy));
        // A move places the window with its frame, so the title bar is on the screen.
        frame.move(0, 0);
        frame.show();
    } else if (compiled.isCompiled && compiled.asFullWindowMax && !compiled.asDialog) {
        frame.setWindowFlag(Qt::FramelessWindowHint, true);
        if (screen != nullptr) frame.setGeometry(screen->geometry());
        frame.showFullScreen();
    } else {
        // Started for automation too, the window comes up as its client's show command would show it: maximised.
        // Where nothing manages the windows a maximised window keeps its size, so the window is first given the
        // screen's room, its frame included; a window manager then maximises it over that.
        if (screen != nullptr) {
            const QRect room = screen->availableGeometry();
            frame.move(room.topLeft());
            frame.resize(room.size());
        }
        frame.showMaximized();
    }
}

}  // namespace tv::shell
