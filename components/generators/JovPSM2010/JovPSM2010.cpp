// The power supply's front-end: takes a voltage limit, a current limit and an on/off switch from its pins, writes them
// to the power-supply unit, and sends the voltage and current that the device measures.
#include "components/generators/common/device_front.h"

#include <array>
#include <cmath>

namespace ch = jov::channels;

namespace {

// The unit's parameter block: the client, the four settings and a changed flag for each.
class PowerSupplyBlock final : public ch::CUnit {
public:
    // Two numberings that must not be mixed: Index is the parameter number in the unit, Setting is
    // the position in the changed array. The status poll, for example, is 13 in the first and 3 in
    // the second.
    enum Index : std::int32_t { kVoltageLimit = 0, kCurrentLimit = 1, kOutputOn = 2, kStatusPoll = 13 };
    enum Setting : std::size_t { kVoltage = 0, kCurrent, kOutput, kPoll };

    float voltageLimit = 0;
    float currentLimit = 0;
    std::int32_t outputOn = 0;
    std::int32_t statusPoll = 1;
    // All flags start set, so the first write that gets through carries every setting.
    std::array<bool, 4> changed{true, true, true, true};

    void MarkAll() { changed.fill(true); }

    // The flagged settings, each written once and its flag cleared.
    void WriteChanged() {
        // Returns before any flag is cleared, so a setting changed while the unit is not writable
        // stays pending until a later call.
        if (!Writable()) return;
        // The rows must stand in the order of Setting, since the loop uses one position for both
        // arrays. If only the current limit is flagged, i = 1 sends currentLimit to parameter 1
        // and the other three rows are skipped.
        const std::array<std::pair<std::int32_t, double>, 4> values = {
            {{kVoltageLimit, voltageLimit},
             {kCurrentLimit, currentLimit},
             {kOutputOn, static_cast<double>(outputOn)},
             {kStatusPoll, static_cast<double>(statusPoll)}}};
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (!changed[i]) continue;
            SetParam(values[i].first, values[i].second);
            changed[i] = false;
        }
    }
};

// A value on a signal pin, whatever kind it came as.
float NumberOf(const tv::Arrival& in) {
    // The kind of the arrival decides how it is read, so an integer 12 becomes 12.0f through AsInt
    // and is not read as a float.
    return jov::kind::IsFloat(in.kind) ? in.AsFloat() : static_cast<float>(in.AsInt());
}

}  // namespace

// Settings travel from RefreshData or SetSurvey into the block's fields and from there to the
// unit; measured values come back through the span from ResultArea, which the base class uses with
// the two output pins named in the constructor.
class CJovPSM2010Ctrl final : public jov::generators::CDeviceFrontCtrl {
public:
    static void Describe(tv::Members<CJovPSM2010Ctrl>& m) {
        using C = CJovPSM2010Ctrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Survey", "Периодический опрос статуса прибора", &C::GetSurvey, &C::SetSurvey);
    }

    CJovPSM2010Ctrl()
        : CDeviceFrontCtrl({.caption = "Источник питания PSM-2010",
                            .unitName = "PowerSupply",
                            .outputs = {kVoltagePin, kCurrentPin}}) {}

    // Reduces whatever is stored to 1 or 0: a stored -1 reads back as 1.
    tv::VBool GetSurvey() const { return tv::VBool::FromRaw(block_.statusPoll != 0 ? 1 : 0); }
    // Written at once; its changed flag stays as it was.
    void SetSurvey(tv::VBool on) {
        // The raw value is kept and later written unchanged, not reduced to 1 or 0.
        block_.statusPoll = on.raw;
        // While stopped the value is only stored; the next successful start sends it, because
        // OnStarted flags all four settings.
        if (RunFlag() && block_.Writable()) block_.SetParam(PowerSupplyBlock::kStatusPoll, block_.statusPoll);
        SetModifiedFlag();
    }

private:
    // The three inputs must stay first and consecutive: RefreshData recognises them by the range
    // from kVoltageLimitPin to kSwitchPin.
    enum Pin { kVoltageLimitPin = 1, kCurrentLimitPin, kSwitchPin, kVoltagePin, kCurrentPin };

    ch::CUnit& Unit() override { return block_; }
    std::span<float> ResultArea() override { return result_; }

