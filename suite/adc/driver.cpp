// The driver's calls over the simulated devices: one table of devices for the process, guarded by one lock, each
// device with the state its calls read and change, and its inputs entered in the measurement server.
#include "suite/adc/driver.h"

#include "platform/files/settings.h"
#include "platform/window/clock.h"
#include "suite/adc/simulation.h"
#include "suite/server/server.h"
#include "suite/server/source.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <optional>
#include <string>

namespace tv::adc {
namespace {

using sim::DeviceModel;

// What the server's channel of one input reads: the tone through the device's gain and calibration. The device
// changes these from the driver's calls; the channel reads them when it makes samples.
struct InputState {
    std::atomic<double> gain{1};
    std::atomic<double> coefficient{1};
    std::atomic<double> offset{0};
    std::atomic<bool> divides{false};  // the coefficient divides (see Calibrated)
};

class InputSource final : public server::Source {
public:
    InputSource(std::shared_ptr<const InputState> state, double frequency, double gainError, double dcError)
        : state_(std::move(state)), frequency_(frequency), gainError_(gainError), dcError_(dcError) {}
    void Fill(std::int64_t first, double rate, std::span<float> out) const override {
        const double gain = state_->gain.load(), k = state_->coefficient.load(), o = state_->offset.load();
        const bool divides = state_->divides.load();
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double t = static_cast<double>(first + static_cast<std::int64_t>(i)) / rate;
            const double input = sim::kToneAmplitude * std::sin(2 * std::numbers::pi * frequency_ * t);
            const double raw = input * (1 + gainError_) * gain + dcError_;
            out[i] = static_cast<float>((divides ? raw / k : raw * k) + o);
        }
    }

private:
    std::shared_ptr<const InputState> state_;
    double frequency_, gainError_, dcError_;
};

struct Calibration {
    double coefficient = 1, offset = 0;
};

struct Device {
    DeviceModel model;
    std::int32_t number = 0;
    bool plugged = true;
    bool refusing = false;
    bool oversized = false;
    std::int32_t openBalance = 0;
    std::size_t adcRate = 0, dacRate = 0;
    std::vector<double> gains;         // per ADC channel
    std::vector<double> attenuations;  // per DAC channel
    std::vector<Calibration> adcCalibration, dacCalibration;
    std::array<std::size_t, 3> cursor{};  // of the three lists
    std::deque<double> takenGains;
    std::deque<DeviceCommandBlock> replies;
    // Replies a test gave for the next command of a code, and the one received again and again once the queue is
    // empty; the last commands sent, oldest first.
    std::uint16_t scriptedCode = 0;
    std::vector<DeviceCommandBlock> scripted;
    bool repeatScripted = false;
    std::optional<DeviceCommandBlock> repeating;
    std::deque<DeviceCommandBlock> recent;
    std::array<std::int16_t, 36> meter = sim::DefaultMeterSettings();
    float measured = 0.5f;
    std::array<float, 5> levels{3.3f, 5.0f, 12.0f, 3.6f, 21.5f};
    bool gps = false;
    bool recording = false;
    // The recorder's clock: the UTC time it was set to, at that tv::Clock time.
    qint64 clockSeconds = 1798761600;  // 2027-01-01 00:00:00 UTC until it is set
    tv::Clock::Ms clockSetAt = 0;
    QString writing;  // the file being written; empty when none
    QByteArray written;
    bool uartOn = false;
    QByteArray uartIn, uartOut;
    sim::Simulation::UartPeer uartPeer;
    sim::Simulation::UartReset uartReset;
    std::vector<std::shared_ptr<InputState>> inputs;
    std::vector<std::int32_t> channelIds;
    std::int32_t serverDevice = -1;
};

enum List : std::size_t { kAdcRates, kDacRates, kGains };

struct Fault {
    std::int32_t after = 0, count = 0;
};

class Devices {
public:
    static Devices& Instance() {
        static Devices devices;
        return devices;
    }

    std::recursive_mutex mutex;
    std::vector<std::unique_ptr<Device>> devices;
    std::map<std::string, std::int32_t> calls;
    std::map<std::string, Fault> faults;
    bool endless = false;
    QString storage;

    Device* Find(std::int32_t type, std::int32_t number) {
        for (auto& d : devices)
            if (d->model.type == type && d->number == number) return d.get();
        return nullptr;
    }

    // Counts the call and answers whether it is to fail.
    bool Failing(const char* call) {
        ++calls[call];
        auto it = faults.find(call);
        if (it == faults.end()) return false;
        Fault& f = it->second;
        if (f.after > 0) {
            --f.after;
            return false;
        }
        if (f.count <= 0) return false;
        if (--f.count == 0) faults.erase(it);
        return true;
    }

    void ResetState(const QString& folder = {}) {
        RemoveAllDevices();
        calls.clear();
        faults.clear();
        endless = false;
        storage = folder.isEmpty() ? QDir(UserDataFolder()).filePath(QStringLiteral("simulated-adc")) : folder;
        for (DeviceModel& m : sim::StandardModels())
            AddDevice(std::move(m), 0);
    }

