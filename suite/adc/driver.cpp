// The driver's calls on a device and its acquisition: opening, identity and capabilities, the lists of rates and gains,
// the rates, gains and attenuations set, and the calibration of its channels.
#include "suite/adc/driver.h"

#include "suite/adc/devices.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tv::adc {

// Does its own look-up under the table's lock instead of going through Use, since Use refuses a
// device whose open balance is still 0. Openings are counted: after two opens the device still
// answers calls after one close.
std::int32_t AdqOpen(std::int32_t type, std::int32_t number) {
    Devices& all = Devices::Instance();
    std::lock_guard lock(all.mutex);
    // Failing counts the call and uses up a planned failure, so it runs once per call and before
    // the look-up. A planned failure therefore answers kCallFailed even where the device is
    // absent.
    if (all.Failing("AdqOpen")) return kCallFailed;
    Device* d = all.Find(type, number);
    if (d == nullptr || !d->plugged) return kNoDevice;
    ++d->openBalance;
    return 0;
}

// Unlike AdqOpen this doesn't check whether the device is plugged, so an opener can still bring
// the balance down after the device is unplugged.
std::int32_t AdqClose(std::int32_t type, std::int32_t number) {
    Devices& all = Devices::Instance();
    std::lock_guard lock(all.mutex);
    if (all.Failing("AdqClose")) return kCallFailed;
    Device* d = all.Find(type, number);
    if (d == nullptr) return kNoDevice;
    // A close without an open is harmless; the device stays open while any opener has not closed it.
    d->openBalance = std::max(0, d->openBalance - 1);
    // Replies still pending go with the last close, so the next opener doesn't receive an answer
    // to somebody else's command. While another opener remains, at a balance of 1 or more, they
    // are kept.
    if (d->openBalance == 0) d->replies.clear();
    return 0;
}

// Takes no exclusive hold and leaves the open balance alone. It answers what Use found, so the
// device must already be open through AdqOpen, and the lock Use took is released on return.
std::int32_t AdqExclusive1Open(std::int32_t type, std::int32_t number) {
    Opened o = Use("AdqExclusive1Open", type, number);
    return o.error;
}
std::int32_t AdqExclusive1Close(std::int32_t type, std::int32_t number) {
    Opened o = Use("AdqExclusive1Close", type, number);
    return o.error;
}

// Copies the name cut to fit and always ends it with a zero on success. With size 16 a name of 20
// characters arrives as its first 15 and the zero; with size 1 just the zero is written.
std::int32_t AdqGetNameDevice(std::int32_t type, std::int32_t number, char* name, std::int32_t size) {
    Opened o = Use("AdqGetNameDevice", type, number);
    if (o.error != 0) return o.error;
    if (name == nullptr || size < 1) return kBadArgument;
    const QByteArray& n = o->model.name;
    // The check above guarantees size is at least 1. Without it, size - 1 could be negative and
    // turn into a huge count when cast to size_t.
    const std::size_t count =
        std::min<std::size_t>(static_cast<std::size_t>(size - 1), static_cast<std::size_t>(n.size()));
    std::memcpy(name, n.constData(), count);
    name[count] = '\0';
    return 0;
}

