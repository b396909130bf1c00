// Tachometer: the rotation speed of a shaft (rev/min or rev/s) and its revolutions since the last reset, measured from
// a pulse channel of the server by the tachometer unit. Settings reach a running unit at once; none of them is saved
// with the project.
#include "base/component.h"
#include "components/channels/common/server_client.h"
#include "components/channels/common/unit_client.h"

#include <array>

namespace {

// Parameter numbers of the unit, used also as positions in values_. The three drive and three
// driven ratios take consecutive numbers, so kDrive1 + 1 and kDrive1 + 2 address the second and
// third; changing a number changes what the unit receives.
enum Index : std::int32_t {
    kChannel = 0,
    kReset = 2,
    kDrive1 = 3,
    kDriven1 = 6,
    kLevelFlag = 9,
    kLow = 10,
    kHigh = 11,
    kAmplify = 12,
    kRps = 13,
    kRevsChannel = 14,
    kIndexCount
};

// The parameters sent when the unit is connected. kReset is left out, so sending the block does
// not issue a reset command.
constexpr std::array kBlockOrder{0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};

class CJovTahoMeterCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovTahoMeterCtrl>& m) {
        using C = CJovTahoMeterCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "DriveParametr1", "Передаточное число ведущего звена 1", &C::Get<kDrive1>, &C::Set<kDrive1>);
        m.Property(2, "DriveParametr2", "Передаточное число ведущего звена 2", &C::Get<kDrive1 + 1>,
                   &C::Set<kDrive1 + 1>);
        m.Property(3, "DriveParametr3", "Передаточное число ведущего звена 3", &C::Get<kDrive1 + 2>,
                   &C::Set<kDrive1 + 2>);
        m.Property(4, "DrivenParametr1", "Передаточное число ведомого звена 1", &C::Get<kDriven1>, &C::Set<kDriven1>);
        m.Property(5, "DrivenParametr2", "Передаточное число ведомого звена 2", &C::Get<kDriven1 + 1>,
                   &C::Set<kDriven1 + 1>);
        m.Property(6, "DrivenParametr3", "Передаточное число ведомого звена 3", &C::Get<kDriven1 + 2>,
                   &C::Set<kDriven1 + 2>);
        m.Property(7, "AutoLevel", "Автоматический выбор уровней срабатывания", &C::GetAutoLevel, &C::SetAutoLevel);
        m.Property(8, "LowLevel", "Нижний уровень срабатывания", &C::GetLevel<kLow>, &C::SetLevel<kLow>);
        m.Property(9, "HighLevel", "Верхний уровень срабатывания", &C::GetLevel<kHigh>, &C::SetLevel<kHigh>);
        m.Property(10, "Activate", "Выдача измеренных значений на выход", &C::GetActivate, &C::SetActivate);
        m.Property(11, "RPS", "Скорость в оборотах в секунду (иначе в оборотах в минуту)", &C::Get<kRps>,
                   &C::Set<kRps>);
        m.Property(12, "VirtChanRevs", "Виртуальный канал числа оборотов", &C::Get<kRevsChannel>,
                   &C::Set<kRevsChannel>);
        m.Property(13, "Amplify", "Число импульсов датчика на оборот", &C::Get<kAmplify>, &C::Set<kAmplify>);
    }

    CJovTahoMeterCtrl() {
        EnableConnectToServer();
        // The loop relies on the driven ratios following the drive ratios directly, and sets all
        // six to 1. The other values start at 0, which means automatic levels and speed in
        // rev/min.
        for (std::int32_t i = kDrive1; i <= kDriven1 + 2; ++i)
            values_[i] = 1;
        values_[kAmplify] = 1;
    }

    template <std::int32_t I>
    std::int32_t Get() const {
        // Values are held as doubles for the unit; the integer properties convert on the way out
        // and Store takes them back in.
        return static_cast<std::int32_t>(values_[I]);
    }
    template <std::int32_t I>
    void Set(std::int32_t v) {
        Store(I, v);
    }
    template <std::int32_t I>
    float GetLevel() const {
        return static_cast<float>(values_[I]);
    }
    template <std::int32_t I>
    void SetLevel(float v) {
        Store(I, v);
    }
    // The stored flag selects the fixed levels; automatic levels are its inverse.
    tv::VBool GetAutoLevel() const { return tv::VBool(values_[kLevelFlag] == 0); }
    // The property and the stored flag are opposites: switching automatic levels on stores 0,
    // switching them off stores 1 and brings LowLevel and HighLevel into use.
    void SetAutoLevel(tv::VBool on) { Store(kLevelFlag, on ? 0 : 1); }
    std::int32_t GetActivate() const { return activate_; }
    // Unlike the other settings this one is not sent to the unit. It only decides whether
    // OnChildEvent passes results to the output pins, and pin 3 writes the same field, so the
    // latest of the two wins.
    void SetActivate(std::int32_t v) {
        activate_ = v;
        SetModifiedFlag();
    }