    bool AddDevice(DeviceModel model, std::int32_t number) {
        if (Find(model.type, number) != nullptr || number < 0 || number > kLastDeviceNumber) return false;
        auto d = std::make_unique<Device>();
        d->number = number;
        model.serial += number;
        d->model = std::move(model);
        const DeviceModel& m = d->model;
        d->gains.assign(static_cast<std::size_t>(m.adcChannels), m.gains.empty() ? 1.0 : m.gains.front());
        d->attenuations.assign(static_cast<std::size_t>(m.dacChannels), 1.0);
        d->adcCalibration.assign(static_cast<std::size_t>(m.adcChannels), {});
        d->dacCalibration.assign(static_cast<std::size_t>(m.dacChannels), {});
        LoadCalibration(*d);
        for (std::int32_t c = 0; c < m.adcChannels; ++c)
            d->inputs.push_back(std::make_shared<InputState>());
        Enter(*d);
        devices.push_back(std::move(d));
        return true;
    }

    void RemoveAllDevices() {
        server::Server& server = server::Server::Instance();
        for (auto& d : devices)
            for (std::int32_t id : d->channelIds)
                server.RemoveChannel(id);
        devices.clear();
    }

    // The device and its inputs in the measurement server, at the device's ADC rate.
    void Enter(Device& d) {
        server::Server& server = server::Server::Instance();
        d.serverDevice = server.DevicePosition(d.model.serial, d.model.type);
        if (d.serverDevice < 0)
            d.serverDevice = server.AddDevice({QString::fromLatin1(d.model.name), d.model.type, d.model.serial, 0});
        if (d.serverDevice < 0) return;
        for (std::size_t c = 0; c < d.inputs.size(); ++c) {
            UpdateInput(d, c);
            server::ChannelSpec spec;
            spec.name = QStringLiteral("%1 вход %2").arg(QString::fromLatin1(d.model.name)).arg(c + 1);
            spec.unit = QStringLiteral("В");
            spec.rate = d.model.adcRates.empty() ? 1000 : d.model.adcRates[d.adcRate];
            const double error = c == 0 ? d.model.gainError : 0, dc = c == 0 ? d.model.dcError : 0;
            const auto source =
                std::make_shared<InputSource>(d.inputs[c], sim::ToneFrequency(static_cast<std::int32_t>(c)), error, dc);
            d.channelIds.push_back(server.AddChannel(d.serverDevice, spec, source));
        }
    }
    // A new rate makes the channels anew; their ids stay.
    void Reenter(Device& d) {
        server::Server& server = server::Server::Instance();
        for (std::int32_t id : d.channelIds)
            server.RemoveChannel(id);
        d.channelIds.clear();
        Enter(d);
    }

    // The coefficient divides on a type-15 input at a gain other than 1, as that device's calibration has it.
    static void UpdateInput(Device& d, std::size_t channel) {
        InputState& s = *d.inputs[channel];
        const double gain = d.gains[channel];
        s.gain = gain;
        s.coefficient = d.adcCalibration[channel].coefficient;
        s.offset = d.adcCalibration[channel].offset;
        s.divides = d.model.type == 15 && std::abs(gain - 1) > 5e-5 * std::abs(gain + 1);
    }

    QString CalibrationFile() const { return QDir(storage).filePath(QStringLiteral("calibration.ini")); }
    static QString Group(const Device& d) {
        return QStringLiteral("device-%1-%2").arg(d.model.type).arg(d.model.serial);
    }

