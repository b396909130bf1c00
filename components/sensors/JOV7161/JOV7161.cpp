// Three-relay module: the states of a 7161 or 7061 module's three relays, from three inputs, posted into the
// device server's command queue while the project runs: once when the module shows up, then whenever one of them
// changed. A timer on the GUI thread does it every 100 ms. A change stays pending until its command is in the
// queue, and another serial names another module, which gets all three states when it is found.
#include "base/component.h"
#include "components/sensors/common/device_memory.h"
#include "components/sensors/common/serial_text.h"

#include <array>

namespace sensors = jov::sensors;

class CJOV7161Ctrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOV7161Ctrl>& m) {
        using C = CJOV7161Ctrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "SerialNumber", "Серийный номер модуля (шестнадцатеричный)", &C::GetSerialNumber,
                   &C::SetSerialNumber);
    }

    CJOV7161Ctrl() { EnableConnectToServer(); }

    QString GetSerialNumber() const { return sensors::SerialText(serial_); }
    void SetSerialNumber(QString text) {
        const std::uint64_t serial = sensors::ParseSerialText(text);
        if (serial != serial_) seen_ = false;
        serial_ = serial;
        SetModifiedFlag();
    }

private:
    static constexpr std::uint32_t kTimer = 1;
    static constexpr std::int32_t kType7061 = 49, kType7161 = 52;

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Модуль управления реле"));
        for (std::int32_t k = 1; k <= 3; ++k)
            AddPin(k, QStringLiteral("Реле %1").arg(k), QStringLiteral("Управление состоянием реле %1").arg(k), 0,
                   static_cast<float>(k) / 4, jov::PinSide::Left, jov::PinType::IN_BOOL, jov::kind::kInteger, false,
                   false);
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    // The word is kept as it came: an integer, or a float's bits.
    void RefreshData(const tv::Arrival& in) override {
        if (in.pin >= 1 && in.pin <= 3) {
            std::uint32_t& value = relays_[static_cast<std::size_t>(in.pin - 1)];
            if (in.bits != value) {
                value = in.bits;
                changed_ = true;
            }
        }
        CJovBasicOle::RefreshData(in);
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        KillTimer(kTimer);
        view_.Close();
        if (!RunFlag()) return;
        view_.Ensure();
        seen_ = false;
        address_ = -1;
        SetTimer(kTimer, 100);
    }

    void OnClose() override {
        KillTimer(kTimer);
        view_.Close();
        CJovBasicOle::OnClose();
    }

    void OnTimer(std::uint32_t id) override {
        if (id == kTimer) Tick();
        CJovBasicOle::OnTimer(id);
    }

    // A missing area is opened again on a later tick.
    void Tick() {
        if (!view_.Ensure()) return;
        if (serial_ == 0) {
            seen_ = false;
            return;
        }
        std::int32_t entry = -1, type = 0;
        for (std::size_t e = 0; e < sensors::kDeviceCount && entry < 0; ++e) {
            const sensors::DeviceEntry device = sensors::ReadDeviceEntry(view_, e);
            if (device.serial == serial_ && (device.type == kType7061 || device.type == kType7161)) {
                entry = static_cast<std::int32_t>(e);
                type = device.type;
            }
        }
        if (entry < 0) {
            seen_ = false;
            return;
        }
        if (!seen_) {
            address_ = type == kType7061 ? -1 : 208;
            if (sensors::PostCommand(view_, entry, address_, relays_)) {
                seen_ = true;
                changed_ = false;
            }
            return;
        }
        if (changed_ && sensors::PostCommand(view_, entry, address_, relays_)) changed_ = false;
    }

    std::array<std::uint32_t, 3> relays_{};
    bool changed_ = false;
    std::uint64_t serial_ = 0;
    bool seen_ = false;
    std::int32_t address_ = -1;
    sensors::AreaView view_{sensors::kDeviceAreaName};
};

JOV_COMPONENT(CJOV7161Ctrl, {.progId = "JOV.7161.1",
                             .name = "Модуль управления реле",
                             .group = jov::Group::Sensor,
                             .icon = "⏻",
                             .help = "Переключает три реле модуля JOV7161 или JOV7061 по входам во время работы"})
