// Channel value: the current value of one channel of a network device, named by the device's model, serial number
// and channel number, read from the measurement server by a worker at the channel's own rate (every 10 ms at the
// fastest) and sent while the project runs. A channel that the server does not know, or a read that fails, gives a
// NaN every 100 ms.
#include "base/component.h"
#include "components/channels/common/server_client.h"
#include "components/sensors/common/device_memory.h"
#include "components/sensors/common/serial_text.h"
#include "platform/window/post.h"
#include "platform/window/worker.h"

#include <array>
#include <atomic>
#include <cmath>
#include <limits>

namespace sensors = jov::sensors;

class CJov7000ChannelValueCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJov7000ChannelValueCtrl>& m) {
        using C = CJov7000ChannelValueCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "DeviceType",
                   "Модель устройства: UNKNOWN; 7070; JOVKey; 7010; 7021; 7120; 7174; 7172m; 7140; 7020; 7012;"
                   " 7140S; 7052; 7060; 7060s; 7060g; 7090; 7051; SIMPLE_UART; 7110; 7152; 7111; 7175; 7141; 7176;"
                   " 7140RMS; 7153; 7060e; 7160e; 7160g; 7178; 7151; 7190; 7190r; 7160; 7080i; 7080v; 7062; 7180v;"
                   " 7180i; 7121; 7112; 7172s;",
                   &C::GetDeviceType, &C::SetDeviceType);
        m.Property(2, "DeviceSerNum", "Серийный номер устройства (шестнадцатеричный)", &C::GetSerial, &C::SetSerial);
        m.Property(3, "NumChannel", "Номер канала устройства", &C::GetChannel, &C::SetChannel);
    }

    QString GetDeviceType() const { return QString::fromLatin1(kModels[static_cast<std::size_t>(type_)]); }
    // Two rows read "7070": the later one is taken.
    void SetDeviceType(QString text) {
        std::int32_t index = 0;
        for (std::size_t i = 0; i < kModels.size(); ++i)
            if (text == QLatin1StringView(kModels[i])) index = static_cast<std::int32_t>(i);
        type_ = index;
        Recompute();
    }
    QString GetSerial() const { return sensors::SerialText(serial_); }
    void SetSerial(QString text) {
        serial_ = sensors::ParseSerialText(text);
        Recompute();
    }
    std::int32_t GetChannel() const { return channel_; }
    void SetChannel(std::int32_t n) {
        channel_ = n;
        Recompute();
    }

private:
    enum Pin { kValue = 1 };
    static constexpr int kServerControlId = 1000;
    static constexpr auto kAbsentMs = std::chrono::milliseconds(100);

    // The model of each type index, which is the device type code of the channel id.
    static constexpr std::array<const char*, 44> kModels{
        "UNKNOWN", "7070",  "JOVKey", "7010",  "7021",    "7120",  "7174",  "7172m", "7070",        "7140", "7020",
        "7012",    "7140S", "7052",   "7060",  "7060s",   "7060g", "7090",  "7051",  "SIMPLE_UART", "7110", "7152",
        "7111",    "7175",  "7141",   "7176",  "7140RMS", "7153",  "7060e", "7160e", "7160g",       "7178", "7151",
        "7190",    "7190r", "7160",   "7080i", "7080v",   "7062",  "7180v", "7180i", "7121",        "7112", "7172s"};

    void Recompute() {
        id_ = sensors::MakeDeviceChannelId(type_, serial_, channel_);
        SetModifiedFlag();
    }

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("JOV7000 чтение канала"));
        AddPin(kValue, QStringLiteral("Значение"), QStringLiteral("Значение канала"), 1.0f, 0.5f, jov::PinSide::Right,
               jov::PinType::OUT_SIGNAL, jov::kind::kFloat, false, false);
        jov::channels::CreateServerControl(*this, server_, this, this, kServerControlId);
        AddPropertyManagerPin();
        const tv::WindowHandle own = Handle();
        worker_.Start([this, own](std::stop_token stop) { Run(stop, own); });
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void OnClose() override {
        worker_.Stop();
        server_.Disconnect();
        CJovBasicOle::OnClose();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        running_ = RunFlag();
    }

    // The value goes out on the GUI thread, labelled with the caption, and only while the project runs: a reading
    // made while it does not is not posted, so that none waits to go out stale when the run starts.
    void Post(tv::WindowHandle own, float value) {
        if (!running_) return;
        tv::PostTask(own, [this, value] {
            if (RunFlag()) SendValue(kValue, GetCaption(), value);
        });
    }

    void Run(std::stop_token stop, tv::WindowHandle own) {
        const tv::ArrayView sample = tv::ArrayView::NewFloats(1);
        constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
        std::int32_t found = -1;
        for (;;) {
            const std::int32_t id = id_;
            // Ids are unique in the server: the place where the channel was last time is looked at first, and the
            // list walked only when it no longer holds it.
            std::int32_t channelId = 0;
            if (found < 0 || server_.GetChannelId(found, channelId) != 0 || channelId != id) {
                found = -1;
                const std::int32_t n = server_.GetChannelCount();
                for (std::int32_t i = 0; i < n && found < 0; ++i)
                    if (server_.GetChannelId(i, channelId) == 0 && channelId == id) found = i;
            }
            auto pause = kAbsentMs;
            if (found < 0) {
                Post(own, kNaN);
            } else {
                const float f = server_.GetChannelFrequency(found);
                const double period = 1000.0 / f;
                pause = std::chrono::milliseconds(
                    std::isfinite(period) && period >= 10 ? static_cast<std::int64_t>(period) : 10);
                const double t = server_.GetChannelTime(found);
                const bool read = server_.GetData(found, 0, t, 1, sample) == 0;
                Post(own, read ? sample.Floats()[0] : kNaN);
                if (!read) pause = kAbsentMs;
            }
            if (!tv::Worker::Wait(stop, pause)) return;
        }
    }

    std::atomic<std::int32_t> type_ = 0, channel_ = 0, id_ = 0;
    std::atomic<bool> running_ = false;
    std::atomic<std::uint64_t> serial_ = 0;
    tv::CDOstrel server_;
    tv::Worker worker_;
};

JOV_COMPONENT(CJov7000ChannelValueCtrl, {.progId = "JOV.Jov7000ChannelValue.1",
                                         .name = "JOV7000 значение канала",
                                         .group = jov::Group::Sensor,
                                         .icon = "⌁",
                                         .help = "Текущее значение канала устройства JOV7xxx по его модели, "
                                                 "серийному номеру и номеру канала"})
