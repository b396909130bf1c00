// The outside controls that the main frame creates for the shell, the log and the path control, and the program's
// folders that the path control names.
#pragma once

#include "suite/clients/jov_path.h"
#include "suite/clients/ostrel.h"
#include "suite/clients/unit.h"
#include "suite/clients/windowslog.h"

#include <QString>

#include <array>
#include <functional>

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

// The unit programs that meter components register with, in the order in which closing stops them.
enum class MeterUnit { DcVoltmeter, AcVoltmeter, Wattmeter, Vibrometer, Synchronisation, Spectrum };
inline constexpr int kMeterUnitCount = 6;

class OutsideControls {
public:
    static constexpr int kServerId = 33999;
    static constexpr int kFilterUnitId = 33998;
    static constexpr int kFormulaUnitId = 33997;
    static constexpr int kWattmeterUnitId = 33990;
    static constexpr int kDcVoltmeterUnitId = 33995;
    static constexpr int kVibrometerUnitId = 33994;
    static constexpr int kAcVoltmeterUnitId = 33993;
    static constexpr int kSynchronisationUnitId = 33992;
    static constexpr int kSpectrumUnitId = 33991;

    // The log control first, then the path control and, when it came up, the folders. Without the path control
    // the folders stay empty and the log says so.
    void Create(Window& frame, ControlSite& site);
    // The measurement server's control, connected. Without it the program cannot work: the log says so and the
    // answer is false.
    bool CreateServer(Window& frame, ControlSite& site);
    // The unit controls in their order; the first that fails is logged, the rest are not tried, and the answer is
    // false.
    bool CreateUnits(Window& frame, ControlSite& site);
    // Destroys the units and the server, then the path and the log control.
    void Destroy();

    void WriteLog(std::int32_t type, std::uint32_t flags, const QString& text);
    // The folder that the path control gives for a key.
    QString GetPath(const QString& key) { return path_.GetPath(key); }

    const ProgramFolders& Folders() const { return folders_; }
    CDWindowslog& Log() { return log_; }
    CDJovPath& Path() { return path_; }
    CDOstrel& Server() { return server_; }
    CDUnit& FilterUnit() { return filter_; }
    CDUnit& FormulaUnit() { return formula_; }
    // The unit control of a meter unit: a CDUnit or a CDUnitCln.
    ControlClient& Meter(MeterUnit unit);

private:
    CDWindowslog log_;
    CDJovPath path_;
    ProgramFolders folders_;
    CDOstrel server_;
    CDUnit filter_, formula_, vibrometer_, spectrum_;
    CDUnitCln wattmeter_, dcVoltmeter_, acVoltmeter_, synchronisation_;
};

}  // namespace tv::shell