    void LoadCalibration(Device& d) {
        QSettings file(CalibrationFile(), QSettings::IniFormat);
        file.beginGroup(Group(d));
        auto load = [&](const QString& part, std::vector<Calibration>& cal) {
            for (std::size_t c = 0; c < cal.size(); ++c) {
                const QString key = QStringLiteral("%1%2/").arg(part).arg(c);
                bool ok1 = false, ok2 = false;
                const double k = file.value(key + QStringLiteral("coefficient")).toDouble(&ok1);
                const double o = file.value(key + QStringLiteral("offset")).toDouble(&ok2);
                if (ok1 && ok2 && std::isfinite(k) && std::isfinite(o) && k != 0) cal[c] = {k, o};
            }
        };
        load(QStringLiteral("adc"), d.adcCalibration);
        load(QStringLiteral("dac"), d.dacCalibration);
    }
    bool SaveCalibration(const Device& d) {
        QDir().mkpath(storage);
        QSettings file(CalibrationFile(), QSettings::IniFormat);
        file.beginGroup(Group(d));
        auto save = [&](const QString& part, const std::vector<Calibration>& cal) {
            for (std::size_t c = 0; c < cal.size(); ++c) {
                const QString key = QStringLiteral("%1%2/").arg(part).arg(c);
                file.setValue(key + QStringLiteral("coefficient"), cal[c].coefficient);
                file.setValue(key + QStringLiteral("offset"), cal[c].offset);
            }
        };
        save(QStringLiteral("adc"), d.adcCalibration);
        save(QStringLiteral("dac"), d.dacCalibration);
        file.endGroup();
        file.sync();
        return file.status() == QSettings::NoError;
    }

private:
    Devices() {
        std::lock_guard lock(mutex);
        ResetState();
    }
};

// The device of a call that needs it open; the answer to give when there is none.
struct Opened {
    std::unique_lock<std::recursive_mutex> lock;
    Device* device = nullptr;
    std::int32_t error = 0;
    Device* operator->() const { return device; }
};

Opened Use(const char* call, std::int32_t type, std::int32_t number) {
    Devices& all = Devices::Instance();
    Opened o{std::unique_lock(all.mutex)};
    Device* d = all.Find(type, number);
    if (all.Failing(call)) {
        o.error = kCallFailed;
    } else if (d == nullptr || !d->plugged) {
        o.error = kNoDevice;
    } else if (d->openBalance <= 0) {
        o.error = kNotOpen;
    } else {
        o.device = d;
    }
    return o;
}

template <class T>
std::int32_t Answer(const char* call, std::int32_t type, std::int32_t number, T* out, auto value) {
    Opened o = Use(call, type, number);
    if (o.error != 0) return o.error;
    if (out == nullptr) return kBadArgument;
    *out = static_cast<T>(value(*o.device));
    return 0;
}

std::int32_t ListEntry(const char* call, std::int32_t type, std::int32_t number, std::int32_t next, double* value,
                       List list) {
    Opened o = Use(call, type, number);
    if (o.error != 0) return o.error;
    if (value == nullptr) return kBadArgument;
    const DeviceModel& m = o->model;
    const std::vector<double>& entries = list == kAdcRates ? m.adcRates : list == kDacRates ? m.dacRates : m.gains;
    std::size_t& cursor = o->cursor[list];
    cursor = next == 0 ? 0 : cursor + 1;
    if (entries.empty()) return next == 0 ? kNotSupported : kEndOfList;
    if (cursor >= entries.size()) {
        *value = entries.back();
        if (!Devices::Instance().endless) return kEndOfList;
        cursor = entries.size() - 1;
        return 0;
    }
    *value = entries[cursor];
    return 0;
}

// The listed value nearest to the wanted one.
std::size_t Nearest(const std::vector<double>& entries, double wanted) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < entries.size(); ++i)
        if (std::abs(entries[i] - wanted) < std::abs(entries[best] - wanted)) best = i;
    return best;
}

bool ChannelIn(std::int32_t channel, std::int32_t count) {
    return channel >= 0 && channel < count;
}

}  // namespace

std::int32_t AdqOpen(std::int32_t type, std::int32_t number) {
    Devices& all = Devices::Instance();
    std::lock_guard lock(all.mutex);
    if (all.Failing("AdqOpen")) return kCallFailed;
    Device* d = all.Find(type, number);
    if (d == nullptr || !d->plugged) return kNoDevice;
    ++d->openBalance;
    return 0;
}

std::int32_t AdqClose(std::int32_t type, std::int32_t number) {
    Devices& all = Devices::Instance();
    std::lock_guard lock(all.mutex);
    if (all.Failing("AdqClose")) return kCallFailed;
    Device* d = all.Find(type, number);
    if (d == nullptr) return kNoDevice;
    // A close without an open is harmless; the device stays open while any opener has not closed it.
    d->openBalance = std::max(0, d->openBalance - 1);
    if (d->openBalance == 0) d->replies.clear();
    return 0;
}

std::int32_t AdqExclusive1Open(std::int32_t type, std::int32_t number) {
    Opened o = Use("AdqExclusive1Open", type, number);
    return o.error;
}
std::int32_t AdqExclusive1Close(std::int32_t type, std::int32_t number) {
    Opened o = Use("AdqExclusive1Close", type, number);
    return o.error;
}

std::int32_t AdqGetNameDevice(std::int32_t type, std::int32_t number, char* name, std::int32_t size) {
    Opened o = Use("AdqGetNameDevice", type, number);
    if (o.error != 0) return o.error;
    if (name == nullptr || size < 1) return kBadArgument;
    const QByteArray& n = o->model.name;
    const std::size_t count =
        std::min<std::size_t>(static_cast<std::size_t>(size - 1), static_cast<std::size_t>(n.size()));
    std::memcpy(name, n.constData(), count);
    name[count] = '\0';
    return 0;
}

