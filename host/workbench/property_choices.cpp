// The property grid's lists filled from the project and the measurement server.
#include "host/workbench/property_choices.h"

#include "platform/window/window.h"
#include "suite/clients/ostrel.h"

namespace tv::workbench {
namespace {

constexpr std::int32_t kAnalogueInputDevice = 16, kDigitalInputDevice = 19;

}  // namespace

QStringList ServerInputDevices(CDOstrel& server) {
    QStringList names;
    const std::int32_t count = server.GetChannelCount();
    std::int32_t lastType = 0, lastNumber = 0;
    for (std::int32_t channel = 0; channel < count; ++channel) {
        const std::int32_t type = server.GetChannelDeviceType(channel);
        const std::int32_t number = server.GetChannelDeviceNumber(channel);
        const bool runBegins = channel == 0 || type != lastType || number != lastNumber;
        lastType = type;
        lastNumber = number;
        if (runBegins && (type == kAnalogueInputDevice || type == kDigitalInputDevice))
            names << server.GetChannelName(channel);
    }
    return names;
}

QStringList PageNames(const CCommon& model) {
    QStringList names;
    for (const PageRecord& page : model.Pages())
        if (IsWindow(page.frameWindow)) names << page.name;
    return names;
}

PropertyChoices ProjectChoices(const CCommon& model, CDOstrel& server) {
    PropertyChoices choices;
    choices.serverInputs = [&server] { return ServerInputDevices(server); };
    choices.samplingFrequency = [&server] { return static_cast<double>(server.GetChannelFrequency(0)); };
    choices.openablePorts = OpenableSerialPorts;
    choices.pageNames = [&model] { return PageNames(model); };
    return choices;
}

}  // namespace tv::workbench
