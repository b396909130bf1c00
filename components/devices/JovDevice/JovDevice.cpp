// The generic device: any of the driver's devices, whatever its type, chosen by its place in the list of every device
// found. Pins and properties set the current ADC channel and its gain, the ADC and DAC rates, the current DAC channel
// and its attenuation, and sensor power; the outputs tell the device's name, what it took, its channel count and the
// server channel of the current ADC channel.
#include "base/component.h"
#include "components/channels/common/server_client.h"
#include "components/devices/common/device_page.h"
#include "components/devices/common/driver_access.h"
#include "platform/files/numbers.h"
#include "suite/clients/ostrel.h"

#include <algorithm>

namespace adc = tv::adc;

namespace {

// Lists hold at most this many entries.
constexpr std::size_t kMaxEntries = 99;

// What was last learned about one device. ReloadDevices fills it and the setters update it, so the
// getters answer without touching the driver. gainIndexes has exactly adcChannels entries and
// attenuations exactly dacChannels; the methods check a channel number against the counts and then
// index the vectors directly, so a count and its vector must change together.
struct DeviceS {
    std::int32_t type = 0, number = 0;
    QString name;
    std::int32_t adcChannels = 0;
    std::vector<double> adcRates;
    // An index into adcRates, not a rate in Hz; dacRate and the entries of gainIndexes work the
    // same way with their own lists.
    std::int32_t adcRate = 0;
    std::vector<double> gains;
    std::vector<std::int32_t> gainIndexes;  // one per ADC channel
    std::int32_t dacChannels = 0;
    std::vector<double> dacRates;
    std::int32_t dacRate = 0;
    bool softAttenuation = false;
    std::vector<double> attenuations;  // one per DAC channel
    bool icp = false;
};

// The last index whose entry equals the value exactly; `fallback` without one.
std::int32_t ExactMatch(const std::vector<double>& list, double value, std::int32_t fallback) {
    // The test decrements the unsigned index after comparing it, so the loop visits 0 and ends
    // without wrapping, and an empty list goes straight to the fallback. In {1, 10, 10} the value
    // 10 gives index 2.
    for (std::size_t i = list.size(); i-- > 0;)
        if (list[i] == value) return static_cast<std::int32_t>(i);
    return fallback;
}

std::vector<double> Entries(jov::devices::ListCall call, std::int32_t type, std::int32_t number) {
    std::vector<double> list = jov::devices::ReadList(call, type, number);
    // A longer list loses its tail, so a value beyond the 99th entry counts as not listed.
    if (list.size() > kMaxEntries) list.resize(kMaxEntries);
    return list;
}

// The lookup closes the device in every case, also after a failed open, as it always has; the driver bears a close
// beyond the opens.
class ClosedAfter {
public:
    ClosedAfter(std::int32_t type, std::int32_t number) : type_(type), number_(number) {}
    ~ClosedAfter() { adc::AdqClose(type_, number_); }
    // A copy would close the device a second time when it is destroyed.
    ClosedAfter(const ClosedAfter&) = delete;
    ClosedAfter& operator=(const ClosedAfter&) = delete;

private:
    std::int32_t type_, number_;
};

// Index 0 is the starting value even where a list is empty, so the bounds check is what turns "no
// rates" or "no gains" into 0.0.
double At(const std::vector<double>& list, std::int32_t index) {
    return index >= 0 && index < static_cast<std::int32_t>(list.size()) ? list[static_cast<std::size_t>(index)] : 0.0;
}

}  // namespace

// The control works on list_, a snapshot of the devices found, and on selected_, the place of the
// chosen one in it. Inputs arrive in RefreshData, Act passes them to the same setters that serve
// the properties, and each setter opens the device, sets the value and records the result in the
// snapshot, from which the outputs are then sent. The settings page uses the control through
// DevicePageOwner. The server is needed for sensor power and for the names of server channels.
class CJovDeviceCtrl final : public CJovBasicOle, private jov::devices::DevicePageOwner {
public:
    static void Describe(tv::Members<CJovDeviceCtrl>& m) {
        using C = CJovDeviceCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.IndexedProperty(1, "Amplify", "Коэффициент усиления канала АЦП (номер канала от 1)", &C::GetAmplify,
                          &C::SetChannelGain);
        // The rates are the device's, not the project's: only the selected device is kept, and opening a project
        // sets no rate in the device.
        m.Property(2, "FreqADC", "Частота дискретизации АЦП, Гц", &C::GetFreqADC, &C::SetAdcRate).Unlisted();
        m.Property(3, "FreqDAC", "Частота дискретизации ЦАП, Гц", &C::GetFreqDAC, &C::SetDacRate).Unlisted();
        m.Property(4, "Device", "Порядковый номер выбранного устройства", &C::GetDevice, &C::SetDevice);
        m.IndexedProperty(5, "Atten", "Коэффициент ослабления канала ЦАП (номер канала от 1)", &C::GetAtten,
                          &C::SetDacAttenuation);
    }

