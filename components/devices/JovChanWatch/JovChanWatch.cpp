// The change watch: while the project runs it lists the connected devices and the server's channels by kind, and
// announces each channel or device that comes or goes.
#include "base/component.h"
#include "components/devices/common/device_menu.h"

#include <array>

namespace {

// The model names of the driver's device types 0 to 19.
constexpr std::array<const char*, 20> kDeviceTypeNames = {
    "JOV 001", "JOV 002", "JOV 003", "JOV 004", "JOV 005",   "JOV 006",   "JOV 007", "JOV 008", "JOV 009", "JOV 010",
    "JOV 210", "JOV 011", "JOV 110", "JOV 012", "JOV 0did4", "JOV 0zir2", "JOV 220", "JOV 230", "JOV 013", "JOV 240"};

// The range check comes before the cast to size_t, which would turn a negative type into a huge
// index. Type 12 gives "JOV 110"; types -1 and 20 give the text for an unknown device.
QString DeviceTypeName(std::int32_t type) {
    if (type < 0 || type >= static_cast<std::int32_t>(kDeviceTypeNames.size()))
        return QStringLiteral("Неизвестное устройство");
    return QString::fromUtf8(kDeviceTypeNames[static_cast<std::size_t>(type)]);
}

}  // namespace

// Two paths lead to the outputs. A change of run mode or a call of applyChannels sends the
// complete lists, and OnChannelChange and OnDeviceChange send single messages on the info pin.
// Everything is sent during a run and nothing outside it, because each path tests RunFlag(). The
// four flags choose which changes are announced and have no effect on the lists.
class CJovChanWatchCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovChanWatchCtrl>& m) {
        using C = CJovChanWatchCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "ADCChannels", "Реакция на реальный канал", &C::GetAdc, &C::SetAdc);
        m.Property(2, "DACChannels", "Реакция на ЦАП", &C::GetDac, &C::SetDac);
        m.Property(3, "VirtualChannels", "Реакция на виртуальный канал", &C::GetVirtual, &C::SetVirtual);
        m.Property(4, "Devices", "Реакция на устройства", &C::GetDevices, &C::SetDevices);
        m.Method(jov::dispid::kApplyChannels, "applyChannels", "Применить каналы", &C::ApplyChannels);
    }

    tv::VBool GetAdc() const { return Flag(adc_); }
    void SetAdc(tv::VBool v) { Store(adc_, v); }
    tv::VBool GetDac() const { return Flag(dac_); }
    void SetDac(tv::VBool v) { Store(dac_, v); }
    tv::VBool GetVirtual() const { return Flag(virtual_); }
    void SetVirtual(tv::VBool v) { Store(virtual_, v); }
    tv::VBool GetDevices() const { return Flag(devices_); }
    void SetDevices(tv::VBool v) { Store(devices_, v); }

    // The host's new channel list: the comparison in a second, the lists at once.
    void ApplyChannels() {
        applyChannels();
        // Both calls return without sending when the project is not running.
        SendDeviceList();
        SendChannelLists();
    }

    CJovChanWatchCtrl() { EnableConnectToServer(); }

