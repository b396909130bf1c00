// The encoder: the front-end of the encoder unit, which decodes the phase A, phase B and index mark channels of an
// incremental encoder into a displacement and a speed channel of the server. The component picks the three inputs by
// name, writes the settings to the unit, can zero the count, and announces the unit's two channels once they appear.
#include "base/component.h"
#include "components/channels/common/server_client.h"
#include "components/channels/common/unit_front.h"
#include "platform/files/numbers.h"
#include "suite/clients/encoder_unit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace ch = jov::channels;

namespace {

using namespace tv::units::encoder;

// The code of a unit of measure; any other text is the last.
std::int32_t UnitCodeOf(const QString& text) {
    // Stops one short of the end, because the last text is also the answer for anything unknown
    // and needs no comparison.
    for (std::size_t i = 0; i + 1 < kUnitTexts.size(); ++i)
        if (text == QString::fromUtf16(kUnitTexts[i])) return static_cast<std::int32_t>(i);
    return static_cast<std::int32_t>(kUnitTexts.size() - 1);
}

// The first position whose name equals `name` without regard to case; none when no record has it.
std::optional<std::int32_t> PositionByNameNoCase(const std::vector<jov::ChannelRecord>& channels, const QString& name) {
    // Returns an index into the list as it stands now, so it has to be looked up again once the
    // list changes; callers turn "none" into 0.
    for (std::size_t i = 0; i < channels.size(); ++i)
        if (channels[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<std::int32_t>(i);
    return std::nullopt;
}

// The unit's parameter block: the client, then the three inputs and the settings.
class EncoderBlock final : public ch::CUnit {
public:
    // channelA, channelB and label are positions in the server's channel list, not channel ids.
    // The names beside them are what the component keeps, and the positions are worked out from
    // names when an input is taken up or run mode starts.
    std::int32_t channelA = 0;
    QString channelAName;
    std::int32_t channelB = 0;
    QString channelBName;
    std::int32_t channelBOn = 0;
    std::int32_t label = 0;
    QString labelName;
    std::int32_t labelOn = 0;
    std::int32_t units = 0;
    std::int32_t resolution = 0;
    std::int32_t displacementOn = 0, speedOn = 0, inversion = 0, levelAuto = 0;
    float lowerLevel = 0, upperLevel = 0;

    // Sends the whole block on any change, so callers set a field and need not know which
    // parameter it belongs to. While the unit is not writable nothing is sent, but the fields keep
    // their values and the write after connecting in SetRunMode delivers them.
    void WriteAll() {
        if (!Writable()) return;
        SetParam(kLabel, label);
        SetParam(kChannelBOn, channelBOn);
        SetParam(kLabelOn, labelOn);
        SetParam(kUnits, units);
        SetParam(kResolution, resolution);
        SetParam(kDisplacementOn, displacementOn);
        SetParam(kSpeedOn, speedOn);
        SetParam(kInversion, inversion);
        SetParam(kLevelAuto, levelAuto);
        SetParam(kUpperLevel, upperLevel);
        SetParam(kLowerLevel, lowerLevel);
        SetParam(kChannelA, channelA);
        SetParam(kChannelB, channelB);
    }
};

}  // namespace

// Settings arrive from scripts, pins or stored properties and end up in block_, which WriteAll
// sends to the unit. An input name takes a longer path: TakeName stores it and starts a delay,
// TakeUp turns it into a list position and writes the block, and a new phase A name also starts
// the two waits that announce the unit's output channels. SetRunMode does the same for all three
// inputs at once, without the delay.
class CJOVEncoderCtrl final : public ch::CUnitFrontCtrl {
public:
    // Callers reach these members by the numbers and names given here, so both have to stay
    // exactly as they are, spelling included.
    static void Describe(tv::Members<CJOVEncoderCtrl>& m) {
        using C = CJOVEncoderCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "channelA_name", "Имя канала фазы A", &C::GetChannelAName, &C::SetChannelAName);
        m.Property(2, "channelB_name", "Имя канала фазы Б", &C::GetChannelBName, &C::SetChannelBName);
        m.Property(3, "channelLabel_name", "Имя канала метки", &C::GetLabelName, &C::SetLabelName);
        m.Property(4, "channelB_enable", "Включение канала фазы Б", &C::GetChannelBOn, &C::SetChannelBOn);
        m.Property(5, "channelLabel_enable", "Включение канала метки", &C::GetLabelOn, &C::SetLabelOn);
        m.Property(6, "channelPath_enable", "Создавать канал перемещения", &C::GetDisplacementOn,
                   &C::SetDisplacementOn);
        m.Property(7, "channelSpeed_enable", "Создавать канал скорости", &C::GetSpeedOn, &C::SetSpeedOn);
        m.Property(8, "units", "Единица измерения перемещения: мм, см, м, градус или оборот", &C::GetUnits,
                   &C::SetUnits);
        m.Property(9, "resolution", "Разрешение: число периодов фазы A на единицу измерения (для градусов - на оборот)",
                   &C::GetResolution, &C::SetResolution);
        m.Property(10, "Level_autoSet", "Автоматический выбор порогов срабатывания", &C::GetLevelAuto,
                   &C::SetLevelAuto);
        m.Property(11, "Level_low", "Нижний порог срабатывания", &C::GetLowerLevel, &C::SetLowerLevel);
        m.Property(12, "Level_hight", "Верхний порог срабатывания", &C::GetUpperLevel, &C::SetUpperLevel);
        m.Property(13, "Invertion", "Инвертировать направление перемещения", &C::GetInversion, &C::SetInversion);
    }

    CJOVEncoderCtrl() { EnableConnectToServer(); }

    QString GetChannelAName() const { return block_.channelAName; }
    void SetChannelAName(QString name) { SetName(kChannelAPin, name); }
    QString GetChannelBName() const { return block_.channelBName; }
    void SetChannelBName(QString name) { SetName(kChannelBPin, name); }
    QString GetLabelName() const { return block_.labelName; }
    void SetLabelName(QString name) { SetName(kLabelPin, name); }

    tv::VBool GetChannelBOn() const { return AsBool(block_.channelBOn); }
    void SetChannelBOn(tv::VBool on) { SetSwitch(block_.channelBOn, on); }
    tv::VBool GetLabelOn() const { return AsBool(block_.labelOn); }
    void SetLabelOn(tv::VBool on) { SetSwitch(block_.labelOn, on); }
    tv::VBool GetDisplacementOn() const { return AsBool(block_.displacementOn); }
    void SetDisplacementOn(tv::VBool on) { SetSwitch(block_.displacementOn, on); }
    tv::VBool GetSpeedOn() const { return AsBool(block_.speedOn); }
    void SetSpeedOn(tv::VBool on) { SetSwitch(block_.speedOn, on); }
    tv::VBool GetLevelAuto() const { return AsBool(block_.levelAuto); }
    void SetLevelAuto(tv::VBool on) { SetSwitch(block_.levelAuto, on); }
    tv::VBool GetInversion() const { return AsBool(block_.inversion); }
    void SetInversion(tv::VBool on) { SetSwitch(block_.inversion, on); }

    // The clamp guards the table index, since a code restored from stored properties is not
    // checked on loading: -1 reads as the first unit and a code past the end as the last.
    QString GetUnits() const {
        const auto code = static_cast<std::size_t>(std::clamp<std::int32_t>(block_.units, 0, kUnitTexts.size() - 1));
        return QString::fromUtf16(kUnitTexts[code]);
    }
    // Writes the block even when the code stays the same, unlike the resolution, switch and level
    // setters, which write only on a change.
    void SetUnits(QString text) {
        block_.units = UnitCodeOf(text);
        block_.WriteAll();
        SetModifiedFlag();
    }
    std::int32_t GetResolution() const { return block_.resolution; }
    void SetResolution(std::int32_t resolution) {
        if (resolution != block_.resolution) {
            block_.resolution = resolution;
            block_.WriteAll();
        }
        SetModifiedFlag();
    }
    float GetLowerLevel() const { return block_.lowerLevel; }
    void SetLowerLevel(float level) { SetLevel(block_.lowerLevel, level); }
    float GetUpperLevel() const { return block_.upperLevel; }
    void SetUpperLevel(float level) { SetLevel(block_.upperLevel, level); }

private:
    // The numbers run from 1 to 8 without gaps. SlotOf maps pins 1, 2 and 4 to the three input
    // slots, so a new pin belongs at the end rather than in between.
    enum Pin {
        kChannelAPin = 1,
        kChannelBPin,
        kChannelBSwitch,
        kLabelPin,
        kLabelSwitch,
        kResetPin,
        kDisplacementPin,
        kSpeedPin,
    };
    // Timers 1 to 3 take up a new input (one per slot); 4 and 5 wait for the unit's two channels.
    enum Timer : std::uint32_t { kTakeA = 1, kTakeB, kTakeLabel, kWaitDisplacement, kWaitSpeed };
    static constexpr int kTakeDelayMs = 500;
    static constexpr int kWaitPeriodMs = 100;

    // The first channel of the last text received for each input: slot 0 for A, 1 for B, 2 for the label.
    struct Slot {
        std::int32_t id = 0;
        QString name;
    };

    static tv::VBool AsBool(std::int32_t value) { return tv::VBool::FromRaw(static_cast<std::int16_t>(value)); }

    // Asks for the list on each call instead of keeping a copy, so the timers see channels that
    // have appeared since their last tick.
    const std::vector<jov::ChannelRecord>& Channels() const { return ChannelLists().newChannels; }

    // The switches keep the 16 bits as a signed number, so true from a script is stored and written as -1.
    void SetSwitch(std::int32_t& field, tv::VBool on) {
        // Compares raw values, not truth: a switch restored as 1 and set to true by a script (-1)
        // counts as changed and is written again.
        if (on.raw != field) {
            field = on.raw;
            block_.WriteAll();
        }
        SetModifiedFlag();
    }
    // Levels are compared within a tolerance, so a float that differs only by rounding does not
    // cause another write; the component is marked modified either way.
    void SetLevel(float& field, float level) {
        if (tv::BeyondTolerance(field, level)) {
            field = level;
            block_.WriteAll();
        }
        SetModifiedFlag();
    }

    // Everything but the two phase pins falls into slot 2, so callers must pass only pin 1, 2 or
    // 4.
    static int SlotOf(std::int32_t pin) { return pin == kChannelAPin ? 0 : pin == kChannelBPin ? 1 : 2; }
    // This and Position return references into block_, so that TakeName, TakeUp and SetRunMode can
    // assign through them with one piece of code for all three inputs.
    QString& StoredName(int slot) {
        return slot == 0 ? block_.channelAName : slot == 1 ? block_.channelBName : block_.labelName;
    }
    std::int32_t& Position(int slot) {
        return slot == 0 ? block_.channelA : slot == 1 ? block_.channelB : block_.label;
    }

    // A channel text on pin 1, 2 or 4: its first name replaces the input's after a short delay.
    void TakeName(std::int32_t pin, const QString& text) {
        const int slot = SlotOf(pin);
        // Cleared before parsing, so a text without any channel leaves the slot empty while the
        // block keeps the previous name.
        slots_[static_cast<std::size_t>(slot)] = {};
        const auto parsed = ch::ParseChannelText(text, Channels());
        if (!parsed.empty()) slots_[static_cast<std::size_t>(slot)] = {parsed.front().id, parsed.front().name};
        const QString& name = slots_[static_cast<std::size_t>(slot)].name;
        // A repeated name stops here and starts no timer, so sending the same text again does not
        // cause another write to the unit.
        if (!name.isEmpty() && name != StoredName(slot)) {
            StoredName(slot) = name;
            const auto timer = static_cast<std::uint32_t>(kTakeA + slot);
            // Restarting the timer merges quick changes: names arriving at 0 and 300 ms lead to
            // one take-up, about 800 ms after the first, with the later name.
            KillTimer(timer);
            SetTimer(timer, kTakeDelayMs);
        }
    }
    void SetName(std::int32_t pin, const QString& name) {
        // The added semicolon gives a plain name the form of a channel text, as in the texts that
        // Wait sends, so properties and pins share one path.
        TakeName(pin, name + u';');
        SetModifiedFlag();
    }

    // Runs once the delay is over. A name that the server does not list leaves the position and
    // the unit untouched.
    void TakeUp(int slot) {
        const QString& name = slots_[static_cast<std::size_t>(slot)].name;
        const bool listed = std::any_of(Channels().begin(), Channels().end(),
                                        [&](const jov::ChannelRecord& c) { return c.name == name; });
        if (listed) {
            Position(slot) = PositionByNameNoCase(Channels(), name).value_or(0);
            block_.WriteAll();
        }
        // Only phase A restarts the waits, because the names of both output channels are built
        // from its name.
        if (slot == 0) RestartWaits();
    }

    // Starts both waits without looking at the switches; an output that is switched off ends its
    // own wait at the first tick. Killing first gives each timer a full new period.
    void RestartWaits() {
        for (std::uint32_t timer : {kWaitDisplacement, kWaitSpeed}) {
            KillTimer(timer);
            SetTimer(timer, kWaitPeriodMs);
        }
    }

    // Looks for the unit's channel of one output; announces it once it is listed.
    void Wait(std::uint32_t timer) {
        const bool displacement = timer == kWaitDisplacement;
        if ((displacement ? block_.displacementOn : block_.speedOn) == 0) {
            KillTimer(timer);
            return;
        }
        // The unit's channels are recognised by name alone: with phase A named "X1", the
        // displacement is looked for as "Перемещение X1". A change to either prefix here would
        // leave the wait without a match.
        const QString name =
            (displacement ? QStringLiteral("Перемещение ") : QStringLiteral("Скорость ")) + block_.channelAName;
        const auto position = PositionByNameNoCase(Channels(), name);
        const std::int32_t id = position ? Channels()[static_cast<std::size_t>(*position)].id : 0;
        // An id of 0 stands for "not there yet": the timer keeps running and the list is searched
        // again 100 ms later, with no limit on the number of tries.
        if (id == 0) return;
        // Stopped before sending, so one wait announces its channel once.
        KillTimer(timer);
        SendValue(displacement ? kDisplacementPin : kSpeedPin, name + u';', id, jov::kind::kLabelledText);
    }

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Энкодер"));
        using jov::PinSide;
        using jov::PinType;
        // The six inputs sit on the left edge at sevenths of the height, which leaves equal gaps
        // above, between and below them; the two outputs use thirds of the right edge in the same
        // way.
        const auto in = [this](std::int32_t number, PinType type, const char* name, const char* text, float y) {
            AddPin(jov::Input(number, type, name, text).At(0, y).Kind(jov::kind::kInteger).Flags(false, false));
        };
        in(kChannelAPin, PinType::IN_POLYSIGNAL, "Канал A", "Канал фазы A", 1.0f / 7);
        in(kChannelBPin, PinType::IN_POLYSIGNAL, "Канал Б", "Канал фазы Б", 2.0f / 7);
        in(kChannelBSwitch, PinType::IN_BOOL, "Канал Б", "Включение канала фазы Б", 3.0f / 7);
        in(kLabelPin, PinType::IN_POLYSIGNAL, "Метка", "Канал метки", 4.0f / 7);
        in(kLabelSwitch, PinType::IN_BOOL, "Метка", "Включение канала метки", 5.0f / 7);
        in(kResetPin, PinType::IN_BOOL, "Сброс", "Сброс в 0", 6.0f / 7);
        AddPin(jov::Output(kDisplacementPin, PinType::OUT_POLYSIGNAL, "Канал x", "Канал перемещения")
                   .At(1, 1.0f / 3)
                   .Kind(jov::kind::kInteger)
                   .Flags(true, true));
        AddPin(jov::Output(kSpeedPin, PinType::OUT_POLYSIGNAL, "Канал V", "Канал скорости")
                   .At(1, 2.0f / 3)
                   .Kind(jov::kind::kInteger)
                   .Flags(true, true));
        AddPropertyManagerPin();
        // The block gets its program name and its parent here, ahead of the Connect call in
        // SetRunMode.
        block_.SetUnitName(QString::fromLatin1(kProgramName));
        block_.SetParent(this, this);
        Setqueue(10);
    }

