// Strain gauge meter: the reading of a strain gauge bridge from a measuring channel (the bridge's output) and a
// reference channel (its excitation) through the strain-gauge unit. The unit runs from the creation of the control to
// its end; run mode only gates new channel positions and the reset command. Channel texts are resolved by name with
// timers that wait for the host to list the channel.
#include "base/component.h"
#include "components/channels/common/server_client.h"
#include "components/channels/common/unit_client.h"
#include "platform/files/cp1251.h"
#include "suite/clients/strain_gauge_unit.h"

#include <bit>

namespace {

// Drives the strain-gauge unit through unit_client_: the fields hold the settings, WriteBlock
// copies them to the unit, and readings return through OnChildEvent to pin 6. Property setters
// change a field first and then send it. A channel text takes a longer road: RefreshData puts its
// name into a slot, a timer retries BindSlot until the host lists that name, and in run mode the
// position found is written to the unit. A bound measuring channel, like a successful connect,
// then starts the short timer that announces the unit's own channel on pin 7.
constexpr std::uint32_t kMeasuringTimer = 1, kReferenceTimer = 2, kAnnounceTimer = 3;
constexpr int kNameMs = 500, kAnnounceMs = 100;
const QString kCaption = QStringLiteral("Тензометр");

using namespace tv::units::strain_gauge;

// The first listed channel with exactly this name.
std::int32_t FindChannelByName(const std::vector<jov::ChannelRecord>& channels, const QString& name) {
    // The comparison is exact, case included. BindSlot uses this search to decide whether the host
    // lists the channel yet, and -1 means that it does not.
    for (std::size_t i = 0; i < channels.size(); ++i)
        if (channels[i].name == name) return static_cast<std::int32_t>(i);
    return -1;
}

// The first listed channel with this name, compared without case.
std::int32_t ChannelIdByName(const std::vector<jov::ChannelRecord>& channels, const QString& name) {
    // The result is a position in the list, counted from 0, and not the record's id. measuring_
    // and reference_ hold such positions.
    for (std::size_t i = 0; i < channels.size(); ++i)
        if (channels[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<std::int32_t>(i);
    return -1;
}

// The part of a path after its last "\".
QString FileNameOf(const QString& path) {
    // For "C:\clb\s1.txt" the last backslash is at 6, so the text from 7 on, "s1.txt", is
    // returned. A path without a backslash comes back whole, and one that ends in a backslash
    // gives an empty name.
    const qsizetype at = path.lastIndexOf(u'\\');
    return at < 0 ? path : path.mid(at + 1);
}

}  // namespace

class CJovTenzoMeterCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovTenzoMeterCtrl>& m) {
        using C = CJovTenzoMeterCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Unit", "Единица измерения показаний", &C::GetUnit, &C::SetUnit);
        m.Property(2, "MeasureType", "Относительные или абсолютные измерения", &C::GetMeasureType, &C::SetMeasureType);
        m.Property(3, "PowerType", "Питание моста постоянным или переменным током", &C::GetPowerType, &C::SetPowerType);
        m.Property(4, "Smooth", "Сглаживание показаний, мс", &C::GetSmooth, &C::SetSmooth);
        m.Property(5, "Inversion", "Инверсия знака показаний", &C::GetInversion, &C::SetInversion);
        m.Property(6, "Mode", "Режим измерения: тензодатчик или тензорезистор", &C::GetMode, &C::SetMode);
        m.Property(7, "Sensitivity", "Чувствительность датчика, мВ/В", &C::GetSensitivity, &C::SetSensitivity);
        m.Property(8, "Limit", "Предел измерений датчика", &C::GetLimit, &C::SetLimit);
        m.Property(9, "UseClbFile", "Использовать файл калибровки", &C::GetUseClbFile, &C::SetUseClbFile);
        m.Property(10, "ClbFileName", "Файл калибровки", &C::GetClbFileName, &C::SetClbFileName);
        m.Property(11, "Value", "Число, в которое сбрасывается текущий показатель", &C::GetValue, &C::SetValue);
        m.Property(12, "Activate", "Выдача измеренных значений на выход", &C::GetActivate, &C::SetActivate);
        m.Property(13, "ZeroBalance", "Балансировка нуля моста", &C::GetZeroBalance, &C::SetZeroBalance);
    }

