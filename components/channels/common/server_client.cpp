// The server client of the channel components: creation, connection, logging and channel binding.
#include "components/channels/common/server_client.h"

#include "base/module.h"
#include "suite/clients/windowslog.h"

namespace jov::channels {

bool CreateServerControl(tv::CDOstrel& server, tv::Window* parent, tv::ControlSite* site, const QString& caption,
                         int controlId) {
    if (!server.HasWindow() && !server.Create(parent, site, controlId, {}, false)) {
        ReportToEventLog(server, QStringLiteral("Невозможно создать Компонент Server"));
        return false;
    }
    const std::int32_t result = server.Connect();
    if (result != 0) ReportConnectError(server, result, caption);
    return true;
}

void ReportConnectError(const tv::CDOstrel& server, std::int32_t result, const QString& caption) {
    const QString text = ConnectErrorText(result);
    if (!text.isEmpty()) ReportToEventLog(server, caption + text);
}

void ReportToEventLog(const tv::CDOstrel& server, const QString& text) {
    const QString library = server.HasWindow() ? module::LibraryName() : QString();
    tv::CDWindowslog log;
    if (!log.Create(nullptr, nullptr, 0, {}, false)) return;
    log.Write(tv::logrecord::kFailure, tv::logrecord::kFailureFlags, library + QStringLiteral(": ") + text);
    log.Destroy();
}

}  // namespace jov::channels
