// Network device switch: switches one interface board of the network on or off through its record's wanted state
// and reports the board's present state, from a worker while the project runs. Every 31st pass, when the exchange
// block is idle, a second worker asks the device server for a read of no device, giving up after 500 checks of
// 20 ms, so a silent server never holds up the switching.
#include "base/component.h"
#include "components/sensors/common/description.h"
#include "components/sensors/common/serial_text.h"
#include "platform/window/post.h"
#include "platform/window/worker.h"

#include <atomic>

namespace sensors = jov::sensors;

class CJOV7x76Ctrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOV7x76Ctrl>& m) {
        using C = CJOV7x76Ctrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "SerialNumber", "Серийный номер интерфейсной платы (шестнадцатеричный)", &C::GetSerialNumber,
                   &C::SetSerialNumber);
        m.Property(2, "State", "Включение устройства", &C::GetState, &C::SetState);
    }

    QString GetSerialNumber() const { return sensors::SerialText(serial_); }
    void SetSerialNumber(QString text) {
        serial_ = sensors::ParseSerialText(text);
        SetModifiedFlag();
    }
    tv::VBool GetState() const { return tv::VBool::FromRaw(wanted_ ? 1 : 0); }
    void SetState(tv::VBool on) {
        wanted_ = static_cast<bool>(on);
        if (RunFlag()) pending_ = true;
        SetModifiedFlag();
    }

private:
    enum Pin { kSwitch = 1, kStatus };
    static constexpr auto kPassMs = std::chrono::milliseconds(100);
    static constexpr int kPassesPerRequest = 30;

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Управление сетевыми устройствами"));
        AddPin(kSwitch, QStringLiteral("Вкл/выкл"), QStringLiteral("Управление состоянием устройства"), 0, 0.5f,
               jov::PinSide::Left, jov::PinType::IN_BOOL, jov::kind::kInteger, false, false);
        AddPin(kStatus, QStringLiteral("Статус"), QStringLiteral("Состояние устройства"), 1, 0.5f, jov::PinSide::Right,
               jov::PinType::OUT_BOOL, jov::kind::kInteger, false, false);
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kSwitch) {
            wanted_ = in.bits != 0;
            pending_ = true;
        }
        CJovBasicOle::RefreshData(in);
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        worker_.Stop();
        keeper_.Stop();
        if (!RunFlag()) return;
        written_ = false;
        const tv::WindowHandle own = Handle();
        worker_.Start([this, own](std::stop_token stop) { Run(stop, own); });
        keeper_.Start([this](std::stop_token stop) { Keep(stop); });
    }

    void OnClose() override {
        worker_.Stop();
        keeper_.Stop();
        CJovBasicOle::OnClose();
    }

    void Run(std::stop_token stop, tv::WindowHandle own) {
        do {
            ++passes_;
            if (view_.Ensure()) Pass(own);
        } while (tv::Worker::Wait(stop, kPassMs));
    }

    // Counts the switching worker's passes, and every kPassesPerRequest of them asks for the read of no device.
    void Keep(std::stop_token stop) {
        int last = 0;
        do {
            if (passes_ - last <= kPassesPerRequest || !requests_.Ensure()) continue;
            if (requests_.LoadWord(sensors::kRequestWord) != 0) continue;
            last = passes_;
            sensors::DeviceDescription unused;
            sensors::RequestDescription(requests_, -1, stop, unused);
        } while (tv::Worker::Wait(stop, kPassMs));
    }

    void Pass(tv::WindowHandle own) {
        const std::int32_t board = sensors::FindInterfaceRecord(view_, serial_);
        if (board < 0) {
            written_ = false;  // written again as soon as the board is back
            return;
        }
        const std::size_t record =
            sensors::kInterfaceOffset + static_cast<std::size_t>(board) * sensors::kInterfaceSize;
        const std::int32_t present = view_.Load<std::int16_t>(record + sensors::kBoardPresentOffset);
        if (present != reported_) {
            reported_ = present;
            tv::PostTask(own, [this, present] { SendValue(kStatus, HelpString(), present, jov::kind::kInteger); });
        }
        if (!written_ || pending_.exchange(false)) {
            written_ = true;
            view_.Store<std::int16_t>(record + sensors::kBoardWantedOffset, wanted_ ? 1 : 0);
        }
    }

    std::atomic<std::uint64_t> serial_ = 0;
    std::atomic<bool> wanted_ = false, pending_ = false;
    // The worker's own; the reported state is kept across runs.
    bool written_ = false;
    std::int32_t reported_ = -1;
    std::atomic<int> passes_ = 0;
    sensors::AreaView view_{sensors::kDeviceAreaName};
    sensors::AreaView requests_{sensors::kDeviceAreaName};  // the keeper's own
    tv::Worker worker_, keeper_;
};

JOV_COMPONENT(CJOV7x76Ctrl, {.progId = "JOV.7x76.1",
                             .name = "Управление сетевыми устройствами",
                             .group = jov::Group::Sensor,
                             .icon = "⏼",
                             .help = "Включает и выключает интерфейсную плату сети JOV7xxx и сообщает её состояние"})
