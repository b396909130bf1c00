// Creating the log and path controls, and reading the folders in the frame's order.
#include "host/shell/outside_controls.h"

#include "suite/clients/program_log.h"

#include <QDir>
#include <QSettings>

namespace tv::shell {
namespace {

// The suite keeps its own settings beside the product's; its application-data folder is one of them.
QString SuiteAppDataFolder() {
    const QString file = QDir(qEnvironmentVariable("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config")))
                             .filePath(QStringLiteral("JOV/MORVIK.conf"));
    QSettings suite(file, QSettings::IniFormat);
    return suite.value(QStringLiteral("DirScadaAppData")).toString().left(255);
}

}  // namespace

void OutsideControls::Create(Window& frame, ControlSite& site) {
    log_.Create(&frame, &site, 0, Rect{}, false);
    if (!path_.Create(&frame, &site, 0, Rect{}, true)) {
        WriteLog(logrecord::kWarning, logrecord::kFailureFlags,
                 QStringLiteral("Невозможно создать ActiveX компонент JovPath.ocx"));
        return;
    }
    folders_.install = path_.GetPath(QStringLiteral("InstallLocation"));
    folders_.scada = folders_.install.isEmpty() ? QString() : folders_.install + QStringLiteral("scada/");
    folders_.appData = SuiteAppDataFolder();
    folders_.config = path_.GetPath(QStringLiteral("DirConfig"));
}

bool OutsideControls::CreateUnits(Window& frame, ControlSite& site) {
    if (units_.Create(frame, site)) return true;
    WriteLog(logrecord::kFailure, logrecord::kFailureFlags,
             QStringLiteral("Невозможно создать ActiveX компонент Unit.ocx, программа TALVANE.exe закрыта."));
    return false;
}

void OutsideControls::WriteLog(std::int32_t type, std::uint32_t flags, const QString& text) {
    tv::WriteLog(log_, type, flags, text);
}

}  // namespace tv::shell
