// The settings sheet of a device component: one page that lists the devices to choose from and shows the chosen
// device's ADC rates, DAC rates, channels and their gains as the component last read them. Only the device choice
// takes effect; the other lists are for looking (a choice there enables Apply and is not applied).
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace jov::devices {

// What the page shows; an index outside its list selects nothing.
struct DevicePageContent {
    QStringList devices;
    std::int32_t device = 0;
    std::vector<double> adcRates;
    std::int32_t adcRate = 0;
    std::vector<double> dacRates;
    std::int32_t dacRate = 0;
    std::int32_t channelCount = 0;
    std::vector<double> gains;
    std::vector<std::int32_t> gainIndexes;  // one per channel; empty when the device did not answer
};

// The component behind the page.
class DevicePageOwner {
public:
    virtual ~DevicePageOwner() = default;
    // Reads the device afresh (the page does so each time it opens and after a device is chosen).
    virtual void ReloadDevice() = 0;
    // What the page is to show now; the device list is read from the driver here.
    virtual DevicePageContent PageContent() = 0;
    // The user chose the device at this index of the list.
    virtual void ChooseDevice(std::int32_t index) = 0;
};

struct DevicePageLook {
    QString deviceGroup = QStringLiteral("Используемое устройство");
    bool wideLists = false;  // the generic device's lists are all 65 units wide
};

// Shows the sheet modally over the active window. Its lists carry the object names "device", "adcRate", "dacRate",
// "channel" and "gain", so that tests find them.
void ShowDevicePage(const QString& title, DevicePageOwner& owner, const DevicePageLook& look = {});

}  // namespace jov::devices
