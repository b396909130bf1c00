// Node address change: gives a device of the network a new node address and writes its channel names into it. The
// device is the one, among the devices on the interface converter of the given serial number, whose node structure
// holds the present address; a worker looks for it every 2 s, writes the names and then the new address through the
// description exchange. The state goes out as a text every 500 ms.
#include "base/component.h"
#include "components/channels/common/server_client.h"
#include "components/sensors/common/description.h"
#include "platform/files/numbers.h"
#include "platform/window/worker.h"

#include <array>
#include <atomic>
#include <mutex>

namespace sensors = jov::sensors;

class CJovChangeNodeCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovChangeNodeCtrl>& m) {
        using C = CJovChangeNodeCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "CurrNode", "Текущий адрес устройства", &C::GetNumber<kCurrent>, &C::SetNumber<kCurrent>);
        m.Property(2, "SerialNum", "Серийный номер преобразователя интерфейсов", &C::GetNumber<kConverter>,
                   &C::SetNumber<kConverter>);
        m.Property(3, "NeedNode", "Требуемый адрес устройства", &C::GetNumber<kRequired>, &C::SetNumber<kRequired>);
        m.Property(4, "ChannelName", "Имя канала 1", &C::GetName<0>, &C::SetName<0>);
        m.Property(5, "Channel2Name", "Имя канала 2", &C::GetName<1>, &C::SetName<1>);
        m.Property(6, "Channel3Name", "Имя канала 3", &C::GetName<2>, &C::SetName<2>);
        m.Property(7, "Channel4Name", "Имя канала 4", &C::GetName<3>, &C::SetName<3>);
    }

    template <std::size_t K>
    std::int32_t GetNumber() const {
        return numbers_[K];
    }
    template <std::size_t K>
    void SetNumber(std::int32_t v) {
        numbers_[K] = v;
        SetModifiedFlag();
    }
    template <std::size_t K>
    QString GetName() const {
        std::lock_guard lock(mutex_);
        return names_[K];
    }
    // A name fits its 32-byte field: at most 31 characters.
    template <std::size_t K>
    void SetName(QString name) {
        {
            std::lock_guard lock(mutex_);
            names_[K] = name.left(31);
        }
        SetModifiedFlag();
    }