    double GetAmplify(std::int32_t channel) const {
        const DeviceS* d = Selected();
        if (d == nullptr || channel < 1 || channel > d->adcChannels) return 0.0;
        // Channels count from 1 for callers and from 0 in the vectors and the driver. The range
        // check above makes this index valid, and At covers a device without a gain list.
        return At(d->gains, d->gainIndexes[static_cast<std::size_t>(channel - 1)]);
    }
    double GetFreqADC() const { return Selected() == nullptr ? 0.0 : At(Selected()->adcRates, Selected()->adcRate); }
    double GetFreqDAC() const { return Selected() == nullptr ? 0.0 : At(Selected()->dacRates, Selected()->dacRate); }
    std::int32_t GetDevice() const { return selected_; }
    void SetDevice(std::int32_t device) {
        // With an empty list the upper bound is -1; taking the minimum first and the maximum last
        // still gives 0, where std::clamp would be undefined with its bounds crossed. With three
        // devices, 7 becomes 2 and -4 becomes 0.
        selected_ = std::max(0, std::min(device, static_cast<std::int32_t>(list_.size()) - 1));
        SetModifiedFlag();
    }
    double GetAtten(std::int32_t channel) const {
        const DeviceS* d = Selected();
        if (d == nullptr || channel < 1 || channel > d->dacChannels) return 0.0;
        // For a device without software attenuation this is the 0.0 that ReloadDevices put there,
        // unless a later set succeeded.
        return d->attenuations[static_cast<std::size_t>(channel - 1)];
    }

    // The set is repeated while the device answers more than 20 % off a wanted gain that it lists, a bounded number
    // of times.
    void SetChannelGain(std::int32_t channel, double value) {
        SetModifiedFlag();
        DeviceS* d = Selected();
        if (d == nullptr || channel < 1 || channel > d->adcChannels) return;
        // The device stays open for the rest of the method and is left alone if it could not be
        // opened; the snapshot then keeps its former gain.
        jov::devices::OpenDevice device(d->type, d->number);
        if (!device) return;
        jov::devices::SetGainRepeated(d->type, d->number, channel - 1, value, ExactMatch(d->gains, value, -1) >= 0,
                                      d->gains, kGainShare, d->gainIndexes[static_cast<std::size_t>(channel - 1)]);
    }
    void SetAdcRate(double value) { SetRate(value, true); }
    void SetDacRate(double value) { SetRate(value, false); }
    void SetDacAttenuation(std::int32_t channel, double value) {
        SetModifiedFlag();
        DeviceS* d = Selected();
        if (d == nullptr || channel < 1 || channel > d->dacChannels) return;
        jov::devices::OpenDevice device(d->type, d->number);
        if (!device) return;
        double taken = 0;
        // The value the device reports as taken is stored, not the one asked for, so the getter
        // and the output tell what is in force. After a failed call the former value stays.
        if (adc::AdqSetAttenDAC(d->type, d->number, channel - 1, value, &taken) == 0)
            d->attenuations[static_cast<std::size_t>(channel - 1)] = taken;
    }

    CJovDeviceCtrl() = default;

private:
    enum Pin {
        kAdcChannel = 1,
        kGain,
        kAdcRate,
        kDacRate,
        kLoad,
        kName,
        kGainOut,
        kAdcRateOut,
        kDacRateOut,
        kServerChannel,
        kDacChannel,
        kAttenuation,
        kAttenuationOut,
        kIcp,
        kChannelCount
    };
    // The first timer runs once per start, because its own tick kills it; the second repeats from
    // creation until OnClose.
    static constexpr std::uint32_t kSendTimer = 1, kKeepTimer = 2;
    // A share of the wanted gain: for a wanted 10 an answer from 8 to 12 is accepted.
    static constexpr double kGainShare = 0.2;
    static constexpr std::int32_t kIcpOn = 2, kIcpOff = 0;

