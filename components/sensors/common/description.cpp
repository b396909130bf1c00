// The description streams and the exchange block's requests.
#include "components/sensors/common/description.h"

#include "components/sensors/common/network_lock.h"
#include "platform/files/cp1251.h"
#include "platform/window/worker.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace jov::sensors {

QString StructureRecord::Text(std::size_t offset, std::size_t width) const {
    if (offset >= payload.size() || width == 0) return {};
    const std::size_t available = std::min(width - 1, payload.size() - offset);
    const auto* begin = reinterpret_cast<const char*>(payload.data() + offset);
    const std::size_t length = std::find(begin, begin + available, '\0') - begin;
    return tv::DecodeCp1251(QByteArrayView(begin, static_cast<qsizetype>(length)));
}

bool StructureRecord::PutText(std::size_t offset, std::size_t width, const QString& text) {
    if (offset > payload.size() || width > payload.size() - offset || width == 0) return false;
    QByteArray bytes = tv::EncodeCp1251(text).left(static_cast<qsizetype>(width - 1));
    std::fill_n(payload.begin() + static_cast<std::ptrdiff_t>(offset), width, 0);
    std::copy(bytes.begin(), bytes.end(), payload.begin() + static_cast<std::ptrdiff_t>(offset));
    return true;
}

StructureRecord* DeviceDescription::Find(std::uint32_t type, std::size_t n) {
    for (StructureRecord& record : first)
        if (record.Type() == type && n-- == 0) return &record;
    return nullptr;
}

const StructureRecord* DeviceDescription::Find(std::uint32_t type, std::size_t n) const {
    return const_cast<DeviceDescription*>(this)->Find(type, n);
}

namespace {

std::uint32_t WordAt(std::span<const std::uint8_t> stream, std::size_t offset) {
    std::uint32_t word = 0;
    std::memcpy(&word, stream.data() + offset, 4);
    return word;
}

// The structure at `offset`, when the whole of it lies in the stream.
bool TakeStructure(std::span<const std::uint8_t> stream, std::size_t offset, StructureRecord& record) {
    if (offset > stream.size() || stream.size() - offset < 8) return false;
    const std::uint32_t header = WordAt(stream, offset);
    const std::size_t size = (header & 0xFFF) == 0 ? 8 : (header & 0xFFF);
    if (size < 8 || size > stream.size() - offset) return false;
    record.header = header;
    record.second = WordAt(stream, offset + 4);
    record.payload.assign(stream.begin() + static_cast<std::ptrdiff_t>(offset + 8),
                          stream.begin() + static_cast<std::ptrdiff_t>(offset + size));
    return true;
}

std::size_t TypeAt(std::span<const std::uint8_t> stream, std::size_t offset) {
    return offset + 4 <= stream.size() ? (WordAt(stream, offset) >> 12) & 0x3FF : 0;
}

bool WriteList(const std::vector<StructureRecord>& list, std::span<std::uint8_t> area) {
    std::size_t total = 0;
    for (const StructureRecord& record : list)
        total += 8 + record.payload.size();
    if (total > area.size()) return false;
    std::size_t at = 0;
    for (const StructureRecord& record : list) {
        std::memcpy(area.data() + at, &record.header, 4);
        std::memcpy(area.data() + at + 4, &record.second, 4);
        std::copy(record.payload.begin(), record.payload.end(), area.begin() + static_cast<std::ptrdiff_t>(at + 8));
        at += 8 + record.payload.size();
    }
    return true;
}

std::span<const std::uint8_t> StreamOf(const std::vector<std::uint8_t>& copy) {
    return {copy.data(), copy.size()};
}

// Copies a stream out of the block, its length bounded by its area.
std::vector<std::uint8_t> CopyStream(const AreaView& area, std::size_t lengthWord, std::size_t offset,
                                     std::size_t capacity) {
    const auto length = area.Load<std::int32_t>(lengthWord);
    const std::size_t n = length <= 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(length), capacity);
    std::vector<std::uint8_t> bytes(n);
    if (!area.Read(offset, std::as_writable_bytes(std::span(bytes)))) bytes.clear();
    return bytes;
}

void ParseAnswer(const AreaView& area, DeviceDescription& answer) {
    const std::vector<std::uint8_t> first = CopyStream(area, kFirstLengthWord, kFirstStream, kFirstStreamSize);
    const std::vector<std::uint8_t> second = CopyStream(area, kSecondLengthWord, kSecondStream, kSecondStreamSize);
    ParseDescription(answer, StreamOf(first), StreamOf(second));
    answer.ordinal = area.LoadWord(kOrdinalWord);
    answer.serverWord = area.LoadWord(kServerWord);
}

// Posts a request and waits for the done word.
ExchangeResult Exchange(AreaView& area, std::int32_t ordinal, std::int32_t serverWord, std::int32_t request,
                        std::stop_token stop, ExchangeTiming timing) {
    area.StoreWord(kOrdinalWord, ordinal);
    area.StoreWord(kServerWord, serverWord);
    area.StoreWord(kSpareWord, -1);
    area.StoreWord(kDoneWord, 0);
    area.StoreWord(kRequestWord, request);
    if (timing.delayMs > 0 && !tv::Worker::Wait(stop, std::chrono::milliseconds(timing.delayMs)))
        return ExchangeResult::Stopped;
    for (int check = 0; check < timing.maxChecks; ++check) {
        if (!tv::Worker::Wait(stop, std::chrono::milliseconds(timing.checkMs))) return ExchangeResult::Stopped;
        if (area.LoadWord(kDoneWord) == 1) return ExchangeResult::Answered;
    }
    return ExchangeResult::NoAnswer;
}

}  // namespace

