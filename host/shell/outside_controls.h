// The outside controls that the main frame creates for the shell: the log and the path control with the program's
// folders that it names, and the unit controls of the host's unit services.
#pragma once

#include "host/shell/unit_controls.h"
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
    // The unit controls, in their order; false, and a log record, when one cannot be made.
    bool CreateUnits(Window& frame, ControlSite& site);

    void WriteLog(std::int32_t type, std::uint32_t flags, const QString& text);
    // The folder that the path control gives for a key.
    QString GetPath(const QString& key) { return path_.GetPath(key); }

    const ProgramFolders& Folders() const { return folders_; }
    CDWindowslog& Log() { return log_; }
    CDJovPath& Path() { return path_; }
    UnitControls& Units() { return units_; }

private:
    CDWindowslog log_;
    CDJovPath path_;
    UnitControls units_;
    ProgramFolders folders_;
};

}  // namespace tv::shell