    // Null when no device was found or the index lies outside the list. The check is needed here
    // because ChooseDevice stores its index as given. The pointer leads into list_ and is invalid
    // after ReloadDevices.
    const DeviceS* Selected() const {
        return selected_ >= 0 && selected_ < static_cast<std::int32_t>(list_.size())
                   ? &list_[static_cast<std::size_t>(selected_)]
                   : nullptr;
    }
    // std::as_const picks the const overload; without it the method would call itself without end.
    // Casting const away is legal because this object is not const here.
    DeviceS* Selected() { return const_cast<DeviceS*>(std::as_const(*this).Selected()); }

    // Both rates take the same path; the flag chooses the driver call, the list and the index to
    // update.
    void SetRate(double value, bool adcRate) {
        SetModifiedFlag();
        DeviceS* d = Selected();
        if (d == nullptr) return;
        jov::devices::OpenDevice device(d->type, d->number);
        if (!device) return;
        double taken = 0;
        const std::int32_t result = adcRate ? adc::AdqSetFreqADC(d->type, d->number, value, &taken)
                                            : adc::AdqSetFreqDAC(d->type, d->number, value, &taken);
        if (result != 0) return;
        std::int32_t& index = adcRate ? d->adcRate : d->dacRate;
        // The device may take another rate than the one asked for, so the index follows the
        // answer. With rates {1000, 5000} and an answer of 5000 it becomes 1; an answer that is in
        // no entry leaves it as it was.
        index = ExactMatch(adcRate ? d->adcRates : d->dacRates, taken, index);
    }

