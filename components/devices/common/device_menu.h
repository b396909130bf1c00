// The list of every device that the driver finds, whatever its type, and the pop-up menu from which a component
// chooses one: the recorder devices and the acoustic modem keep a selection into such a list.
#pragma once

#include "platform/window/handle.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace jov::devices {

struct JovDevice {
    std::int32_t type = 0, number = 0;
    QString text;  // "<name> №<serial>"
};

// The menu's commands are numbered from this one, the first device's.
inline constexpr int kFirstDeviceCommand = 1000;

// Every device of the driver's scan; `selection` is then clamped into the list (0 for an empty one).
std::vector<JovDevice> FillDeviceList(std::int32_t& selection);

// Asks for a device from the list, the selected one ticked; the chosen item's command (kFirstDeviceCommand + index),
// or 0 when none was chosen or the list is empty.
int ShowDeviceMenu(tv::WindowHandle owner, const std::vector<JovDevice>& list, std::int32_t selected);

}  // namespace jov::devices