    CJovTenzoMeterCtrl() { EnableConnectToServer(); }

    QString GetUnit() const { return unit_; }
    void SetUnit(QString text) {
        Store([&] { unit_ = std::move(text); });
    }
    QString GetMeasureType() const {
        return relative_ ? QStringLiteral("Относительные") : QStringLiteral("Абсолютные");
    }
    void SetMeasureType(QString text) {
        // Only the exact word for absolute turns this off; an empty or unknown text counts as
        // relative.
        Store([&] { relative_ = text != u"Абсолютные"; });
    }
    QString GetPowerType() const { return ac_ ? QStringLiteral("Переменный ток") : QStringLiteral("Постоянный ток"); }
    void SetPowerType(QString text) {
        // This is a substring test, so a longer text that contains the word for direct still
        // selects DC. Everything else selects AC.
        Store([&] { ac_ = !text.contains(u"Постоянный"); });
    }
    float GetSmooth() const { return smooth_; }
    void SetSmooth(float ms) {
        Store([&] { smooth_ = ms; });
    }
    tv::VBool GetInversion() const { return tv::VBool(inversion_ != 0); }
    void SetInversion(tv::VBool on) {
        Store([&] { inversion_ = on ? 1 : 0; });
    }
    QString GetMode() const { return mode_ ? QStringLiteral("Тензодатчик") : QStringLiteral("Тензорезистор"); }
    void SetMode(QString text) {
        // Only the exact word for the strain resistor selects 0; other texts select the load cell,
        // which is also the default.
        Store([&] { mode_ = text != u"Тензорезистор"; });
    }
    float GetSensitivity() const { return sensitivity_; }
    void SetSensitivity(float v) {
        Store([&] { sensitivity_ = v; });
    }
    float GetLimit() const { return limit_; }
    void SetLimit(float v) {
        Store([&] { limit_ = v; });
    }
    tv::VBool GetUseClbFile() const { return tv::VBool(useFile_ != 0); }
    void SetUseClbFile(tv::VBool on) {
        Store([&] { useFile_ = on ? 1 : 0; });
    }
    QString GetClbFileName() const { return fileName_; }
    void SetClbFileName(QString path) {
        Store([&] { fileName_ = std::move(path); });
    }
    float GetValue() const { return resetValue_; }
    void SetValue(float v) {
        Store([&] { resetValue_ = v; });
    }
    tv::VBool GetActivate() const { return tv::VBool(activate_ != 0); }
    void SetActivate(tv::VBool on) {
        // The flag is not sent to the unit. It only decides whether OnChildEvent reads the
        // results, so the unit keeps measuring while it is 0.
        activate_ = on ? 1 : 0;
        SetModifiedFlag();
    }
    float GetZeroBalance() const { return zeroBalance_; }
    void SetZeroBalance(float v) {
        zeroBalance_ = v;
        // The balance is sent by itself because WriteBlock does not include it. Without a unit
        // window only the field changes. The unit can also replace the field later with a result
        // of kind 11.
        if (unit_client_.HasWindow()) unit_client_.SetParam(kZeroBalance, v);
        SetModifiedFlag();
    }

private:
    // Common path of the setters whose value belongs to the block. The change must run first,
    // because WriteBlock reads the fields; the other way round the unit would receive the old
    // value.
    template <class F>
    void Store(F&& change) {
        change();
        WriteBlock();
        SetModifiedFlag();
    }