void ParseDescription(DeviceDescription& d, std::span<const std::uint8_t> first, std::span<const std::uint8_t> second) {
    d.first.clear();
    d.second.clear();
    d.node0 = d.node1 = d.node2 = d.node5 = 0;
    d.channelCount = 0;
    std::size_t o1 = 0, o2 = 0;
    while (o1 < first.size() && o2 < second.size()) {
        StructureRecord a;
        if (!TakeStructure(first, o1, a)) break;
        if (a.Type() != TypeAt(second, o2)) {
            o1 += a.Size();
            d.first.push_back(std::move(a));
            continue;
        }
        StructureRecord b;
        if (!TakeStructure(second, o2, b)) break;
        if (a.Type() == kNodeStructure) {
            d.node0 = a.Get<std::int32_t>(0);
            d.node1 = a.Get<std::int32_t>(4);
            d.node2 = a.Get<std::int32_t>(8);
            d.node5 = a.Get<std::int32_t>(20);
        }
        if (a.Type() == kChannelStructure) ++d.channelCount;
        o1 += a.Size();
        o2 += b.Size();
        d.first.push_back(std::move(a));
        d.second.push_back(std::move(b));
    }
}

std::int32_t SerializeDescription(const DeviceDescription& d, std::span<std::uint8_t> first,
                                  std::span<std::uint8_t> second) {
    std::size_t firstTotal = 0, secondTotal = 0;
    for (const StructureRecord& r : d.first)
        firstTotal += 8 + r.payload.size();
    for (const StructureRecord& r : d.second)
        secondTotal += 8 + r.payload.size();
    if (firstTotal > first.size() || secondTotal > second.size()) return -1;
    WriteList(d.second, second);
    WriteList(d.first, first);
    return static_cast<std::int32_t>(d.first.size());
}

ExchangeResult RequestDescription(AreaView& area, std::int32_t ordinal, std::stop_token stop, DeviceDescription& answer,
                                  ExchangeTiming timing) {
    if (!area.Fits(0, kInterfaceOffset)) return ExchangeResult::NoArea;
    const NetworkLock lock = NetworkLock::Take(stop);
    if (!lock.Held()) return ExchangeResult::Stopped;
    const ExchangeResult result = Exchange(area, ordinal, -1, kReadRequest, stop, timing);
    if (result != ExchangeResult::Answered) return result;
    if (area.LoadWord(kOrdinalWord) != ordinal) return ExchangeResult::OtherOrdinal;
    ParseAnswer(area, answer);
    return ExchangeResult::Answered;
}

ExchangeResult WriteDescription(AreaView& area, const DeviceDescription& description, std::int32_t ordinal,
                                std::int32_t serverWord, std::stop_token stop, DeviceDescription* answer,
                                ExchangeTiming timing) {
    if (!area.Fits(0, kInterfaceOffset)) return ExchangeResult::NoArea;
    // Held until the answer or the last check, however long: the server takes the streams from the block when it
    // answers, and says nothing before, so a request written meanwhile would replace this one's streams.
    const NetworkLock lock = NetworkLock::Take(stop);
    if (!lock.Held()) return ExchangeResult::Stopped;
    std::vector<std::uint8_t> first(kFirstStreamSize), second(kSecondStreamSize);
    // The areas keep what lies past the serialized lists, as the server left it.
    if (!area.Read(kFirstStream, std::as_writable_bytes(std::span(first))) ||
        !area.Read(kSecondStream, std::as_writable_bytes(std::span(second))))
        return ExchangeResult::NoArea;
    if (SerializeDescription(description, first, second) < 0) return ExchangeResult::TooLarge;
    if (!area.Write(kFirstStream, std::as_bytes(std::span(first))) ||
        !area.Write(kSecondStream, std::as_bytes(std::span(second))))
        return ExchangeResult::NoArea;
    const ExchangeResult result = Exchange(area, ordinal, serverWord, kWriteRequest, stop, timing);
    if (result == ExchangeResult::Answered && answer != nullptr) ParseAnswer(area, *answer);
    return result;
}

ExchangeResult ReadDevice(AreaView& area, const std::function<std::int32_t()>& ordinalOf, std::stop_token stop,
                          DeviceDescription& answer, ExchangeTiming timing) {
    for (int attempt = 0;; ++attempt) {
        const std::int32_t ordinal = ordinalOf();
        if (ordinal < 0) return ExchangeResult::Absent;
        ExchangeResult result = RequestDescription(area, ordinal, stop, answer, timing);
        // A device whose place changed during the read was answered under its old ordinal: asked again too.
        if (result == ExchangeResult::Answered && ordinalOf() != answer.ordinal) {
            answer.Clear();
            result = ExchangeResult::OtherOrdinal;
        }
        if (result != ExchangeResult::OtherOrdinal || attempt + 1 >= kMaxCollisions) return result;
        if (!tv::Worker::Wait(stop, std::chrono::milliseconds(300))) return ExchangeResult::Stopped;
    }
}

bool BeyondNetworkTolerance(float a, float b) {
    return std::abs(a - b) > 0.0005f * std::abs(a + b);
}

}  // namespace jov::sensors
