// The server client of the channel components: creation, connection, logging and channel binding.
#include "components/channels/common/server_client.h"

#include "base/module.h"

namespace jov::channels {

bool CreateServerControl(CJovBasicOle& component, tv::CDOstrel& server, tv::Window* parent, tv::ControlSite* site,
                         int controlId) {
    if (!server.HasWindow() && !server.Create(parent, site, controlId, {}, false)) {
        ReportToEventLog(component, server, QStringLiteral("Невозможно создать Компонент Server"));
        return false;
    }
    ReportConnectError(component, server, server.Connect());
    return true;
}

void ReportConnectError(CJovBasicOle& component, const tv::CDOstrel& server, std::int32_t result) {
    const QString text = ConnectErrorText(result);
    if (!text.isEmpty()) ReportToEventLog(component, server, component.CaptionText() + text);
}

void ReportToEventLog(CJovBasicOle& component, const tv::CDOstrel& server, const QString& text) {
    const QString library = server.HasWindow() ? module::LibraryName() : QString();
    component.RecordFailureEntry(library + QStringLiteral(": ") + text);
}

}  // namespace jov::channels