    void AddPins() override {
        using jov::PinType;
        AddPin(jov::Input(kVoltageLimitPin, PinType::IN_SIGNAL, "U", "Ограничение по напряжению канала")
                   .At(0, 0.25f)
                   .Kind(jov::kind::kFloat)
                   .Flags(false, false));
        AddPin(jov::Input(kCurrentLimitPin, PinType::IN_SIGNAL, "I", "Ограничение по току канала")
                   .At(0, 0.5f)
                   .Kind(jov::kind::kFloat)
                   .Flags(false, false));
        AddPin(jov::Input(kSwitchPin, PinType::IN_BOOL, "Вкл/выкл", "Включение")
                   .At(0, 0.75f)
                   .Kind(jov::kind::kInteger)
                   .Flags(true, false));
        AddPin(jov::Output(kVoltagePin, PinType::OUT_SIGNAL, "Напр.", "Текущее значение напряжения по каналу")
                   .At(1, 1.0f / 3)
                   .Kind(jov::kind::kFloat)
                   .Flags(true, true));
        AddPin(jov::Output(kCurrentPin, PinType::OUT_SIGNAL, "Ток", "Текущее значение по току по каналу")
                   .At(1, 2.0f / 3)
                   .Kind(jov::kind::kFloat)
                   .Flags(true, true));
        AddPropertyManagerPin();
    }

    // Every successful start writes all four settings, whatever was written to the stopped unit before.
    void OnStarted() override {
        // Marking has to come first, as WriteChanged skips settings whose flag is already cleared.
        block_.MarkAll();
        block_.WriteChanged();
    }
    // Leaves everything pending after a failed start, so the next write that succeeds sends the
    // full set and not just the latest change.
    void OnNotStarted() override { block_.MarkAll(); }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        // With a lower version the three values are not exchanged and the fields keep what they
        // hold. The output switch is not among them, so outputOn is 0 in a new component until an
        // arrival on the switch pin sets it.
        if (LoadedVersion() >= 0x10000) {
            px.Exchange(QStringLiteral("Ограничение по напряжения на канале"), block_.voltageLimit, 0.0f);
            px.Exchange(QStringLiteral("Ограничение по току на канале"), block_.currentLimit, 0.0f);
            px.Exchange(QStringLiteral("Периодический опрос статуса прибора"), block_.statusPoll, 1);
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    // Stored and written to the unit control at once, running or not.
    void RefreshData(const tv::Arrival& in) override {
        switch (in.pin) {
            case kVoltageLimitPin:
                block_.voltageLimit = NumberOf(in);
                // Flagged on every arrival without comparing, so a repeated equal value is written
                // again.
                block_.changed[PowerSupplyBlock::kVoltage] = true;
                break;
            case kCurrentLimitPin:
                block_.currentLimit = NumberOf(in);
                block_.changed[PowerSupplyBlock::kCurrent] = true;
                break;
            case kSwitchPin:
                // The integer is kept as it came, and the unit receives that same number as a
                // double.
                block_.outputOn = in.AsInt();
                block_.changed[PowerSupplyBlock::kOutput] = true;
                break;
            default:
                break;
        }
        // Arrivals on other pins do not trigger a write. An arrival on one of these three also
        // sends any setting still pending from earlier.
        if (in.pin >= kVoltageLimitPin && in.pin <= kSwitchPin) block_.WriteChanged();
        // The base class sees every arrival, including those already handled above.
        CDeviceFrontCtrl::RefreshData(in);
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        // Answered here with 1 and not passed to the base class; other messages go on to it.
        if (message == jov::message::kOpenSettings) return 1;
        return CDeviceFrontCtrl::WindowProc(message, wParam, lParam);
    }

    PowerSupplyBlock block_;
    // Its size is the length of the span that the base class receives from ResultArea.
    std::array<float, 13> result_{};
};

JOV_COMPONENT(CJovPSM2010Ctrl, {.progId = "JOV.PSM2010.1",
                                .name = "Источник питания PSM-2010",
                                .group = jov::Group::Unit,
                                .icon = "V/A",
                                .help = "Задаёт ограничения напряжения и тока источника питания, включает его выход и "
                                        "передаёт измеренные напряжение и ток",
                                .classId = "{C197D1CD-060C-48FF-9363-8DA39A994F6D}"})
