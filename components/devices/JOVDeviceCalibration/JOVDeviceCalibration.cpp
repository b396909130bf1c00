// Device calibration: from the RMS value a reference voltmeter measured, the RMS value the channel measured (or the
// generator was told to give) and the DC offset, a command sets a channel's new coefficient and offset in the device;
// further commands store the calibration in the device or bring back the factory values.
#include "base/component.h"
#include "components/devices/common/device_menu.h"
#include "components/devices/common/driver_access.h"
#include "platform/files/numbers.h"

#include <algorithm>
#include <cmath>

namespace adc = tv::adc;

namespace {

// The device types that can be calibrated, and the rules some of them keep.
constexpr std::int32_t kFirstType = 14, kLastType = 19, kLastNumber = 130;
// Devices of this type and of kInvertedType keep a channel offset; for the other types Calibrate
// writes 0 as the offset.
constexpr std::int32_t kInvertedType = 15, kOtherOffsetType = 19;
constexpr std::int32_t kInvertedDacRevisions = 3;  // a type-15 DAC below this revision inverts its ratio

// One found device as ReloadCalibrationDevices read it from the driver. The rules that depend on
// type and revision are settled there and kept as flags, so Calibrate looks only at the flags and
// a new exception belongs in the reload.
struct CalibrationDevice {
    std::int32_t type = 0, number = 0;
    QString name;
    std::int32_t revision = 0;
    std::int32_t adcChannels = 0, dacChannels = 0;
    bool adc = false, dac = false;
    bool adcOffsetKept = false, dacOffsetKept = false;
    bool adcInverted = false, dacInverted = false;
};

// What one side of a calibration takes: the channel, the readings in millivolts, and the driver's calls for it.
struct Side {
    // Counted from 1, as it arrives at the pin; Calibrate subtracts 1 for the driver.
    std::int32_t channel = 1;
    // Equal readings and a zero offset are neutral: the ratio is 1 and nothing is added, so a set
    // command that comes before any reading computes the coefficient the device already holds.
    float reference = 1000, measured = 1000, offset = 0;
};

}  // namespace

// Readings arriving at the pins are only stored, in one Side per converter; a set command then
// combines them with what the selected device holds at that moment. The device is picked by its
// position in list_, which is read on loading and again at every device change, so each use of
// list_[Index()] needs a list that is not empty.
class CJOVDeviceCalibrationCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVDeviceCalibrationCtrl>& m) {
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        // The device is chosen anew in each session (menu or script); no project keeps it.
        m.Property(1, "Device", "Порядковый номер калибруемого устройства", &CJOVDeviceCalibrationCtrl::GetDevice,
                   &CJOVDeviceCalibrationCtrl::SetDevice)
            .Unlisted();
    }

    CJOVDeviceCalibrationCtrl() { EnableConnectToServer(); }

    std::int32_t GetDevice() const { return current_; }
    void SetDevice(std::int32_t device) {
        current_ = Clamped(device);
        SetModifiedFlag();
    }

