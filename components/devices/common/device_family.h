// The ADC/DAC device family: one control for the libraries that each configure one kind of device, chosen by its
// number among the devices of that type. Pins and properties set the current channel, its gain and the ADC and DAC
// rates; the outputs tell what the device really took, its serial number and the server channel of the chosen device
// channel. Every operation opens the device and closes it again. A member gives its table (FamilyMember); the meter
// member adds its own pins and commands in a subclass.
#pragma once

#include "base/component.h"
#include "components/devices/common/device_page.h"
#include "suite/clients/ostrel.h"

#include <optional>
#include <vector>

namespace jov::devices {

// What differs between the members of the family.
struct FamilyMember {
    const char* caption;          // also the default caption and the display name
    std::int32_t type;            // the driver's device type code
    const char* sheetTitle;       // of the settings sheet
    std::uint32_t version;        // the default persistence version
    bool emptyRateReadsZero;      // FreqADC and FreqDAC read 0 while their list is empty (else the read fails)
    bool serialOnStop;            // the serial number is sent after a switch to stop as well as to run
    bool pageKeepsOwnDeviceOpen;  // the page's device listing leaves the component's own device open
    double gainShare;             // how near the taken gain must come to a listed one after a set
};

class CDeviceFamilyCtrl : public CJovBasicOle, private DevicePageOwner {
public:
    template <class T>
    static void DescribeFamily(tv::Members<T>& m) {
        using C = CDeviceFamilyCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.IndexedProperty(1, "Amplify", "Коэффициент усиления канала (номер канала от 1)", &C::GetAmplify,
                          &C::SetAmplify);
        // The rates are the device's, not the project's: only the device number is kept, and opening a project
        // sets no rate in the device.
        m.Property(2, "FreqADC", "Частота дискретизации АЦП, Гц", &C::GetFreqADC, &C::SetFreqADC).Unlisted();
        m.Property(3, "FreqDAC", "Частота дискретизации ЦАП, Гц", &C::GetFreqDAC, &C::SetFreqDAC).Unlisted();
    }

    double GetAmplify(std::int32_t channel) const;
    void SetAmplify(std::int32_t channel, double value);
    double GetFreqADC() const;
    void SetFreqADC(double value);
    double GetFreqDAC() const;
    void SetFreqDAC(double value);

protected:
    explicit CDeviceFamilyCtrl(const FamilyMember& member);

    enum Pin {
        kChannel = 1,
        kGain,
        kAdcRate,
        kDacRate,
        kSerial,
        kGainOut,
        kAdcRateOut,
        kDacRateOut,
        kServerChannel,
        kReset
    };
    // The rows of the pins: pin k and k + 4 on row k, pins 9 and 10 on row 5, over `Rows()` + 1 rows.
    virtual int Rows() const { return 6; }
    // Pins of a member after the family's ten, before the property-manager pin.
    virtual void AddMemberPins() {}
    // A member's own part of a reload, with the device still open.
    virtual void OnDeviceRead() {}
    // A member's own persistent properties, after the device number.
    virtual void ExchangeMember(tv::PropExchange&) {}
    void RefreshData(const tv::Arrival& in) override;

    void ReloadDeviceSettings();
    std::int32_t Type() const { return member_.type; }
    std::int32_t Number() const { return deviceNumber_; }
    std::int32_t& LastResult() { return lastResult_; }

private:
    static constexpr std::uint32_t kSerialTimer = 1, kKeepTimer = 2;

    void OnCreate() override;
    void DoPropExchange(tv::PropExchange& px) override;
    void SetRunMode(bool run) override;
    void OnTimer(std::uint32_t id) override;
    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override;
    void OnClose() override;

    void SendServerChannel();
    static std::optional<double> RateAt(const std::vector<double>& list, std::int32_t index);
    double Rate(const std::vector<double>& list, std::int32_t index, const char* what) const;
    void SetRate(double value, bool adc);

    // The settings page.
    void ReloadDevice() override { ReloadDeviceSettings(); }
    DevicePageContent PageContent() override;
    void ChooseDevice(std::int32_t index) override { deviceNumber_ = index; }

    const FamilyMember& member_;
    std::int32_t deviceNumber_ = 0;
    std::vector<std::int32_t> gainIndexes_;
    std::int32_t adcRate_ = 0, dacRate_ = 0;
    std::int32_t channelCount_ = 0;
    std::int32_t channel_ = 1;
    std::int32_t lastResult_ = 0;
    tv::CDOstrel server_;
    std::vector<double> adcRates_, dacRates_, gains_;
};

}  // namespace jov::devices