// Answer runs the lambda while it holds the table's lock and writes the output on success alone. A
// null output gives kBadArgument, but after Use, so the call is still counted and a closed device
// is reported first.
std::int32_t AdqGetSerialNumberDSP(std::int32_t type, std::int32_t number, std::int32_t* serial) {
    return Answer("AdqGetSerialNumberDSP", type, number, serial, [](const Device& d) { return d.model.serial; });
}
std::int32_t AdqGetRevisionDSP(std::int32_t type, std::int32_t number, std::int32_t* revision) {
    return Answer("AdqGetRevisionDSP", type, number, revision, [](const Device& d) { return d.model.revision; });
}
std::int32_t AdqGetEnableADC(std::int32_t type, std::int32_t number, std::int32_t* value) {
    // The comparison is a bool that Answer casts to the 32-bit output, so the caller gets 1 or 0,
    // not the channel count.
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
// Reports the same model flag that AdqSetAttenDAC checks before it accepts an attenuation.
std::int32_t AdqFindSoftAtten(std::int32_t type, std::int32_t number, std::int32_t* value) {
    return Answer("AdqFindSoftAtten", type, number, value, [](const Device& d) { return d.model.softAttenuation; });
}
std::int32_t AdqFindHCPADC(std::int32_t type, std::int32_t number, std::int32_t* value) {
    return Answer("AdqFindHCPADC", type, number, value, [](const Device& d) { return d.model.icp; });
}
// A channel within the model's ADC count is reported as enabled; there is no per-channel switch
// behind the answer.
std::int32_t AdqGetInputADC(std::int32_t type, std::int32_t number, std::int32_t channel, std::int32_t* enabled) {
    Opened o = Use("AdqGetInputADC", type, number);
    if (o.error != 0) return o.error;
    if (enabled == nullptr || !ChannelIn(channel, o->model.adcChannels)) return kBadArgument;
    *enabled = 1;
    return 0;
}

// The position in the list is kept in the device, one per list, so two callers walking the same
// list move each other's place. With three entries, next 0 and two calls with next 1 give them in
// turn, and the fourth call answers kEndOfList while repeating the last entry in the output.
std::int32_t AdqGetListFreqADC(std::int32_t type, std::int32_t number, std::int32_t next, double* rate) {
    return ListEntry("AdqGetListFreqADC", type, number, next, rate, kAdcRates);
}
std::int32_t AdqGetListFreqDAC(std::int32_t type, std::int32_t number, std::int32_t next, double* rate) {
    return ListEntry("AdqGetListFreqDAC", type, number, next, rate, kDacRates);
}
// The gains are listed for the whole device, not for a channel. An empty list answers
// kNotSupported to next 0 and kEndOfList to next 1.
std::int32_t AdqGetListJovInputGain(std::int32_t type, std::int32_t number, std::int32_t next, double* gain) {
    return ListEntry("AdqGetListJovInputGain", type, number, next, gain, kGains);
}

std::int32_t AdqGetFreqADC(std::int32_t type, std::int32_t number, double* rate) {
    Opened o = Use("AdqGetFreqADC", type, number);
    if (o.error != 0) return o.error;
    if (rate == nullptr) return kBadArgument;
    // adcRate is an index that starts at 0, so an empty list must be caught before it is used.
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
// Takes the listed rate nearest to the wanted one, and on a tie the earlier entry: with 1000 and
// 2000 listed in that order, 1500 gives 1000. A wanted rate beyond either end gives the entry at
// that end.
std::int32_t AdqSetFreqADC(std::int32_t type, std::int32_t number, double wanted, double* taken) {
    Opened o = Use("AdqSetFreqADC", type, number);
    if (o.error != 0) return o.error;
    if (taken == nullptr || !std::isfinite(wanted)) return kBadArgument;
    if (o->model.adcRates.empty()) return kNotSupported;
    const std::size_t chosen = Nearest(o->model.adcRates, wanted);
    *taken = o->model.adcRates[chosen];
    // The server's channels carry the rate they were added with, so a new rate removes and adds
    // them again. The index is stored first because Reenter reads the rate through it; an
    // unchanged rate leaves the channels undisturbed.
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
    // The server has no channels for the DAC, so storing the index is enough here.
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
// Stores the gain the device took, which may differ from the wanted one; AdqGetJovInputGain later
// answers the stored value.
std::int32_t AdqSetJovInputGain(std::int32_t type, std::int32_t number, std::int32_t channel, double wanted,
                                double* taken) {
    Opened o = Use("AdqSetJovInputGain", type, number);
    if (o.error != 0) return o.error;
    if (taken == nullptr || !ChannelIn(channel, o->model.adcChannels) || !std::isfinite(wanted)) return kBadArgument;
    double gain;
    // A gain queued in takenGains replaces the choice from the list, whatever was wanted, and is
    // used up by one set. The queue belongs to the device, not the channel, and a call refused
    // above leaves it untouched.
    if (!o->takenGains.empty()) {
        gain = o->takenGains.front();
        o->takenGains.pop_front();
    } else {
        // A device without a gain list takes gain 1 for any wanted value.
        gain = o->model.gains.empty() ? 1.0 : o->model.gains[Nearest(o->model.gains, wanted)];
    }
    o->gains[static_cast<std::size_t>(channel)] = gain;
    // The server's channel reads its own copy of the gain, so it would go on with the old one
    // without this. On a type-15 device the update also decides whether the coefficient multiplies
    // or divides, which depends on the gain.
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
    // Comes after the argument check, so a bad channel answers kBadArgument even on a device
    // without soft attenuation. Reading has no such check and gives the initial 1.0 there.
    if (!o->model.softAttenuation) return kNotSupported;
    // The attenuation is a factor from 0 to 1, in steps of 1/1000.
    const double a = std::round(std::clamp(wanted, 0.0, 1.0) * 1000) / 1000;
    o->attenuations[static_cast<std::size_t>(channel)] = a;
    *taken = a;
    return 0;
}

namespace {
// Shared by the ADC and DAC calls; call is the name under which the call is counted and can be
// made to fail. A device without DAC channels has an empty list, so any channel answers
// kBadArgument, not kNotSupported.
std::int32_t GetCalibration(const char* call, bool adc, std::int32_t type, std::int32_t number, std::int32_t channel,
                            double* coefficient, double* offset) {
    Opened o = Use(call, type, number);
    if (o.error != 0) return o.error;
    // The reference points into the device and stays valid because o holds the table's lock until
    // the return.
    const std::vector<Calibration>& cal = adc ? o->adcCalibration : o->dacCalibration;
    if (coefficient == nullptr || offset == nullptr || !ChannelIn(channel, static_cast<std::int32_t>(cal.size())))
        return kBadArgument;
    *coefficient = cal[static_cast<std::size_t>(channel)].coefficient;
    *offset = cal[static_cast<std::size_t>(channel)].offset;
    return 0;
}
// Changes the pair in memory; it reaches the file through AdqSaveCalibrData. For example, a raw
// reading of 2 with coefficient 1.25 and offset 0.1 becomes 2.6, or 1.7 on a type-15 input at a
// gain other than 1, where the coefficient divides.
std::int32_t SetCalibration(const char* call, bool adc, std::int32_t type, std::int32_t number, std::int32_t channel,
                            double coefficient, double offset) {
    Opened o = Use(call, type, number);
    if (o.error != 0) return o.error;
    std::vector<Calibration>& cal = adc ? o->adcCalibration : o->dacCalibration;
    if (!ChannelIn(channel, static_cast<std::int32_t>(cal.size()))) return kBadArgument;
    // The device refuses what it cannot apply.
    if (!std::isfinite(coefficient) || !std::isfinite(offset) || coefficient == 0) return kBadArgument;
    // Both values are checked before this, so a refused call leaves the old pair whole.
    cal[static_cast<std::size_t>(channel)] = {coefficient, offset};
    // ADC channels alone have an input state in the server, and a DAC channel number must not be
    // used as an index into it.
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
// Writes the ADC and DAC pairs to a group named by type and serial number, from which AddDevice
// loads them. A settings file that can't be written answers kCallFailed.
std::int32_t AdqSaveCalibrData(std::int32_t type, std::int32_t number) {
    Opened o = Use("AdqSaveCalibrData", type, number);
    if (o.error != 0) return o.error;
    return Devices::Instance().SaveCalibration(*o.device) ? 0 : kCallFailed;
}
// Resets the pairs in memory and leaves the file as it is: without a following AdqSaveCalibrData,
// the saved values return when the device is next added.
std::int32_t AdqSetDefaultCalibrData(std::int32_t type, std::int32_t number) {
    Opened o = Use("AdqSetDefaultCalibrData", type, number);
    if (o.error != 0) return o.error;
    std::fill(o->adcCalibration.begin(), o->adcCalibration.end(), Calibration{});
    std::fill(o->dacCalibration.begin(), o->dacCalibration.end(), Calibration{});
    // Each input holds its own copy of the coefficient and offset, so all of them have to be
    // refreshed. The gains stay as they were set.
    for (std::size_t c = 0; c < o->inputs.size(); ++c)
        Devices::UpdateInput(*o.device, c);
    return 0;
}

}  // namespace tv::adc