    // Input names and positions are not exchanged here; they come in through the pins or the name
    // properties. When either version is below 0x10000 the settings are skipped altogether, and
    // the fields keep what they hold instead of taking the defaults listed.
    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        if (LoadedVersion() >= 0x10000 && DefaultVersion() >= 0x10000) {
            const auto exchangeSwitch = [&px](const char16_t* name, std::int32_t& field, bool fallback) {
                bool on = field != 0;
                px.Exchange(QString::fromUtf16(name), on, fallback);
                // The field is touched only when its truth changes, so passing through here leaves
                // a script's -1 as it is; a switch that turns on becomes 1.
                if (on != (field != 0)) field = on ? 1 : 0;
            };
            exchangeSwitch(u"Включение канала фазы Б", block_.channelBOn, true);
            exchangeSwitch(u"Включение канала метки", block_.labelOn, true);
            px.Exchange(QStringLiteral("единица измерения"), block_.units, 0);
            px.Exchange(QStringLiteral("разрешение"), block_.resolution, 250);
            exchangeSwitch(u"Виртуальный канал перемещения", block_.displacementOn, true);
            exchangeSwitch(u"Виртуальный канал скорости", block_.speedOn, true);
            exchangeSwitch(u"Инвертировать направление перемещения", block_.inversion, false);
            exchangeSwitch(u"автопорог", block_.levelAuto, true);
            px.Exchange(QStringLiteral("нижний порог срабатывания"), block_.lowerLevel, -2000.0f);
            // The text names the stored value, so it has to keep this exact spelling for settings
            // saved under it to be found again.
            px.Exchange(QStringLiteral("верхний порог срабаотывания"), block_.upperLevel, 2000.0f);
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void RefreshData(const tv::Arrival& in) override {
        switch (in.pin) {
            case kChannelAPin:
            case kChannelBPin:
            case kLabelPin:
                TakeName(in.pin, in.label);
                break;
            case kChannelBSwitch:
                // Takes the integer as it comes and writes the block on each arrival, even when
                // the value has not changed.
                block_.channelBOn = in.AsInt();
                block_.WriteAll();
                break;
            case kLabelSwitch:
                block_.labelOn = in.AsInt();
                block_.WriteAll();
                break;
            case kResetPin:
                // Any arrival on this pin sends the reset; its value is not looked at. The reset
                // is a single parameter outside WriteAll, so ordinary setting changes do not zero
                // the count.
                block_.SetParam(kReset, 0.0);
                break;
            default:
                break;
        }
        // The base class gets every arrival as well, including those handled above.
        CJovBasicOle::RefreshData(in);
    }

    // Connect is told of both starting and stopping, and any answer but 1 ends the method with the
    // block unwritten and the waits not started.
    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        if (block_.Connect(run ? 1 : 0) != 1) return;
        // All three positions are worked out afresh, since the channel list may have changed since
        // the names came in; an input whose name is not found gets 0.
        for (int slot = 0; slot < 3; ++slot)
            Position(slot) = PositionByNameNoCase(Channels(), slots_[static_cast<std::size_t>(slot)].name).value_or(0);
        block_.WriteAll();
        block_.ShowUnitWindow(0);
        RestartWaits();
    }

