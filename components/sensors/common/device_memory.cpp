// The device server's areas: opening, bounded access, the table look-ups, command posting and the event rings.
#include "components/sensors/common/device_memory.h"

#include "components/sensors/common/network_lock.h"
#include "platform/window/clock.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>

namespace jov::sensors {

std::string SharedObjectPath(std::string_view name) {
    std::string path = '/' + std::string(name);
    if (const char* scope = std::getenv("TALVANE_SHARED_MEMORY_SCOPE"); scope != nullptr && *scope != '\0') {
        path += '.';
        for (const char* c = scope; *c != '\0'; ++c)
            path += *c == '/' ? '_' : *c;
    }
    return path;
}

bool AreaView::Ensure() {
    const std::int64_t now = tv::Clock::Now();
    if (tried_ && now - lastTry_ < kRetryMs) return base_ != nullptr;
    tried_ = true;
    lastTry_ = now;
    const std::string path = SharedObjectPath(name_);
    const int fd = ::shm_open(path.c_str(), O_RDWR | O_CLOEXEC, 0);
    struct stat info {};
    const bool named = fd >= 0 && ::fstat(fd, &info) == 0 && info.st_size > 0;
    if (base_ != nullptr) {
        const bool same = named && static_cast<std::uint64_t>(info.st_dev) == device_ &&
                          static_cast<std::uint64_t>(info.st_ino) == inode_ &&
                          static_cast<std::size_t>(info.st_size) == size_;
        if (same) {
            ::close(fd);
            return true;
        }
        ::munmap(base_, size_);
        base_ = nullptr;
        size_ = 0;
    }
    void* map = MAP_FAILED;
    if (named) map = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (fd >= 0) ::close(fd);
    if (map == MAP_FAILED) return false;
    base_ = static_cast<std::byte*>(map);
    size_ = static_cast<std::size_t>(info.st_size);
    device_ = static_cast<std::uint64_t>(info.st_dev);
    inode_ = static_cast<std::uint64_t>(info.st_ino);
    return true;
}

void AreaView::Close() {
    if (base_ != nullptr) ::munmap(base_, size_);
    base_ = nullptr;
    size_ = 0;
    tried_ = false;
}

std::int32_t AreaView::LoadWord(std::size_t offset) const {
    if (!Fits(offset, 4) || offset % 4 != 0) return 0;
    return std::atomic_ref<std::int32_t>(*reinterpret_cast<std::int32_t*>(base_ + offset))
        .load(std::memory_order_acquire);
}

void AreaView::StoreWord(std::size_t offset, std::int32_t value) {
    if (!Fits(offset, 4) || offset % 4 != 0) return;
    std::atomic_ref<std::int32_t>(*reinterpret_cast<std::int32_t*>(base_ + offset))
        .store(value, std::memory_order_release);
}

bool AreaView::Read(std::size_t offset, std::span<std::byte> out) const {
    if (!Fits(offset, out.size())) return false;
    if (!out.empty()) std::memcpy(out.data(), base_ + offset, out.size());
    return true;
}

bool AreaView::Write(std::size_t offset, std::span<const std::byte> bytes) {
    if (!Fits(offset, bytes.size())) return false;
    if (!bytes.empty()) std::memcpy(base_ + offset, bytes.data(), bytes.size());
    return true;
}

DeviceEntry ReadDeviceEntry(const AreaView& area, std::size_t index) {
    const std::size_t at = kDeviceOffset + index * kDeviceSize;
    if (index >= kDeviceCount) return {};
    return {.type = area.Load<std::int32_t>(at),
            .serial = area.Load<std::uint64_t>(at + 4),
            .board = area.Load<std::int32_t>(at + 24),
            .node = area.Load<std::int32_t>(at + 28)};
}

std::uint64_t BoardSerial(const AreaView& area, std::size_t board) {
    if (board >= kInterfaceCount) return 0;
    return area.Load<std::uint64_t>(kInterfaceOffset + board * kInterfaceSize + 64);
}

std::int32_t FindDeviceEntry(const AreaView& area, std::uint64_t serial) {
    if (static_cast<std::int64_t>(serial) <= 0 || !area.IsOpen()) return -1;
    for (std::size_t i = 0; i < kDeviceCount; ++i)
        if (area.Load<std::uint64_t>(kDeviceOffset + i * kDeviceSize + 4) == serial)
            return static_cast<std::int32_t>(i);
    return -1;
}

std::int32_t FindTypedEntry(const AreaView& area, std::int32_t type, std::uint64_t serial) {
    for (std::size_t i = 0; area.IsOpen() && i < kDeviceCount; ++i) {
        const DeviceEntry entry = ReadDeviceEntry(area, i);
        if (entry.type == type && (serial == 0 || entry.serial == serial)) return static_cast<std::int32_t>(i);
    }
    return -1;
}

std::int32_t FindInterfaceRecord(const AreaView& area, std::uint64_t serial) {
    if (serial == 0 || !area.IsOpen()) return -1;
    for (std::size_t i = 0; i < kInterfaceCount; ++i)
        if (BoardSerial(area, i) == serial) return static_cast<std::int32_t>(i);
    return -1;
}

std::int32_t TableOrdinal(const AreaView& area, std::size_t entry) {
    const auto low = [&](std::int32_t board) {
        return board >= 0 ? static_cast<std::int32_t>(BoardSerial(area, static_cast<std::size_t>(board))) : 0;
    };
    const DeviceEntry module = ReadDeviceEntry(area, entry);
    const std::int32_t s = low(module.board);
    std::int32_t count = 0;
    for (std::size_t m = 0; m < kDeviceCount && s > 0; ++m) {
        const DeviceEntry other = ReadDeviceEntry(area, m);
        const std::int32_t t = low(other.board);
        if (other.node <= 0 || t <= 0) continue;
        if (t < s || (t == s && other.node < module.node)) ++count;
    }
    return count;
}

std::uint16_t Crc16Modbus(std::uint8_t byte, std::uint16_t crc) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit)
        crc = (crc & 1) != 0 ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
    return crc;
}

