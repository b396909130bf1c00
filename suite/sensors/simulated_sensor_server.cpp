// The simulated device server: its areas, its bus and its pass.
#include "suite/sensors/simulated_sensor_server.h"

#include "platform/files/settings.h"

#include "suite/server/server.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <cstdlib>
#include <string>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>

namespace tv::sensors {

namespace {

// The layout of the two areas, from the server's side.
// The areas' paths, scoped as the components scope them (TALVANE_SHARED_MEMORY_SCOPE, which tests set).
std::string AreaPath(const char* name) {
    std::string path = '/' + std::string(name);
    if (const char* scope = std::getenv("TALVANE_SHARED_MEMORY_SCOPE"); scope != nullptr && *scope != '\0') {
        path += '.';
        for (const char* c = scope; *c != '\0'; ++c)
            path += *c == '/' ? '_' : *c;
    }
    return path;
}
constexpr std::size_t kDataSize = 187908, kEventsSize = 48000960;
constexpr std::size_t kBoards = 34808, kBoardSize = 84, kBoardCount = 27;
constexpr std::size_t kTable = 37076, kEntrySize = 32, kEntryCount = 1000;
constexpr std::size_t kQueues = 69108, kSlotSize = 220, kSlots = 20;
constexpr std::size_t kFirst = 36, kFirstCapacity = 17384, kSecond = 17420, kSecondCapacity = 17388;
constexpr std::size_t kRingSlot = 2400048, kRingCount = 20, kRing = 20000;
constexpr std::size_t kRecords = 44, kRecordSize = 100, kNumbers = 2000044;
constexpr std::uint32_t kNode = 0x18C, kChannel = 0xD0;

template <class T>
void Put(std::byte* base, std::size_t at, T value) {
    std::memcpy(base + at, &value, sizeof(T));
}
template <class T>
T Get(const std::byte* base, std::size_t at) {
    T value{};
    std::memcpy(&value, base + at, sizeof(T));
    return value;
}
std::int32_t Word(const std::byte* base, std::size_t at) {
    return std::atomic_ref<std::int32_t>(*reinterpret_cast<std::int32_t*>(const_cast<std::byte*>(base) + at))
        .load(std::memory_order_acquire);
}
void SetWord(std::byte* base, std::size_t at, std::int32_t value) {
    std::atomic_ref<std::int32_t>(*reinterpret_cast<std::int32_t*>(base + at)).store(value, std::memory_order_release);
}

std::byte* CreateArea(const char* name, std::size_t size) {
    ::shm_unlink(name);
    const int fd = ::shm_open(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    void* map = MAP_FAILED;
    if (::ftruncate(fd, static_cast<off_t>(size)) == 0)
        map = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    return map == MAP_FAILED ? nullptr : static_cast<std::byte*>(map);
}

SimStructure Structure(std::uint32_t type, std::size_t payload) {
    return {.type = type, .payload = std::vector<std::uint8_t>(payload)};
}
template <class T>
void Set(SimStructure& s, std::size_t at, T value) {
    if (at + sizeof(T) <= s.payload.size()) std::memcpy(s.payload.data() + at, &value, sizeof(T));
}
void SetText(SimStructure& s, std::size_t at, const char* text) {
    std::strncpy(reinterpret_cast<char*>(s.payload.data() + at), text, 31);
}

// The structures every device has: the node structure and one channel structure per channel.
void CommonStructures(SimDevice& d) {
    SimStructure node = Structure(kNode, 24);
    Set<std::int32_t>(node, 0, d.type);
    Set<std::uint64_t>(node, 4, d.serial);
    Set<std::uint32_t>(node, 12, 1262304000);  // software date: 2010-01-01 00:00:00 UTC
    Set<std::uint32_t>(node, 16, 1230768000);  // hardware date: 2009-01-01
    Set<std::int32_t>(node, 20, d.node + 1);
    d.structures.insert(d.structures.begin(), node);
    for (std::int32_t k = 0; k < std::max(1, d.channels); ++k) {
        SimStructure channel = Structure(kChannel, 48);
        Set<std::int32_t>(channel, 0, k);
        SetText(channel, 16, ("Channel " + std::to_string(k + 1)).c_str());
        d.structures.push_back(channel);
    }
}

// A strain gauge's configuration (type 412, or 300 for the 7111), calibration (186) and test (618) structures.
void GaugeStructures(SimDevice& d) {
    SimStructure config = Structure(d.type == 22 ? 300 : 412, 72);
    Set<std::int32_t>(config, 0, 0);
    Set<std::int32_t>(config, 4, 0);
    Set<std::int32_t>(config, 8, 1);
    Set<float>(config, 12, 8.0f);
    Set<float>(config, 16, 4.0f);
    Set<float>(config, 20, 2.0f);
    Set<float>(config, 24, 0.5f);
    Set<std::int32_t>(config, 28, 1);
    Set<float>(config, 32, 0.01f);
    SetText(config, 36, "\xEC\xC2/\xC2");  // "мВ/В"
    Set<std::int32_t>(config, 68, 4321);
    SimStructure calibration = Structure(186, 20);
    Set<float>(calibration, 12, 1.5f);
    Set<float>(calibration, 16, -0.25f);
    d.structures = {config, calibration, Structure(618, 4)};
}

// A resistance thermometer's sensor type and rate (174) and calibration (186).
void ThermometerStructures(SimDevice& d) {
    SimStructure sensor = Structure(174, 8);
    Set<std::int32_t>(sensor, 0, 3);
    Set<float>(sensor, 4, 50.0f);
    SimStructure calibration = Structure(186, 20);
    Set<float>(calibration, 12, 1.0f);
    d.structures = {sensor, calibration};
}

// A stream image of the structures: header word (size, type, carried bits), second word 0, payload.
std::size_t WriteStream(std::byte* at, std::size_t capacity, const std::vector<SimStructure>& list) {
    std::size_t length = 0;
    for (const SimStructure& s : list) {
        const std::size_t size = 8 + s.payload.size();
        if (length + size > capacity) break;
        const std::uint32_t header = static_cast<std::uint32_t>(size) | (s.type << 12) | (s.high << 22);
        Put(at, length, header);
        Put<std::uint32_t>(at, length + 4, 0);
        std::memcpy(at + length + 8, s.payload.data(), s.payload.size());
        length += size;
    }
    return length;
}

}  // namespace

std::uint16_t SerialCrc16(std::uint64_t serial) {
    std::uint16_t crc = 0xFFFF;
    for (int i = 0; i < 8; ++i) {
        crc ^= static_cast<std::uint8_t>(serial >> (8 * i));
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>((crc & 1) != 0 ? (crc >> 1) ^ 0xA001 : crc >> 1);
    }
    return crc;
}

SimulatedSensorServer::SimulatedSensorServer(bool standardBus) {
    data_ = CreateArea(AreaPath("MyData7000").c_str(), kDataSize);
    events_ = CreateArea(AreaPath("MyEventChannels7000").c_str(), kEventsSize);
    created_ = data_ != nullptr && events_ != nullptr;
    if (!created_) return;
    for (std::size_t s = 0; s < kRingCount; ++s)
        for (std::size_t p = 0; p < kRing; ++p)
            Put<std::int64_t>(events_, s * kRingSlot + kNumbers + 8 * p, static_cast<std::int64_t>(p));
    if (standardBus) StandardBus();
    {
        std::lock_guard lock(mutex_);
        WriteTables();
        Publish();
    }
    worker_.Start([this](std::stop_token stop) { Run(stop); });
}

SimulatedSensorServer::~SimulatedSensorServer() {
    worker_.Stop();
    {
        std::lock_guard lock(mutex_);
        devices_.clear();
        Publish();
    }
    if (data_ != nullptr) ::munmap(data_, kDataSize);
    if (events_ != nullptr) ::munmap(events_, kEventsSize);
    ::shm_unlink(AreaPath("MyData7000").c_str());
    ::shm_unlink(AreaPath("MyEventChannels7000").c_str());
}

void SimulatedSensorServer::StandardBus() {
    AddBoard({.serial = 0x0000a00000001001});
    AddBoard({.serial = 0x0000a00000001002, .model = QStringLiteral("jov7174")});
    AddDevice({.type = 3,
               .serial = kGaugeSerial,
               .model = QStringLiteral("7010"),
               .board = 0,
               .node = 1,
               .channels = 2,
               .value = 1.25f});
    AddDevice({.type = 4,
               .serial = kThermometerSerial,
               .model = QStringLiteral("7021"),
               .board = 0,
               .node = 2,
               .value = 21.5f});
    AddDevice({.type = 14,
               .serial = 0x0000300000000014,
               .model = QStringLiteral("7060"),
               .board = 0,
               .node = 3,
               .value = 450.0f});
    AddDevice({.type = 13, .serial = 0x0000130000000013, .model = QStringLiteral("7052"), .board = 0, .node = 4});
    AddDevice({.type = 38, .serial = kAmplifierSerial, .model = QStringLiteral("440"), .board = 1, .node = 1});
    AddDevice({.type = 52, .serial = kRelay3Serial, .model = QStringLiteral("7161"), .board = 1, .node = 2});
    AddDevice({.type = 10,
               .serial = 0x0000100000000010,
               .model = QStringLiteral("7020"),
               .board = 0,
               .node = 5,
               .value = 815.5f});
    AddDevice({.type = 16, .serial = 0x0000160000000016, .model = QStringLiteral("7060g"), .board = 1, .node = 3});
    AddDevice({.type = 39, .serial = 0x0000390000000039, .model = QStringLiteral("7180v"), .board = 1, .node = 4});
    AddDevice({.type = 31, .serial = kIndicatorSerial, .model = QStringLiteral("7178"), .board = 1, .node = 5});
    AddDevice({.type = 12,
               .serial = kEventSerial,
               .model = QStringLiteral("7140S"),
               .board = 1,
               .node = 6,
               .channels = 3,
               .eventChannels = 3});
    // The two-relay module shares the charge amplifier's type code and comes after it in the table.
    AddDevice({.type = 38, .serial = kRelay2Serial, .model = QStringLiteral("7062"), .board = 1, .node = 7});
    AddDevice({.type = 17, .serial = kSynchronousSerial, .model = QStringLiteral("7090"), .board = 0, .node = 6});
}

std::int32_t SimulatedSensorServer::AddBoard(SimBoard board) {
    std::lock_guard lock(mutex_);
    boards_.push_back(board);
    WriteTables();
    return static_cast<std::int32_t>(boards_.size() - 1);
}

void SimulatedSensorServer::AddDevice(SimDevice device) {
    if (device.structures.empty()) {
        if (device.type == 3 || device.type == 20 || device.type == 22) GaugeStructures(device);
        if (device.type == 4 || device.type == 41) ThermometerStructures(device);
        if (device.type == 10 || device.type == 5) {  // a thermocouple thermometer's input type and rate
            SimStructure config = Structure(317, 8);
            Set<std::int32_t>(config, 0, 9);
            Set<float>(config, 4, 4.0f);
            SimStructure calibration = Structure(186, 20);
            Set<float>(calibration, 12, 1.0f);
            device.structures = {config, calibration};
        }
        if (device.type == 16) {  // a digital generator's pulses and switch
            SimStructure pulses = Structure(521, 8);
            Set<std::int32_t>(pulses, 0, 500);
            Set<float>(pulses, 4, 0.5f);
            device.structures = {pulses, Structure(361, 4)};
        }
        if (device.type == 38) {  // a charge amplifier's gain and filter codes
            SimStructure settings = Structure(0x22A, 8);
            Set<std::int32_t>(settings, 4, 1);
            device.structures = {settings};
        }
    }
    CommonStructures(device);
    std::lock_guard lock(mutex_);
    devices_.push_back(std::move(device));
    WriteTables();
    WriteRings();
    Publish();
}

bool SimulatedSensorServer::RemoveDevice(std::uint64_t serial) {
    std::lock_guard lock(mutex_);
    const auto removed = std::erase_if(devices_, [&](const SimDevice& d) { return d.serial == serial; });
    if (removed == 0) return false;
    WriteTables();
    WriteRings();
    Publish();
    return true;
}

bool SimulatedSensorServer::Readdress(std::uint64_t serial, std::int32_t node) {
    std::lock_guard lock(mutex_);
    for (SimDevice& d : devices_)
        if (d.serial == serial) {
            d.node = node;
            for (SimStructure& s : d.structures)
                if (s.type == kNode) Set<std::int32_t>(s, 20, node + 1);
            WriteTables();
            WriteRings();
            Publish();
            return true;
        }
    return false;
}

bool SimulatedSensorServer::SetValue(std::uint64_t serial, float value) {
    std::lock_guard lock(mutex_);
    for (SimDevice& d : devices_)
        if (d.serial == serial) {
            d.value = value;
            Publish();
            return true;
        }
    return false;
}

void SimulatedSensorServer::SetSilent(bool silent) {
    std::lock_guard lock(mutex_);
    silent_ = silent;
}

void SimulatedSensorServer::SetDelay(std::int32_t passes) {
    std::lock_guard lock(mutex_);
    delay_ = std::max(0, passes);
}

void SimulatedSensorServer::SetCommandsHeld(bool held) {
    std::lock_guard lock(mutex_);
    held_ = held;
}

void SimulatedSensorServer::AddEvent(std::uint64_t serial, std::uint32_t seconds, std::int32_t microseconds,
                                     std::vector<float> values) {
    std::lock_guard lock(mutex_);
    Ring& ring = rings_[serial];
    std::int32_t slot = 0;
    for (const SimDevice& d : devices_) {
        if (d.eventChannels <= 0) continue;
        if (d.serial == serial) break;
        ++slot;
    }
    if (slot >= static_cast<std::int32_t>(kRingCount)) return;
    const std::int64_t number = ring.counter++;
    const std::size_t p = static_cast<std::size_t>(number % static_cast<std::int64_t>(kRing));
    std::byte* base = events_ + static_cast<std::size_t>(slot) * kRingSlot;
    std::byte* record = base + kRecords + kRecordSize * p;
    std::memset(record, 0, kRecordSize);
    Put(record, 0, seconds);
    Put(record, 4, microseconds);
    for (std::size_t k = 0; k < values.size() && k < 23; ++k)
        Put(record, 8 + 4 * k, values[k]);
    Put<std::int64_t>(base, kNumbers + 8 * p, number);
    ring.head = ring.counter >= static_cast<std::int64_t>(kRing)
                    ? static_cast<std::int32_t>(ring.counter % static_cast<std::int64_t>(kRing))
                    : 0;
    WriteRings();
}

void SimulatedSensorServer::Serve() {
    std::lock_guard lock(mutex_);
    ServeLocked();
}

std::optional<SimDevice> SimulatedSensorServer::Device(std::uint64_t serial, std::int32_t type) const {
    std::lock_guard lock(mutex_);
    for (const SimDevice& d : devices_)
        if (d.serial == serial && (type < 0 || d.type == type)) return d;
    return std::nullopt;
}

SimBoard SimulatedSensorServer::Board(std::int32_t index) const {
    std::lock_guard lock(mutex_);
    return index >= 0 && static_cast<std::size_t>(index) < boards_.size() ? boards_[static_cast<std::size_t>(index)]
                                                                          : SimBoard{};
}

void SimulatedSensorServer::Run(std::stop_token stop) {
    do
        Serve();
    while (tv::Worker::Wait(stop, std::chrono::milliseconds(10)));
}

void SimulatedSensorServer::ServeLocked() {
    if (!created_) return;
    AnswerExchange();
    if (!held_) ExecuteCommands();
    for (std::size_t r = 0; r < boards_.size() && r < kBoardCount; ++r) {
        boards_[r].wanted = Get<std::int16_t>(data_, kBoards + r * kBoardSize + 80);
        boards_[r].present = boards_[r].wanted;
    }
    WriteTables();
}

// Devices in the order of their exchange ordinals: board by board in increasing low serial word, by node index
// within a board, those at node index 0 left out.
std::vector<std::size_t> SimulatedSensorServer::ExchangeOrder() const {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < devices_.size(); ++i)
        if (devices_[i].node > 0) order.push_back(i);
    const auto low = [&](const SimDevice& d) {
        return d.board >= 0 && static_cast<std::size_t>(d.board) < boards_.size()
                   ? static_cast<std::int32_t>(boards_[static_cast<std::size_t>(d.board)].serial)
                   : 0;
    };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const SimDevice &x = devices_[a], &y = devices_[b];
        return std::pair(low(x), x.node) < std::pair(low(y), y.node);
    });
    return order;
}