std::int32_t AdqGetSerialNumberDSP(std::int32_t type, std::int32_t number, std::int32_t* serial) {
    return Answer("AdqGetSerialNumberDSP", type, number, serial, [](const Device& d) { return d.model.serial; });
}
std::int32_t AdqGetRevisionDSP(std::int32_t type, std::int32_t number, std::int32_t* revision) {
    return Answer("AdqGetRevisionDSP", type, number, revision, [](const Device& d) { return d.model.revision; });
}
std::int32_t AdqGetEnableADC(std::int32_t type, std::int32_t number, std::int32_t* value) {
    return Answer("AdqGetEnableADC", type, number, value, [](const Device& d) { return d.model.adcChannels > 0; });
}
std::int32_t AdqGetEnableDAC(std::int32_t type, std::int32_t number, std::int32_t* value) {
    return Answer("AdqGetEnableDAC", type, number, value, [](const Device& d) { return d.model.dacChannels > 0; });
}
std::int32_t AdqGetQuantityChannelADC(std::int32_t type, std::int32_t number, std::int32_t* count) {
    return Answer("AdqGetQuantityChannelADC", type, number, count, [](const Device& d) { return d.model.adcChannels; });
}
std::int32_t AdqGetQuantityChannelDAC(std::int32_t type, std::int32_t number, std::int32_t* count) {
    return Answer("AdqGetQuantityChannelDAC", type, number, count, [](const Device& d) { return d.model.dacChannels; });
}
std::int32_t AdqGetBitsADC(std::int32_t type, std::int32_t number, std::int32_t* bits) {
    return Answer("AdqGetBitsADC", type, number, bits, [](const Device& d) { return d.model.adcBits; });
}
std::int32_t AdqGetBitsDAC(std::int32_t type, std::int32_t number, std::int32_t* bits) {
    return Answer("AdqGetBitsDAC", type, number, bits, [](const Device& d) { return d.model.dacBits; });
}
std::int32_t AdqFindSoftAtten(std::int32_t type, std::int32_t number, std::int32_t* value) {
    return Answer("AdqFindSoftAtten", type, number, value, [](const Device& d) { return d.model.softAttenuation; });
}
std::int32_t AdqFindHCPADC(std::int32_t type, std::int32_t number, std::int32_t* value) {
    return Answer("AdqFindHCPADC", type, number, value, [](const Device& d) { return d.model.icp; });
}
std::int32_t AdqGetInputADC(std::int32_t type, std::int32_t number, std::int32_t channel, std::int32_t* enabled) {
    Opened o = Use("AdqGetInputADC", type, number);
    if (o.error != 0) return o.error;
    if (enabled == nullptr || !ChannelIn(channel, o->model.adcChannels)) return kBadArgument;
    *enabled = 1;
    return 0;
}

std::int32_t AdqGetListFreqADC(std::int32_t type, std::int32_t number, std::int32_t next, double* rate) {
    return ListEntry("AdqGetListFreqADC", type, number, next, rate, kAdcRates);
}
std::int32_t AdqGetListFreqDAC(std::int32_t type, std::int32_t number, std::int32_t next, double* rate) {
    return ListEntry("AdqGetListFreqDAC", type, number, next, rate, kDacRates);
}
std::int32_t AdqGetListJovInputGain(std::int32_t type, std::int32_t number, std::int32_t next, double* gain) {
    return ListEntry("AdqGetListJovInputGain", type, number, next, gain, kGains);
}

