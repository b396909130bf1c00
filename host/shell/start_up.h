// The start as the command line and the program file ask for it: what the shell command opens, and how the main
// window first appears on the screen.
#pragma once

#include <QString>
#include <QStringList>

namespace tv::shell {

class CMainFrame;

// What the command line asks of the start. A program started for automation shows no splash, makes no page and
// cannot run a project; its caller decides what it opens.
struct StartRequest {
    bool embedded = false;
    QString project;  // the project to open, as an absolute path; empty for a new page
};

// "/Embedding" and "/Automation" (or with "-", in any case) are the switches of a start for automation; the first
// other argument names the project. Any path may begin with a slash, so only these two words are switches.
StartRequest ParseCommandLine(const QStringList& arguments);

// The shell command: the project named on the command line, or a new page. A compiled program opens its own
// project at start, and a start for automation opens nothing.
void ProcessShellCommand(CMainFrame& frame, const StartRequest& request);

// Shows the main window for the first time. A compiled dialog program keeps its window at CX by CY with the window's
// corner at the screen's; a full-window program covers the screen without a frame; every other start, one for
// automation too, maximises it. A project named at start is read once the window has been drawn.
void ShowMainFrame(CMainFrame& frame);

}  // namespace tv::shell
