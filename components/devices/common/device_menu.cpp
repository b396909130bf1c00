#include "components/devices/common/device_menu.h"

#include "components/devices/common/driver_access.h"
#include "platform/window/questions.h"

#include <QCursor>

#include <algorithm>

namespace jov::devices {

std::vector<JovDevice> FillDeviceList(std::int32_t& selection) {
    std::vector<JovDevice> list;
    EnumerateDevices([&](const FoundDevice& d) { list.push_back({d.type, d.number, DeviceText(d.type, d.number)}); });
    selection = std::max(0, std::min(selection, static_cast<std::int32_t>(list.size()) - 1));
    return list;
}

int ShowDeviceMenu(tv::WindowHandle owner, const std::vector<JovDevice>& list, std::int32_t selected) {
    if (list.empty()) return 0;
    std::vector<tv::MenuItem> items;
    items.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        items.push_back({.id = kFirstDeviceCommand + static_cast<int>(i),
                         .text = list[i].text,
                         .checked = static_cast<std::int32_t>(i) == selected});
    // The menu answers the user's request to edit the block, so it opens where the pointer is: the block's place on
    // the screen is the view's to know, not the component's.
    const QPoint at = QCursor::pos();
    return tv::Questions::Current().PopupMenu(owner, items, at.x(), at.y());
}

}  // namespace jov::devices
