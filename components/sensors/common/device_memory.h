// The device server's two shared areas as the sensor network components see them: the byte layout of the device
// tables, the command queues and the event rings, a view that opens an area and tries again later while it is
// missing, and the look-ups and writes on them. Every access is bounded by the mapped size: a field that lies
// outside reads as zero and is not written. 64-bit fields are not aligned, so they are copied, never cast.
#pragma once

#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace jov::sensors {

// The system-wide path of a shared-memory object ("/MyData7000"). When TALVANE_SHARED_MEMORY_SCOPE is set the name
// takes it as a suffix, so that tests that run at once each have a device server of their own; the simulated server
// follows the same rule.
std::string SharedObjectPath(std::string_view name);

// "MyData7000": the description exchange block, the interface boards, the device table and the command queues.
inline constexpr char kDeviceAreaName[] = "MyData7000";
inline constexpr std::size_t kInterfaceOffset = 34808, kInterfaceSize = 84, kInterfaceCount = 27;
inline constexpr std::size_t kDeviceOffset = 37076, kDeviceSize = 32, kDeviceCount = 1000;
inline constexpr std::size_t kQueueOffset = 69108, kSlotSize = 220, kSlotsPerQueue = 20;
inline constexpr std::size_t kSlotDataOffset = 20, kSlotDataCapacity = 200;
inline constexpr std::size_t kDeviceAreaSize = kQueueOffset + kInterfaceCount * kSlotsPerQueue * kSlotSize;

// "MyEventChannels7000": 20 rings of recorded events.
inline constexpr char kEventAreaName[] = "MyEventChannels7000";
inline constexpr std::size_t kEventSlotSize = 2400048, kEventSlotCount = 20;
inline constexpr std::size_t kRingLength = 20000, kEventRecordSize = 100, kRecordsOffset = 44;
inline constexpr std::size_t kNumbersOffset = kRecordsOffset + kRingLength * kEventRecordSize;
inline constexpr std::size_t kStatusCount = 20, kMaxEventChannels = 23;
inline constexpr std::size_t kEventAreaSize = kEventSlotSize * kEventSlotCount;

// A named area mapped read-write. Opening never creates it: a missing area leaves the view closed, and Ensure opens
// it again on a later call, at most once every kRetryMs of the clock. An open view looks as often whether the name
// still leads to the object it maps: a server that ended and started again made a new one, and the view maps that
// (or closes, while the name is missing), so it never keeps reading a dead server's copy.
class AreaView {
public:
    static constexpr std::int64_t kRetryMs = 1000;

    explicit AreaView(const char* name) : name_(name) {}
    ~AreaView() { Close(); }
    AreaView(const AreaView&) = delete;
    AreaView& operator=(const AreaView&) = delete;

    bool Ensure();
    void Close();
    bool IsOpen() const { return base_ != nullptr; }
    std::size_t Size() const { return size_; }

    template <class T>
    T Load(std::size_t offset) const {
        T value{};
        if (Fits(offset, sizeof(T))) std::memcpy(&value, base_ + offset, sizeof(T));
        return value;
    }
    template <class T>
    void Store(std::size_t offset, T value) {
        if (Fits(offset, sizeof(T))) std::memcpy(base_ + offset, &value, sizeof(T));
    }
    // An aligned 32-bit word that the other side watches: read with acquire and stored with release ordering.
    std::int32_t LoadWord(std::size_t offset) const;
    void StoreWord(std::size_t offset, std::int32_t value);
    // Bytes copied out or in, only where the whole range lies in the area.
    [[nodiscard]] bool Read(std::size_t offset, std::span<std::byte> out) const;
    [[nodiscard]] bool Write(std::size_t offset, std::span<const std::byte> bytes);

    bool Fits(std::size_t offset, std::size_t length) const {
        return base_ != nullptr && offset <= size_ && length <= size_ - offset;
    }

private:
    std::string name_;
    std::byte* base_ = nullptr;
    std::size_t size_ = 0;
    std::int64_t lastTry_ = 0;
    bool tried_ = false;
    std::uint64_t device_ = 0, inode_ = 0;  // of the mapped object
};