std::uint16_t SerialCrc(std::uint64_t serial) {
    std::uint16_t crc = 0xFFFF;
    for (int i = 0; i < 8; ++i)
        crc = Crc16Modbus(static_cast<std::uint8_t>(serial >> (8 * i)), crc);
    return crc;
}

std::int32_t MakeDeviceChannelId(std::int32_t type, std::uint64_t serial, std::int32_t n) {
    const std::uint32_t id = (static_cast<std::uint32_t>(SerialCrc(serial)) << 16) +
                             static_cast<std::uint32_t>(type + 20) * 256u + static_cast<std::uint32_t>(n);
    return static_cast<std::int32_t>(id);
}

bool IsDeviceChannel(std::int32_t id, std::int32_t type, std::uint64_t serial) {
    return static_cast<std::uint32_t>(id) - static_cast<std::uint32_t>(MakeDeviceChannelId(type, serial, 0)) <= 3;
}

bool PostCommand(AreaView& area, std::int32_t entry, std::int32_t address, std::span<const std::uint32_t> values) {
    if (!area.IsOpen() || entry < 0 || entry >= static_cast<std::int32_t>(kDeviceCount)) return false;
    if (values.size() * 4 > kSlotDataCapacity) return false;
    const DeviceEntry device = ReadDeviceEntry(area, static_cast<std::size_t>(entry));
    if (device.board < 0 || device.board >= static_cast<std::int32_t>(kInterfaceCount)) return false;
    const auto board = static_cast<std::size_t>(device.board);
    std::array<std::byte, kSlotSize> image{};
    const auto put = [&](std::size_t at, std::uint32_t word) { std::memcpy(image.data() + at, &word, 4); };
    put(4, static_cast<std::uint32_t>(device.node));
    put(8, static_cast<std::uint32_t>(address));
    put(12, static_cast<std::uint32_t>(values.size() * 4));
    put(16, static_cast<std::uint32_t>(BoardSerial(area, board)));
    for (std::size_t i = 0; i < values.size(); ++i)
        put(kSlotDataOffset + 4 * i, values[i]);
    // The GUI thread posts and never waits: a lock held by an exchange makes the post fail, and the caller posts
    // again at its next cycle (the exchanges back off after a failure, so the lock is free most of the time).
    const NetworkLock lock = NetworkLock::TryTake();
    if (!lock.Held()) return false;
    for (std::size_t slot = 0; slot < kSlotsPerQueue; ++slot) {
        const std::size_t at = SlotOffset(board, slot);
        if (area.LoadWord(at) != 0) continue;
        // A slot beyond the area is not marked as filled.
        if (!area.Write(at + 4, std::span(image).subspan(4))) return false;
        area.StoreWord(at, 1);
        return true;
    }
    return false;
}

