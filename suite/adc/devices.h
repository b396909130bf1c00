// The table of simulated devices behind the driver's calls: one for the process, guarded by one lock, each device
// with the state its calls read and change and its inputs entered in the measurement server; and the look-up of an
// opened device that each call starts with.
#pragma once

#include "platform/files/numbers.h"
#include "platform/files/settings.h"
#include "platform/window/clock.h"
#include "suite/adc/driver.h"
#include "suite/adc/simulation.h"
#include "suite/server/server.h"
#include "suite/server/source.h"

#include <QDir>
#include <QSettings>

#include <atomic>
#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <optional>
#include <string>

namespace tv::adc {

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
        s.divides = d.model.type == 15 && tv::BeyondTolerance(gain, 1.0);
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
    [[nodiscard]] bool SaveCalibration(const Device& d) {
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

inline Opened Use(const char* call, std::int32_t type, std::int32_t number) {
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

inline std::int32_t ListEntry(const char* call, std::int32_t type, std::int32_t number, std::int32_t next,
                              double* value, List list) {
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
inline std::size_t Nearest(const std::vector<double>& entries, double wanted) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < entries.size(); ++i)
        if (std::abs(entries[i] - wanted) < std::abs(entries[best] - wanted)) best = i;
    return best;
}

inline bool ChannelIn(std::int32_t channel, std::int32_t count) {
    return channel >= 0 && channel < count;
}

// The recorder's storage: a folder of its own, made with its configuration when it is first needed.
QString StorageOf(const Device& d);
void EnsureStorage(const Device& d);

}  // namespace tv::adc
