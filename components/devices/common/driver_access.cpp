/*
 * Wraps the driver's calls so that callers get plain results and scoped closing. An answer of 0
 * means success throughout, and calls made with a lastResult pass through Record, which overwrites
 * it each time, so it holds the latest answer and not the first error. The two device classes pair
 * opening with closing, while the list, gain and name functions work on a device that the caller
 * has already opened.
 */
#include "components/devices/common/driver_access.h"

#include "platform/files/cp1251.h"
#include "platform/files/numbers.h"

#include <array>
#include <cmath>

namespace jov::devices {

namespace adc = tv::adc;

namespace {
// Hands the answer back unchanged so that a call can be recorded and tested in one expression; a
// null `last` skips the recording.
std::int32_t Record(std::int32_t* last, std::int32_t result) {
    if (last != nullptr) *last = result;
    return result;
}
}  // namespace

OpenDevice::OpenDevice(std::int32_t type, std::int32_t number, std::int32_t* lastResult)
    : type_(type), number_(number), last_(lastResult) {
    open_ = Record(last_, adc::AdqOpen(type, number)) == 0;
}

// Closing records its answer too, so the lastResult variable must outlive this object and
// afterwards holds the close's answer. After Keep or a failed open nothing is closed.
OpenDevice::~OpenDevice() {
    if (open_) Record(last_, adc::AdqClose(type_, number_));
}

ReservedDevice::ReservedDevice(std::int32_t type, std::int32_t number) : type_(type), number_(number) {
    adc::AdqOpen(type, number);
    adc::AdqExclusive1Open(type, number);
}

// Undone in the reverse order of the constructor: the reservation ends while the device is still
// open.
ReservedDevice::~ReservedDevice() {
    adc::AdqExclusive1Close(type_, number_);
    adc::AdqClose(type_, number_);
}

bool SendCommand(std::int32_t type, std::int32_t number, adc::DeviceCommandBlock& block, std::int32_t* lastResult) {
    std::int32_t size = adc::DeviceCommandBlock::kSize;
    return Record(lastResult, adc::AdqSendCommand(type, number, &block, &size)) == 0;
}

bool ReceiveCommand(std::int32_t type, std::int32_t number, adc::DeviceCommandBlock& block, std::int32_t* lastResult) {
    std::int32_t size = adc::DeviceCommandBlock::kSize;
    return Record(lastResult, adc::AdqReceiveCommand(type, number, &block, &size)) == 0;
}

bool ExchangeCommand(std::int32_t type, std::int32_t number, adc::DeviceCommandBlock& block, std::int32_t* lastResult) {
    return SendCommand(type, number, block, lastResult) && ReceiveCommand(type, number, block, lastResult);
}

// Up to nine sets in all, the first and eight repeats. With share 0.1 and a wanted 10, a taken
// 10.5 ends the loop, while 12 sets the gain again; `index` follows the taken gain on each pass.
void SetGainRepeated(std::int32_t type, std::int32_t number, std::int32_t channel, double value, bool listed,
                     const std::vector<double>& gains, double share, std::int32_t& index, std::int32_t* lastResult) {
    double taken = 0;
    for (int attempt = 0; attempt <= kMaxGainRepeats; ++attempt) {
        // Written as !(taken > 0) so that NaN also stops here; `index` then keeps its last value.
        if (Record(lastResult, adc::AdqSetJovInputGain(type, number, channel, value, &taken)) != 0 || !(taken > 0))
            return;
        index = LastShareMatch(gains, taken, share, index);
        if (!listed || std::abs(taken - value) <= share * value) return;
    }
}

std::vector<double> ReadList(ListCall call, std::int32_t type, std::int32_t number, std::int32_t* lastResult) {
    std::vector<double> list;
    double value = 0;
    if (Record(lastResult, call(type, number, 0, &value)) != 0) return list;
    list.push_back(value);
    while (list.size() < kMaxListLength) {
        const std::int32_t result = Record(lastResult, call(type, number, 1, &value));
        if (result != 0) break;
        list.push_back(value);
    }
    return list;
}

std::int32_t LastMatch(const std::vector<double>& list, double value, std::int32_t fallback) {
    for (std::size_t i = list.size(); i-- > 0;)
        if (tv::WithinTolerance(list[i], value)) return static_cast<std::int32_t>(i);
    return fallback;
}

// Searches from the end, so the later of two matches wins. In {1, 10, 100} with value 9.5 and
// share 0.1, 100 fails (10 against 90.5) and 10 matches (1 against 0.5), giving 1. The comparison
// is strict, so an entry of 0 cannot match.
std::int32_t LastShareMatch(const std::vector<double>& list, double value, double share, std::int32_t fallback) {
    for (std::size_t i = list.size(); i-- > 0;)
        if (list[i] * share > std::abs(list[i] - value)) return static_cast<std::int32_t>(i);
    return fallback;
}

void EnumerateDevices(const std::function<void(const FoundDevice&)>& found, std::int32_t firstType,
                      std::int32_t lastType, std::int32_t lastNumber) {
    for (std::int32_t type = firstType; type <= lastType; ++type) {
        for (std::int32_t number = 0; number <= lastNumber; ++number) {
            if (adc::AdqOpen(type, number) != 0) {
                // The loop's ++number then lands on kHighRangeStart. That start must not lie below
                // kLowRangeEnd, or a failing number would send the scan back endlessly.
                if (number < adc::kLowRangeEnd) number = adc::kHighRangeStart - 1;
                continue;
            }
            found({type, number});
            adc::AdqClose(type, number);
        }
    }
}

QString DeviceText(std::int32_t type, std::int32_t number, std::int32_t* lastResult) {
    std::array<char, adc::kNameBytes> name{};
    if (Record(lastResult, adc::AdqGetNameDevice(type, number, name.data(), adc::kNameBytes)) != 0) name[0] = '\0';
    // Ends the text even if the driver filled the whole buffer; the decoding below reads up to the
    // first zero.
    name.back() = '\0';
    std::int32_t serial = 0;
    if (Record(lastResult, adc::AdqGetSerialNumberDSP(type, number, &serial)) != 0) serial = 0;
    return tv::DecodeCp1251(QByteArrayView(name.data())) + QStringLiteral(" №") + QString::number(serial);
}

}  // namespace jov::devices