    const std::vector<jov::ChannelRecord>& Channels() const { return ChannelLists().newChannels; }

    void WriteBlock() {
        // With no writable unit nothing is sent and nothing is lost: the fields keep the settings,
        // and the next successful call sends them all. OnCreate relies on this, since properties
        // may be set before the unit is connected.
        if (!unit_client_.Writable()) return;
        unit_client_.SetParam(kMeasuring, measuring_);
        unit_client_.SetParam(kReference, reference_);
        unit_client_.SetParam(kUseFile, useFile_);
        unit_client_.SetParam(kMode, mode_);
        unit_client_.SetParam(kSensitivity, sensitivity_);
        unit_client_.SetParam(kLimit, limit_);
        // The unit gets the bare file name, while fileName_ and the property keep the full path.
        // Both texts are converted to code page 1251 before they are sent.
        unit_client_.SetTextParamA(kFileName, tv::EncodeCp1251(FileNameOf(fileName_)));
        unit_client_.SetTextParamA(kUnitText, tv::EncodeCp1251(unit_));
        unit_client_.SetParam(kRelative, relative_);
        unit_client_.SetParam(kAc, ac_);
        unit_client_.SetParam(kInversion, inversion_);
        unit_client_.SetParam(kResetValue, resetValue_);
        unit_client_.SetParam(kSmooth, smooth_);
    }