std::int32_t AdqGetFreqADC(std::int32_t type, std::int32_t number, double* rate) {
    Opened o = Use("AdqGetFreqADC", type, number);
    if (o.error != 0) return o.error;
    if (rate == nullptr) return kBadArgument;
    if (o->model.adcRates.empty()) return kNotSupported;
    *rate = o->model.adcRates[o->adcRate];
    return 0;
}
std::int32_t AdqGetFreqDAC(std::int32_t type, std::int32_t number, double* rate) {
    Opened o = Use("AdqGetFreqDAC", type, number);
    if (o.error != 0) return o.error;
    if (rate == nullptr) return kBadArgument;
    if (o->model.dacRates.empty()) return kNotSupported;
    *rate = o->model.dacRates[o->dacRate];
    return 0;
}
std::int32_t AdqSetFreqADC(std::int32_t type, std::int32_t number, double wanted, double* taken) {
    Opened o = Use("AdqSetFreqADC", type, number);
    if (o.error != 0) return o.error;
    if (taken == nullptr || !std::isfinite(wanted)) return kBadArgument;
    if (o->model.adcRates.empty()) return kNotSupported;
    const std::size_t chosen = Nearest(o->model.adcRates, wanted);
    *taken = o->model.adcRates[chosen];
    if (chosen != o->adcRate) {
        o->adcRate = chosen;
        Devices::Instance().Reenter(*o.device);
    }
    return 0;
}
std::int32_t AdqSetFreqDAC(std::int32_t type, std::int32_t number, double wanted, double* taken) {
    Opened o = Use("AdqSetFreqDAC", type, number);
    if (o.error != 0) return o.error;
    if (taken == nullptr || !std::isfinite(wanted)) return kBadArgument;
    if (o->model.dacRates.empty()) return kNotSupported;
    o->dacRate = Nearest(o->model.dacRates, wanted);
    *taken = o->model.dacRates[o->dacRate];
    return 0;
}
std::int32_t AdqGetJovInputGain(std::int32_t type, std::int32_t number, std::int32_t channel, double* gain) {
    Opened o = Use("AdqGetJovInputGain", type, number);
    if (o.error != 0) return o.error;
    if (gain == nullptr || !ChannelIn(channel, o->model.adcChannels)) return kBadArgument;
    *gain = o->gains[static_cast<std::size_t>(channel)];
    return 0;
}
std::int32_t AdqSetJovInputGain(std::int32_t type, std::int32_t number, std::int32_t channel, double wanted,
                                double* taken) {
    Opened o = Use("AdqSetJovInputGain", type, number);
    if (o.error != 0) return o.error;
    if (taken == nullptr || !ChannelIn(channel, o->model.adcChannels) || !std::isfinite(wanted)) return kBadArgument;
    double gain;
    if (!o->takenGains.empty()) {
        gain = o->takenGains.front();
        o->takenGains.pop_front();
    } else {
        gain = o->model.gains.empty() ? 1.0 : o->model.gains[Nearest(o->model.gains, wanted)];
    }
    o->gains[static_cast<std::size_t>(channel)] = gain;
    Devices::UpdateInput(*o.device, static_cast<std::size_t>(channel));
    *taken = gain;
    return 0;
}
std::int32_t AdqGetAttenDAC(std::int32_t type, std::int32_t number, std::int32_t channel, double* attenuation) {
    Opened o = Use("AdqGetAttenDAC", type, number);
    if (o.error != 0) return o.error;
    if (attenuation == nullptr || !ChannelIn(channel, o->model.dacChannels)) return kBadArgument;
    *attenuation = o->attenuations[static_cast<std::size_t>(channel)];
    return 0;
}
std::int32_t AdqSetAttenDAC(std::int32_t type, std::int32_t number, std::int32_t channel, double wanted,
                            double* taken) {
    Opened o = Use("AdqSetAttenDAC", type, number);
    if (o.error != 0) return o.error;
    if (taken == nullptr || !ChannelIn(channel, o->model.dacChannels) || !std::isfinite(wanted)) return kBadArgument;
    if (!o->model.softAttenuation) return kNotSupported;
    // The attenuation is a factor from 0 to 1, in steps of 1/1000.
    const double a = std::round(std::clamp(wanted, 0.0, 1.0) * 1000) / 1000;
    o->attenuations[static_cast<std::size_t>(channel)] = a;
    *taken = a;
    return 0;
}

namespace {
std::int32_t GetCalibration(const char* call, bool adc, std::int32_t type, std::int32_t number, std::int32_t channel,
                            double* coefficient, double* offset) {
    Opened o = Use(call, type, number);
    if (o.error != 0) return o.error;
    const std::vector<Calibration>& cal = adc ? o->adcCalibration : o->dacCalibration;
    if (coefficient == nullptr || offset == nullptr || !ChannelIn(channel, static_cast<std::int32_t>(cal.size())))
        return kBadArgument;
    *coefficient = cal[static_cast<std::size_t>(channel)].coefficient;
    *offset = cal[static_cast<std::size_t>(channel)].offset;
    return 0;
}
std::int32_t SetCalibration(const char* call, bool adc, std::int32_t type, std::int32_t number, std::int32_t channel,
                            double coefficient, double offset) {
    Opened o = Use(call, type, number);
    if (o.error != 0) return o.error;
    std::vector<Calibration>& cal = adc ? o->adcCalibration : o->dacCalibration;
    if (!ChannelIn(channel, static_cast<std::int32_t>(cal.size()))) return kBadArgument;
    // The device refuses what it cannot apply.
    if (!std::isfinite(coefficient) || !std::isfinite(offset) || coefficient == 0) return kBadArgument;
    cal[static_cast<std::size_t>(channel)] = {coefficient, offset};
    if (adc) Devices::UpdateInput(*o.device, static_cast<std::size_t>(channel));
    return 0;
}
}  // namespace

