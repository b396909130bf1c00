// The simulated device server of the sensor network, a stand-in for the suite's: it creates the two named shared
// areas "MyData7000" and "MyEventChannels7000", keeps a small simulated bus of interface boards and devices with
// their settings structures, parameter images and event rings, and publishes each device's measured values as
// channels of the measurement server. A worker pass every 10 ms of the clock answers description requests,
// executes and frees command slots and writes the tables. Tests add, remove and readdress devices and make the
// server slow or silent. docs/simulated-sensors.md tells the bus, the channel names and the order of the channels.
#pragma once

#include "platform/window/worker.h"

#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace tv::sensors {

// One settings structure of a simulated device: its type and payload; the same type stands in both streams.
struct SimStructure {
    std::uint32_t type = 0;
    std::vector<std::uint8_t> payload;
    std::uint32_t high = 0;  // header bits 22..31, carried along
};

struct SimDevice {
    std::int32_t type = 0;  // the device type code of the device table
    std::uint64_t serial = 0;
    QString model;
    std::int32_t board = 0;  // index of its interface board
    std::int32_t node = 1;   // node index (the node number minus 1); 0 leaves it out of the exchange order
    std::int32_t channels = 1;
    float value = 0;  // what its channels measure
    float rate = 50;  // of its channels, in Hz
    std::vector<SimStructure> structures;
    std::array<std::uint32_t, 256> parameters{};  // the parameter image, word k at byte address 4k
    std::int32_t eventChannels = 0;               // above 0: an event sensor with a ring
    std::int32_t writes = 0;                      // description writes it has taken
    std::int32_t commands = 0;                    // commands it has executed
};

struct SimBoard {
    std::uint64_t serial = 0;
    QString model = QStringLiteral("jov7070");
    std::int16_t wanted = 0, present = 1;
};

class SimulatedSensorServer {
public:
    // Creates the areas and starts serving; with `standardBus`, the bus of docs/simulated-sensors.md is put on.
    explicit SimulatedSensorServer(bool standardBus = true);
    // Stops serving, takes the devices' channels out of the measurement server and removes both areas.
    ~SimulatedSensorServer();
    SimulatedSensorServer(const SimulatedSensorServer&) = delete;
    SimulatedSensorServer& operator=(const SimulatedSensorServer&) = delete;

    bool Created() const { return created_; }

    std::int32_t AddBoard(SimBoard board);  // its record index
    void AddDevice(SimDevice device);
    bool RemoveDevice(std::uint64_t serial);
    bool Readdress(std::uint64_t serial, std::int32_t node);
    bool SetValue(std::uint64_t serial, float value);
    // A silent server answers no description request; a slow one answers after that many passes.
    void SetSilent(bool silent);
    void SetDelay(std::int32_t passes);
    // While held, commands stay in their slots, as on a busy bus.
    void SetCommandsHeld(bool held);
    // Records an event of an event sensor: the ring's counter grows by one.
    void AddEvent(std::uint64_t serial, std::uint32_t seconds, std::int32_t microseconds, std::vector<float> values);
    // Serves one pass at once, for tests that hold the clock (a worker pass does the same).
    void Serve();

    // The first device of that serial (and of that type code, when one is given).
    std::optional<SimDevice> Device(std::uint64_t serial, std::int32_t type = -1) const;
    SimBoard Board(std::int32_t index) const;

    // The bus of the standard set.
    static constexpr std::uint64_t kGaugeSerial = 0x0000123400005678, kThermometerSerial = 0x0000200100000021;
    static constexpr std::uint64_t kRelay2Serial = 0x0000700000006201, kRelay3Serial = 0x0000700000007161;
    static constexpr std::uint64_t kEventSerial = 0x0000e00000000001, kAmplifierSerial = 0x0000440000000440;
    static constexpr std::uint64_t kIndicatorSerial = 0x0000310000000031, kSynchronousSerial = 0x0000170000000017;

private:
    void StandardBus();
    void Run(std::stop_token stop);
    void ServeLocked();
    void AnswerExchange();
    void ExecuteCommands();
    void WriteTables();
    void WriteRings();
    void Publish();
    std::vector<std::size_t> ExchangeOrder() const;

    bool created_ = false;
    std::byte* data_ = nullptr;
    std::byte* events_ = nullptr;
    mutable std::mutex mutex_;
    std::vector<SimBoard> boards_;
    std::vector<SimDevice> devices_;
    struct Ring {
        std::int64_t counter = 0;
        std::int32_t head = 0;
    };
    std::map<std::uint64_t, Ring> rings_;
    std::vector<std::pair<std::int32_t, std::int32_t>> published_;  // (crc, type) of our devices in the server
    bool silent_ = false, held_ = false;
    std::int32_t delay_ = 0, waited_ = 0;
    tv::Worker worker_;
};

// The program's simulated sensor network: while at least one holder lives, a server with the standard bus runs,
// if the user's settings key "Server/Simulated sensors" has On=1 when the first holder comes (the measurement
// server's control holds one, so a user who turns the setting on measures with the sensor components). The last
// holder to go ends it, which removes the areas.
class SimulatedSensorsHold {
public:
    SimulatedSensorsHold();
    ~SimulatedSensorsHold();
    SimulatedSensorsHold(const SimulatedSensorsHold&) = delete;
    SimulatedSensorsHold& operator=(const SimulatedSensorsHold&) = delete;

    // True while the program's simulated server runs.
    static bool Running();
};

// The CRC-16/MODBUS of a serial's eight bytes, low byte first, as the server forms channel ids.
std::uint16_t SerialCrc16(std::uint64_t serial);

}  // namespace tv::sensors