void SimulatedSensorServer::AnswerExchange() {
    const std::int32_t request = Word(data_, 8);
    if (request != 1 && request != -1) return;
    if (silent_) return;
    if (waited_++ < delay_) return;
    waited_ = 0;
    const std::int32_t ordinal = Word(data_, 4);
    const std::vector<std::size_t> order = ExchangeOrder();
    SimDevice* device = ordinal >= 0 && static_cast<std::size_t>(ordinal) < order.size()
                            ? &devices_[order[static_cast<std::size_t>(ordinal)]]
                            : nullptr;
    if (request == -1 && device != nullptr) {
        // Takes every structure of the first stream whose type the device has, in order of occurrence.
        const auto length = std::clamp<std::int32_t>(Get<std::int32_t>(data_, 28), 0, kFirstCapacity);
        std::map<std::uint32_t, std::size_t> seen;
        bool readdressed = false;
        for (std::size_t at = 0; at + 8 <= static_cast<std::size_t>(length);) {
            const auto header = Get<std::uint32_t>(data_, kFirst + at);
            const std::size_t size = (header & 0xFFF) == 0 ? 8 : (header & 0xFFF);
            if (size < 8 || at + size > static_cast<std::size_t>(length)) break;
            const std::uint32_t type = (header >> 12) & 0x3FF;
            std::size_t n = seen[type]++;
            for (SimStructure& s : device->structures) {
                if (s.type != type || n-- != 0) continue;
                if (s.payload.size() == size - 8) std::memcpy(s.payload.data(), data_ + kFirst + at + 8, size - 8);
                break;
            }
            at += size;
        }
        for (const SimStructure& s : device->structures)
            if (s.type == kNode) {
                std::int32_t number = 0;
                std::memcpy(&number, s.payload.data() + 20, 4);
                if (number >= 1 && number - 1 != device->node) {
                    device->node = number - 1;
                    readdressed = true;
                }
            }
        ++device->writes;
        if (readdressed) {
            Publish();
            WriteRings();
        }
    }
    const std::size_t first = device != nullptr ? WriteStream(data_ + kFirst, kFirstCapacity, device->structures) : 0;
    const std::size_t second =
        device != nullptr ? WriteStream(data_ + kSecond, kSecondCapacity, device->structures) : 0;
    Put<std::int32_t>(data_, 28, static_cast<std::int32_t>(first));
    Put<std::int32_t>(data_, 32, static_cast<std::int32_t>(second));
    Put<std::int32_t>(data_, 20, 0x5E00 + ordinal);
    SetWord(data_, 8, 0);
    SetWord(data_, 16, 1);
}

