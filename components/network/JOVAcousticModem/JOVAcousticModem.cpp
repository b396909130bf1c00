// The acoustic modem on the UART of an ADC/DAC device: reads and sets the two date-times that the far end keeps (its
// own clock and the surfacing time), sends the modem to sleep, restarts it and switches the device's UART. The
// exchange is byte by byte: every byte sent is answered by one, every byte of the modem's reply is sent back.
#include "base/component.h"
#include "components/devices/common/device_menu.h"
#include "components/devices/common/driver_access.h"
#include "components/network/JOVAcousticModem/modem_times.h"

namespace adc = tv::adc;
using jov::modem::TimeBytes;

namespace {

// The driver's UART, one byte at a time on a device that is open.
class UartBytes {
public:
    UartBytes(std::int32_t type, std::int32_t number) : type_(type), number_(number) {}

    // A byte goes out or arrives within this many attempts, with no pause between them.
    static constexpr int kAttempts = 70;

    bool Send(std::uint8_t byte) const {
        for (int i = 0; i < kAttempts; ++i) {
            std::int32_t count = 1;
            if (adc::AdqWriteUART(type_, number_, &byte, &count) == 0 && count >= 1) return true;
        }
        return false;
    }
    // A byte that never arrives reads as 0.
    std::uint8_t Receive(bool* arrived = nullptr) const {
        for (int i = 0; i < kAttempts; ++i) {
            std::uint8_t byte = 0;
            std::int32_t count = 1;
            if (adc::AdqReadFromUART(type_, number_, &byte, &count) == 0 && count >= 1) {
                if (arrived != nullptr) *arrived = true;
                return byte;
            }
        }
        if (arrived != nullptr) *arrived = false;
        return 0;
    }
    // One byte out and the one that answers it, which is not looked at.
    void SendAnswered(std::uint8_t byte) const {
        Send(byte);
        Receive();
    }
    // Whatever the modem still had to say is dropped.
    void Flush() const {
        std::uint8_t buffer[kFlushBytes];
        std::int32_t count = kFlushBytes;
        adc::AdqReadFromUART(type_, number_, buffer, &count);
    }

private:
    static constexpr std::int32_t kFlushBytes = 64;
    std::int32_t type_, number_;
};

}  // namespace

class CJOVAcousticModemCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVAcousticModemCtrl>& m) {
        using C = CJOVAcousticModemCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(5, "Device", "Порядковый номер выбранного устройства", &C::GetDevice, &C::SetDevice);
        m.Method(6, "EnableAU", "Включить или выключить UART устройства", &C::EnableAU);
    }

    std::int32_t GetDevice() const { return device_; }
    // Stored as given; an index outside the list leaves every operation undone.
    void SetDevice(std::int32_t device) {
        device_ = device;
        Invalidate();
        SetModifiedFlag();
    }

    void EnableAU(std::uint8_t on) {
        const jov::devices::JovDevice* d = Selected();
        if (d == nullptr) return;
        jov::devices::OpenDevice device(d->type, d->number);
        if (device) adc::AdqSwitchUART(d->type, d->number, on != 0 ? 1 : 0, 1);
    }

