// Start-up of the program: the screen test, the application with its Russian translations and high-DPI settings,
// the answerer of questions, and the main frame's creation.
#pragma once

#include <QString>

#include <functional>

class QApplication;

namespace tv {
class CCommon;
}

namespace tv::shell {

class CMainFrame;

// Why the program cannot show a window under this environment, or empty when it can try. Qt's platforms that need
// no screen (offscreen, minimal, vnc) always can.
QString MissingScreenReason(const QString& platform, const QString& display, const QString& waylandDisplay);

// The program's name, icon and Russian translations, on the application that has just been made.
void SetUpApplication(QApplication& application);

// Runs the program on the model; the process's exit status. `join` puts the views and panes into the frame after
// its create step and before its first page.
int RunApplication(CCommon& model, int argc, char** argv, const std::function<void(CMainFrame&)>& join = {});

}  // namespace tv::shell
