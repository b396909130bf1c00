// The server client of the channel components: creation, connection, logging and channel binding.
#include "components/channels/common/server_client.h"

namespace jov::channels {

bool CreateServerControl(CJovBasicOle& component, tv::CDOstrel& server, tv::Window* parent, tv::ControlSite* site,
                         int controlId) {
    if (!server.HasWindow() && !server.Create(parent, site, controlId, {}, false)) {
        // The entry names no library and no caption: the server control that would give its source was never made.
        component.RecordFailureEntry(QStringLiteral(": Невозможно создать Компонент Server"));
        return false;
    }
    ReportConnectError(component, server.Connect());
    return true;
}

void ReportConnectError(CJovBasicOle& component, std::int32_t result) {
    const QString reason = ConnectErrorText(result);
    if (!reason.isEmpty()) component.ReportFailure(reason);
}

}  // namespace jov::channels
