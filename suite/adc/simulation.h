// The simulated devices behind the driver's calls (driver.h): one set for the process, named as simulated. Each device
// keeps its own state (rates, gains, attenuations, calibration, meter settings, recorder levels, its UART) and shows
// its inputs as channels of the measurement server: a tone whose reading follows the gain and the calibration that
// were set, so that what a component sets is what the server's channels read.
//
// Tests reach the same devices here: they add, unplug and refuse devices, make calls fail, and look at what a
// component left behind. docs/simulated-adc.md tells the devices and their signals.
#pragma once

#include "suite/adc/command_block.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace tv::adc::sim {

// What a device has besides its ADC and DAC.
enum class Extra { None, Meter, Recorder };

struct DeviceModel {
    std::int32_t type = 0;
    QByteArray name;  // 8-bit, at most 15 bytes
    std::int32_t serial = 0;
    std::int32_t revision = 1;
    std::int32_t adcChannels = 0, adcBits = 0;
    std::int32_t dacChannels = 0, dacBits = 0;
    bool softAttenuation = false;
    bool icp = false;
    std::vector<double> adcRates, dacRates, gains;  // in the driver's order; the first is the start-up value
    Extra extra = Extra::None;
    bool uart = false;
    // The simulated input's own error on ADC channel 0: a relative gain error and a DC offset in volts, which a
    // calibration removes.
    double gainError = 0, dcError = 0;
};

// The devices that a fresh simulation holds, number 0 of each type: the family's six kinds of device and the recorder.
std::vector<DeviceModel> StandardModels();
// The standard model of a type; one with type 0 and no name when there is none.
DeviceModel StandardModel(std::int32_t type);

// The tone on every simulated input: amplitude 0.1 V at (100 · (channel + 1)) Hz before gain and calibration.
inline constexpr double kToneAmplitude = 0.1;
inline constexpr double ToneFrequency(std::int32_t channel) {
    return 100.0 * (channel + 1);
}

// The start-up content of a device's meter settings block (36 words) and of the recorder's "CONFIG.PAR" (80 bytes).
std::array<std::int16_t, 36> DefaultMeterSettings();

inline constexpr std::size_t kRecentCommands = 16;

class Simulation {
public:
    // Back to the standard devices with default settings, no faults, the storage folder `storage` (empty: below the
    // user's data folder) with the calibration kept there, and the devices' channels entered in the measurement server
    // afresh. For tests, after the server's own Reset.
    static void Reset(const QString& storage = {});
    // Adds a device at `number`; false when the type already has that number. Its channels enter the server.
    static bool AddDevice(DeviceModel model, std::int32_t number);
    // Removes every device (and its channels from the server).
    static void RemoveAll();
    // An unplugged device fails every call, its open included, until it is plugged in again; its server channels
    // stop meanwhile.
    static void SetPlugged(std::int32_t type, std::int32_t number, bool plugged);
    // A refusing device answers every command with status 1.
    static void SetRefusing(std::int32_t type, std::int32_t number, bool refusing);
    // A recorder whose replies claim more than they may: file chunks longer than a block and a listing of more
    // entries than a listing holds.
    static void SetOversizedReplies(std::int32_t type, std::int32_t number, bool oversized);
    // Lists that never end: every call with 1 past the last entry answers 0 with the last entry again.
    static void SetEndlessLists(bool endless);
    // The replies that the next command of `code` sent to a device gets in place of the device's own answer (the
    // command is not carried out); with `repeatLast` the last of them is then received again and again, until another
    // command.
    static void ScriptReplies(std::int32_t type, std::int32_t number, std::uint16_t code,
                              std::vector<DeviceCommandBlock> replies, bool repeatLast = false);
    // The last kRecentCommands command blocks sent to a device, oldest first, as they arrived.
    static std::vector<DeviceCommandBlock> RecentCommands(std::int32_t type, std::int32_t number);
    // The next `count` calls of the named driver function (as "AdqSetJovInputGain") answer kCallFailed, after
    // `after` calls that still succeed.
    static void FailCall(const char* call, std::int32_t count = 1, std::int32_t after = 0);
    // The gains that the next sets of a device take, one per call, whatever was asked; then the usual choice.
    static void QueueTakenGains(std::int32_t type, std::int32_t number, std::vector<double> gains);

    // What tests look at: calls made of a driver function so far; opens less closes of a device.
    static std::int32_t Calls(const char* call);
    static std::int32_t OpenBalance(std::int32_t type, std::int32_t number);
    // The server channel id of a device's ADC channel (from 0); 0 when there is none.
    static std::int32_t ChannelId(std::int32_t type, std::int32_t number, std::int32_t channel);
    // Calibration as the device holds it now, coefficient and offset.
    static std::array<double, 2> AdcCalibration(std::int32_t type, std::int32_t number, std::int32_t channel);

    // Calibration data that AdqSaveCalibrData keeps lies in this folder, and the recorders' storage below it.
    static void SetStorageFolder(const QString& folder);
    static QString StorageFolder();
    // The folder that holds a recorder's files ("CONFIG.PAR" among them, made with its first command).
    static QString RecorderFolder(std::int32_t type, std::int32_t number);

    // The meter: its settings block as it holds it, and the value it measures.
    static std::array<std::int16_t, 36> MeterSettings(std::int32_t type, std::int32_t number);
    static void SetMeasuredValue(std::int32_t type, std::int32_t number, float value);

    // The recorder's levels (four voltages, temperature) and its GPS state; whether it was switched into recording.
    static void SetRecorderLevels(std::int32_t type, std::int32_t number, std::array<float, 5> levels);
    static void SetGpsSynchronised(std::int32_t type, std::int32_t number, bool synchronised);
    static bool RecorderMode(std::int32_t type, std::int32_t number);

    // The far end of a device's UART: the bytes the device wrote while no peer answers (taken), bytes for the device
    // to read, whether the UART is on.
    static QByteArray TakeUartOutput(std::int32_t type, std::int32_t number);
    static void DeliverToUart(std::int32_t type, std::int32_t number, const QByteArray& bytes);
    static bool UartOn(std::int32_t type, std::int32_t number);
    // A far end that answers: it is given each write's bytes and its answer is what the device reads next; `reset`
    // is told when the device restarts what is attached to its UART (AdqResetAM). Both are called with the driver's
    // lock held, so they call nothing of the driver; null takes them away.
    using UartPeer = std::function<QByteArray(const QByteArray& written)>;
    using UartReset = std::function<void()>;
    static void SetUartPeer(std::int32_t type, std::int32_t number, UartPeer peer, UartReset reset = {});
};

}  // namespace tv::adc::sim
