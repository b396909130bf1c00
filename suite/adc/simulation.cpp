// The simulation's own controls, for tests: devices added, unplugged and refusing, calls made to fail, and what a
// component left behind in a device.
#include "suite/adc/simulation.h"

#include "suite/adc/devices.h"

#include <utility>

namespace tv::adc {

namespace sim {
namespace {
template <class F>
auto WithDevice(std::int32_t type, std::int32_t number, F f) {
    Devices& all = Devices::Instance();
    std::lock_guard lock(all.mutex);
    return f(all.Find(type, number));
}
}  // namespace

void Simulation::Reset(const QString& storage) {
    Devices& all = Devices::Instance();
    std::lock_guard lock(all.mutex);
    all.ResetState(storage);
}
bool Simulation::AddDevice(DeviceModel model, std::int32_t number) {
    Devices& all = Devices::Instance();
    std::lock_guard lock(all.mutex);
    return all.AddDevice(std::move(model), number);
}
void Simulation::RemoveAll() {
    Devices& all = Devices::Instance();
    std::lock_guard lock(all.mutex);
    all.RemoveAllDevices();
}
// An unplugged device's channels stand still in the server until it is plugged in again.
void Simulation::SetPlugged(std::int32_t type, std::int32_t number, bool plugged) {
    WithDevice(type, number, [&](Device* d) {
        if (d == nullptr || d->plugged == plugged) return;
        d->plugged = plugged;
        server::Server& server = server::Server::Instance();
        const std::int32_t position = server.DevicePosition(d->model.serial, d->model.type);
        if (position < 0) return;
        if (plugged)
            server.StartDevice(position);
        else
            server.StopDevice(position);
    });
}
void Simulation::SetRefusing(std::int32_t type, std::int32_t number, bool refusing) {
    WithDevice(type, number, [&](Device* d) {
        if (d != nullptr) d->refusing = refusing;
    });
}
void Simulation::SetOversizedReplies(std::int32_t type, std::int32_t number, bool oversized) {
    WithDevice(type, number, [&](Device* d) {
        if (d != nullptr) d->oversized = oversized;
    });
}
void Simulation::ScriptReplies(std::int32_t type, std::int32_t number, std::uint16_t code,
                               std::vector<DeviceCommandBlock> replies, bool repeatLast) {
    WithDevice(type, number, [&](Device* d) {
        if (d == nullptr) return;
        d->scriptedCode = code;
        d->scripted = std::move(replies);
        d->repeatScripted = repeatLast && !d->scripted.empty();
    });
}
std::vector<DeviceCommandBlock> Simulation::RecentCommands(std::int32_t type, std::int32_t number) {
    return WithDevice(type, number, [](Device* d) {
        return d == nullptr ? std::vector<DeviceCommandBlock>() : std::vector(d->recent.begin(), d->recent.end());
    });
}
void Simulation::SetEndlessLists(bool endless) {
    Devices& all = Devices::Instance();
    std::lock_guard lock(all.mutex);
    all.endless = endless;
}
void Simulation::FailCall(const char* call, std::int32_t count, std::int32_t after) {
    Devices& all = Devices::Instance();
    std::lock_guard lock(all.mutex);
    all.faults[call] = {after, count};
}
void Simulation::QueueTakenGains(std::int32_t type, std::int32_t number, std::vector<double> gains) {
    WithDevice(type, number, [&](Device* d) {
        if (d != nullptr) d->takenGains.assign(gains.begin(), gains.end());
    });
}
std::int32_t Simulation::Calls(const char* call) {
    Devices& all = Devices::Instance();
    std::lock_guard lock(all.mutex);
    auto it = all.calls.find(call);
    return it == all.calls.end() ? 0 : it->second;
}
std::int32_t Simulation::OpenBalance(std::int32_t type, std::int32_t number) {
    return WithDevice(type, number, [](Device* d) { return d == nullptr ? 0 : d->openBalance; });
}
std::int32_t Simulation::ChannelId(std::int32_t type, std::int32_t number, std::int32_t channel) {
    return WithDevice(type, number, [&](Device* d) {
        return d == nullptr || !ChannelIn(channel, static_cast<std::int32_t>(d->channelIds.size()))
                   ? 0
                   : d->channelIds[static_cast<std::size_t>(channel)];
    });
}
std::array<double, 2> Simulation::AdcCalibration(std::int32_t type, std::int32_t number, std::int32_t channel) {
    return WithDevice(type, number, [&](Device* d) -> std::array<double, 2> {
        if (d == nullptr || !ChannelIn(channel, d->model.adcChannels)) return {0, 0};
        const Calibration& c = d->adcCalibration[static_cast<std::size_t>(channel)];
        return {c.coefficient, c.offset};
    });
}
void Simulation::SetStorageFolder(const QString& folder) {
    Devices& all = Devices::Instance();
    std::lock_guard lock(all.mutex);
    all.storage = folder;
}
QString Simulation::StorageFolder() {
    Devices& all = Devices::Instance();
    std::lock_guard lock(all.mutex);
    return all.storage;
}
QString Simulation::RecorderFolder(std::int32_t type, std::int32_t number) {
    return WithDevice(type, number, [](Device* d) {
        if (d == nullptr) return QString();
        EnsureStorage(*d);
        return StorageOf(*d);
    });
}
std::array<std::int16_t, 36> Simulation::MeterSettings(std::int32_t type, std::int32_t number) {
    return WithDevice(type, number, [](Device* d) { return d == nullptr ? std::array<std::int16_t, 36>{} : d->meter; });
}
void Simulation::SetMeasuredValue(std::int32_t type, std::int32_t number, float value) {
    WithDevice(type, number, [&](Device* d) {
        if (d != nullptr) d->measured = value;
    });
}
void Simulation::SetRecorderLevels(std::int32_t type, std::int32_t number, std::array<float, 5> levels) {
    WithDevice(type, number, [&](Device* d) {
        if (d != nullptr) d->levels = levels;
    });
}
void Simulation::SetGpsSynchronised(std::int32_t type, std::int32_t number, bool synchronised) {
    WithDevice(type, number, [&](Device* d) {
        if (d != nullptr) d->gps = synchronised;
    });
}
bool Simulation::RecorderMode(std::int32_t type, std::int32_t number) {
    return WithDevice(type, number, [](Device* d) { return d != nullptr && d->recording; });
}
QByteArray Simulation::TakeUartOutput(std::int32_t type, std::int32_t number) {
    return WithDevice(type, number,
                      [](Device* d) { return d == nullptr ? QByteArray() : std::exchange(d->uartOut, {}); });
}
void Simulation::DeliverToUart(std::int32_t type, std::int32_t number, const QByteArray& bytes) {
    WithDevice(type, number, [&](Device* d) {
        if (d != nullptr) d->uartIn.append(bytes);
    });
}
void Simulation::SetUartPeer(std::int32_t type, std::int32_t number, UartPeer peer, UartReset reset) {
    WithDevice(type, number, [&](Device* d) {
        if (d == nullptr) return;
        d->uartPeer = std::move(peer);
        d->uartReset = std::move(reset);
    });
}
bool Simulation::UartOn(std::int32_t type, std::int32_t number) {
    return WithDevice(type, number, [](Device* d) { return d != nullptr && d->uartOn; });
}

}  // namespace sim
}  // namespace tv::adc
