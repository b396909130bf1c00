// Creating the log and path controls, and reading the folders in the frame's order.
#include "host/shell/outside_controls.h"

#include "suite/clients/program_log.h"

#include <QDir>
#include <QSettings>

namespace tv::shell {
namespace {

// The suite keeps its own settings beside the product's; its application-data folder is one of them.
QString SuiteAppDataFolder() {
    // With XDG_CONFIG_HOME unset and a home folder of /home/user, this gives
    // /home/user/.config/JOV/MORVIK.conf.
    const QString file = QDir(qEnvironmentVariable("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config")))
                             .filePath(QStringLiteral("JOV/MORVIK.conf"));
    QSettings suite(file, QSettings::IniFormat);
    // A missing file or key gives an empty text, and a longer one is cut to 255 characters.
    return suite.value(QStringLiteral("DirScadaAppData")).toString().left(255);
}

}  // namespace

void OutsideControls::Create(Window& frame, ControlSite& site) {
    log_.Create(&frame, &site, 0, Rect{}, false);
    // The log has been created by now, so a failure here can be reported through it.
    if (!path_.Create(&frame, &site, 0, Rect{}, true)) {
        WriteLog(logrecord::kWarning, logrecord::kFailureFlags,
                 QStringLiteral("Невозможно создать ActiveX компонент JovPath.ocx"));
        return;
    }
    folders_.install = path_.GetPath(QStringLiteral("InstallLocation"));
    // The name is appended without a separator, so the install path has to end in a slash:
    // "/opt/t/" gives "/opt/t/scada/". An empty install path leaves this one empty too, instead of
    // making it a relative "scada/".
    folders_.scada = folders_.install.isEmpty() ? QString() : folders_.install + QStringLiteral("scada/");
    // This folder comes from the suite's settings file, not from the path control, yet it is read
    // only when that control came up.
    folders_.appData = SuiteAppDataFolder();
    folders_.config = path_.GetPath(QStringLiteral("DirConfig"));
}

bool OutsideControls::CreateServer(Window& frame, ControlSite& site) {
    if (!server_.Create(&frame, &site, kServerId)) {
        WriteLog(logrecord::kFailure, logrecord::kFailureFlags,
                 QStringLiteral("Невозможно создать ActiveX компонент Ostrel.ocx, программа TALVANE.exe закрыта."));
        return false;
    }
    server_.Connect();
    return true;
}

bool OutsideControls::CreateUnits(Window& frame, ControlSite& site) {
    // The ids given here come back with the controls' events, where CMainFrame::OnUnitEvent uses
    // them to find the unit.
    const std::pair<ControlClient*, int> units[] = {
        {&filter_, kFilterUnitId},
        {&formula_, kFormulaUnitId},
        {&wattmeter_, kWattmeterUnitId},
        {&dcVoltmeter_, kDcVoltmeterUnitId},
        {&vibrometer_, kVibrometerUnitId},
        {&acVoltmeter_, kAcVoltmeterUnitId},
        {&synchronisation_, kSynchronisationUnitId},
        {&spectrum_, kSpectrumUnitId},
    };
    for (const auto& [unit, id] : units) {
        if (unit->Create(&frame, &site, id)) continue;
        WriteLog(logrecord::kFailure, logrecord::kFailureFlags,
                 QStringLiteral("Невозможно создать ActiveX компонент Unit.ocx, программа TALVANE.exe закрыта."));
        // Units created before the failing one are left as they are; Destroy() takes them down.
        return false;
    }
    return true;
}

// The switch has no default, so a compiler can warn about a new enumerator without a case.
// Spectrum leaves by break and is answered by the final return, which gives every path a result.
ControlClient& OutsideControls::Meter(MeterUnit unit) {
    switch (unit) {
        case MeterUnit::DcVoltmeter:
            return dcVoltmeter_;
        case MeterUnit::AcVoltmeter:
            return acVoltmeter_;
        case MeterUnit::Wattmeter:
            return wattmeter_;
        case MeterUnit::Vibrometer:
            return vibrometer_;
        case MeterUnit::Synchronisation:
            return synchronisation_;
        case MeterUnit::Spectrum:
            break;
    }
    return spectrum_;
}

// Runs in the exact reverse of creation: the units from last to first, then the server and the
// path control. The log, created first, goes last.
void OutsideControls::Destroy() {
    for (ControlClient* unit :
         std::initializer_list<ControlClient*>{&spectrum_, &synchronisation_, &acVoltmeter_, &vibrometer_,
                                               &dcVoltmeter_, &wattmeter_, &formula_, &filter_})
        unit->Destroy();
    server_.Destroy();
    path_.Destroy();
    log_.Destroy();
}

void OutsideControls::WriteLog(std::int32_t type, std::uint32_t flags, const QString& text) {
    // The qualifier is needed: inside the class the plain name finds this member, which hides the
    // free function.
    tv::WriteLog(log_, type, flags, text);
}

}  // namespace tv::shell
