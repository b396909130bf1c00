// Which device file stands for a COM port number: the user's mapping in the settings, else the machine's n-th serial
// line. The serial port of the instruments opens it, and the property grid lists the ports that open.
#pragma once

#include <QString>

namespace tv {

// The device file that stands for COM port `number`: the user's setting "COM<n>" under "Serial\Ports", else
// ttyS<n-1> in the folder of serial devices. A name without a folder (an adapter's "ttyUSB0") is taken from that
// folder too. The folder is /dev, unless TALVANE_SERIAL_DEVICES names another: the tests name one of their own, so
// that a COM port that no test mapped to a device of its own is a file that does not exist.
QString SerialDevicePath(int number);
// Stores the device of a COM number in the user's settings (an empty text returns it to the default); false when the
// settings could not be written.
[[nodiscard]] bool SetSerialDevicePath(int number, const QString& device);
// The device stored for a COM number in the user's settings, as stored; empty when none is.
QString StoredSerialDevice(int number);

}  // namespace tv
