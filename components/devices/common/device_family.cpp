/*
 * Drives one device of the family through the driver and mirrors what it tells. A reload fills the
 * lists of rates and gains and the channel count, and finds each current setting as an index into
 * its list. Sets talk to the device and move those indexes, while the getters answer from the
 * lists alone. Arriving pin values go through the same setters, then the outputs send what the
 * lists now say. One timer sends the serial number later, another keeps the server channel in use,
 * and both run until closing at the latest.
 */
#include "components/devices/common/device_family.h"

#include "components/channels/common/server_client.h"
#include "components/devices/common/driver_access.h"
#include "platform/files/numbers.h"

#include <cmath>

namespace jov::devices {

namespace adc = tv::adc;

// The table is held by reference, so it must outlive the control; a namespace-level constant does.
CDeviceFamilyCtrl::CDeviceFamilyCtrl(const FamilyMember& member) : member_(member) {}

// A channel in range whose gain the device has not told (no gains since the last reload) fails the read.
double CDeviceFamilyCtrl::GetAmplify(std::int32_t channel) const {
    // Channels count from 1 here, and one out of range reads 0 instead of failing.
    if (channel < 1 || channel > channelCount_) return 0.0;
    const auto c = static_cast<std::size_t>(channel - 1);
    // The channel count outlives a reload that could not open the device, but the indexes do not.
    // With a kept count of 4 and no indexes, channel 2 gives c = 1, index -1, and the read fails
    // below.
    const std::int32_t index = c < gainIndexes_.size() ? gainIndexes_[c] : -1;
    if (index < 0 || index >= static_cast<std::int32_t>(gains_.size()))
        throw tv::DispatchError("the device has told no gains");
    return gains_[static_cast<std::size_t>(index)];
}

// The set opens the device even when the last reload found it absent (no gains known then), since a device that comes
// back is used by the next operation; the taken gain then has no index to move.
void CDeviceFamilyCtrl::SetAmplify(std::int32_t channel, double value) {
    // The flag goes up before the checks, so a set that is then refused also marks the component
    // as modified.
    SetModifiedFlag();
    if (channel < 1 || channel > channelCount_) return;
    OpenDevice device(member_.type, deviceNumber_, &lastResult_);
    if (!device) return;
    const auto c = static_cast<std::size_t>(channel - 1);
    // The reference below must bind to something; when the channel has no stored index, this local
    // takes the write and is dropped on return.
    std::int32_t unknown = -1;
    std::int32_t& index = c < gainIndexes_.size() ? gainIndexes_[c] : unknown;
    // The driver counts channels from 0, hence channel - 1. The fallback of -1 turns the lookup
    // into a yes or no: whether the wanted gain is a listed one.
    SetGainRepeated(member_.type, deviceNumber_, channel - 1, value, LastMatch(gains_, value, -1) >= 0, gains_,
                    member_.gainShare, index, &lastResult_);
}

// Gives nothing for a negative index or one past the end, so index 0 with an empty list is no rate
// either.
std::optional<double> CDeviceFamilyCtrl::RateAt(const std::vector<double>& list, std::int32_t index) {
    if (index >= 0 && index < static_cast<std::int32_t>(list.size())) return list[static_cast<std::size_t>(index)];
    return std::nullopt;
}
// The member's choice between 0 and a failure covers a stale index as well as an empty list: index
// 5 with three rates left takes the same path.
double CDeviceFamilyCtrl::Rate(const std::vector<double>& list, std::int32_t index, const char* what) const {
    if (const std::optional<double> rate = RateAt(list, index)) return *rate;
    if (member_.emptyRateReadsZero) return 0.0;
    throw tv::DispatchError(what);
}
double CDeviceFamilyCtrl::GetFreqADC() const {
    return Rate(adcRates_, adcRate_, "the device has told no ADC rates");
}
double CDeviceFamilyCtrl::GetFreqDAC() const {
    return Rate(dacRates_, dacRate_, "the device has told no DAC rates");
}
void CDeviceFamilyCtrl::SetFreqADC(double value) {
    SetRate(value, true);
}
void CDeviceFamilyCtrl::SetFreqDAC(double value) {
    SetRate(value, false);
}

// The driver answers with the rate it really took, and the index follows that answer, not the
// request. If the list is 1000, 2000, 5000 and a request of 1900 is answered with 2000, the index
// becomes 1.
void CDeviceFamilyCtrl::SetRate(double value, bool adcRate) {
    SetModifiedFlag();
    OpenDevice device(member_.type, deviceNumber_, &lastResult_);
    if (!device) return;
    double taken = 0;
    lastResult_ = adcRate ? adc::AdqSetFreqADC(member_.type, deviceNumber_, value, &taken)
                          : adc::AdqSetFreqDAC(member_.type, deviceNumber_, value, &taken);
    // After a failed set the index stays, so the getters go on telling the earlier rate.
    if (lastResult_ != 0) return;
    std::int32_t& index = adcRate ? adcRate_ : dacRate_;
    index = LastMatch(adcRate ? adcRates_ : dacRates_, taken, index);
}

// The lists are emptied before the device is opened, so an absent device leaves none behind. The
// channel count and both rate indexes keep their earlier values in that case.
void CDeviceFamilyCtrl::ReloadDeviceSettings() {
    adcRates_.clear();
    dacRates_.clear();
    gains_.clear();
    gainIndexes_.clear();
    OpenDevice device(member_.type, deviceNumber_, &lastResult_);
    if (!device) return;
    const std::int32_t type = member_.type, number = deviceNumber_;
    // Shared by both converters. The current rate is asked only when there is a list to find it
    // in, and a failed answer leaves the index as it was.
    auto readRates = [&](ListCall list, auto current, std::vector<double>& rates, std::int32_t& index) {
        rates = ReadList(list, type, number, &lastResult_);
        if (rates.empty()) return;
        double rate = 0;
        lastResult_ = current(type, number, &rate);
        if (lastResult_ == 0) index = LastMatch(rates, rate, index);
    };
    readRates(&adc::AdqGetListFreqADC, &adc::AdqGetFreqADC, adcRates_, adcRate_);
    readRates(&adc::AdqGetListFreqDAC, &adc::AdqGetFreqDAC, dacRates_, dacRate_);
    gains_ = ReadList(&adc::AdqGetListJovInputGain, type, number, &lastResult_);
    std::int32_t count = 0;
    lastResult_ = adc::AdqGetQuantityChannelADC(type, number, &count);
    // A count the device did not tell, or one beyond any device's, keeps the last one.
    if (lastResult_ == 0 && count >= 0 && count <= 256) channelCount_ = count;
    // Sized by the kept count even when the count could not be read, so that each valid channel
    // has an index. A channel whose gain cannot be read stays at 0, the first listed gain.
    gainIndexes_.assign(static_cast<std::size_t>(channelCount_), 0);
    for (std::int32_t c = 0; c < channelCount_; ++c) {
        double gain = 0;
        lastResult_ = adc::AdqGetJovInputGain(type, number, c, &gain);
        if (lastResult_ == 0)
            gainIndexes_[static_cast<std::size_t>(c)] =
                LastMatch(gains_, gain, gainIndexes_[static_cast<std::size_t>(c)]);
    }
    // Not reached when the device did not open, so a member cannot count on this call at every
    // reload.
    OnDeviceRead();
}

void CDeviceFamilyCtrl::OnCreate() {
    const QString caption = QString::fromUtf8(member_.caption);
    SetNumberedCaption(caption);
    // Pin heights are fractions of this number: with 6 rows, row 1 lies at 1/6 and row 5 at 5/6.
    // It is a float because whole-number division would put all these rows at 0.
    const float rows = static_cast<float>(Rows());
    auto row = [rows](int k) { return static_cast<float>(k) / rows; };
    AddPin(Input(kChannel, PinType::IN_SIGNAL, "Канал", "Установка текущего канала")
               .At(row(1))
               .Kind(kind::kFloat)
               .Flags(false, false));
    AddPin(Input(kGain, PinType::IN_SIGNAL, "КУ", "Утановка усиления канала")
               .At(row(2))
               .Kind(kind::kFloat)
               .Flags(false, false));
    AddPin(Input(kAdcRate, PinType::IN_SIGNAL, "Ч. АЦП", "Утановка частоты дискретизации АЦП")
               .At(row(3))
               .Kind(kind::kFloat)
               .Flags(false, false));
    AddPin(Input(kDacRate, PinType::IN_SIGNAL, "Ч. ЦАП", "Утановка частоты дискретизации ЦАП")
               .At(row(4))
               .Kind(kind::kFloat)
               .Flags(false, false));
    AddPin(Output(kSerial, PinType::OUT_SIGNAL, "Номер", "Номер устройства").At(row(1)).Kind(kind::kFloat));
    AddPin(Output(kGainOut, PinType::OUT_SIGNAL, "КУ", "Коэффициент усиления по текущему каналу")
               .At(row(2))
               .Kind(kind::kFloat));
    AddPin(Output(kAdcRateOut, PinType::OUT_SIGNAL, "Ч. АЦП", "Текущая частота дискретизации АЦП")
               .At(row(3))
               .Kind(kind::kFloat));
    AddPin(Output(kDacRateOut, PinType::OUT_SIGNAL, "Ч. ЦАП", "Текущая частота дискретизации ЦАП")
               .At(row(4))
               .Kind(kind::kFloat));
    AddPin(Output(kServerChannel, PinType::OUT_POLYSIGNAL, "Канал", "Выбранный канал анализатора")
               .At(row(5))
               .Kind(kind::kLabelledText));
    AddPin(Input(kReset, PinType::IN_BOOL, "Reset", "Обновление параметров устройства")
               .At(row(5))
               .Kind(kind::kInteger)
               .Flags(true, false));
    AddMemberPins();
    AddPropertyManagerPin();
    channels::CreateServerControl(*this, server_, this, this);
    // Repeats until OnClose, unlike the serial timer, which ends itself at its first tick.
    SetTimer(kKeepTimer, 100);
}

void CDeviceFamilyCtrl::DoPropExchange(tv::PropExchange& px) {
    ExchangeBaseProperties(px, member_.version);
    if (LoadedVersion() >= 0x10000 && DefaultVersion() >= 0x10000) {
        // The number must be exchanged before the reload below, which opens the device by it.
        px.Exchange(QStringLiteral("Номер сигнального процессора"), deviceNumber_, 0);
        ExchangeMember(px);
    }
    // Only loading reads the device; saving leaves it alone.
    if (px.IsLoading()) ReloadDeviceSettings();
    ClearExchangeBaseFlag();
    SetModifiedFlag();
}

void CDeviceFamilyCtrl::RefreshData(const tv::Arrival& in) {
    const float value = in.AsFloat();
    switch (in.pin) {
        case kChannel: {
            // The fraction is cut off: 2.9 selects channel 2, while 0.5 becomes 0 and is ignored.
            const std::int32_t n = tv::TruncateToInt32OrZero(value);
            if (n >= 1 && n <= channelCount_) {
                channel_ = n;
                // Without gains GetAmplify would throw, so nothing is sent, yet the new channel
                // stays selected.
                if (!gains_.empty()) {
                    SendValue(kGainOut, HelpString(), static_cast<float>(GetAmplify(channel_)));
                    SendServerChannel();
                }
            }
            break;
        }
        case kGain:
            SetAmplify(channel_, value);
            // The range is checked again because the current channel starts at 1 while the count
            // may still be 0.
            if (!gains_.empty() && channel_ >= 1 && channel_ <= channelCount_)
                SendValue(kGainOut, HelpString(), static_cast<float>(GetAmplify(channel_)));
            break;
        // A rate index kept from a longer list than the device tells now names no rate, and nothing goes out.
        case kAdcRate:
            SetFreqADC(value);
            if (const std::optional<double> rate = RateAt(adcRates_, adcRate_))
                SendValue(kAdcRateOut, HelpString(), static_cast<float>(*rate));
            break;
        case kDacRate:
            SetFreqDAC(value);
            if (const std::optional<double> rate = RateAt(dacRates_, dacRate_))
                SendValue(kDacRateOut, HelpString(), static_cast<float>(*rate));
            break;
        case kReset:
            ReloadDeviceSettings();
            // The serial number follows a reset too, sent from the timer and not from here.
            SetTimer(kSerialTimer, 100);
            break;
        default:
            break;
    }
    CJovBasicOle::RefreshData(in);
}

// The current channel counts among the server's channels of this device; the walk does not stop at the match.
void CDeviceFamilyCtrl::SendServerChannel() {
    std::int32_t k = 0;
    for (std::int32_t i = 0; i < server_.GetChannelCount(); ++i) {
        if (server_.GetChannelDeviceType(i) != member_.type || server_.GetChannelDeviceNumber(i) != deviceNumber_)
            continue;
        // k counts only the channels of this device. If the server lists ours, another's, ours,
        // then current channel 2 is the entry at i = 2. Since k only grows, at most one name is
        // sent.
        if (++k == channel_) SendValue(kServerChannel, server_.GetChannelName(i) + u';', 0, kind::kLabelledText);
    }
}

void CDeviceFamilyCtrl::SetRunMode(bool run) {
    CJovBasicOle::SetRunMode(run);
    if (run || member_.serialOnStop) SetTimer(kSerialTimer, 100);
}

void CDeviceFamilyCtrl::OnTimer(std::uint32_t id) {
    if (id == kSerialTimer) {
        // Killed first, which makes the timer fire once for each time it is set.
        KillTimer(kSerialTimer);
        OpenDevice device(member_.type, deviceNumber_, &lastResult_);
        if (device) {
            std::int32_t serial = 0;
            lastResult_ = adc::AdqGetSerialNumberDSP(member_.type, deviceNumber_, &serial);
            // Outside run mode, or without a positive number, the output stays silent.
            if (lastResult_ == 0 && RunFlag() && serial > 0)
                SendValue(kSerial, HelpString(), static_cast<float>(serial));
        }
    } else if (id == kKeepTimer) {
        if (server_.HasWindow()) server_.KeepChannelInUse(0);
    }
    CJovBasicOle::OnTimer(id);
}

tv::LResult CDeviceFamilyCtrl::WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) {
    if (message == message::kOpenSettings) {
        // The page gets this control as its owner and works through PageContent, ChooseDevice and
        // ReloadDevice.
        ShowDevicePage(QString::fromUtf8(member_.sheetTitle), *this);
        return 1;
    }
    return CJovBasicOle::WindowProc(message, wParam, lParam);
}