// One device of the device table.
struct DeviceEntry {
    std::int32_t type = 0;
    std::uint64_t serial = 0;
    std::int32_t board = 0;  // index of the interface record
    std::int32_t node = 0;   // node index: the node number minus 1
};

DeviceEntry ReadDeviceEntry(const AreaView& area, std::size_t index);
std::uint64_t BoardSerial(const AreaView& area, std::size_t board);
// The first entry with this serial; -1 for a serial that is 0 or negative as a signed number, or none.
std::int32_t FindDeviceEntry(const AreaView& area, std::uint64_t serial);
// The first entry of this type code whose serial is `serial` (0 takes any); -1 for none.
std::int32_t FindTypedEntry(const AreaView& area, std::int32_t type, std::uint64_t serial);
// The first interface record with this serial; -1 for 0, a closed view or none.
std::int32_t FindInterfaceRecord(const AreaView& area, std::uint64_t serial);
// The place of a table entry in the device server's exchange order: board by board in increasing low serial word
// (as a signed number), by node index within a board, devices at node index 0 left out; 0 for an entry whose board's
// low serial word is not above 0.
std::int32_t TableOrdinal(const AreaView& area, std::size_t entry);
// The board's wanted state (written by components) and its present state.
inline constexpr std::size_t kBoardWantedOffset = 80, kBoardPresentOffset = 82;

// CRC-16/MODBUS: one byte step, and the CRC of a serial's eight bytes taken low byte first.
std::uint16_t Crc16Modbus(std::uint8_t byte, std::uint16_t crc);
std::uint16_t SerialCrc(std::uint64_t serial);
// The measurement-server id of channel n of a device: (CRC << 16) + (type + 20) * 256 + n.
std::int32_t MakeDeviceChannelId(std::int32_t type, std::uint64_t serial, std::int32_t n);
// True when the id is one of channels 0..3 of that device.
bool IsDeviceChannel(std::int32_t id, std::int32_t type, std::uint64_t serial);

// Puts one command for the device of table entry `entry` into its board's queue: the node index, the parameter
// address, the values as consecutive 32-bit words (at most 50). The slot is claimed under the network lock, so two
// posters never fill the same slot, and its state word is stored last. False, with nothing written, when the view is
// closed, the entry or its board lies outside the tables, the lock is taken elsewhere or the queue is full: the
// caller keeps the change and posts it again on its next cycle.
bool PostCommand(AreaView& area, std::int32_t entry, std::int32_t address, std::span<const std::uint32_t> values);

// The slot of command queue `board`, number `slot`.
constexpr std::size_t SlotOffset(std::size_t board, std::size_t slot) {
    return kQueueOffset + (board * kSlotsPerQueue + slot) * kSlotSize;
}

// One event as the ring holds it.
struct EventCopy {
    std::int64_t number = -1;
    std::uint32_t seconds = 0;
    std::int32_t microseconds = 0;
    std::vector<float> values;  // one per channel of the device
    std::int32_t length = 0;    // 4 * n + 10, as the record is copied
};

// The ring keyed (board, node): its slot, or -1; node must be above 0.
std::int32_t FindEventSlot(const AreaView& area, std::int32_t board, std::int32_t node);
std::int64_t GetLastEventNumber(const AreaView& area, std::int32_t board, std::int32_t node);
std::uint8_t GetEventStatus(const AreaView& area, std::int32_t board, std::int32_t node, std::int32_t k);
// The event of that number; number -1 when the ring is absent, holds no such number or its head or channel count lie
// outside their ranges.
EventCopy ReadEvent(const AreaView& area, std::int32_t board, std::int32_t node, std::int64_t number);
// The oldest number still in the ring, or -1.
std::int64_t OldestEventNumber(const AreaView& area, std::int32_t board, std::int32_t node);

}  // namespace jov::sensors