private:
    // The values are the pin numbers and follow the order of the table in OnCreate, where pin k
    // takes row k - 1; a pin added to one must be added to the other at the same place.
    enum Pin {
        kAdcChannel = 1,
        kAdcReference,
        kAdcMeasured,
        kAdcOffset,
        kAdcSet,
        kDacChannel,
        kDacReference,
        kDacGenerator,
        kDacOffset,
        kDacSet,
        kSave,
        kReset
    };
    static constexpr int kLastMenuCommand = 1100, kLastMenuIndex = 100;

    // Fits a position to the list: with three devices 7 becomes 2 and -1 becomes 0. An empty list
    // makes the upper bound -1, and the outer max still gives 0.
    std::int32_t Clamped(std::int32_t device) const {
        return std::max(0, std::min(device, static_cast<std::int32_t>(list_.size()) - 1));
    }

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Калибровка устройств"));
        struct PinText {
            const char* name;
            const char* description;
            bool command;
        };
        // The description of pin 2 begins with a Latin C, that of pin 7 with a Cyrillic one, as they always have.
        static const PinText pins[12] = {
            {"Канал АЦП", "Порядковый номер канала АЦП", false},
            {"СКЗ вольт.", "CКЗ, измеренное образцовым вольтметром для канала АЦП, мВ", false},
            {"СКЗ кан.", "СКЗ калибруемого канала АЦП, мВ", false},
            {"Смещ. кан.", "Смещение постоянной составляющей канала АЦП, мВ", false},
            {"Установка", "Установка откалиброванного значения для канала АЦП", true},
            {"Канал ЦАП", "Порядковый номер канала ЦАП", false},
            {"СКЗ вольт.", "СКЗ, измеренное образцовым вольтметром для канала ЦАП, мВ", false},
            {"СКЗ кан.", "СКЗ, выставленное на генераторе, мВ", false},
            {"Смещ. кан.", "Смещение постоянной составляющей канала ЦАП, мВ", false},
            {"Установка", "Установка откалиброванного значения для канала ЦАП", true},
            {"Сохранение", "Сохранение калибровки", true},
            {"Сброс", "Сброс откалиброванных значений", true},
        };
        // Dividing by 13 spaces twelve pins evenly and leaves the same gap before the first and
        // after the last: pin 1 is at 1/13, pin 12 at 12/13.
        for (int k = 1; k <= 12; ++k) {
            const PinText& p = pins[k - 1];
            AddPin(jov::Input(k, p.command ? jov::PinType::IN_BOOL : jov::PinType::IN_SIGNAL, p.name, p.description)
                       .At(static_cast<float>(k) / 13.0f)
                       .Kind(p.command ? jov::kind::kInteger : jov::kind::kFloat)
                       .Flags(true, false));
        }
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        // Only loading queries the driver; saving the project leaves the list as it is.
        if (px.IsLoading()) ReloadCalibrationDevices();
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void OnDeviceChange(jov::ListChange, const jov::DeviceRecord&) override { ReloadCalibrationDevices(); }

    // Rebuilds the list from nothing, then fits the selection and both channels to it. The
    // selection is a position and not a type and number, so after a change it names whichever
    // device now stands there.
    void ReloadCalibrationDevices() {
        list_.clear();
        jov::devices::EnumerateDevices(
            [&](const jov::devices::FoundDevice& f) {
                CalibrationDevice d{.type = f.type, .number = f.number};
                d.name = jov::devices::DeviceText(f.type, f.number);
                // Read before the DAC part, whose inversion rule depends on it.
                adc::AdqGetRevisionDSP(f.type, f.number, &d.revision);
                std::int32_t present = 0;
                if (adc::AdqGetEnableADC(f.type, f.number, &present) == 0 && present != 0) {
                    adc::AdqGetQuantityChannelADC(f.type, f.number, &d.adcChannels);
                    d.adc = true;
                    d.adcOffsetKept = f.type == kInvertedType || f.type == kOtherOffsetType;
                    d.adcInverted = f.type == kInvertedType;
                }
                // Cleared again so that the ADC's answer cannot pass for the DAC's if the next
                // call leaves the variable alone.
                present = 0;
                if (adc::AdqGetEnableDAC(f.type, f.number, &present) == 0 && present != 0) {
                    adc::AdqGetQuantityChannelDAC(f.type, f.number, &d.dacChannels);
                    d.dac = true;
                    d.dacOffsetKept = f.type == kInvertedType || f.type == kOtherOffsetType;
                    // Unlike the ADC of the same type, which is inverted at any revision: revision
                    // 2 inverts the DAC ratio, revision 3 does not.
                    d.dacInverted = f.type == kInvertedType && d.revision < kInvertedDacRevisions;
                }
                list_.push_back(std::move(d));
            },
            kFirstType, kLastType, kLastNumber);
        // With no device there is nothing to index below; the selection and channels stay as they
        // were until a reload finds one.
        if (list_.empty()) return;
        current_ = Clamped(current_);
        // The selection must be clamped first, as Index() reads it. The inner max keeps the upper
        // bound at 1 or more, which std::clamp requires: a side with 0 channels gets channel 1.
        adc_.channel = std::clamp(adc_.channel, 1, std::max(1, list_[Index()].adcChannels));
        dac_.channel = std::clamp(dac_.channel, 1, std::max(1, list_[Index()].dacChannels));
    }
    std::size_t Index() const { return static_cast<std::size_t>(current_); }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message == jov::message::kOpenSettings) {
            ShowCalibrationDeviceMenu();
            return 1;
        }
        return CJovBasicOle::WindowProc(message, wParam, lParam);
    }

    // The list is not read again for the menu.
    void ShowCalibrationDeviceMenu() {
        if (list_.empty()) return;
        std::vector<jov::devices::JovDevice> items;
        for (const CalibrationDevice& d : list_)
            items.push_back({d.type, d.number, d.name});
        // A result outside the command range, or an index past the list, leaves the selection
        // unchanged.
        const int chosen = jov::devices::ShowDeviceMenu(Handle(), items, current_);
        const int index = chosen - jov::devices::kFirstDeviceCommand;
        if (chosen >= jov::devices::kFirstDeviceCommand && chosen <= kLastMenuCommand && index <= kLastMenuIndex &&
            index < static_cast<int>(list_.size()))
            current_ = index;
    }

    void RefreshData(const tv::Arrival& in) override {
        const float value = in.AsFloat();
        // The same arrival is read two ways: as a number for the reading pins and as raw bits for
        // the command pins, where anything but 0 is a command.
        const bool set = in.bits != 0;
        // Commands act in the scheme instance only.
        const bool acts = set && !IsOperatorInstance();
        switch (in.pin) {
            case kAdcChannel:
                SetChannel(adc_, value, true);
                break;
            case kAdcReference:
                adc_.reference = value;
                break;
            case kAdcMeasured:
                adc_.measured = value;
                break;
            case kAdcOffset:
                adc_.offset = value;
                break;
            case kAdcSet:
                // The order of the tests matters: the list must be known to hold a device before
                // Index() is used, and Calibrate relies on this check instead of making its own.
                if (acts && !list_.empty() && list_[Index()].adc) Calibrate(true);
                break;
            case kDacChannel:
                SetChannel(dac_, value, false);
                break;
            case kDacReference:
                dac_.reference = value;
                break;
            case kDacGenerator:
                dac_.measured = value;
                break;
            case kDacOffset:
                dac_.offset = value;
                break;
            case kDacSet:
                if (acts && !list_.empty() && list_[Index()].dac) Calibrate(false);
                break;
            case kSave:
                if (acts) Store(&adc::AdqSaveCalibrData);
                break;
            case kReset:
                if (acts) Store(&adc::AdqSetDefaultCalibrData);
                break;
            default:
                break;
        }
        CJovBasicOle::RefreshData(in);
    }

    // Without devices the number is kept unclamped, and the next reload that finds one fits it.
    // With four channels 0 becomes 1 and 9 becomes 4.
    void SetChannel(Side& side, float value, bool adcSide) {
        side.channel = tv::TruncateToInt32OrZero(value);
        if (list_.empty()) return;
        const CalibrationDevice& d = list_[Index()];
        side.channel = std::clamp(side.channel, 1, std::max(1, adcSide ? d.adcChannels : d.dacChannels));
    }

    // The device is closed after a successful open whatever call fails; nothing is written unless the coefficient is
    // finite and the offset finite (a zero RMS gives no ratio), nor a coefficient of 0 (a reference reading of 0, or a
    // stored coefficient of 0), which would silence the channel for good.
    void Calibrate(bool adcSide) {
        const CalibrationDevice& d = list_[Index()];
        const Side& side = adcSide ? adc_ : dac_;
        const std::int32_t c = side.channel - 1;
        jov::devices::OpenDevice device(d.type, d.number);
        if (!device) return;
        double level = 0, k = 0, o = 0;
        if ((adcSide ? adc::AdqGetJovInputGain(d.type, d.number, c, &level)
                     : adc::AdqGetAttenDAC(d.type, d.number, c, &level)) != 0)
            return;
        // The new values build on those now in the device, so the readings must have been taken
        // under that calibration. Repeating the command with the same readings applies the ratio
        // again: 1000 against 800 turns 1 into 1.25, then into 1.5625.
        if ((adcSide ? adc::AdqGetCalibrDataADC(d.type, d.number, c, &k, &o)
                     : adc::AdqGetCalibrDataDAC(d.type, d.number, c, &k, &o)) != 0)
            return;
        // A measured 0 is not caught here: it gives infinity or NaN, which ends as a coefficient
        // that is not finite or, when the ratio is inverted, possibly as 0, and the check before
        // writing refuses both.
        const float ratio = side.reference / side.measured;
        const bool inverted = adcSide ? d.adcInverted : d.dacInverted;
        // The inversion applies only when the gain or attenuation just read differs from 1. With k
        // = 2 and a ratio of 1.25 the result is 2.5 normally and 1.6 inverted.
        const double coefficient =
            tv::BeyondTolerance<double>(level, 1.0) && inverted ? k / ratio : k * static_cast<double>(ratio);
        // The reading is in millivolts and the stored offset is a thousandth of that scale: 5
        // added to a stored 0.01 gives (5 + 10) / 1000 = 0.015.
        double offset = (side.offset + 1000 * o) / 1000;
        // Done before the finiteness check, so on a device that keeps no offset a bad offset
        // reading does not block the coefficient.
        if (!(adcSide ? d.adcOffsetKept : d.dacOffsetKept)) offset = 0;
        if (!std::isfinite(coefficient) || coefficient == 0 || !std::isfinite(offset)) return;
        if (adcSide)
            adc::AdqSetCalibrDataADC(d.type, d.number, c, coefficient, offset);
        else
            adc::AdqSetCalibrDataDAC(d.type, d.number, c, coefficient, offset);
    }

    // Shared by saving and resetting, whose driver calls have the same signature; the call is made
    // only if the device opened, and it concerns the whole device, not a channel.
    void Store(std::int32_t (*call)(std::int32_t, std::int32_t)) {
        if (list_.empty()) return;
        const CalibrationDevice& d = list_[Index()];
        jov::devices::OpenDevice device(d.type, d.number);
        if (device) call(d.type, d.number);
    }

    std::vector<CalibrationDevice> list_;
    // The readings outlast a command and a change of device; a reload adjusts only the channels.
    Side adc_, dac_;
    std::int32_t current_ = 0;
};

JOV_COMPONENT(CJOVDeviceCalibrationCtrl, {.progId = "JOV.DeviceCalibration.1",
                                          .name = "Калибровка устройств",
                                          .group = jov::Group::Device,
                                          .icon = "⚖",
                                          .help = "Вычисляет и записывает в устройство коэффициент и смещение канала "
                                                  "АЦП или ЦАП по показаниям образцового вольтметра"})