void CDeviceFamilyCtrl::OnClose() {
    // The timers stop before the server is disconnected, so no later tick asks it to keep a
    // channel.
    KillTimer(kSerialTimer);
    KillTimer(kKeepTimer);
    server_.Disconnect();
    CJovBasicOle::OnClose();
}

// At most ten devices, up to the first number that does not open; so a text's index is its device number.
DevicePageContent CDeviceFamilyCtrl::PageContent() {
    DevicePageContent c;
    for (std::int32_t n = 0; n < 10; ++n) {
        OpenDevice device(member_.type, n, &lastResult_);
        // Stopping at a gap keeps text and number in step: with devices 0, 1 and 3 present, only 0
        // and 1 are listed.
        if (!device) break;
        c.devices.append(DeviceText(member_.type, n, &lastResult_));
        if (member_.pageKeepsOwnDeviceOpen && n == deviceNumber_) device.Keep();
    }
    // This number may lie past the listed texts when the chosen device is absent.
    c.device = deviceNumber_;
    c.adcRates = adcRates_;
    c.adcRate = adcRate_;
    c.dacRates = dacRates_;
    c.dacRate = dacRate_;
    c.channelCount = channelCount_;
    c.gains = gains_;
    c.gainIndexes = gainIndexes_;
    return c;
}

}  // namespace jov::devices
