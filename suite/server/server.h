// The one measurement server of the process, as the suite's server control and the tests see it: a list of channels
// (positions 0 .. count-1, each with a nonzero id that stays with it), the devices that deliver them with their
// digital ports, the clients' virtual channels, and change notices. Its time follows tv::Clock: sample n of a channel
// lies n / rate seconds after the channel's start, and samples are made lazily when they are asked for, so a test
// that steps the clock by minutes reads minutes of true samples. Every member is safe to call from any thread; the
// list is guarded by a reader-writer lock and each channel by its own lock.
#pragma once

#include "suite/server/channel.h"
#include "suite/server/simulated_ground.h"
#include "suite/server/simulated_pipeline.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace tv::server {

// A channel id packs the device's serial number (bits 16-31), its type code (bits 8-15) and the channel's number on
// the device (bits 0-7); generator outputs are numbered from 100.
constexpr std::int32_t MakeChannelId(std::int32_t serial, std::int32_t deviceType, std::int32_t number) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(serial) << 16) |
                                     (static_cast<std::uint32_t>(deviceType & 0xFF) << 8) |
                                     static_cast<std::uint32_t>(number & 0xFF));
}
inline constexpr std::int32_t kFirstGeneratorNumber = 100;
// The type code of the pseudo-device that holds the clients' virtual channels.
inline constexpr std::int32_t kVirtualDeviceType = 98;
// The type code of the device that AddTestChannel puts channels on.
inline constexpr std::int32_t kTestDeviceType = 97;

struct DeviceSpec {
    QString name;
    std::int32_t type = 0;       // driver type code, 1 .. 255
    std::int32_t serial = 0;     // 1 .. 65535 (a sensor network device's is the CRC of its serial number)
    std::int32_t portLines = 0;  // digital port lines; 0 = no port
};

// What the server tells its listeners. The numbers are those of the server control's events.
enum class Notice : std::int32_t {
    ChannelsChanged = 1,     // the channel list changed; argument: the new channel count
    AcquisitionStopped = 2,  // a device stopped delivering; argument: its position in the device list
    AcquisitionStarted = 3,  // a device started again and its channels' times jumped; argument: its position
    TimeRestarted = 4,       // the server's time began again (argument: the server time it had, in seconds)
};

class Server;

// One client of the server (one server control): its own virtual channels, numbered from 0 in its own order. They
// go when the client calls RemoveVirtualChannels or when the session is destroyed.
class Session {
public:
    explicit Session(Server& server) : server_(server) {}
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Makes room for `count` channels of the client's own (1 .. 256); those it had are removed.
    std::int32_t InitVirtualChannels(std::int32_t count);
    std::int32_t CreateVirtualChannel(std::int32_t index, const QString& name, const QString& unit, float rate,
                                      float maxLevel, float minLevel, float reference);
    std::int32_t WriteVirtualData(std::int32_t index, double time, std::span<const float> samples);
    std::int32_t VirtualChannelId(std::int32_t index, std::int32_t* id) const;
    std::int32_t RemoveVirtualChannels();

private:
    Server& server_;
    mutable std::mutex mutex_;
    std::vector<std::int32_t> ids_;  // 0 = not created
};

class Server {
public:
    // The server of the process, made on first use with the simulated device on.
    static Server& Instance();

    // Time: seconds since the server started (never going back), and the start as seconds since 1970-01-01 UTC.
    double Time();
    double StartTime();
    std::int64_t NowMs();

    // The channel list. Positions out of range give null.
    std::int32_t ChannelCount();
    std::shared_ptr<Channel> ChannelAt(std::int32_t position);
    std::shared_ptr<Channel> ChannelById(std::int32_t id);
    std::int32_t PositionOf(std::int32_t id);  // -1 when no channel has that id
    std::vector<std::int32_t> ChannelIds();
    // The driver type and the number among the devices of that type of the device that delivers a channel; -1 when
    // there is no such channel.
    std::int32_t DeviceTypeOf(std::int32_t position);
    std::int32_t DeviceNumberOf(std::int32_t position);

    // Devices, by position in the device list.
    std::int32_t DevicePosition(std::int32_t serial, std::int32_t type);  // -1 when none
    QString DeviceName(std::int32_t device);
    // Adds a device; its position, or -1 when the type, serial or pair is not valid or taken.
    std::int32_t AddDevice(const DeviceSpec& spec);
    // Removes a device with its channels.
    bool RemoveDevice(std::int32_t device);
    // Stops or starts a device's acquisition: its channels' times stand while stopped, and their histories begin again
    // at the restart.
    bool StopDevice(std::int32_t device);
    bool StartDevice(std::int32_t device);

    // Channels of a device, for tests and other stand-ins: the new channel's id, or 0 when the device has no free
    // channel number or the description is not valid (no name, a rate not above 0).
    std::int32_t AddChannel(std::int32_t device, ChannelSpec spec, std::shared_ptr<const Source> source);
    bool RemoveChannel(std::int32_t id);
    // The same on the test device (type kTestDeviceType, serial 1), which is added when it is first needed.
    std::int32_t AddTestChannel(ChannelSpec spec, std::shared_ptr<const Source> source);

