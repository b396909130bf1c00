// The byte images of the leak-detection records, written and read at their fixed offsets.
#include "components/detectors/common/lds_records.h"

#include <bit>
#include <cstring>

namespace jov::detectors::lds {
namespace {

// Little-endian writes and reads into a byte image that is known to be large enough.
template <class T>
void Put(std::span<std::uint8_t> bytes, std::size_t offset, T value) {
    // The copy in Put and Get is in native byte order, which equals the record's order only on a
    // little-endian machine, so a build for any other stops here.
    static_assert(std::endian::native == std::endian::little);
    // The offsets promise no alignment for T, and memcpy needs none; a cast pointer would.
    std::memcpy(bytes.data() + offset, &value, sizeof(T));
}
template <class T>
T Get(std::span<const std::uint8_t> bytes, std::size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// The size word is the length of the span, so this must be given the whole record image (24, 72 or
// 88 bytes) and not just its first 20.
void PutHeader(std::span<std::uint8_t> bytes, const RecordHeader& header) {
    Put(bytes, 0, static_cast<std::int32_t>(bytes.size()));
    Put(bytes, 4, static_cast<std::int32_t>(header.type));
    Put(bytes, 8, header.time);
    bytes[16] = header.sensor;
    bytes[17] = static_cast<std::uint8_t>(header.kind);
    bytes[18] = header.line;
    bytes[19] = header.pipe;
}

// Reads up to byte 19, so the caller must have at least 20 bytes. The size word is left out
// because RecordBytes has already tested it.
RecordHeader GetHeader(std::span<const std::uint8_t> bytes) {
    return {.type = static_cast<RecordType>(Get<std::int32_t>(bytes, 4)),
            .time = Get<double>(bytes, 8),
            .sensor = bytes[16],
            .kind = static_cast<SensorKind>(bytes[17]),
            .line = bytes[18],
            .pipe = bytes[19]};
}

tv::TypedValue Carrying(tv::Block block) {
    tv::TypedValue value;
    value.kind = kRecordKind;
    value.SetDouble(-1.0);
    value.payload = std::move(block);
    return value;
}

// The record's bytes when the value is a record that holds at least `size` bytes by both its size word and its
// payload; empty otherwise.
std::span<const std::uint8_t> RecordBytes(const tv::TypedValue& value, std::int32_t size) {
    if (value.kind != kRecordKind) return {};
    const auto* block = std::get_if<tv::Block>(&value.payload);
    // The payload is measured first, since the size word below can be read only from a block that
    // holds it.
    if (block == nullptr || block->Size() < static_cast<std::size_t>(size)) return {};
    const std::span<const std::uint8_t> bytes = block->Bytes();
    if (Get<std::int32_t>(bytes, 0) < size) return {};
    // A longer record is accepted and cut: an 88-byte block asked for 24 gives its first 24.
    return bytes.first(static_cast<std::size_t>(size));
}

}  // namespace

// Bytes 20 to 23 and 48 to 55 belong to no field; ReadEvent skips them too. An offset changed here
// must change there as well.
tv::TypedValue ToTypedValue(const EventRecord& record) {
    tv::Block block(static_cast<std::size_t>(record.Size()));
    const std::span<std::uint8_t> bytes = block.Bytes();
    PutHeader(bytes, record.header);
    Put(bytes, 24, record.sign);
    Put(bytes, 28, record.average);
    Put(bytes, 32, record.extreme);
    Put(bytes, 36, record.intensity);
    Put(bytes, 40, record.blocks);
    Put(bytes, 44, static_cast<std::int32_t>(record.status));
    Put(bytes, 56, record.start);
    Put(bytes, 64, record.end);
    // The three floats lie at 72, 76 and 80. A pressure image ends at 72, so writing them there
    // would run past the block.
    if (record.header.kind == SensorKind::Hydrophone)
        for (std::size_t i = 0; i < record.hydrophone.size(); ++i)
            Put(bytes, 72 + 4 * i, record.hydrophone[i]);
    return Carrying(std::move(block));
}

tv::TypedValue ToTypedValue(const ValueRecord& record) {
    tv::Block block(kValueRecordSize);
    PutHeader(block.Bytes(), record.header);
    Put(block.Bytes(), 20, record.value);
    return Carrying(std::move(block));
}

std::optional<EventRecord> ReadEvent(const tv::TypedValue& value) {
    // The sensor kind decides the size, so it is read only once a header's worth of bytes is known to be there.
    const std::span<const std::uint8_t> head = RecordBytes(value, 20);
    if (head.empty()) return std::nullopt;
    const auto kind = static_cast<SensorKind>(head[17]);
    // Any is a target for commands, not a sender, and has no record size.
    if (kind != SensorKind::Pressure && kind != SensorKind::Hydrophone) return std::nullopt;
    // Now the full size is demanded. A fault record of a pressure sensor passes the 20-byte look
    // with its 24 bytes, but fails here against 72.
    const std::span<const std::uint8_t> bytes =
        RecordBytes(value, kind == SensorKind::Hydrophone ? kHydrophoneEventSize : kPressureEventSize);
    if (bytes.empty()) return std::nullopt;
    EventRecord record;
    record.header = GetHeader(bytes);
    record.sign = Get<std::int32_t>(bytes, 24);
    record.average = Get<float>(bytes, 28);
    record.extreme = Get<float>(bytes, 32);
    record.intensity = Get<float>(bytes, 36);
    record.blocks = Get<std::int32_t>(bytes, 40);
    record.status = static_cast<EventStatus>(Get<std::int32_t>(bytes, 44));
    record.start = Get<double>(bytes, 56);
    record.end = Get<double>(bytes, 64);
    if (kind == SensorKind::Hydrophone)
        for (std::size_t i = 0; i < record.hydrophone.size(); ++i)
            record.hydrophone[i] = Get<float>(bytes, 72 + 4 * i);
    return record;
}

// The type is not tested, so the caller tells a fault from a start mode by header.type.
std::optional<ValueRecord> ReadValue(const tv::TypedValue& value) {
    const std::span<const std::uint8_t> bytes = RecordBytes(value, kValueRecordSize);
    if (bytes.empty()) return std::nullopt;
    return ValueRecord{.header = GetHeader(bytes), .value = Get<std::int32_t>(bytes, 20)};
}

}  // namespace jov::detectors::lds