private:
    static constexpr std::int32_t kSpeedPin = 4, kRevsPin = 5;

    const std::vector<jov::ChannelRecord>& Channels() const { return ChannelLists().newChannels; }

    // Common path of the property setters that have a unit parameter. The value is kept even when
    // the unit cannot take it, and WriteBlock delivers it on the next successful connection.
    void Store(std::int32_t index, double v) {
        values_[index] = v;
        if (RunFlag() && unit_.Writable()) unit_.SetParam(index, v);
        SetModifiedFlag();
    }

    // Brings a newly connected unit up to date with everything set while it was stopped, including
    // the channel chosen through pin 1.
    void WriteBlock() {
        if (!unit_.Writable()) return;
        for (std::int32_t i : kBlockOrder)
            unit_.SetParam(i, values_[i]);
    }

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Тахометр"));
        using enum jov::PinSide;
        using jov::PinType;
        // The pin numbers 1, 2 and 3 are matched literally in RefreshData and must change together
        // with it.
        AddPin(1, "Канал", "Измерительный канал", 0, 0.25f, Left, PinType::IN_POLYSIGNAL, jov::kind::kInteger, false,
               false);
        AddPin(2, "Сброс", "Сброс накопленного числа оборотов в ноль", 0, 0.5f, Left, PinType::IN_BOOL,
               jov::kind::kInteger, false, false);
        AddPin(3, "Вкл/выкл", "Управление состоянием работы тахометра", 0, 0.75f, Left, PinType::IN_BOOL,
               jov::kind::kInteger, false, false);
        AddPin(kSpeedPin, "Скорость", "Измеренное значение скорости вращения, об./мин.", 1, 1.0f / 3, Right,
               PinType::OUT_SIGNAL, jov::kind::kFloat, true, true);
        AddPin(kRevsPin, "Обороты", "Количество совершенных оборотов с момента последнего сброса", 1, 2.0f / 3, Right,
               PinType::OUT_SIGNAL, jov::kind::kFloat, true, true);
        AddPropertyManagerPin();
        unit_.SetUnitName(QStringLiteral("Tachometer"));
        unit_.SetParent(this, this);
        Setqueue(15);
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        // The block is written only when Connect returns 1; on any other result the settings stay
        // in values_ for a later start.
        if (unit_.Connect(run ? 1 : 0) == 1) WriteBlock();
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == 1) {
            const auto parsed = jov::channels::ParseChannelText(in.label, Channels());
            // Only the first channel of the parsed text is used; further ones are ignored.
            if (parsed.empty()) {
                // An empty name marks that no channel is selected. OnChildEvent then holds back
                // later results, so the zeros sent here stay on the outputs.
                name_.clear();
                SendValue(kSpeedPin, HelpString(), 0.0f);
                SendValue(kRevsPin, HelpString(), 0.0f);
            } else {
                bool found = false;
                for (std::size_t i = 0; i < Channels().size(); ++i) {
                    if (Channels()[i].id != parsed.front().id) continue;
                    // The unit is given the channel's position in the server list, not its id:
                    // with ids 7, 9 and 12, choosing 9 stores 1. The search runs to the end, so of
                    // entries with equal ids the last is taken. An id that is not in the list
                    // leaves the earlier position and name in place.
                    values_[kChannel] = static_cast<double>(i);
                    name_ = Channels()[i].name;
                    found = true;
                }
                if (found && RunFlag() && unit_.Writable()) unit_.SetParam(kChannel, values_[kChannel]);
            }
        } else if (in.pin == 2) {
            // The reset is sent straight to the unit instead of through Store, so it neither
            // changes values_ nor marks the project as modified. Each nonzero arrival while
            // running sends one; a zero does nothing.
            if (RunFlag() && in.bits != 0 && unit_.Writable()) unit_.SetParam(kReset, 0.0);
        } else if (in.pin == 3) {
            // The pin works as a level: nonzero enables the outputs and zero disables them. The
            // project is not marked as modified, as it is by the Activate property.
            activate_ = static_cast<std::int32_t>(in.bits);
        }
        CJovBasicOle::RefreshData(in);
    }

    void OnChildEvent(tv::Control& child, tv::DispId event, std::span<tv::Variant> args) override {
        // Events of other child controls are passed on to the base class only.
        if (unit_.IsMine(child) && event == tv::CDUnit::kResultReady) {
            std::array<float, 1> value{};
            std::int32_t count = 0, kind = 0;
            // ReadResult stands first in the condition, so a result is taken from the unit even
            // when the output is off or no channel is selected; it is then dropped.
            if (unit_.ReadResult(count, value, kind) == 0 && activate_ != 0 && !name_.isEmpty()) {
                // Each result carries one value, and kind tells which it is: 0 for speed, 1 for
                // revolutions. Other kinds are ignored, and a result updates just its own pin.
                if (kind == 0) SendValue(kSpeedPin, HelpString(), value[0]);
                if (kind == 1) SendValue(kRevsPin, HelpString(), value[0]);
            }
        }
        CJovBasicOle::OnChildEvent(child, event, args);
    }

    jov::channels::CUnit unit_;
    // The last setting for each parameter, indexed by Index, whether or not the unit has received
    // it.
    std::array<double, kIndexCount> values_{};
    // Name of the selected channel; here it is only tested for being empty.
    QString name_;
    std::int32_t activate_ = 1;
};

}  // namespace

JOV_COMPONENT(CJovTahoMeterCtrl, {.progId = "JOV.TahoMeter.1",
                                  .name = "Тахометр",
                                  .group = jov::Group::Analysis,
                                  .icon = "об/м",
                                  .help = "Измеряет скорость вращения вала и считает его обороты по импульсному "
                                          "каналу сервера"})