    void OnCreate() override {
        SetNumberedCaption(kCaption);
        using jov::PinType;
        constexpr auto L = jov::PinSide::Left, R = jov::PinSide::Right;
        // The pin numbers are the ones that RefreshData switches on and SendValue uses, so they
        // must change together. The five inputs on the left edge sit at sixths of its height, from
        // 1/6 to 5/6.
        AddPin(1, "Канал", "Измерительный канал", 0, 1.0f / 6, L, PinType::IN_POLYSIGNAL, jov::kind::kInteger, false,
               false);
        AddPin(2, "Опора", "Опорный канал", 0, 1.0f / 3, L, PinType::IN_POLYSIGNAL, jov::kind::kInteger, false, false);
        AddPin(3, "Сброс", "Значение, в которое сбрасывается текущий показатель", 0, 0.5f, L, PinType::IN_SIGNAL,
               jov::kind::kFloat, false, false);
        AddPin(4, "Сброс", "Сброс значения", 0, 2.0f / 3, L, PinType::IN_BOOL, jov::kind::kInteger, false, false);
        AddPin(5, "Вкл/выкл", "Включение тензометра", 0, 5.0f / 6, L, PinType::IN_BOOL, jov::kind::kInteger, true,
               false);
        AddPin(6, "Число(Yn)", "Выходные значения тензометра", 1, 1.0f / 3, R, PinType::OUT_SIGNAL, jov::kind::kFloat,
               true, true);
        AddPin(7, "Канал", "ID канала", 1, 2.0f / 3, R, PinType::OUT_POLYSIGNAL, jov::kind::kInteger, true, true);
        AddPropertyManagerPin();
        unit_client_.SetUnitName(QString::fromLatin1(kProgramName));
        unit_client_.SetParent(this, this);
        if (unit_client_.Connect(1) == 1) {
            unit_client_.ShowUnitWindow(0);
            // A position at or past the list's end names no channel.
            const auto count = static_cast<std::int32_t>(Channels().size());
            // Positions may refer to a channel list that has since become shorter. With 4 channels
            // listed, 3 is kept and 4 falls back to 0. An empty list gives 0 as well. This has to
            // precede WriteBlock, or the unit would get the stale position.
            if (measuring_ >= count) measuring_ = 0;
            if (reference_ >= count) reference_ = 0;
            WriteBlock();
            SetTimer(kAnnounceTimer, kAnnounceMs);
        }
        Setqueue(10);
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        // The settings are exchanged only if both versions are at least 0x10000; otherwise the
        // fields keep the values they had. Each default below equals the initializer of its field,
        // so a new control and one loaded without a value start alike.
        if (LoadedVersion() >= 0x10000 && DefaultVersion() >= 0x10000) {
            px.Exchange(QStringLiteral("Порядковый номер канала измерений"), measuring_, 0);
            px.Exchange(QStringLiteral("Имя канала измерений"), measuringName_, QString());
            px.Exchange(QStringLiteral("Порядковый номер опорного канала"), reference_, 0);
            px.Exchange(QStringLiteral("Имя опорного канала"), referenceName_, QString());
            px.Exchange(QStringLiteral("Разрешение использования файла калибровки"), useFile_, 0);
            px.Exchange(QStringLiteral("Режим измерения по тензодатчику или тензорезистору"), mode_, 1);
            px.Exchange(QStringLiteral("Чувствительность"), sensitivity_, 1.0f);
            px.Exchange(QStringLiteral("Предел измерений"), limit_, 10.0f);
            px.Exchange(QStringLiteral("Файл калибровки"), fileName_, QString());
            px.Exchange(QStringLiteral("Единица измерения"), unit_, QString());
            px.Exchange(QStringLiteral("Относительные или абсолютные измерения"), relative_, 1);
            px.Exchange(QStringLiteral("Питание постоянным или переменным током"), ac_, 1);
            px.Exchange(QStringLiteral("Инверсия"), inversion_, 0);
            px.Exchange(QStringLiteral("Число, в которое сбрасывается текущий показатель"), resetValue_, 0.0f);
            px.Exchange(QStringLiteral("Сглаживание"), smooth_, 100.0f);
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    // A channel text: its first name waits in the slot for the host to list it.
    void OnChannelText(const QString& text, QString& slot, QString& name, std::uint32_t timer) {
        // The slot is emptied first, so a text without a channel name leaves nothing waiting from
        // the previous one. In that case the remembered name stays as it was. Of several channels
        // in the text only the first is used.
        slot.clear();
        const auto parsed = jov::channels::ParseChannelText(text, Channels());
        if (!parsed.empty()) slot = parsed.front().name;
        if (slot.isEmpty()) return;
        name = slot;
        // Restarting the timer gives the newest text a full 500 ms before its first lookup, even
        // if an earlier text was still waiting.
        KillTimer(timer);
        SetTimer(timer, kNameMs);
    }

    void RefreshData(const tv::Arrival& in) override {
        switch (in.pin) {
            case 1:
                OnChannelText(in.label, slots_[0], measuringName_, kMeasuringTimer);
                break;
            case 2:
                OnChannelText(in.label, slots_[1], referenceName_, kReferenceTimer);
                break;
            case 3:
                // The value is stored and sent to the unit with the block, but it does not reset
                // the reading by itself; that takes the command on pin 4.
                resetValue_ = in.AsFloat();
                WriteBlock();
                break;
            case 4:
                // Only the value 1 triggers a reset, and only in run mode with a writable unit. A
                // command that arrives at another time is dropped, not kept for later.
                if (RunFlag() && in.AsInt() == 1 && unit_client_.Writable()) unit_client_.SetParam(kReset, 1.0);
                break;
            case 5:
                activate_ = in.AsInt();
                break;
            default:
                break;
        }
        CJovBasicOle::RefreshData(in);
    }

    // Binds a waiting slot once the host lists its channel; true when it did.
    bool BindSlot(std::uint32_t timer, const QString& slot, std::int32_t& number) {
        // Returning with the timer still running is what makes the lookup repeat every 500 ms
        // until the channel appears.
        if (FindChannelByName(Channels(), slot) < 0) return false;
        KillTimer(timer);
        // Outside run mode the wait ends all the same, but the position and the unit stay
        // unchanged. In run mode the second search cannot return -1, because an exact match has
        // just been found and it also matches without case.
        if (RunFlag()) {
            number = ChannelIdByName(Channels(), slot);
            WriteBlock();
        }
        return true;
    }

    // The unit's channel: "Тенз. " and the measuring channel's name, with the id of the listed channel of that name.
    void AnnounceChannel() {
        // Stopping the timer here makes each announcement happen once per start.
        KillTimer(kAnnounceTimer);
        // With no measuring channel named yet, the first listed one stands in, and its name is
        // remembered from then on.
        if (measuringName_.isEmpty() && !Channels().empty()) measuringName_ = Channels().front().name;
        const QString label = QStringLiteral("Тенз. ") + measuringName_;
        // If the unit's channel is not listed, channelId_ keeps its last value, which is 0 at the
        // start, and the label is announced with that. For a measuring channel "A1" the text sent
        // is "Тенз. A1;".
        if (const auto at = jov::channels::LastPositionByName(Channels(), label)) channelId_ = Channels()[*at].id;
        SendValue(7, label + u';', channelId_, jov::kind::kInteger);
    }

    void OnTimer(std::uint32_t id) override {
        if (id == kMeasuringTimer) {
            // Only the measuring channel leads to a new announcement, because the label is built
            // from its name and not from the reference channel's.
            if (BindSlot(id, slots_[0], measuring_)) SetTimer(kAnnounceTimer, kAnnounceMs);
        } else if (id == kReferenceTimer) {
            BindSlot(id, slots_[1], reference_);
        } else if (id == kAnnounceTimer) {
            AnnounceChannel();
        }
        CJovBasicOle::OnTimer(id);
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message == jov::message::kServiceMode) {
            // The low 16 bits of wParam are read as a signed number, so 0xFFFF reaches the unit
            // window as -1.
            unit_client_.ShowUnitWindow(static_cast<std::int16_t>(wParam));
            return 0;
        }
        return CJovBasicOle::WindowProc(message, wParam, lParam);
    }

    void OnChildEvent(tv::Control& child, tv::DispId event, std::span<tv::Variant> args) override {
        // Events of other child controls and other events of the unit pass straight to the base.
        // While activate_ is 0 a result is not even read, so the zero balance is not refreshed
        // either.
        if (unit_client_.IsMine(child) && event == tv::CDUnit::kResultReady && activate_ != 0) {
            std::array<float, 1> value{};
            std::int32_t count = 0, kind = 0;
            // A return of 0 means the read succeeded. The kind then tells the results apart: 0 is
            // a reading for the output pin, and 11 is a zero balance that the property shows from
            // then on. Other kinds are ignored.
            if (unit_client_.ReadResult(count, value, kind) == 0) {
                if (kind == 0) SendValue(6, HelpString(), value[0]);
                if (kind == 11) zeroBalance_ = value[0];
            }
        }
        CJovBasicOle::OnChildEvent(child, event, args);
    }

    jov::channels::CUnit unit_client_;
    std::int32_t measuring_ = 0, reference_ = 0;
    QString measuringName_, referenceName_;
    std::int32_t useFile_ = 0, mode_ = 1;
    float sensitivity_ = 1.0f, limit_ = 10.0f;
    QString fileName_, unit_;
    std::int32_t relative_ = 1, ac_ = 1, inversion_ = 0;
    float resetValue_ = 0.0f, smooth_ = 100.0f;
    std::int32_t activate_ = 0;
    float zeroBalance_ = 0.0f;
    // Names waiting to be listed: 0 for the measuring channel, 1 for the reference channel.
    std::array<QString, 2> slots_;
    std::int32_t channelId_ = 0;
};

JOV_COMPONENT(CJovTenzoMeterCtrl, {.progId = "JOV.TenzoMeter.1",
                                   .name = "Тензометр",
                                   .group = jov::Group::Analysis,
                                   .icon = "ε",
                                   .help = "Измеряет показания тензодатчика или тензорезистора по измерительному и "
                                           "опорному каналам моста"})