    void OnTimer(std::uint32_t id) override {
        switch (id) {
            case kTakeA:
            case kTakeB:
            case kTakeLabel:
                // A take-up is meant to happen once, so its timer is killed before the work. The
                // wait timers go on ticking until Wait itself stops them.
                KillTimer(id);
                TakeUp(static_cast<int>(id - kTakeA));
                break;
            case kWaitDisplacement:
            case kWaitSpeed:
                Wait(id);
                break;
            default:
                break;
        }
        CJovBasicOle::OnTimer(id);
    }

    // All five timers are stopped before the base class closes, so that none of them fires into a
    // component that is shutting down.
    void OnClose() override {
        for (std::uint32_t timer : {kTakeA, kTakeB, kTakeLabel, kWaitDisplacement, kWaitSpeed})
            KillTimer(timer);
        CJovBasicOle::OnClose();
    }

    // Gives the base class the same block that this class fills, so both act on one unit.
    ch::CUnit& Unit() override { return block_; }

    EncoderBlock block_;
    // Indexed by slot, not by pin number; a slot holds the latest parsed input, while block_ holds
    // the last name accepted.
    std::array<Slot, 3> slots_;
};

// The progId and classId identify the component to whoever creates it, so changing either would
// cut off existing users.
JOV_COMPONENT(CJOVEncoderCtrl, {.progId = "JOV.Encoder.1",
                                .name = "Энкодер",
                                .group = jov::Group::Unit,
                                .icon = "⇄",
                                .help = "Превращает каналы фаз A, Б и метки инкрементного энкодера в каналы "
                                        "перемещения и скорости на сервере",
                                .classId = "{B9B45FBC-2569-4C6A-BA84-A8D25A70D285}"})