namespace {

std::size_t SlotBase(std::int32_t slot) {
    return static_cast<std::size_t>(slot) * kEventSlotSize;
}
std::int64_t NumberAt(const AreaView& area, std::int32_t slot, std::size_t position) {
    return area.Load<std::int64_t>(SlotBase(slot) + kNumbersOffset + 8 * position);
}
// The head and channel count of a ring, checked; false when either lies outside its range.
bool RingShape(const AreaView& area, std::int32_t slot, std::size_t& head, std::size_t& channels) {
    const auto h = area.Load<std::int32_t>(SlotBase(slot) + 12);
    const auto n = area.Load<std::int32_t>(SlotBase(slot) + 8);
    if (h < 0 || static_cast<std::size_t>(h) >= kRingLength || n < 0 || static_cast<std::size_t>(n) > kMaxEventChannels)
        return false;
    head = static_cast<std::size_t>(h);
    channels = static_cast<std::size_t>(n);
    return true;
}
// The position of an event number in the ring, or -1.
std::int64_t PositionOf(const AreaView& area, std::int32_t slot, std::size_t head, std::int64_t number) {
    const std::int64_t first = NumberAt(area, slot, 0), last = NumberAt(area, slot, kRingLength - 1);
    // Differences are taken unsigned: damaged numbers can lie far apart, and no position past the ring is given.
    const auto within = [](std::int64_t from, std::int64_t number, std::size_t limit) -> std::int64_t {
        const std::uint64_t d = static_cast<std::uint64_t>(number) - static_cast<std::uint64_t>(from);
        return d < limit ? static_cast<std::int64_t>(d) : -1;
    };
    if (head == 0) return number >= first && number <= last ? within(first, number, kRingLength) : -1;
    const std::int64_t older = NumberAt(area, slot, head), newest = NumberAt(area, slot, head - 1);
    if (number >= older && number <= last) {
        const std::int64_t p = within(older, number, kRingLength - head);
        return p < 0 ? -1 : static_cast<std::int64_t>(head) + p;
    }
    if (number >= first && number <= newest) return within(first, number, head);
    return -1;
}

}  // namespace

std::int32_t FindEventSlot(const AreaView& area, std::int32_t board, std::int32_t node) {
    if (node <= 0 || !area.IsOpen()) return -1;
    for (std::int32_t s = 0; s < static_cast<std::int32_t>(kEventSlotCount); ++s) {
        const auto key1 = area.Load<std::int32_t>(SlotBase(s)), key2 = area.Load<std::int32_t>(SlotBase(s) + 4);
        if (key2 > 0 && key1 == board && key2 == node) return s;
    }
    return -1;
}

std::int64_t GetLastEventNumber(const AreaView& area, std::int32_t board, std::int32_t node) {
    const std::int32_t slot = FindEventSlot(area, board, node);
    if (slot < 0) return -1;
    const auto counter = area.Load<std::int64_t>(SlotBase(slot) + 16);
    return counter > 0 ? counter - 1 : -1;
}

std::uint8_t GetEventStatus(const AreaView& area, std::int32_t board, std::int32_t node, std::int32_t k) {
    const std::int32_t slot = FindEventSlot(area, board, node);
    if (slot < 0 || k < 0 || k >= static_cast<std::int32_t>(kStatusCount)) return 0;
    return area.Load<std::uint8_t>(SlotBase(slot) + 24 + static_cast<std::size_t>(k));
}

EventCopy ReadEvent(const AreaView& area, std::int32_t board, std::int32_t node, std::int64_t number) {
    EventCopy copy;
    const std::int32_t slot = FindEventSlot(area, board, node);
    std::size_t head = 0, channels = 0;
    if (slot < 0 || !RingShape(area, slot, head, channels)) return copy;
    const std::int64_t position = PositionOf(area, slot, head, number);
    // A damaged ring can give a place that holds another number: that record is not this event.
    if (position < 0 || NumberAt(area, slot, static_cast<std::size_t>(position)) != number) return copy;
    const std::size_t at = SlotBase(slot) + kRecordsOffset + kEventRecordSize * static_cast<std::size_t>(position);
    copy.number = NumberAt(area, slot, static_cast<std::size_t>(position));
    copy.seconds = area.Load<std::uint32_t>(at);
    copy.microseconds = area.Load<std::int32_t>(at + 4);
    copy.values.resize(channels);
    for (std::size_t k = 0; k < channels; ++k)
        copy.values[k] = area.Load<float>(at + 8 + 4 * k);
    copy.length = static_cast<std::int32_t>(4 * channels + 10);
    return copy;
}

std::int64_t OldestEventNumber(const AreaView& area, std::int32_t board, std::int32_t node) {
    const std::int32_t slot = FindEventSlot(area, board, node);
    std::size_t head = 0, channels = 0;
    if (slot < 0 || !RingShape(area, slot, head, channels)) return -1;
    return NumberAt(area, slot, head);
}

}  // namespace jov::sensors
