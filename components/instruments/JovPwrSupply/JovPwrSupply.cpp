// The MCA 750-3000 high-voltage supply (up to 3000 V and 0.75 A): voltage, current and the output switch set from
// pins and properties; the voltage and current that the supply measures come out on two pins.
#include "base/component.h"
#include "components/instruments/common/supply.h"

namespace {

using namespace jov::instruments;

constexpr float kMaxVoltage = 3000.0f;
constexpr float kMaxCurrent = 0.75f;

// A command letter with its value as "%f" writes it.
QByteArray Command(char letter, float value) {
    return letter + Fixed(value, 6) + '\n';
}

}  // namespace

class CJovPwrSupplyCtrl final : public CJovOneChannelSupply {
public:
    CJovPwrSupplyCtrl() : CJovOneChannelSupply(QStringLiteral("Источник питания MCA 750-3000"), {}) {}

    static void Describe(tv::Members<CJovPwrSupplyCtrl>& m) {
        using C = CJovPwrSupplyCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        DescribeFrame(m);
        m.Property(2, "Voltage", "Выходное напряжение, В", &C::GetVoltage, &C::SetVoltage);
        m.Property(3, "Current", "Выходной ток, А", &C::GetCurrent, &C::SetCurrent);
        m.Property(4, "OutputStatus", "Выход включён", &C::GetOutputStatus, &C::SetOutputStatus);
    }

private:
    float VoltageCeiling(int) const override { return kMaxVoltage; }
    float CurrentCeiling() const override { return kMaxCurrent; }
    QByteArray VoltageCommand(int, float volts) const override { return Command('u', volts); }
    QByteArray CurrentCommand(int, float amperes) const override { return Command('i', amperes); }
    QByteArray OutputCommand(bool on) const override { return 'f' + Flag(on) + '\n'; }

    void AddInstrumentPins() override {
        using jov::PinType;
        // The short name of the current input ends in a blank, as stored screens show it.
        AddSupplyPins(
            [this](const jov::PinSpec& pin) { AddPin(pin); },
            {{kVoltagePin, PinType::IN_SIGNAL, "Вых. напр.", "Значение выходного напряжения источника питания, В",
              0.25f},
             {kCurrentPin, PinType::IN_SIGNAL, "Вых. ток ", "Значение выходного тока источника питания, А", 0.5f},
             {kOutputPin, PinType::IN_BOOL, "Вкл/выкл", "Состояние работы источника питания", 0.75f},
             {kMeasuredVoltagePin, PinType::OUT_SIGNAL, "Тек. напр.",
              "Текущее значение выходного напряжения источника питания, В", 1.0f / 3},
             {kMeasuredCurrentPin, PinType::OUT_SIGNAL, "Тек. ток",
              "Текущее значение выходного тока источника питания, А", 2.0f / 3}});
    }

    LineSettings Line() override { return {9600, kParityNone, 8, kStopOne}; }
    Steps StartUp() override {
        return {Step::Write(VoltageCommand(0, GetVoltage())), Step::Write(CurrentCommand(0, GetCurrent())),
                Step::Write(OutputCommand(Output())), Step::StartReading()};
    }
    Steps Poll(int counter) override {
        if (counter == 0) return {Step::Write("N0\n"), Step::Write("?\n", 0)};
        if (counter == 1) return {Step::Write("N1\n"), Step::Write("?\n", 0)};
        return {};
    }
    // The marker decides the pin: a current answered where the voltage was asked is still a current. A reply
    // without a number sends the last value again.
    Reply OnReplyByte(QByteArray& reply, int counter) override {
        if (reply.contains("VN")) {
            SendReading(kMeasuredVoltagePin, *measuredVoltage_.Take(reply));
        } else if (reply.contains("AN")) {
            SendReading(kMeasuredCurrentPin, *measuredCurrent_.Take(reply));
        } else {
            return Reply::Incomplete;
        }
        return counter >= 1 ? Reply::CycleEnd : Reply::Answer;
    }
    Steps StopSteps() override { return {Step::Write("f0\n"), Step::Write("=\n")}; }

    LineReading measuredCurrent_{0.0f};
    LineReading measuredVoltage_{0.0f};
};

// The ProgID has no family prefix: projects know the supply by this one.
JOV_COMPONENT(CJovPwrSupplyCtrl, {.progId = "JovPwrSupplyCtrl.1",
                                  .name = "Источник питания MCA 750-3000",
                                  .group = jov::Group::Instrument,
                                  .icon = "U/I",
                                  .help = "Задаёт напряжение, ток и выход источника питания MCA 750-3000 по COM-порту "
                                          "и выдаёт измеренные им напряжение и ток",
                                  .classId = "{85A484DD-4377-4B79-A523-AF595F4DDB89}"})