void SimulatedSensorServer::ExecuteCommands() {
    for (std::size_t r = 0; r < boards_.size() && r < kBoardCount; ++r)
        for (std::size_t i = 0; i < kSlots; ++i) {
            const std::size_t at = kQueues + (r * kSlots + i) * kSlotSize;
            if (Word(data_, at) != 1) continue;
            const auto node = Get<std::int32_t>(data_, at + 4);
            auto address = Get<std::int32_t>(data_, at + 8);
            const auto length = std::clamp<std::int32_t>(Get<std::int32_t>(data_, at + 12), 0, 200);
            if (address == -1) address = 208;  // the 7061's relays stand where the 7161's do
            for (SimDevice& d : devices_) {
                if (d.board != static_cast<std::int32_t>(r) || d.node != node) continue;
                for (std::int32_t k = 0; k < length / 4; ++k) {
                    const std::int32_t word = address / 4 + k;
                    if (address >= 0 && word < static_cast<std::int32_t>(d.parameters.size()))
                        d.parameters[static_cast<std::size_t>(word)] =
                            Get<std::uint32_t>(data_, at + 20 + 4 * static_cast<std::size_t>(k));
                }
                ++d.commands;
                break;
            }
            SetWord(data_, at, 0);
        }
}

void SimulatedSensorServer::WriteTables() {
    if (!created_) return;
    for (std::size_t r = 0; r < kBoardCount; ++r) {
        const std::size_t at = kBoards + r * kBoardSize;
        Put<std::uint64_t>(data_, at + 64, r < boards_.size() ? boards_[r].serial : 0);
        if (r < boards_.size()) Put<std::int16_t>(data_, at + 82, boards_[r].present);
    }
    // Entry by entry in place, so that a reader never sees a table blanked for a moment.
    for (std::size_t i = 0; i < kEntryCount; ++i) {
        const SimDevice* d = i < devices_.size() ? &devices_[i] : nullptr;
        const std::size_t at = kTable + i * kEntrySize;
        Put<std::int32_t>(data_, at, d != nullptr ? d->type : 0);
        Put<std::uint64_t>(data_, at + 4, d != nullptr ? d->serial : 0);
        Put<std::int32_t>(data_, at + 24, d != nullptr ? d->board : 0);
        Put<std::int32_t>(data_, at + 28, d != nullptr ? d->node : 0);
    }
}

