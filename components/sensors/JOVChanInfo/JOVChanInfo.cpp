// Channel information: the serial number of the device behind a channel. For a device of the sensor network it is
// found in the device server's table, by the channel id and the node mark "(n)" in the channel's name; for any other
// device it is the high half of the channel id.
#include "base/component.h"
#include "components/channels/common/server_client.h"
#include "components/sensors/common/device_memory.h"
#include "components/sensors/common/serial_text.h"

namespace sensors = jov::sensors;

class CJOVChanInfoCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVChanInfoCtrl>& m) {
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

    CJOVChanInfoCtrl() { EnableConnectToServer(); }

private:
    enum Pin { kChannel = 1, kSerial };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Информация об устройстве"));
        AddPin(kChannel, QStringLiteral("Канал"),
               QStringLiteral("Канал устройства, по которому требуется узнать информацию"), 0, 0.5f, jov::PinSide::Left,
               jov::PinType::IN_POLYSIGNAL, jov::kind::kLabelledText, false, false);
        AddPin(kSerial, QStringLiteral("Сер. ном."), QStringLiteral("Серийный номер устройства"), 1.0f, 0.5f,
               jov::PinSide::Right, jov::PinType::OUT_STRING, jov::kind::kText, true, true);
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    // The answer goes out on every input, also when it is the same as before.
    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kChannel) SendTypedString(Answer(in.label));
        CJovBasicOle::RefreshData(in);
    }

    QString Answer(const QString& text) const {
        const auto& list = ChannelLists().newChannels;
        const auto selection = jov::channels::ParseChannelText(text, list);
        if (selection.empty() || list.empty()) return {};
        const auto& chosen = selection.front();
        const auto record = std::find_if(list.begin(), list.end(), [&](const jov::ChannelRecord& r) {
            return r.id == chosen.id && r.name == chosen.name;
        });
        if (record == list.end()) return {};
        switch (record->type) {
            case 0:
            case 1:
            case 4:
            case 5:
                return QString::number(record->id >> 16);
            case 6:
            case 7:
            case 8:
                return FromDeviceTable(*record);
            default:
                return {};
        }
    }

    // The area is opened for the look-up alone; when several entries match, the last one answers.
    static QString FromDeviceTable(const jov::ChannelRecord& channel) {
        sensors::AreaView view(sensors::kDeviceAreaName);
        if (!view.Ensure()) return {};
        QString answer;
        for (std::size_t e = 0; e < sensors::kDeviceCount; ++e) {
            const sensors::DeviceEntry entry = sensors::ReadDeviceEntry(view, e);
            if (!sensors::IsDeviceChannel(channel.id, entry.type, entry.serial)) continue;
            if (channel.name.contains(QStringLiteral("(%1)").arg(entry.node)))
                answer = sensors::SerialText(entry.serial);
        }
        return answer;
    }
};

JOV_COMPONENT(CJOVChanInfoCtrl, {.progId = "JOV.ChanInfo.1",
                                 .name = "Информация об устройстве",
                                 .group = jov::Group::Sensor,
                                 .icon = "ⓘ",
                                 .help = "Серийный номер устройства, которому принадлежит канал"})