    // Rebuilds the snapshot from the driver. A part that a device lacks keeps the empty lists and
    // zero counts of a new DeviceS, which the getters answer with 0.0.
    void ReloadDevices() {
        list_.clear();
        jov::devices::EnumerateDevices([&](const jov::devices::FoundDevice& f) {
            DeviceS d{.type = f.type, .number = f.number};
            d.name = jov::devices::DeviceText(f.type, f.number);
            std::int32_t present = 0;
            if (adc::AdqGetEnableADC(f.type, f.number, &present) == 0 && present != 0) {
                d.adcRates = Entries(&adc::AdqGetListFreqADC, f.type, f.number);
                double rate = 0;
                if (!d.adcRates.empty() && adc::AdqGetFreqADC(f.type, f.number, &rate) == 0)
                    d.adcRate = ExactMatch(d.adcRates, rate, d.adcRate);
                d.gains = Entries(&adc::AdqGetListJovInputGain, f.type, f.number);
                // A failed call sets the count back to 0, whatever it may have left in the
                // variable.
                if (adc::AdqGetQuantityChannelADC(f.type, f.number, &d.adcChannels) != 0) d.adcChannels = 0;
                // The count decides the size of the vector and the number of driver calls below,
                // so it is held between 0 and 100: an answer of 250 becomes 100, and -1 becomes 0
                // instead of a huge size.
                d.adcChannels = std::clamp<std::int32_t>(d.adcChannels, 0, kMaxEntries + 1);
                d.gainIndexes.assign(static_cast<std::size_t>(d.adcChannels), 0);
                for (std::int32_t k = 0; k < d.adcChannels; ++k) {
                    double gain = 0;
                    // A gain that is not in the list, or a failed read, leaves the channel at
                    // index 0, the first listed gain.
                    if (adc::AdqGetJovInputGain(f.type, f.number, k, &gain) == 0)
                        d.gainIndexes[static_cast<std::size_t>(k)] = ExactMatch(d.gains, gain, 0);
                }
            }
            // Cleared so that the ADC's answer cannot stand in for the DAC's.
            present = 0;
            if (adc::AdqGetEnableDAC(f.type, f.number, &present) == 0 && present != 0) {
                d.dacRates = Entries(&adc::AdqGetListFreqDAC, f.type, f.number);
                double rate = 0;
                if (!d.dacRates.empty() && adc::AdqGetFreqDAC(f.type, f.number, &rate) == 0)
                    d.dacRate = ExactMatch(d.dacRates, rate, d.dacRate);
                if (adc::AdqGetQuantityChannelDAC(f.type, f.number, &d.dacChannels) != 0) d.dacChannels = 0;
                d.dacChannels = std::clamp<std::int32_t>(d.dacChannels, 0, kMaxEntries + 1);
                d.attenuations.assign(static_cast<std::size_t>(d.dacChannels), 0.0);
                std::int32_t soft = 0;
                d.softAttenuation = adc::AdqFindSoftAtten(f.type, f.number, &soft) == 0 && soft != 0;
                // The attenuations are read where the device can set them by software; elsewhere
                // they stay at 0.0, and Act sends none.
                if (d.softAttenuation)
                    for (std::int32_t k = 0; k < d.dacChannels; ++k)
                        adc::AdqGetAttenDAC(f.type, f.number, k, &d.attenuations[static_cast<std::size_t>(k)]);
            }
            std::int32_t icp = 0;
            d.icp = adc::AdqFindHCPADC(f.type, f.number, &icp) == 0 && icp != 0;
            list_.push_back(std::move(d));
        });
        // The new list may be shorter than the old one: with two devices left, a selection of 4
        // becomes 1.
        selected_ = std::max(0, std::min(selected_, static_cast<std::int32_t>(list_.size()) - 1));
    }

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Устройство JOV"));
        using jov::Input, jov::Output, jov::PinType;
        namespace kind = jov::kind;
        // Inputs lie on ninths of the side and outputs on eighths. The row is given apart from the
        // pin id, so pins can be created in any order of rows; together the inputs fill rows 1 to
        // 8 and the outputs rows 1 to 7.
        auto in = [&](std::int32_t pin, const char* name, const char* text, int row) {
            AddPin(Input(pin, PinType::IN_SIGNAL, name, text).At(row / 9.0f).Kind(kind::kFloat).Flags(false, false));
        };
        auto out = [&](std::int32_t pin, PinType type, std::int32_t k, const char* name, const char* text, int row) {
            AddPin(Output(pin, type, name, text).At(row / 8.0f).Kind(k));
        };
        in(kAdcChannel, "Канал АЦП", "Установка текущего канала АЦП", 1);
        in(kGain, "КУ", "Утановка усиления канала", 2);
        in(kAdcRate, "Ч.д. АЦП", "Утановка частоты дискретизации АЦП", 3);
        in(kDacRate, "Ч.д. ЦАП", "Утановка частоты дискретизации ЦАП", 7);
        AddPin(Input(kLoad, PinType::IN_BOOL, "Загрузка", "Обновление параметров устройства")
                   .At(8 / 9.0f)
                   .Kind(kind::kInteger)
                   .Flags(true, false));
        out(kName, PinType::OUT_STRING, kind::kText, "Название", "Название устройства", 1);
        out(kGainOut, PinType::OUT_SIGNAL, kind::kFloat, "КУ", "Коэффициент усиления по текущему каналу АЦП", 3);
        out(kAdcRateOut, PinType::OUT_SIGNAL, kind::kFloat, "Ч.д. АЦП", "Текущая частота дискретизации АЦП", 4);
        out(kDacRateOut, PinType::OUT_SIGNAL, kind::kFloat, "Ч.д. ЦАП", "Текущая частота дискретизации ЦАП", 6);
        out(kServerChannel, PinType::OUT_POLYSIGNAL, kind::kLabelledText, "Канал", "Выбранный канал", 7);
        in(kDacChannel, "Канал ЦАП", "Установка текущего канала ЦАП", 5);
        in(kAttenuation, "Аттен.", "Установка коэффициента ослабления по текущему каналу ЦАП", 6);
        out(kAttenuationOut, PinType::OUT_SIGNAL, kind::kFloat, "Аттен.",
            "Текущий коэффициент ослабления по текущему каналу ЦАП", 5);
        AddPin(Input(kIcp, PinType::IN_BOOL, "ICP", "Установка питания ICP по каналу")
                   .At(4 / 9.0f)
                   .Kind(kind::kFloat)
                   .Flags(true, false));
        out(kChannelCount, PinType::OUT_SIGNAL, kind::kFloat, "Каналы", "Количество каналов АЦП устройства", 2);
        AddPropertyManagerPin();
        jov::channels::CreateServerControl(*this, server_, this, this);
        SetTimer(kKeepTimer, 100);
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        if (LoadedVersion() >= 0x10000 && DefaultVersion() >= 0x10000)
            px.Exchange(QStringLiteral("Порядковый номер выбранного устройства"), selected_, 0);
        // The list is filled after the stored index has been read, because ReloadDevices fits the
        // index to the devices present. In the other order the old index would be fitted and the
        // stored one left unchecked.
        if (px.IsLoading()) ReloadDevices();
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        // The values at the start of a run are sent from the timer's tick, not from within the
        // change of mode.
        if (run) SetTimer(kSendTimer, 100);
    }

    void RefreshData(const tv::Arrival& in) override {
        // Handled before the test for an empty list, because this input is the way to find devices
        // connected since the last search. The arrival itself triggers it; its value is not looked
        // at.
        if (in.pin == kLoad) {
            ReloadDevices();
            SetTimer(kSendTimer, 100);
        } else if (!list_.empty()) {
            // Act dereferences Selected(), which is null for an empty list, so it must not be
            // reached without devices.
            Act(in);
        }
        CJovBasicOle::RefreshData(in);
    }

    // The setters change entries of list_ but do not add or remove any, so the reference stays
    // valid throughout. Most cases answer from the snapshot after setting, which means that a
    // refused value is answered with the one still in force.
    void Act(const tv::Arrival& in) {
        DeviceS& d = *Selected();
        const float value = in.AsFloat();
        switch (in.pin) {
            case kAdcChannel: {
                const std::int32_t n = tv::TruncateToInt32OrZero(value);
                // A number outside the device's channels is ignored and the current channel stays:
                // with 4 channels, 0 and 5 change nothing and send nothing.
                if (n < 1 || n > d.adcChannels) break;
                adcChannel_ = n;
                if (!d.gains.empty()) {
                    Send(kGainOut, GetAmplify(adcChannel_));
                    SendServerChannel(d);
                }
                break;
            }
            case kGain:
                SetChannelGain(adcChannel_, value);
                if (!d.gains.empty()) Send(kGainOut, GetAmplify(adcChannel_));
                break;
            case kAdcRate:
                SetAdcRate(value);
                if (!d.adcRates.empty()) Send(kAdcRateOut, GetFreqADC());
                break;
            case kDacRate:
                SetDacRate(value);
                if (!d.dacRates.empty()) Send(kDacRateOut, GetFreqDAC());
                break;
            // The attenuation goes out where the device has one to tell.
            case kDacChannel: {
                const std::int32_t n = tv::TruncateToInt32OrZero(value);
                if (n < 1 || n > d.dacChannels) break;
                dacChannel_ = n;
                // The snapshot holds a 0.0 for a device without software attenuation, which would
                // look like a measured value if it were sent.
                if (d.softAttenuation) Send(kAttenuationOut, GetAtten(dacChannel_));
                break;
            }
            case kAttenuation:
                SetDacAttenuation(dacChannel_, value);
                if (d.softAttenuation) Send(kAttenuationOut, GetAtten(dacChannel_));
                break;
            case kIcp:
                // Sensor power is switched through the server and not through the driver. The
                // server gets the device's place in the list and the channel counted from 0.
                if (d.icp) server_.SetIcpMode(selected_, adcChannel_ - 1, in.bits != 0 ? kIcpOn : kIcpOff);
                break;
            default:
                break;
        }
    }

    void Send(std::int32_t pin, double value) { SendValue(pin, HelpString(), static_cast<float>(value)); }

    // The k-th enabled input among the device's first ones is the k-th server channel of the device; an input that
    // is not enabled has none, and one whose state the device did not tell gets no answer.
    void SendServerChannel(const DeviceS& d) {
        // Built before the open, so its destructor closes the device on every return below.
        ClosedAfter device(d.type, d.number);
        if (adc::AdqOpen(d.type, d.number) != 0) return;
        std::int32_t enabled = 0;
        // No answer from the device sends nothing, which leaves the receiver with the former name;
        // a disabled input, in contrast, sends an empty text that clears it.
        if (adc::AdqGetInputADC(d.type, d.number, adcChannel_ - 1, &enabled) != 0) return;
        if (enabled == 0) {
            SendValue(kServerChannel, QString(), 0, jov::kind::kLabelledText);
            return;
        }
        std::int32_t k = 0;
        // Counts the enabled inputs up to and including the current one. With inputs 1, 3 and 4
        // enabled and 4 current, k is 3, and the third server channel of this device is the one
        // wanted.
        for (std::int32_t c = 0; c < adcChannel_; ++c) {
            std::int32_t on = 0;
            if (adc::AdqGetInputADC(d.type, d.number, c, &on) == 0 && on != 0) ++k;
        }
        std::int32_t seen = 0;
        for (std::int32_t i = 0; i < server_.GetChannelCount(); ++i) {
            if (server_.GetChannelDeviceType(i) != d.type || server_.GetChannelDeviceNumber(i) != d.number) continue;
            // Channels of other devices were skipped above, so the count advances on this device's
            // alone. If the server lists fewer than k of them, the loop ends and nothing is sent.
            if (++seen == k) {
                SendValue(kServerChannel, server_.GetChannelName(i) + u';', 0, jov::kind::kLabelledText);
                return;
            }
        }
    }

    void OnTimer(std::uint32_t id) override {
        if (id == kSendTimer) {
            // Stopped first, so one start of the timer gives one round of values. Both a run start
            // and the load input start it.
            KillTimer(kSendTimer);
            if (const DeviceS* d = Selected()) {
                const tv::TypedValue name = tv::TypedValue::FromText(d->name);
                SendTypedValue(kName, HelpString(), &name);
                Send(kAdcRateOut, GetFreqADC());
                Send(kDacRateOut, GetFreqDAC());
                // The count is sent as a float like the other numeric outputs, since its pin is of
                // the float kind.
                Send(kChannelCount, d->adcChannels);
            }
        } else if (id == kKeepTimer) {
            // The timer starts in OnCreate whether or not the server's control has a window, so
            // every tick has to ask first.
            if (server_.HasWindow()) server_.KeepChannelInUse(0);
        }
        CJovBasicOle::OnTimer(id);
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message == jov::message::kOpenSettings) {
            // The page receives this control as its DevicePageOwner and reaches the devices
            // through it, so the page and the pins work on the same snapshot.
            jov::devices::ShowDevicePage(QStringLiteral("Параметры устройства"), *this,
                                         {.deviceGroup = QStringLiteral("Устройство"), .wideLists = true});
            return 1;
        }
        return CJovBasicOle::WindowProc(message, wParam, lParam);
    }

    void OnClose() override {
        // The timers stop before the server is disconnected, so that no tick can use it
        // afterwards; the base closes last.
        KillTimer(kSendTimer);
        KillTimer(kKeepTimer);
        server_.Disconnect();
        CJovBasicOle::OnClose();
    }

    // The settings page.
    void ReloadDevice() override { ReloadDevices(); }
    // Stored without fitting it to the list; for an index outside it, Selected() gives null and
    // the methods that check for it do nothing or answer 0.
    void ChooseDevice(std::int32_t index) override { selected_ = index; }
    jov::devices::DevicePageContent PageContent() override {
        jov::devices::DevicePageContent c;
        // The names go in the order of list_, so the page's index and selected_ mean the same
        // device.
        for (const DeviceS& d : list_)
            c.devices.append(d.name);
        c.device = selected_;
        if (const DeviceS* d = Selected()) {
            // The lists are copied, so the page's content outlives a ReloadDevices that rebuilds
            // list_. Without a selected device these fields keep their defaults.
            c.adcRates = d->adcRates;
            c.adcRate = d->adcRate;
            c.dacRates = d->dacRates;
            c.dacRate = d->dacRate;
            c.channelCount = d->adcChannels;
            c.gains = d->gains;
            c.gainIndexes = d->gainIndexes;
        }
        return c;
    }

    std::vector<DeviceS> list_;
    tv::CDOstrel server_;
    // Counted from 1 and kept when another device is chosen. The new device may have fewer
    // channels, which is why the gain and attenuation methods check the number on every call.
    std::int32_t adcChannel_ = 1, dacChannel_ = 1;
    // The one value of this control that the project stores: a place in the list, not a device's
    // type or number, so it can mean another device when the set of connected devices changes.
    std::int32_t selected_ = 0;
};

JOV_COMPONENT(CJovDeviceCtrl, {.progId = "JOV.Device.1",
                               .name = "Устройство JOV",
                               .group = jov::Group::Device,
                               .icon = "⌁",
                               .help = "Выбирает любое устройство из найденных драйвером, устанавливает усиление и "
                                       "частоты АЦП и ЦАП, ослабление ЦАП и питание датчиков ICP"})