std::int32_t AdqGetCalibrDataADC(std::int32_t type, std::int32_t number, std::int32_t channel, double* coefficient,
                                 double* offset) {
    return GetCalibration("AdqGetCalibrDataADC", true, type, number, channel, coefficient, offset);
}
std::int32_t AdqGetCalibrDataDAC(std::int32_t type, std::int32_t number, std::int32_t channel, double* coefficient,
                                 double* offset) {
    return GetCalibration("AdqGetCalibrDataDAC", false, type, number, channel, coefficient, offset);
}
std::int32_t AdqSetCalibrDataADC(std::int32_t type, std::int32_t number, std::int32_t channel, double coefficient,
                                 double offset) {
    return SetCalibration("AdqSetCalibrDataADC", true, type, number, channel, coefficient, offset);
}
std::int32_t AdqSetCalibrDataDAC(std::int32_t type, std::int32_t number, std::int32_t channel, double coefficient,
                                 double offset) {
    return SetCalibration("AdqSetCalibrDataDAC", false, type, number, channel, coefficient, offset);
}
std::int32_t AdqSaveCalibrData(std::int32_t type, std::int32_t number) {
    Opened o = Use("AdqSaveCalibrData", type, number);
    if (o.error != 0) return o.error;
    return Devices::Instance().SaveCalibration(*o.device) ? 0 : kCallFailed;
}
std::int32_t AdqSetDefaultCalibrData(std::int32_t type, std::int32_t number) {
    Opened o = Use("AdqSetDefaultCalibrData", type, number);
    if (o.error != 0) return o.error;
    std::fill(o->adcCalibration.begin(), o->adcCalibration.end(), Calibration{});
    std::fill(o->dacCalibration.begin(), o->dacCalibration.end(), Calibration{});
    for (std::size_t c = 0; c < o->inputs.size(); ++c)
        Devices::UpdateInput(*o.device, c);
    return 0;
}

// Commands. The meter answers its settings and measured value, the recorder its clock and its storage; every other
// command is answered with status 1 (not known) by a device that has no part for it.
namespace {
constexpr std::uint16_t kMeterWrite = 304, kMeterRead = 305, kMeterValue = 316;
constexpr std::uint16_t kList = 261, kClockRead = 264, kClockSet = 265, kRead = 272, kChunk = 273, kDelete = 276,
                        kWriteBegin = 278, kWriteChunk = 279, kWriteEnd = 280;
constexpr std::size_t kEntryBytes = 24;
constexpr std::uint32_t kFreeKilobytes = 1000000;  // what a listing tells of the free room

// The recorder's storage: a folder of its own; names are plain file names that fit a listing entry.
QString StorageOf(const Device& d) {
    return QDir(Devices::Instance().storage)
        .filePath(QStringLiteral("recorder-%1-%2").arg(d.model.type).arg(d.model.serial));
}
std::optional<QString> FileOf(const Device& d, const DeviceCommandBlock& request) {
    const auto data = request.Data();
    const auto end = std::find(data.begin(), data.end(), std::uint8_t{0});
    const QString name = QString::fromLatin1(reinterpret_cast<const char*>(data.data()), end - data.begin());
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.-]{1,23}$"));
    if (end == data.end() || !plain.match(name).hasMatch() || name.startsWith(u'.')) return std::nullopt;
    return QDir(StorageOf(d)).filePath(name);
}

// A new recorder's storage holds its configuration: a GPS delay of 30 s and an hour's recording.
void EnsureStorage(const Device& d) {
    const QDir folder(StorageOf(d));
    if (folder.exists()) return;
    QDir().mkpath(folder.path());
    QByteArray config(80, '\0');
    config[2] = 30;
    config[38] = static_cast<char>(3600 & 0xFF);
    config[39] = static_cast<char>(3600 >> 8);
    QFile file(folder.filePath(QStringLiteral("CONFIG.PAR")));
    if (file.open(QIODevice::WriteOnly)) file.write(config);
}

qint64 RecorderNow(const Device& d) {
    return d.clockSeconds + (tv::Clock::Now() - d.clockSetAt) / 1000;
}

bool AnswerRecorder(Device& d, const DeviceCommandBlock& request);

DeviceCommandBlock Reply(std::uint16_t code, std::uint16_t status) {
    DeviceCommandBlock reply(code);
    reply.SetStatus(status);
    return reply;
}

void Answer(Device& d, const DeviceCommandBlock& request) {
    const std::uint16_t code = request.Code();
    d.recent.push_back(request);
    if (d.recent.size() > sim::kRecentCommands) d.recent.pop_front();
    d.repeating.reset();
    if (!d.scripted.empty() && code == d.scriptedCode) {
        d.replies.insert(d.replies.end(), d.scripted.begin(), d.scripted.end());
        if (d.repeatScripted) d.repeating = d.scripted.back();
        d.scripted.clear();
        return;
    }
    if (d.refusing) {
        d.replies.push_back(Reply(code, 1));
        return;
    }
    if (d.model.extra == sim::Extra::Meter) {
        if (code == kMeterRead) {
            DeviceCommandBlock reply = Reply(code, 0);
            for (std::size_t w = 0; w < d.meter.size(); ++w)
                reply.SetU16(DeviceCommandBlock::kDataOffset + 2 * w, static_cast<std::uint16_t>(d.meter[w]));
            d.replies.push_back(reply);
            return;
        }
        if (code == kMeterWrite) {
            for (std::size_t w = 0; w < d.meter.size(); ++w)
                d.meter[w] = static_cast<std::int16_t>(request.U16(DeviceCommandBlock::kDataOffset + 2 * w));
            d.replies.push_back(Reply(code, 0));
            return;
        }
        if (code == kMeterValue) {
            DeviceCommandBlock reply = Reply(code, 0);
            reply.SetF32(DeviceCommandBlock::kDataOffset, d.measured);
            d.replies.push_back(reply);
            return;
        }
    }
    if (d.model.extra == sim::Extra::Recorder && AnswerRecorder(d, request)) return;
    d.replies.push_back(Reply(code, 1));
}

