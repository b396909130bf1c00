// The outside controls that the main frame creates for the shell, the log and the path control, and the program's
// folders that the path control names.
#pragma once

#include "suite/clients/jov_path.h"
#include "suite/clients/windowslog.h"

#include <QString>

namespace tv {
class ControlSite;
class Window;
}  // namespace tv

namespace tv::shell {

struct ProgramFolders {
    QString install;  // the program's tree
    QString scada;    // install + "scada/": temporary files, templates, help
    QString appData;  // the default folder of the project file dialogs
    QString config;   // configuration snapshots and autosave
};

class OutsideControls {
public:
    // The log control first, then the path control and, when it came up, the folders. Without the path control
    // the folders stay empty and the log says so.
    void Create(Window& frame, ControlSite& site);

    void WriteLog(std::int32_t type, std::uint32_t flags, const QString& text);
    // The folder that the path control gives for a key.
    QString GetPath(const QString& key) { return path_.GetPath(key); }

    const ProgramFolders& Folders() const { return folders_; }
    CDWindowslog& Log() { return log_; }
    CDJovPath& Path() { return path_; }

private:
    CDWindowslog log_;
    CDJovPath path_;
    ProgramFolders folders_;
};

}  // namespace tv::shell
