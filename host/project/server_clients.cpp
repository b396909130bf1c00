// The components that are clients of the measurement server, and the channel and device lists that the host pushes
// into them.
#include "host/project/common.h"

#include "base/contract.h"
#include "host/project/component_calls.h"
#include "platform/window/questions.h"

#include <algorithm>
#include <tuple>

namespace tv {

namespace dispid = jov::dispid;

namespace {
// Preset before each GetChannelId call, so this is the id a client receives when the call leaves
// its argument untouched. Its high word, -101 >> 16, is -1.
constexpr std::int32_t kNoAnswer = -101;
}

// State 1 adds the window and 0 removes it; other states change nothing. A window added twice is
// listed twice, and one removal erases both entries.
void CCommon::ConnectToServer(int state, int value) {
    const auto window = static_cast<WindowHandle>(value);
    if (state == 1)
        serverClients.push_back(window);
    else if (state == 0)
        std::erase(serverClients, window);
}

// Clears the client's channels, sends the server's channels one by one and then has the client
// apply them. Without a server the client ends up with an applied empty list. The result is 0 on
// every path.
int CCommon::SendChannelList(WindowHandle window) {
    const auto live = [&] { return LiveControlOf(window); };
    Control* control = live();
    if (control == nullptr) return 0;
    GuardedCall(*control, dispid::kRemoveAllChannels, {});
    if (server != nullptr) {
        std::tuple<std::int32_t, std::int32_t, std::int32_t> device{-1, -1, -1};
        const std::int32_t count = server->GetChannelCount();
        for (std::int32_t i = 0; i < count; ++i) {
            std::int32_t id = kNoAnswer;
            server->GetChannelId(i, id);
            const QString name = server->GetChannelName(i);
            const float frequency = server->GetChannelFrequency(i);
            const QString unit = server->GetChannelUnit(i);
            const float fifth = server->GetChannelAuxValue(i);
            const std::int32_t type = server->GetChannelType(i);
            // The control is looked up again by its window before each further call, never kept
            // across the server calls. When it is gone the transfer ends, with nothing left to
            // apply the list.
            if ((control = live()) == nullptr) return 0;
            GuardedCall(*control, dispid::kFillChannels, {id, name, unit, frequency, fifth, type});

            // Channels of one device share the high word of their ids: one fillDevices for each run of them.
            const decltype(device) now{server->GetChannelDeviceType(i), server->GetChannelDeviceNumber(i), id >> 16};
            // Only neighbours are compared: devices in the order A, A, B, A give three fillDevices
            // calls, not two.
            if (now == device) continue;
            device = now;
            if ((control = live()) == nullptr) return 0;
            const auto [deviceType, deviceNumber, highWord] = now;
            // A failed call does not end the loop, so the remaining channels still reach the
            // client.
            if (!Succeeded(GuardedCall(*control, dispid::kFillDevices, {deviceType, deviceNumber, highWord})))
                Questions::Current().Message(
                    mainFrameWindow, QStringLiteral("Вы используете устаревшую версию компонента ") + control->ProgId(),
                    QStringLiteral("Внимание!"), Buttons::Ok, Icon::Warning);
        }
    }
    if ((control = live()) != nullptr) GuardedCall(*control, dispid::kApplyChannels, {});
    return 0;
}

// Tells whether the window is in the client list, even when its control is gone and nothing was
// sent.
bool CCommon::ServerClientRefresh(WindowHandle window) {
    const bool client = std::find(serverClients.begin(), serverClients.end(), window) != serverClients.end();
    if (client && LiveControlOf(window) != nullptr) SendChannelList(window);
    return client;
}

}  // namespace tv