bool AnswerRecorder(Device& d, const DeviceCommandBlock& request) {
    EnsureStorage(d);
    const std::uint16_t code = request.Code();
    if (code == kClockSet) {
        const std::uint32_t time = request.U32(8);
        const QDate date(request.U16(16) + 1980, request.U16(14), request.U16(12));
        const QTime clock(static_cast<int>(time >> 12 & 31), static_cast<int>(time >> 6 & 63),
                          static_cast<int>(time & 63));
        const QDateTime set(date, clock, Qt::UTC);
        if (!set.isValid()) {
            d.replies.push_back(Reply(code, 1));
            return true;
        }
        d.clockSeconds = set.toSecsSinceEpoch();
        d.clockSetAt = tv::Clock::Now();
        d.replies.push_back(Reply(code, 0));
        return true;
    }
    if (code == kClockRead) {
        const QDateTime now = QDateTime::fromSecsSinceEpoch(RecorderNow(d), Qt::UTC);
        DeviceCommandBlock reply = Reply(code, 0);
        const QTime t = now.time();
        reply.SetU16(8, static_cast<std::uint16_t>(t.hour() << 11 | t.minute() << 5 | t.second() / 2));
        reply.SetU16(12, static_cast<std::uint16_t>(now.date().day()));
        reply.SetU16(14, static_cast<std::uint16_t>(now.date().month()));
        reply.SetU16(16, static_cast<std::uint16_t>(now.date().year() - 1980));
        d.replies.push_back(reply);
        return true;
    }
    if (code == kList) {
        const QStringList names = QDir(StorageOf(d)).entryList(QDir::Files, QDir::Name);
        QByteArray listing;
        for (const QString& name : names) {
            QByteArray entry = name.toLatin1().left(kEntryBytes - 1);
            entry.resize(kEntryBytes, '\0');
            listing += entry;
        }
        DeviceCommandBlock reply = Reply(code, names.isEmpty() ? 1 : 0);
        reply.SetLength(static_cast<std::uint32_t>(d.oversized ? 10000 * kEntryBytes : listing.size()));
        reply.SetU32(8, kFreeKilobytes);
        d.replies.push_back(reply);
        for (qsizetype at = 0; at < listing.size(); at += DeviceCommandBlock::kDataSize) {
            DeviceCommandBlock part = Reply(code, 0);
            const QByteArray piece = listing.mid(at, DeviceCommandBlock::kDataSize);
            std::copy(piece.begin(), piece.end(), part.Data().begin());
            part.SetLength(static_cast<std::uint32_t>(piece.size()));
            d.replies.push_back(part);
        }
        return true;
    }
    if (code == kRead || code == kDelete || code == kWriteBegin) {
        const std::optional<QString> path = FileOf(d, request);
        if (!path) {
            d.replies.push_back(Reply(code, 1));
            return true;
        }
        if (code == kDelete) {
            d.replies.push_back(Reply(code, QFile::remove(*path) ? 0 : 1));
        } else if (code == kWriteBegin) {
            d.writing = *path;
            d.written.clear();
            d.replies.push_back(Reply(code, 0));
        } else {
            QFile file(*path);
            if (!file.open(QIODevice::ReadOnly)) {
                d.replies.push_back(Reply(code, 1));
                return true;
            }
            const QByteArray content = file.readAll();
            d.replies.push_back(Reply(code, 0));
            for (qsizetype at = 0; at < content.size(); at += DeviceCommandBlock::kDataSize) {
                DeviceCommandBlock chunk = Reply(kChunk, 0);
                const QByteArray piece = content.mid(at, DeviceCommandBlock::kDataSize);
                std::copy(piece.begin(), piece.end(), chunk.Data().begin());
                chunk.SetLength(
                    static_cast<std::uint32_t>(d.oversized ? DeviceCommandBlock::kDataSize + 1 : piece.size()));
                d.replies.push_back(chunk);
            }
            d.replies.push_back(Reply(kChunk, 0));  // length 0: the end
            d.replies.push_back(Reply(code, 0));    // the closing reply
        }
        return true;
    }
    if (code == kWriteChunk) {
        // Chunks come unanswered; one that claims more than a block holds spoils the file.
        if (d.writing.isEmpty() || request.Length() > DeviceCommandBlock::kDataSize) {
            d.writing.clear();
            return true;
        }
        d.written.append(reinterpret_cast<const char*>(request.Data().data()), request.Length());
        return true;
    }
    if (code == kWriteEnd) {
        bool done = false;
        if (!d.writing.isEmpty()) {
            QFile file(d.writing);
            done = file.open(QIODevice::WriteOnly) && file.write(d.written) == d.written.size();
        }
        d.writing.clear();
        d.replies.push_back(Reply(code, done ? 0 : 1));
        return true;
    }
    return false;
}
}  // namespace

