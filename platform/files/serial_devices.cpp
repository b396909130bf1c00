// COM port numbers and the device files that stand for them, through the user's settings.
#include "platform/files/serial_devices.h"

#include "platform/files/settings.h"

namespace tv {
namespace {

constexpr auto kSettingsKey = "Serial\\Ports";

QString DeviceFolder() {
    // Read anew at each call; a variable set to nothing counts as unset.
    const QString folder = qEnvironmentVariable("TALVANE_SERIAL_DEVICES");
    return folder.isEmpty() ? QStringLiteral("/dev") : folder;
}

QString ComName(int number) {
    return QStringLiteral("COM%1").arg(number);
}

}  // namespace

QString SerialDevicePath(int number) {
    const QString folder = DeviceFolder();
    // COM1 gives ttyS0 and COM3 gives ttyS2; zero and negative numbers also fall to ttyS0, so no
    // negative suffix arises.
    const QString fallback = QStringLiteral("%1/ttyS%2").arg(folder).arg(number <= 1 ? 0 : number - 1);
    const QString device = StoredSerialDevice(number);
    if (device.isEmpty()) return fallback;
    // One separator anywhere is enough for the stored text to be returned unchanged, without the
    // device folder.
    return device.contains(u'/') ? device : folder + u'/' + device;
}

QString StoredSerialDevice(int number) {
    return Settings(QString::fromLatin1(kSettingsKey)).Text(ComName(number)).trimmed();
}

bool SetSerialDevicePath(int number, const QString& device) {
    Settings settings(QString::fromLatin1(kSettingsKey));
    // Blank text removes the entry instead of storing an empty one, and SerialDevicePath then
    // finds nothing and uses its fallback.
    if (device.trimmed().isEmpty())
        settings.Remove(ComName(number));
    else
        settings.SetValue(ComName(number), device.trimmed());
    return settings.Sync();
}

}  // namespace tv
