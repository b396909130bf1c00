// The JOV 240 recorder device: on command it reads the device's four voltages, its temperature and whether its clock
// follows GPS, and it switches the device into recording. The device is chosen from every device that the driver
// finds, through the device menu.
#include "base/component.h"
#include "components/devices/common/device_menu.h"
#include "components/devices/common/driver_access.h"

namespace adc = tv::adc;

class CJOV_240Ctrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOV_240Ctrl>& m) {
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Device", "Порядковый номер выбранного устройства", &CJOV_240Ctrl::GetDevice,
                   &CJOV_240Ctrl::SetDevice);
    }

    std::int32_t GetDevice() const { return selected_; }
    // Stored as given; the next filling of the list clamps it.
    void SetDevice(std::int32_t device) {
        selected_ = device;
        Invalidate();
        SetModifiedFlag();
    }

private:
    enum Pin { kRead = 1, kVoltage1, kVoltage2, kVoltage3, kVoltage4, kTemperature, kRecord, kGps };
    static constexpr std::uint32_t kVersion = 0x30004;
    static constexpr std::uint32_t kFirstPins = 0x30002, kRecordPin = 0x30003, kGpsPin = 0x30004;
    static constexpr int kLastMenuCommand = 1060;
    // The GPS flag: bit 15 of the 32-bit word at this offset of the information record, sent as it stands (128).
    static constexpr std::size_t kInfoWord = 914;
    static constexpr std::uint32_t kGpsBit = 0x80;

    // Pins that a version brought exist when both the stored and the component's version reach it, so a component
    // saved by an older version keeps the pins it had.
    bool Has(std::uint32_t version) const { return LoadedVersion() >= version && DefaultVersion() >= version; }

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("JOV 240"));
        if (Has(kFirstPins)) {
            AddPin(jov::Input(kRead, jov::PinType::IN_BOOL, "Синхро", "Получить данные с устройства")
                       .At(1.0f / 3.0f)
                       .Kind(jov::kind::kInteger)
                       .Flags(true, false));
            static const char* const voltages[4] = {"Напряжение 1", "Напряжение 2", "Напряжение 3", "Напряжение 4"};
            for (int k = 1; k <= 4; ++k)
                AddPin(jov::Output(kRead + k, jov::PinType::OUT_SIGNAL, voltages[k - 1],
                                   "Уровень напряжения на устройстве")
                           .At(static_cast<float>(k) / 7.0f)
                           .Kind(jov::kind::kFloat));
            AddPin(jov::Output(kTemperature, jov::PinType::OUT_SIGNAL, "Температура", "Температура на устройстве")
                       .At(5.0f / 7.0f)
                       .Kind(jov::kind::kFloat));
        }
        if (Has(kRecordPin))
            AddPin(jov::Input(kRecord, jov::PinType::IN_BOOL, "Регистр.", "Перейти в режим регистрации")
                       .At(2.0f / 3.0f)
                       .Kind(jov::kind::kInteger)
                       .Flags(true, false));
        if (Has(kGpsPin)) {
            AddPin(jov::Output(kGps, jov::PinType::OUT_BOOL, "Синхр.", "Состояние синхронизации с GPS")
                       .At(6.0f / 7.0f)
                       .Kind(jov::kind::kInteger));
            AddPropertyManagerPin();
        }
        list_ = jov::devices::FillDeviceList(selected_);
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, kVersion);
        if (Has(0x10000)) px.Exchange(QStringLiteral("Порядковый номер выбранного устройства"), selected_, 0);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    // Shown or hidden as the run mode says; the inputs keep their last values.
    void SetRunMode(bool run) override {
        ShowForRunMode(run);
        SetRunFlag(run);
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message == jov::message::kOpenSettings) {
            list_ = jov::devices::FillDeviceList(selected_);
            const int chosen = jov::devices::ShowDeviceMenu(Handle(), list_, selected_);
            if (chosen >= jov::devices::kFirstDeviceCommand && chosen <= kLastMenuCommand)
                SetDevice(chosen - jov::devices::kFirstDeviceCommand);
            return 1;
        }
        return CJovBasicOle::WindowProc(message, wParam, lParam);
    }

    // An input that finds its device absent is not passed on to the base.
    void RefreshData(const tv::Arrival& in) override {
        bool opened = true;
        if (in.bits != 0 && in.pin == kRead) opened = ReadDeviceState();
        if (in.bits != 0 && in.pin == kRecord) opened = EnterRecorderMode();
        if (opened) CJovBasicOle::RefreshData(in);
    }

    const jov::devices::JovDevice* Selected() const {
        if (selected_ < 0 || selected_ >= static_cast<std::int32_t>(list_.size())) return nullptr;
        return &list_[static_cast<std::size_t>(selected_)];
    }

    // Only what a call delivered is sent: levels after a successful read, the GPS state after a successful query.
    bool ReadDeviceState() {
        const jov::devices::JovDevice* d = Selected();
        if (d == nullptr) return true;
        jov::devices::OpenDevice device(d->type, d->number);
        if (!device) return false;
        float levels[5] = {};
        // The levels go out with the bits the device gave, NaN included: the scheme reads NaN as "no value".
        if (adc::AdqReadUT(d->type, d->number, &levels[0], &levels[1], &levels[2], &levels[3], &levels[4]) == 0)
            for (int k = 0; k < 5; ++k)
                SendValue(kVoltage1 + k, HelpString(), levels[k]);
        adc::DeviceInfoRecord info;
        if (adc::AdqGetInfo(d->type, d->number, &info) == 0) {
            const std::uint32_t word = static_cast<std::uint32_t>(info.bytes[kInfoWord]) |
                                       static_cast<std::uint32_t>(info.bytes[kInfoWord + 1]) << 8 |
                                       static_cast<std::uint32_t>(info.bytes[kInfoWord + 2]) << 16 |
                                       static_cast<std::uint32_t>(info.bytes[kInfoWord + 3]) << 24;
            // 128, not 1, stands for synchronised, as projects have always received it.
            SendValue(kGps, HelpString(), static_cast<std::int32_t>((word >> 8) & kGpsBit), jov::kind::kInteger);
        }
        return true;
    }

    bool EnterRecorderMode() {
        const jov::devices::JovDevice* d = Selected();
        if (d == nullptr) return true;
        jov::devices::OpenDevice device(d->type, d->number);
        if (!device) return false;
        adc::AdqSetRegistratorMode(d->type, d->number);
        return true;
    }

    std::int32_t selected_ = 0;
    std::vector<jov::devices::JovDevice> list_;
};

JOV_COMPONENT(CJOV_240Ctrl, {.progId = "JOV.JOV_240.1",
                             .name = "JOV 240",
                             .group = jov::Group::Device,
                             .icon = "240",
                             .help = "Читает с регистратора JOV 240 напряжения, температуру и состояние синхронизации "
                                     "с GPS и переводит его в режим регистрации"})