private:
    enum Pin { kSetAkText = 1, kSetSurfacingText, kRead, kAkText, kSurfacingText, kSet, kSleep, kReset, kStatus };
    static constexpr std::uint32_t kVersion = 0x30009;
    // The versions that brought the device setting and pins 7, 8, 9 and 6.
    static constexpr std::uint32_t kDeviceSetting = 0x30004, kSleepPin = 0x30005, kResetPin = 0x30006,
                                   kStatusPin = 0x30007, kSetPin = 0x30008;
    static constexpr int kFirstMenuCommand = 999, kLastMenuCommand = 1060;
    static constexpr std::uint32_t kStatusTimer = 1;
    // A timer asked for with period 0 runs at the system's shortest period.
    static constexpr tv::Clock::Ms kStatusPeriod = 10;
    static constexpr int kReadBytes = 12;

    // A pin that a version brought exists when both the stored and the component's version reach it, so that a
    // component saved by an older version keeps the pins it had: the older property-manager pin took the number
    // that a later pin has now.
    bool Has(std::uint32_t version) const { return LoadedVersion() >= version && DefaultVersion() >= version; }

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Акустический модем"));
        using jov::PinType;
        const auto in = [this](std::int32_t number, PinType type, const char* name, const char* text, float y) {
            AddPin(jov::Input(number, type, name, text).At(y));
        };
        in(kSetAkText, PinType::IN_STRING, "Время", "Установка времени АК", 1.0f / 7);
        in(kSetSurfacingText, PinType::IN_STRING, "Всплытие", "Установка времени всплытия", 2.0f / 7);
        in(kRead, PinType::IN_BOOL, "Синхро", "Получить данные", 3.0f / 7);
        if (Has(kSetPin)) in(kSet, PinType::IN_BOOL, "Уст. время", "Установить время", 4.0f / 7);
        if (Has(kSleepPin)) in(kSleep, PinType::IN_BOOL, "Сон", "Переключить модем в режим сна", 5.0f / 7);
        if (Has(kResetPin)) in(kReset, PinType::IN_BOOL, "Перезагр.", "Перезагрузить модем", 6.0f / 7);
        AddPin(jov::Output(kAkText, PinType::OUT_STRING, "Время", "Текущее время АК").At(0.2f));
        AddPin(jov::Output(kSurfacingText, PinType::OUT_STRING, "Всплытие", "Текущее время всплытия").At(0.4f));
        // Placed at the left edge with flag B off, unlike the other outputs, as stored schemes draw it.
        if (Has(kStatusPin))
            AddPin(jov::Output(kStatus, PinType::OUT_BOOL, "Статус", "Состояние связи с модемом")
                       .At(0, 0.6f)
                       .Kind(jov::kind::kInteger)
                       .Flags(true, false));
        AddPropertyManagerPin();
        list_ = jov::devices::FillDeviceList(device_);
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, kVersion);
        if (Has(kDeviceSetting)) px.Exchange(QStringLiteral("Устройство"), device_, 0);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    // Shown or hidden as the run mode says; while running the link status goes out at every tick.
    void SetRunMode(bool run) override {
        ShowForRunMode(run);
        SetRunFlag(run);
        if (run)
            SetTimer(kStatusTimer, kStatusPeriod);
        else
            KillTimer(kStatusTimer);
    }

    void OnTimer(std::uint32_t id) override {
        if (id == kStatusTimer) {
            SendValue(kStatus, HelpString(), status_, jov::kind::kInteger);
            return;
        }
        CJovBasicOle::OnTimer(id);
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message == jov::message::kOpenSettings) {
            list_ = jov::devices::FillDeviceList(device_);
            const int chosen = jov::devices::ShowDeviceMenu(Handle(), list_, device_);
            if (chosen >= kFirstMenuCommand && chosen <= kLastMenuCommand)
                SetDevice(chosen - jov::devices::kFirstDeviceCommand);
            return 1;
        }
        return CJovBasicOle::WindowProc(message, wParam, lParam);
    }

    void RefreshDataU(const tv::TypedArrival& in) override {
        if ((in.pin == kSetAkText || in.pin == kSetSurfacingText) && in.value != nullptr && in.value->kind == 4)
            if (const QString* text = in.value->Text()) (in.pin == kSetAkText ? akToSet_ : surfacingToSet_) = *text;
        CJovBasicOle::RefreshDataU(in);
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.bits != 0) {
            if (in.pin == kRead) ReadTimes();
            if (in.pin == kSet) SetTimes();
            if (in.pin == kSleep) SleepModem();
            if (in.pin == kReset) ResetModem();
        }
        CJovBasicOle::RefreshData(in);
    }

    // The chosen entry of the list; none for an index outside it, a negative one included.
    const jov::devices::JovDevice* Selected() const {
        if (device_ < 0 || device_ >= static_cast<std::int32_t>(list_.size())) return nullptr;
        return &list_[static_cast<std::size_t>(device_)];
    }

    void ReadTimes() {
        const jov::devices::JovDevice* d = Selected();
        if (d == nullptr) return;
        std::uint8_t bytes[kReadBytes] = {};
        bool complete = false;
        if (jov::devices::OpenDevice device(d->type, d->number); device) {
            const UartBytes uart(d->type, d->number);
            uart.Flush();
            uart.Send('R');
            if (uart.Receive() == 'R') {
                complete = true;
                for (std::uint8_t& b : bytes) {
                    bool arrived = false;
                    b = uart.Receive(&arrived);
                    complete = complete && arrived;
                    uart.Send(b);
                }
            }
        }
        // AK: second, minute, hour, a byte that is not used, day, month, year; surfacing: minute, hour, day, month,
        // year, with no seconds.
        const TimeBytes ak{bytes[6], bytes[5], bytes[4], bytes[2], bytes[1], bytes[0]};
        const TimeBytes surfacing{bytes[11], bytes[10], bytes[9], bytes[8], bytes[7], 0};
        ak_ = tv::TypedValue::FromText(jov::modem::FormatTime(ak));
        surfacing_ = tv::TypedValue::FromText(jov::modem::FormatTime(surfacing));
        // A set falls back on the surfacing time of a read that delivered it, never on the zeros of one that failed.
        if (complete) lastReadSurfacing_ = *surfacing_.Text();
        status_ = ak.year != 0 && ak.month != 0 && ak.day != 0 ? 1 : 0;
        SendTypedValue(kAkText, HelpString(), &ak_);
        SendTypedValue(kSurfacingText, HelpString(), &surfacing_);
    }

    void SetTimes() {
        const QString akText = std::exchange(akToSet_, {});
        QString surfacingText = std::exchange(surfacingToSet_, {});
        if (surfacingText.isEmpty()) surfacingText = lastReadSurfacing_;
        const std::optional<TimeBytes> surfacing = jov::modem::ParseTime(surfacingText);
        const jov::devices::JovDevice* d = Selected();
        if (!surfacing || d == nullptr) return;
        jov::devices::OpenDevice device(d->type, d->number);
        if (!device) return;
        const UartBytes uart(d->type, d->number);
        uart.Flush();
        if (const std::optional<TimeBytes> ak = jov::modem::ParseTime(akText)) {
            uart.Send('S');
            // A modem that does not answer the command takes neither time.
            if (uart.Receive() != 'S') return;
            for (std::uint8_t b :
                 {ak->minute, ak->hour, std::uint8_t{1}, ak->day, ak->month, ak->year, static_cast<std::uint8_t>('S')})
                uart.SendAnswered(b);
        }
        for (std::uint8_t b : {static_cast<std::uint8_t>('A'), surfacing->minute, surfacing->hour, surfacing->day,
                               surfacing->month, surfacing->year})
            uart.SendAnswered(b);
    }

    void SleepModem() {
        const jov::devices::JovDevice* d = Selected();
        if (d == nullptr) return;
        jov::devices::OpenDevice device(d->type, d->number);
        if (!device) return;
        const UartBytes uart(d->type, d->number);
        uart.SendAnswered('E');
        status_ = 0;
    }

    void ResetModem() {
        const jov::devices::JovDevice* d = Selected();
        if (d == nullptr) return;
        jov::devices::OpenDevice device(d->type, d->number);
        if (!device) return;
        adc::AdqResetAM(d->type, d->number);
        status_ = 0;
    }

    std::int32_t device_ = 0;
    std::vector<jov::devices::JovDevice> list_;
    QString akToSet_, surfacingToSet_;  // received on pins 1 and 2
    QString lastReadSurfacing_;
    tv::TypedValue ak_ = tv::TypedValue::FromText({}), surfacing_ = tv::TypedValue::FromText({});
    std::int32_t status_ = 0;
};

JOV_COMPONENT(CJOVAcousticModemCtrl, {.progId = "JOV.AcousticModem.1",
                                      .name = "Акустический модем",
                                      .group = jov::Group::Network,
                                      .icon = "≋",
                                      .help = "Читает и устанавливает время акустического модема и время всплытия, "
                                              "переводит модем в сон и перезагружает его через UART устройства"})