private:
    enum Pin { kCurrentIn = 1, kConverterIn, kRequiredIn, kState };
    enum Number : std::size_t { kCurrent, kConverter, kRequired };
    enum State : std::int32_t { kNotFound, kFound, kChanging };
    static constexpr int kServerControlId = 1000;
    static constexpr std::uint32_t kStateTimer = 1;

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Смена адреса 7xxx"));
        AddPin(kCurrentIn, QStringLiteral("Тек. адрес"), QStringLiteral("Текущий адрес устройства"), 0, 0.25f,
               jov::PinSide::Left, jov::PinType::IN_SIGNAL, jov::kind::kFloat, false, false);
        AddPin(kConverterIn, QStringLiteral("Сер. номер"), QStringLiteral("Серийный номер преобразователя интерфейсов"),
               0, 0.5f, jov::PinSide::Left, jov::PinType::IN_SIGNAL, jov::kind::kFloat, false, false);
        AddPin(kRequiredIn, QStringLiteral("Тр. адрес"), QStringLiteral("Требуемый адрес устройства"), 0, 0.75f,
               jov::PinSide::Left, jov::PinType::IN_SIGNAL, jov::kind::kFloat, false, false);
        AddPin(kState, QStringLiteral("Тек. состояние"), QStringLiteral("Текущее состояние смены адреса"), 1.0f, 0.5f,
               jov::PinSide::Right, jov::PinType::OUT_STRING, jov::kind::kText, false, false);
        AddPropertyManagerPin();
        jov::channels::CreateServerControl(*this, server_, this, this, kServerControlId);
        worker_.Start([this](std::stop_token stop) { Run(stop); });
        SetTimer(kStateTimer, 500);
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    // The worker stops before the server control goes.
    void OnClose() override {
        KillTimer(kStateTimer);
        worker_.Stop();
        server_.Disconnect();
        CJovBasicOle::OnClose();
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin >= kCurrentIn && in.pin <= kRequiredIn)
            numbers_[static_cast<std::size_t>(in.pin - kCurrentIn)] = tv::TruncateToInt32OrZero(in.AsFloat());
        CJovBasicOle::RefreshData(in);
    }

    void OnTimer(std::uint32_t id) override {
        if (id == kStateTimer) {
            static constexpr std::array<const char*, 3> kTexts{"Устройство не найдено", "Устройство найдено",
                                                               "Адрес устройства меняется"};
            const std::int32_t s = state_;
            tv::TypedValue text =
                tv::TypedValue::FromText(s >= 0 && s < 3 ? QString::fromUtf8(kTexts[static_cast<std::size_t>(s)])
                                                         : QStringLiteral("--- --- ---"));
            text.SetDouble(-1.0);
            SendTypedValue(kState, CaptionText(), &text);
        }
        CJovBasicOle::OnTimer(id);
    }

    // True when a whole run of digits in the name has the converter's serial as its value (123 is not 1234).
    static bool NamesConverter(const QString& name, std::int32_t serial) {
        for (qsizetype i = 0; i < name.size();) {
            if (!name[i].isDigit()) {
                ++i;
                continue;
            }
            qsizetype j = i;
            while (j < name.size() && name[j].isDigit())
                ++j;
            bool ok = false;
            const qlonglong value = name.mid(i, j - i).toLongLong(&ok);
            if (ok && value == serial) return true;
            i = j;
        }
        return false;
    }

    // The device on the converter whose node structure holds the present address.
    bool FindNodeDevice(std::stop_token stop, std::int32_t current, std::int32_t converter,
                        sensors::DeviceDescription& found) {
        std::int32_t ordinal = -1;
        const std::int32_t n = server_.GetChannelCount();
        for (std::int32_t i = 0; i < n; ++i) {
            const std::int32_t type = server_.GetChannelType(i);
            if (type != 6 && type != 8) continue;
            ++ordinal;
            const QString name = server_.GetChannelNameAt(i);
            if (!name.contains(u"jov7070") || !NamesConverter(name, converter)) continue;
            if (!tv::Worker::Wait(stop, std::chrono::milliseconds(100))) return false;
            sensors::DeviceDescription d;
            const sensors::ExchangeResult result = sensors::ReadDevice(
                view_, [ordinal] { return ordinal; }, stop, d);
            if (result == sensors::ExchangeResult::Stopped) return false;
            if (result == sensors::ExchangeResult::Answered && d.node5 == current) {
                found = std::move(d);
                return true;
            }
        }
        return false;
    }

    // A write waits up to 2 s for the server, shows the change under way and lets the device settle.
    bool Write(std::stop_token stop, const sensors::DeviceDescription& d, int settleSeconds) {
        sensors::WriteDescription(view_, d, d.ordinal, d.serverWord, stop, nullptr, {.checkMs = 100, .maxChecks = 20});
        state_ = kChanging;
        return tv::Worker::Wait(stop, std::chrono::seconds(settleSeconds));
    }

    void Pass(std::stop_token stop) {
        const std::int32_t current = numbers_[kCurrent], converter = numbers_[kConverter],
                           required = numbers_[kRequired];
        if (current == 0 || required == 0 || converter == 0 || !view_.Ensure()) return;
        sensors::DeviceDescription d;
        if (!FindNodeDevice(stop, current, converter, d)) {
            state_ = kNotFound;
            return;
        }
        state_ = kFound;
        std::array<QString, 4> names;
        {
            std::lock_guard lock(mutex_);
            names = names_;
        }
        for (std::int32_t i = 0; i < d.channelCount; ++i) {
            sensors::StructureRecord* channel = d.Find(sensors::kChannelStructure, static_cast<std::size_t>(i));
            if (channel == nullptr) continue;
            channel->PutText(sensors::kChannelNameOffset, sensors::kNameField, names[i < 4 ? i : 0]);
            if (!Write(stop, d, 10)) return;
        }
        sensors::StructureRecord* node = d.Find(sensors::kNodeStructure);
        if (node == nullptr) return;
        node->Put<std::int32_t>(20, required);
        Write(stop, d, 20);
    }

    void Run(std::stop_token stop) {
        do
            Pass(stop);
        while (tv::Worker::Wait(stop, std::chrono::milliseconds(2000)));
    }

    std::array<std::atomic<std::int32_t>, 3> numbers_{};
    mutable std::mutex mutex_;  // the names
    std::array<QString, 4> names_{QStringLiteral("Канал_1"), QStringLiteral("Канал_2"), QStringLiteral("Канал_3"),
                                  QStringLiteral("Канал_4")};
    std::atomic<std::int32_t> state_ = kNotFound;
    sensors::AreaView view_{sensors::kDeviceAreaName};
    tv::CDOstrel server_;
    tv::Worker worker_;
};

JOV_COMPONENT(CJovChangeNodeCtrl, {.progId = "JOV.Jov7xxxChangeNode.1",
                                   .name = "Смена адреса Jov7xxx",
                                   .group = jov::Group::Sensor,
                                   .icon = "⇄",
                                   .help = "Меняет адрес устройства JOV7xxx на шине и записывает в него имена каналов"})