std::int32_t AdqSendCommand(std::int32_t type, std::int32_t number, DeviceCommandBlock* block, std::int32_t* size) {
    Opened o = Use("AdqSendCommand", type, number);
    if (o.error != 0) return o.error;
    if (block == nullptr || size == nullptr || *size != static_cast<std::int32_t>(DeviceCommandBlock::kSize))
        return kBadArgument;
    Answer(*o.device, *block);
    return 0;
}

std::int32_t AdqReceiveCommand(std::int32_t type, std::int32_t number, DeviceCommandBlock* block, std::int32_t* size) {
    Opened o = Use("AdqReceiveCommand", type, number);
    if (o.error != 0) return o.error;
    if (block == nullptr || size == nullptr || *size != static_cast<std::int32_t>(DeviceCommandBlock::kSize))
        return kBadArgument;
    if (o->replies.empty() && o->repeating) {
        *block = *o->repeating;
        return 0;
    }
    if (o->replies.empty()) return kNothingToReceive;
    *block = o->replies.front();
    o->replies.pop_front();
    return 0;
}

std::int32_t AdqReadUT(std::int32_t type, std::int32_t number, float* u1, float* u2, float* u3, float* u4,
                       float* temperature) {
    Opened o = Use("AdqReadUT", type, number);
    if (o.error != 0) return o.error;
    if (o->model.extra != sim::Extra::Recorder) return kNotSupported;
    float* out[] = {u1, u2, u3, u4, temperature};
    for (float* p : out)
        if (p == nullptr) return kBadArgument;
    for (std::size_t i = 0; i < 5; ++i)
        *out[i] = o->levels[i];
    return 0;
}
std::int32_t AdqGetInfo(std::int32_t type, std::int32_t number, DeviceInfoRecord* info) {
    Opened o = Use("AdqGetInfo", type, number);
    if (o.error != 0) return o.error;
    if (info == nullptr) return kBadArgument;
    if (o->model.extra != sim::Extra::Recorder) return kNotSupported;
    info->bytes.fill(0);
    info->bytes[0] = static_cast<std::uint8_t>(o->model.type);
    info->bytes[DeviceInfoRecord::kGpsByte] = o->gps ? 0x80 : 0;
    return 0;
}
std::int32_t AdqSetRegistratorMode(std::int32_t type, std::int32_t number) {
    Opened o = Use("AdqSetRegistratorMode", type, number);
    if (o.error != 0) return o.error;
    if (o->model.extra != sim::Extra::Recorder) return kNotSupported;
    o->recording = true;
    return 0;
}

std::int32_t AdqSwitchUART(std::int32_t type, std::int32_t number, std::int32_t on, std::int32_t) {
    Opened o = Use("AdqSwitchUART", type, number);
    if (o.error != 0) return o.error;
    if (!o->model.uart) return kNotSupported;
    o->uartOn = on != 0;
    return 0;
}
std::int32_t AdqWriteUART(std::int32_t type, std::int32_t number, const std::uint8_t* bytes, std::int32_t* count) {
    Opened o = Use("AdqWriteUART", type, number);
    if (o.error != 0) return o.error;
    if (!o->model.uart || !o->uartOn) return kNotSupported;
    if (count == nullptr || *count < 0 || (bytes == nullptr && *count > 0)) return kBadArgument;
    const QByteArray written(reinterpret_cast<const char*>(bytes), *count);
    if (o->uartPeer)
        o->uartIn.append(o->uartPeer(written));
    else
        o->uartOut.append(written);
    return 0;
}
std::int32_t AdqReadFromUART(std::int32_t type, std::int32_t number, std::uint8_t* buffer, std::int32_t* count) {
    Opened o = Use("AdqReadFromUART", type, number);
    if (o.error != 0) return o.error;
    if (!o->model.uart || !o->uartOn) return kNotSupported;
    if (count == nullptr || *count < 0 || (buffer == nullptr && *count > 0)) return kBadArgument;
    const std::int32_t n = std::min<std::int32_t>(*count, static_cast<std::int32_t>(o->uartIn.size()));
    std::memcpy(buffer, o->uartIn.constData(), static_cast<std::size_t>(n));
    o->uartIn.remove(0, n);
    *count = n;
    return 0;
}
std::int32_t AdqResetAM(std::int32_t type, std::int32_t number) {
    Opened o = Use("AdqResetAM", type, number);
    if (o.error != 0) return o.error;
    if (!o->model.uart) return kNotSupported;
    o->uartIn.clear();
    if (o->uartReset) o->uartReset();
    return 0;
}

// The simulation's own controls.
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