    // The simulated device (docs/simulated-device.md), on by default.
    void SetSimulatedDevice(bool on);
    bool SimulatedDeviceOn();
    // The simulated pipeline (docs/simulated-device.md): a device of its own with a pressure and a hydrophone channel
    // for each site. Its position in the device list, or -1 when a pipeline is already there or the line it describes
    // is not valid (no site, more than kMaxPipelineSites, a length or sound speed not above 0). Off unless asked for,
    // by a test or by the user's setting "Server/Simulated pipeline" (read when the server is made).
    std::int32_t AddSimulatedPipeline(simulated::PipelineSpec spec);
    bool RemoveSimulatedPipeline();
    // The line, to open and close leaks on; null while there is none.
    std::shared_ptr<simulated::Pipeline> SimulatedPipeline();
    // Takes a site's two channels out of the list, or puts them back with the ids they had.
    bool SetPipelineSiteConnected(std::size_t site, bool connected);
    // The simulated seismic ground (docs/simulated-device.md): a device of its own with the three axes of one
    // acceleration sensor. Its position in the device list, or -1 when a ground is already there or the rate is not
    // above 0. Off unless asked for, by a test or by the user's setting "Server/Simulated ground".
    std::int32_t AddSimulatedGround(simulated::GroundSpec spec);
    // The ground, to set quakes off on; null while there is none.
    std::shared_ptr<simulated::Ground> SimulatedGround();

    // Back to a fresh server: every device and virtual channel gone, the time beginning again now, the simulated
    // device on. For tests.
    void Reset();

    // Generator outputs (channels of type GeneratorOutput), counted from 0 in list order; generator units write into
    // them by giving them a source, which applies from the next sample on. Null means silence.
    std::int32_t GeneratorCount();
    bool SetGeneratorSignal(std::int32_t generator, std::shared_ptr<const Source> source);

    // Digital ports. Negative answers: no such device or port.
    std::int32_t PortLineCount(std::int32_t device);
    std::int32_t PortOutputMask(std::int32_t device);
    std::int32_t PortInputs(std::int32_t device);
    std::int32_t PortOutputs(std::int32_t device);
    std::int32_t SetPortOutputMask(std::int32_t device, std::int32_t mask);
    std::int32_t SetPortOutputs(std::int32_t device, std::int32_t bits);

    // Sensor power of a device's inputs (mode 2 on, 0 off), kept per device and channel number; the simulated device
    // has no sensors, so the mode changes no signal.
    std::int32_t SetIcpMode(std::int32_t device, std::int32_t channel, std::int32_t mode);
    std::int32_t IcpMode(std::int32_t device, std::int32_t channel);

    // What Connect answers: 0, or one of the connection errors -1 to -8 that a test wants its component to meet.
    std::int32_t ConnectResult() const { return connectResult_.load(); }
    void SetConnectResult(std::int32_t result) { connectResult_.store(result); }

    std::int32_t ConfigNumber() const { return configNumber_.load(); }

    // Listeners are called on the thread that made the change, after it, with no lock of the server held.
    using Listener = std::function<void(Notice notice, double argument)>;
    std::uint64_t Subscribe(Listener listener);
    void Unsubscribe(std::uint64_t token);

private:
    friend class Session;
    struct Device;
    struct Entry {
        std::shared_ptr<Channel> channel;
        std::shared_ptr<Device> device;  // null for a virtual channel
    };

    Server();
    void AddSimulatedDeviceLocked();
    std::int32_t AddDeviceLocked(const DeviceSpec& spec);
    std::int32_t AddChannelLocked(Device& device, ChannelSpec spec, std::shared_ptr<const Source> source,
                                  bool generator, std::int32_t number = -1);
    void AddPipelineSiteLocked(Device& device, std::size_t site);
    void ApplyPipelineSettings();
    void ApplyGroundSettings();
    std::shared_ptr<Device> DeviceAtLocked(std::int32_t device) const;
    std::int32_t AddVirtualChannel(ChannelSpec spec);
    void RemoveChannels(const std::vector<std::int32_t>& ids);
    void Notify(Notice notice, double argument);

    std::shared_mutex listMutex_;
    std::vector<Entry> channels_;
    std::vector<std::shared_ptr<Device>> devices_;
    std::int64_t nextVirtual_ = 0;
    std::shared_ptr<simulated::Pipeline> pipeline_;
    std::shared_ptr<simulated::Ground> ground_;

    std::atomic<std::int64_t> startMs_;  // tv::Clock time of the start
    std::atomic<std::int64_t> lastNowMs_{0};
    std::atomic<double> startTime_;  // seconds since 1970
    std::atomic<std::int32_t> configNumber_{1};
    std::atomic<std::int32_t> connectResult_{0};

    std::mutex listenerMutex_;
    std::map<std::uint64_t, Listener> listeners_;
    std::uint64_t nextListener_ = 1;
};

}  // namespace tv::server