// The rings' keys and counters: written when the bus or a ring changes, so that the pass leaves them alone.
void SimulatedSensorServer::WriteRings() {
    std::size_t ring = 0;
    for (const SimDevice& d : devices_) {
        if (d.eventChannels <= 0 || ring >= kRingCount) continue;
        std::byte* slot = events_ + ring++ * kRingSlot;
        const Ring state = rings_.contains(d.serial) ? rings_.at(d.serial) : Ring{};
        Put<std::int32_t>(slot, 0, d.board);
        Put<std::int32_t>(slot, 4, d.node + 1);
        Put<std::int32_t>(slot, 8, d.eventChannels);
        Put<std::int32_t>(slot, 12, state.head);
        Put<std::int64_t>(slot, 16, state.counter);
        for (std::int32_t k = 0; k < d.eventChannels && k < 20; ++k)
            Put<std::uint8_t>(slot, 24 + static_cast<std::size_t>(k), static_cast<std::uint8_t>(k % 2));
    }
    for (; ring < kRingCount; ++ring)
        Put<std::int32_t>(events_ + ring * kRingSlot, 4, 0);
}

// The measurement server's channels: every device again, in exchange order, its first channel of type 6.
void SimulatedSensorServer::Publish() {
    server::Server& server = server::Server::Instance();
    for (const auto& [crc, type] : published_) {
        const std::int32_t position = server.DevicePosition(crc, type);
        if (position >= 0) server.RemoveDevice(position);
    }
    published_.clear();
    std::vector<std::size_t> order = ExchangeOrder();
    for (std::size_t i = 0; i < devices_.size(); ++i)
        if (devices_[i].node <= 0) order.push_back(i);
    for (std::size_t i : order) {
        const SimDevice& d = devices_[i];
        const std::int32_t crc = SerialCrc16(d.serial), type = d.type + 20;
        const SimBoard board = d.board >= 0 && static_cast<std::size_t>(d.board) < boards_.size()
                                   ? boards_[static_cast<std::size_t>(d.board)]
                                   : SimBoard{};
        const std::int32_t position = server.AddDevice(
            {QStringLiteral("Simulated JOV%1 %2").arg(d.model, QString::number(d.serial, 16)), type, crc, 0});
        if (position < 0) continue;
        published_.emplace_back(crc, type);
        for (std::int32_t k = 0; k < std::max(1, d.channels); ++k) {
            server::ChannelSpec spec;
            spec.name = QStringLiteral("%1 %2 JOV%3 (%4) %5")
                            .arg(board.model)
                            .arg(static_cast<std::int32_t>(board.serial))
                            .arg(d.model)
                            .arg(d.node)
                            .arg(k);
            spec.rate = d.rate;
            spec.type = k == 0 ? server::ChannelType::NetworkDevice : server::ChannelType::NetworkChannel;
            server.AddChannel(position, spec, server::MakeTone({.frequency = 0, .amplitude = 0, .offset = d.value}));
        }
    }
}

namespace {

struct ProgramServer {
    std::mutex mutex;
    int holders = 0;
    std::unique_ptr<SimulatedSensorServer> server;
};
ProgramServer& Program() {
    // Never destroyed: the last holder ends the server, and none is left at static destruction.
    static auto* program = new ProgramServer;
    return *program;
}

}  // namespace

SimulatedSensorsHold::SimulatedSensorsHold() {
    ProgramServer& program = Program();
    std::lock_guard lock(program.mutex);
    if (program.holders++ > 0) return;
    if (Settings(QStringLiteral("Server/Simulated sensors")).Int(QStringLiteral("On")) == 0) return;
    program.server = std::make_unique<SimulatedSensorServer>(true);
}

SimulatedSensorsHold::~SimulatedSensorsHold() {
    ProgramServer& program = Program();
    std::unique_ptr<SimulatedSensorServer> ending;
    {
        std::lock_guard lock(program.mutex);
        if (--program.holders == 0) ending = std::move(program.server);
    }
}

bool SimulatedSensorsHold::Running() {
    ProgramServer& program = Program();
    std::lock_guard lock(program.mutex);
    return program.server != nullptr && program.server->Created();
}

}  // namespace tv::sensors
