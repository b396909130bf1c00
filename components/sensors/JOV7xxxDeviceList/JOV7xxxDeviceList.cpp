// Device list: which devices of one model the device server sees, joined with the channel list that the host
// pushed. It sends the names of those devices' channels and their serial numbers, each as a list ending in ";",
// after every push of the lists and at run start.
#include "base/component.h"
#include "components/sensors/common/device_memory.h"
#include "components/sensors/common/serial_text.h"

#include <array>
#include <utility>

namespace sensors = jov::sensors;

class CJOV7xxxDeviceListCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOV7xxxDeviceListCtrl>& m) {
        using C = CJOV7xxxDeviceListCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "DeviceType",
                   "Модель устройств JOV7xxx: 7010; 7021; 7120; 7140E; 7020; 7012i; 7140S; 7052; 7060; 7060s;"
                   " 7060g; 7090; 7051; 7110; 7152; 7111; 7175; 7141; 7140R; 7153; 7060e; 7160e; 7160g; 7178;"
                   " 7151; 7190; 7190r; 7160; 7080i; 7080v; 440; 7180v; 7180i; 7121; 7112i; 7150; 7050; 7012a;"
                   " 7112a; 7061; 7177; 7160s; 7161; 7142;",
                   &C::GetDeviceType, &C::SetDeviceType);
        m.Method(jov::dispid::kApplyChannels, "applyChannels", "Применить каналы", &C::ApplyChannels);
    }

    CJOV7xxxDeviceListCtrl() {
        EnableConnectToServer();
        view_.Ensure();
    }

    QString GetDeviceType() const { return ModelOf(type_); }
    void SetDeviceType(QString text) {
        std::int32_t code = 3;
        for (const auto& [c, name] : kModels)
            if (text == QLatin1StringView(name)) {
                code = c;
                break;
            }
        const bool changed = code != type_;
        type_ = code;
        if (changed && RunFlag()) RefreshDeviceList();
        SetModifiedFlag();
    }

    // Replaces the base's comparison of the lists: every push refreshes the outputs, running or not.
    void ApplyChannels() { RefreshDeviceList(); }

private:
    enum Pin { kChannels = 1, kSerials };

    // Device type codes and their models.
    static constexpr std::array<std::pair<std::int32_t, const char*>, 44> kModels{{
        {3, "7010"},   {4, "7021"},   {5, "7120"},   {9, "7140E"},  {10, "7020"},  {11, "7012i"}, {12, "7140S"},
        {13, "7052"},  {14, "7060"},  {15, "7060s"}, {16, "7060g"}, {17, "7090"},  {18, "7051"},  {20, "7110"},
        {21, "7152"},  {22, "7111"},  {23, "7175"},  {24, "7141"},  {26, "7140R"}, {27, "7153"},  {28, "7060e"},
        {29, "7160e"}, {30, "7160g"}, {31, "7178"},  {32, "7151"},  {33, "7190"},  {34, "7190r"}, {35, "7160"},
        {36, "7080i"}, {37, "7080v"}, {38, "440"},   {39, "7180v"}, {40, "7180i"}, {41, "7121"},  {42, "7112i"},
        {44, "7150"},  {45, "7050"},  {47, "7012a"}, {48, "7112a"}, {49, "7061"},  {50, "7177"},  {51, "7160s"},
        {52, "7161"},  {53, "7142"},
    }};

    static QString ModelOf(std::int32_t code) {
        for (const auto& [c, name] : kModels)
            if (c == code) return QString::fromLatin1(name);
        return {};
    }

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Список устройств JOV7xxx"));
        AddPin(kChannels, QStringLiteral("Каналы устройств"), QStringLiteral("Каналы устройств JOV7xxx"), 1.0f,
               1.0f / 3, jov::PinSide::Right, jov::PinType::OUT_STRING, jov::kind::kText, true, false);
        AddPin(kSerials, QStringLiteral("Устройства"), QStringLiteral("Список серийных номеров устройств JOV7xxx"),
               1.0f, 2.0f / 3, jov::PinSide::Right, jov::PinType::OUT_STRING, jov::kind::kText, true, false);
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        if (RunFlag()) RefreshDeviceList();
    }

    // A device whose channels the host does not know contributes nothing, not even its serial.
    void RefreshDeviceList() {
        QString channels, serials;
        view_.Ensure();
        const auto& list = ChannelLists().newChannels;
        for (std::size_t e = 0; view_.IsOpen() && e < sensors::kDeviceCount; ++e) {
            const sensors::DeviceEntry entry = sensors::ReadDeviceEntry(view_, e);
            if (entry.type != type_) continue;
            bool listed = false;
            for (const jov::ChannelRecord& channel : list) {
                if (channel.type < 6 || channel.type > 8) continue;
                if (!sensors::IsDeviceChannel(channel.id, entry.type, entry.serial)) continue;
                channels += channel.name + u';';
                if (!std::exchange(listed, true)) serials += sensors::SerialText(entry.serial) + u';';
            }
        }
        Send(kChannels, std::move(channels));
        Send(kSerials, std::move(serials));
    }

    void Send(std::int32_t pin, QString text) {
        tv::TypedValue value = tv::TypedValue::FromText(std::move(text));
        value.SetDouble(-1.0);
        SendTypedValue(pin, CaptionText(), &value);
    }

    sensors::AreaView view_{sensors::kDeviceAreaName};
    std::int32_t type_ = 3;
};

JOV_COMPONENT(CJOV7xxxDeviceListCtrl, {.progId = "JOV.7xxxDeviceList.1",
                                       .name = "Список устройств JOV7xxx",
                                       .group = jov::Group::Sensor,
                                       .icon = "☰",
                                       .help = "Каналы и серийные номера устройств JOV7xxx одной модели"})