private:
    // The ids run from 1 to 12 without gaps. OnCreate depends on this when it takes the texts of
    // pin k from names[k - 1], so a new pin needs its row there at the same place.
    enum Pin {
        kInfo = 1,
        kDeviceList,
        kAdcList,
        kDacList,
        kVirtualList,
        kGeneratorList,
        kSwitchedOffList,
        kDisconnectedAdcList,
        kSensorList,
        kDisconnectedSensorList,
        kFastList,
        kAllChannels
    };
    // Channel types and the pins that list them; type 3 is listed only among all channels.
    static constexpr std::int32_t kAdcType = 0, kDacType = 1, kVirtualType = 2, kLastType = 8;
    // Indexed by channel type. Since pin ids begin at 1, a 0 can mean that the type has no list
    // pin: type 4 gives kSwitchedOffList, type 3 gives 0 and sendType skips it.
    static constexpr std::array<std::int32_t, kLastType + 1> kListPin = {kAdcList,         kDacList,
                                                                         kVirtualList,     0,
                                                                         kSwitchedOffList, kDisconnectedAdcList,
                                                                         kSensorList,      kDisconnectedSensorList,
                                                                         kFastList};

    // A flag holds what was put (TRUE is -1 from automation, 1 from the stored properties).
    static tv::VBool Flag(std::int16_t f) { return tv::VBool::FromRaw(f); }
    // The raw number is kept, so a caller reads back the same TRUE it put, -1 or 1. The tests
    // elsewhere compare with 0 for that reason and not with a particular TRUE.
    void Store(std::int16_t& field, tv::VBool v) {
        field = v.raw;
        SetModifiedFlag();
    }

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Фиксация изменений"));
        static const char* const names[12][2] = {
            {"Инфо", "Информация о каналах"},
            {"Устройства", "Текущий список устройств"},
            {"Кан. АЦП", "Текущий список включенных каналов АЦП"},
            {"Кан. ЦАП", "Текущий список включенных каналов ЦАП"},
            {"Вирт. кан.", "Текущий список включенных виртуальных каналов"},
            {"Дост. ЦАП", "Текущий список доступных каналов ЦАП"},
            {"Неакт. Кан", "Список отключенных каналов АЦП"},
            {"Откл. АЦП", "Канал отключенного АЦП"},
            {"Инт. Датч.", "Интелектуальный датчик"},
            {"Откл. ИД", "Откл. интелектуальный датчик"},
            {"Быст. кан.", "Быстрый канал"},
            {"Все каналы", "Полный список каналов по порядку присутствующих на сервере"},
        };
        // The twelve pins divide the side into thirteenths: pin 1 sits at 1/13 and pin 12 at
        // 12/13, which leaves equal margins at both ends.
        for (int k = 1; k <= 12; ++k)
            AddPin(jov::Output(k, jov::PinType::OUT_STRING, names[k - 1][0], names[k - 1][1])
                       .At(static_cast<float>(k) / 13.0f)
                       .Kind(jov::kind::kText));
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        // The project stores a plain boolean, with true as the default. The field is written back
        // on loading alone; without that test a save would turn a -1 put by automation into 1.
        auto exchange = [&](const char* name, std::int16_t& field) {
            bool on = field != 0;
            px.Exchange(QString::fromUtf8(name), on, true);
            if (px.IsLoading()) field = on ? 1 : 0;
        };
        if (LoadedVersion() >= 0x10000 && DefaultVersion() >= 0x10000) {
            exchange("Реакция на реальный канал", adc_);
            exchange("Реакция на виртуальный канал", virtual_);
            exchange("Реакция на ЦАП", dac_);
        }
        // The device flag came with a later version than the other three. For a project stored
        // below 0x30000 it is not exchanged and keeps its initial -1, so devices are announced.
        if (LoadedVersion() >= 0x30000 && DefaultVersion() >= 0x30000) exchange("Реакция на устройства", devices_);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void SetRunMode(bool run) override {
        // The base call goes first because both senders test RunFlag(), which must already hold
        // the new mode.
        CJovBasicOle::SetRunMode(run);
        SendDeviceList();
        SendChannelLists();
    }

    void Send(std::int32_t pin, const QString& text) {
        const tv::TypedValue value = tv::TypedValue::FromText(text);
        SendTypedValue(pin, HelpString(), &value);
    }

    void SendDeviceList() {
        if (!RunFlag()) return;
        QString text;
        // FillDeviceList wants a selection to work on; this control has none, so a throwaway
        // variable serves.
        std::int32_t selection = 0;
        for (const jov::devices::JovDevice& d : jov::devices::FillDeviceList(selection))
            text += d.text + u';';
        Send(kDeviceList, text);
    }

    // One pass over the channels fills the text of each type and the full list together, so all of
    // them keep the server's order and describe the same moment.
    void SendChannelLists() {
        if (!RunFlag()) return;
        std::array<QString, kLastType + 1> byType;
        QString all;
        for (const jov::ChannelRecord& c : ChannelLists().newChannels) {
            // The test protects the array index. A channel of type 9 or of a negative type still
            // appears in the full list below.
            if (c.type >= 0 && c.type <= kLastType) byType[static_cast<std::size_t>(c.type)] += c.name + u';';
            all += c.name + u';';
        }
        std::int32_t generators = 0;
        // The count starts at 0, so if nobody answers the event the loop does not run and the
        // generator list goes out empty. An answer of 2 gives "Generator 1;Generator 2;".
        tv::Fire(*this, jov::event::kGetMaxQuanDac, tv::Out(generators));
        QString generatorText;
        for (std::int32_t n = 1; n <= generators; ++n)
            generatorText += QStringLiteral("Generator %1;").arg(n);
        // In pin order: the real, DAC and virtual lists, the generators, the lists of types 4 to 8, all channels.
        auto sendType = [&](std::int32_t type) {
            if (kListPin[static_cast<std::size_t>(type)] != 0)
                Send(kListPin[static_cast<std::size_t>(type)], byType[static_cast<std::size_t>(type)]);
        };
        // The types are sent in two loops so that the generator list falls between types 2 and 3,
        // which keeps the order of the pins.
        for (std::int32_t type = 0; type <= kVirtualType; ++type)
            sendType(type);
        Send(kGeneratorList, generatorText);
        for (std::int32_t type = kVirtualType + 1; type <= kLastType; ++type)
            sendType(type);
        Send(kAllChannels, all);
    }

    void OnChannelChange(jov::ListChange change, const jov::ChannelRecord& c) override {
        if (!RunFlag()) return;
        // A channel of type 3 or higher is not announced, whatever the flags say; its coming and
        // going shows in the lists.
        const bool watched = (c.type == kAdcType && adc_ != 0) || (c.type == kDacType && dac_ != 0) ||
                             (c.type == kVirtualType && virtual_ != 0);
        if (!watched) return;
        Send(kInfo, c.name + (change == jov::ListChange::Added ? QStringLiteral(" - подключен")
                                                               : QStringLiteral(" - отключен")));
    }

    void OnDeviceChange(jov::ListChange change, const jov::DeviceRecord& d) override {
        if (!RunFlag() || devices_ == 0) return;
        // The whole sentence is chosen, not just its ending, and both forms take the same two
        // arguments. An added device of type 12 with 3 in idHighWord reads "Устройство JOV 110 №3
        // подключено".
        const QString form = change == jov::ListChange::Added ? QStringLiteral("Устройство %1 №%2 подключено")
                                                              : QStringLiteral("Устройство %1 №%2 отключено");
        Send(kInfo, form.arg(DeviceTypeName(d.type)).arg(d.idHighWord));
    }

    // All four start as the automation TRUE, so a newly placed component announces every kind it
    // can watch.
    std::int16_t adc_ = -1, dac_ = -1, virtual_ = -1, devices_ = -1;
};

JOV_COMPONENT(CJovChanWatchCtrl, {.progId = "JOV.ChanWatch.1",
                                  .name = "Фиксация изменений",
                                  .group = jov::Group::Device,
                                  .icon = "Δ",
                                  .help = "Во время работы проекта перечисляет устройства и каналы сервера по видам и "
                                          "сообщает о каждом подключённом и отключённом канале и устройстве"})
