// The copies of the server's channel and device lists that the host pushes, and the comparison one second after the
// last push, which tells the component what appeared and what went.
#include "base/jov_basic_ole.h"

#include "platform/window/post.h"

#include <algorithm>

using namespace jov;

namespace {

// Keeps two generations of the channel and device lists, new and previous, and turns the
// difference between them into change callbacks. The fill calls append to the new lists and
// applyChannels starts a one-second timer. When it fires, OnChannelTimer compares the generations,
// reports additions before removals and makes the new lists the previous ones. Channel changes are
// reported by a direct call, device changes by messages posted to the component's own window,
// which OnDeviceNotice unpacks again. The lists are allocated only at the first fill or
// comparison.
constexpr std::uint32_t kChannelTimer = 100;

// A device notice carries its device: type and number in the two halves of wParam, the id high word in lParam.
void PostDeviceNotice(tv::WindowHandle window, tv::Message notice, const DeviceRecord& device) {
    // The number passes through an unsigned 32-bit type so that its sign cannot spread over the
    // type in the upper half. Type 2 with number 3 gives 0x0000000200000003.
    const tv::WParam wParam =
        (tv::WParam{static_cast<std::uint32_t>(device.type)} << 32) | static_cast<std::uint32_t>(device.number);
    tv::PostMessage(window, notice, wParam, device.idHighWord);
}

DeviceRecord DeviceOfNotice(tv::WParam wParam, tv::LParam lParam) {
    return {static_cast<std::int32_t>(static_cast<std::uint32_t>(wParam >> 32)),
            static_cast<std::int32_t>(static_cast<std::uint32_t>(wParam)), static_cast<std::int32_t>(lParam)};
}

}  // namespace

const ChannelDeviceLists& CJovBasicOle::ChannelLists() const {
    static const ChannelDeviceLists kNone;
    return lists_ != nullptr ? *lists_ : kNone;
}

ChannelDeviceLists& CJovBasicOle::EditLists() {
    if (lists_ == nullptr) lists_ = std::make_unique<ChannelDeviceLists>();
    return *lists_;
}

std::int32_t CJovBasicOle::removeAllChannels() {
    // Only the new lists are emptied. The previous ones stay for the comparison, so clearing and
    // refilling reports just the differences.
    if (lists_ != nullptr) {
        lists_->newChannels.clear();
        lists_->newDevices.clear();
    }
    return 0;
}

std::int32_t CJovBasicOle::fillChannels(std::int32_t id, QString name, QString unit, float frequency, float fifthValue,
                                        std::int32_t type) {
    EditLists().newChannels.push_back({std::move(name), id, frequency, std::move(unit), fifthValue, type});
    return 0;
}

std::int32_t CJovBasicOle::fillDevices(std::int32_t type, std::int32_t number, std::int32_t idHighWord) {
    EditLists().newDevices.push_back({type, number, idHighWord});
    return 0;
}

void CJovBasicOle::applyChannels() {
    // Each call restarts the second, so a burst of pushes ends in one comparison.
    KillTimer(kChannelTimer);
    SetTimer(kChannelTimer, 1000);
}

QString CJovBasicOle::GetChannelNameById(std::int32_t id) const {
    for (const ChannelRecord& c : ChannelLists().newChannels)
        if (c.id == id) return c.name;
    return QStringLiteral("-.-");
}

void CJovBasicOle::OnChannelTimer(std::uint32_t id) {
    if (id != kChannelTimer) return;
    KillTimer(kChannelTimer);
    auto& l = EditLists();
    if (!l.newChannels.empty() || !l.previousChannels.empty()) {
        for (const ChannelRecord& channel : l.newChannels) {
            bool matched = false;
            if (!l.previousChannels.empty()) {
                // Matched records leave the previous list, so what remains after the loop has
                // gone. Previous ids 1 and 2 against new ids 2 and 3: 2 matches, 3 is added, 1 is
                // removed. Only the id counts, so a renamed channel reports nothing.
                matched =
                    std::erase_if(l.previousChannels, [&](const ChannelRecord& p) { return p.id == channel.id; }) > 0;
            }
            if (!matched) OnChannelChange(ListChange::Added, channel);
        }
        for (const ChannelRecord& gone : l.previousChannels)
            OnChannelChange(ListChange::Removed, gone);
        // Copied, not moved, because GetChannelNameById goes on reading the new list.
        l.previousChannels = l.newChannels;
    }
    if (!l.newDevices.empty() || !l.previousDevices.empty()) {
        auto valid = [](const DeviceRecord& d) { return d.type >= 0 && d.number >= 0; };
        for (const DeviceRecord& device : l.newDevices) {
            // Devices match as whole records, unlike channels: a changed id high word counts as
            // one device gone and another added.
            const bool matched = std::erase(l.previousDevices, device) > 0;
            if (!matched && valid(device)) PostDeviceNotice(Handle(), message::kDeviceAdded, device);
        }
        for (const DeviceRecord& gone : l.previousDevices)
            if (valid(gone)) PostDeviceNotice(Handle(), message::kDeviceRemoved, gone);
        l.previousDevices = l.newDevices;
    }
}

bool CJovBasicOle::OnDeviceNotice(tv::Message notice, tv::WParam wParam, tv::LParam lParam) {
    if (notice != message::kDeviceAdded && notice != message::kDeviceRemoved) return false;
    OnDeviceChange(notice == message::kDeviceAdded ? ListChange::Added : ListChange::Removed,
                   DeviceOfNotice(wParam, lParam));
    return true;
}
