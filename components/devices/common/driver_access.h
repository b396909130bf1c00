// What every device component does with the ADC/DAC driver: keep a device open for one operation, read the driver's
// lists, find the devices, and name a device as the pages and menus show it.
#pragma once

#include "suite/adc/driver.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace jov::devices {

// A list is read to the driver's end mark, any other error or this many entries, whichever comes first.
inline constexpr std::size_t kMaxListLength = 100;

// A device opened for one operation and closed when the operation ends, whatever path it leaves by.
class OpenDevice {
public:
    OpenDevice(std::int32_t type, std::int32_t number, std::int32_t* lastResult = nullptr);
    ~OpenDevice();
    OpenDevice(const OpenDevice&) = delete;
    OpenDevice& operator=(const OpenDevice&) = delete;
    explicit operator bool() const { return open_; }
    // Leaves the device open: the caller closes it, or it stays open as the page of one family member leaves it.
    void Keep() { open_ = false; }

private:
    std::int32_t type_, number_;
    std::int32_t* last_;
    bool open_ = false;
};

// A device opened and reserved for command exchanges for one operation, then released and closed; the driver's
// answers to these four calls are not looked at, so a command to a device that did not open simply fails.
class ReservedDevice {
public:
    ReservedDevice(std::int32_t type, std::int32_t number);
    ~ReservedDevice();
    ReservedDevice(const ReservedDevice&) = delete;
    ReservedDevice& operator=(const ReservedDevice&) = delete;

private:
    std::int32_t type_, number_;
};

// One command block to the device, or one reply from it into `block`; true when the driver answered 0. The size
// passed is the block's. `lastResult` gets the driver's answer.
bool SendCommand(std::int32_t type, std::int32_t number, tv::adc::DeviceCommandBlock& block,
                 std::int32_t* lastResult = nullptr);
bool ReceiveCommand(std::int32_t type, std::int32_t number, tv::adc::DeviceCommandBlock& block,
                    std::int32_t* lastResult = nullptr);
// A command and its reply in the same block: the reply is received only when the send answered 0; true when both
// answered 0. Whether the device accepted it (the reply's status) is the caller's to look at.
bool ExchangeCommand(std::int32_t type, std::int32_t number, tv::adc::DeviceCommandBlock& block,
                     std::int32_t* lastResult = nullptr);

// One of the driver's list calls: (type, number, 0 first / 1 next, value) -> result.
using ListCall = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, double*);

// The entries of a list in the driver's order. A first call that fails gives an empty list; the end mark, any other
// error and kMaxListLength entries end it. `lastResult` gets every call's answer.
std::vector<double> ReadList(ListCall call, std::int32_t type, std::int32_t number, std::int32_t* lastResult = nullptr);

// The last index whose entry lies within the system's tolerance of `value`; `fallback` without a match.
std::int32_t LastMatch(const std::vector<double>& list, double value, std::int32_t fallback);
// The last index i with list[i] · share > |list[i] − value|; `fallback` without one.
std::int32_t LastShareMatch(const std::vector<double>& list, double value, double share, std::int32_t fallback);

// Sets a channel's gain on an open device and moves `index` to the listed gain that the device took (the last one
// within `share` of it). While the wanted gain is listed (`listed`) and the device answers farther than `share` from
// it, the set is repeated, at most kMaxGainRepeats times. `lastResult` gets every call's answer.
inline constexpr int kMaxGainRepeats = 8;
void SetGainRepeated(std::int32_t type, std::int32_t number, std::int32_t channel, double value, bool listed,
                     const std::vector<double>& gains, double share, std::int32_t& index,
                     std::int32_t* lastResult = nullptr);

struct FoundDevice {
    std::int32_t type = 0, number = 0;
};
// Opens types `firstType` to `lastType` and numbers 0 to `lastNumber`; the first failing number below the low range's
// end moves the scan on to the high range. `found` is called with the device open; the scan closes it after.
void EnumerateDevices(const std::function<void(const FoundDevice&)>& found, std::int32_t firstType = 0,
                      std::int32_t lastType = tv::adc::kLastDeviceType,
                      std::int32_t lastNumber = tv::adc::kLastDeviceNumber);

// "<name> №<serial>" of an open device: its 8-bit name (the system's code page) and its DSP serial number. A call
// that fails leaves its part empty (name) or 0 (serial).
QString DeviceText(std::int32_t type, std::int32_t number, std::int32_t* lastResult = nullptr);

}  // namespace jov::devices
