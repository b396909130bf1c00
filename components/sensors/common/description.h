// A device's settings as the device server hands them out: two streams of typed structures in the exchange block at
// the start of "MyData7000", their parse into lists, the search and the serialization back, and the read and write
// requests. A request holds the network lock for the whole exchange and gives up after a number of checks, so a
// silent server costs a bounded wait and the caller tries again later.
#pragma once

#include "components/sensors/common/device_memory.h"

#include <cstdint>
#include <functional>
#include <span>
#include <stop_token>
#include <vector>

namespace jov::sensors {

// Words of the exchange block, by byte offset.
inline constexpr std::size_t kOrdinalWord = 4, kRequestWord = 8, kDoneWord = 16, kServerWord = 20, kSpareWord = 24;
inline constexpr std::size_t kFirstLengthWord = 28, kSecondLengthWord = 32;
inline constexpr std::size_t kFirstStream = 36, kFirstStreamSize = 17384;
inline constexpr std::size_t kSecondStream = 17420, kSecondStreamSize = 17388;
inline constexpr std::int32_t kReadRequest = 1, kWriteRequest = -1;

// Structure types that more than one component knows.
inline constexpr std::uint32_t kNodeStructure = 0x18C, kChannelStructure = 0xD0;
// A channel structure's name: payload bytes 16..47, zero-terminated, at most 31 characters of code page 1251.
inline constexpr std::size_t kChannelNameOffset = 16, kNameField = 32;

struct StructureRecord {
    std::uint32_t header = 0;
    std::uint32_t second = 0;
    std::vector<std::uint8_t> payload;  // size - 8 bytes

    std::uint32_t Type() const { return (header >> 12) & 0x3FF; }
    // The size the header gives, 8 for a size of 0.
    std::size_t Size() const { return (header & 0xFFF) == 0 ? 8 : (header & 0xFFF); }

    // Payload words by byte offset; a word outside the payload reads as 0 and is not written.
    template <class T>
    T Get(std::size_t offset) const {
        T value{};
        if (offset <= payload.size() && sizeof(T) <= payload.size() - offset)
            std::memcpy(&value, payload.data() + offset, sizeof(T));
        return value;
    }
    template <class T>
    bool Put(std::size_t offset, T value) {
        if (offset > payload.size() || sizeof(T) > payload.size() - offset) return false;
        std::memcpy(payload.data() + offset, &value, sizeof(T));
        return true;
    }
    // A text field of `width` bytes: read up to its first zero (at most width - 1 bytes), written cut to width - 1
    // bytes, zero-padded.
    QString Text(std::size_t offset, std::size_t width) const;
    bool PutText(std::size_t offset, std::size_t width, const QString& text);
};

struct DeviceDescription {
    std::vector<StructureRecord> first;
    std::vector<StructureRecord> second;  // paired with a first-stream structure of the same type
    std::int32_t node0 = 0, node1 = 0, node2 = 0, node5 = 0;
    std::int32_t ordinal = -1;
    std::int32_t serverWord = -1;
    std::int32_t channelCount = 0;

    bool Empty() const { return first.empty() && second.empty(); }
    void Clear() { *this = DeviceDescription(); }
    // The n-th record of the first list with this type, or null.
    StructureRecord* Find(std::uint32_t type, std::size_t n = 0);
    const StructureRecord* Find(std::uint32_t type, std::size_t n = 0) const;
};

// Rebuilds the lists from two streams. The walk stops at the first structure that does not fit its stream (a size
// of 1 to 7, or one that runs past the given length).
void ParseDescription(DeviceDescription& description, std::span<const std::uint8_t> first,
                      std::span<const std::uint8_t> second);
// Writes the second list and the first list end to end into the two areas; the number of first-list records, or -1
// (nothing written) when either list does not fit its area.
std::int32_t SerializeDescription(const DeviceDescription& description, std::span<std::uint8_t> first,
                                  std::span<std::uint8_t> second);

enum class ExchangeResult {
    Answered,
    OtherOrdinal,  // the block holds an answer for another device: wait 300 ms and ask again
    NoAnswer,      // the server did not answer within the checks
    Stopped,
    NoArea,
    Absent,    // the device is not on the network
    TooLarge,  // the description does not fit the exchange block's streams; nothing was written
};

struct ExchangeTiming {
    int checkMs = 20;
    int maxChecks = 500;
    int delayMs = 0;  // before the first check
};

// A module parameter changed, by the sensor network's rule |a − b| > 0.0005 · |a + b|. The network's modules
// compare their applied and requested values ten times looser than the rest of the system (tv::BeyondTolerance,
// 5e-5), and every module of the family decides on it whether a write is due, so it is written here once.
bool BeyondNetworkTolerance(float a, float b);

// Reads the streams of the device with this ordinal. For worker threads: the waits follow the clock.
ExchangeResult RequestDescription(AreaView& area, std::int32_t ordinal, std::stop_token stop, DeviceDescription& answer,
                                  ExchangeTiming timing = {});
// Serializes the description and asks the server to write it into the device of this ordinal, with the server word
// of the read it came from. When `answer` is given, the streams that the server left are parsed into it.
ExchangeResult WriteDescription(AreaView& area, const DeviceDescription& description, std::int32_t ordinal,
                                std::int32_t serverWord, std::stop_token stop, DeviceDescription* answer = nullptr,
                                ExchangeTiming timing = {.checkMs = 100, .maxChecks = 500});

// The description client of every component: reads a device whose ordinal `ordinalOf` tells before each try (-1:
// Absent). While the block answers for another device, or the device's ordinal is no longer the one it was asked
// under, it asks again 300 ms later, outside the lock, at most
// kMaxCollisions times, and then gives OtherOrdinal, so a server that keeps answering for another ordinal costs a
// bounded wait and the caller tries again on a later pass.
inline constexpr int kMaxCollisions = 10;
ExchangeResult ReadDevice(AreaView& area, const std::function<std::int32_t()>& ordinalOf, std::stop_token stop,
                          DeviceDescription& answer, ExchangeTiming timing = {});

}  // namespace jov::sensors
