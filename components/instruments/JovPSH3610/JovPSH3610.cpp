// The PSH-3610 laboratory supply over SCPI: voltage, current, the over-voltage limit, the current protection and the
// output switch set from pins and properties; one query line is answered with seven lines, of which the measured
// voltage and current come out on two pins.
#include "base/component.h"
#include "components/instruments/common/supply.h"

namespace {

using namespace jov::instruments;

constexpr float kMaxLimit = 38.0f;
constexpr float kMinLimit = 1.0f;
constexpr float kMaxCurrent = 10.0f;
constexpr int kBaudRates[] = {1200, 2400, 4800, 9600};

// What a pending command sets, beyond voltage, current and output: a newer command for the same setting replaces
// it, others wait their turn. The limit that lowers the voltage sets both in one command, a setting of its own, so
// that neither a later voltage nor a later limit alone takes its voltage away.
enum Setting : int {
    kSetLimit = CJovSupply::kFirstMemberSetting,
    kSetVoltageAndLimit,
    kSetProtection,
};
// The seven answer lines of the poll, in order.
enum AnswerLine : int { kMeasuredVoltageLine = 0, kMeasuredCurrentLine = 1, kOutputStateLine = 6 };

// Wire text: the poll lacks one ";" and one channel digit, and the supply answers it so.
constexpr char kPoll[] =
    ":chan1:meas:volt?;:chan1:meas:curr?:chan1:curr?;:chan1:volt?;:chan1:prot:curr?;:chan:prot:volt?;:outp:stat?\n";

}  // namespace

class CJovPSH3610Ctrl final : public CJovOneChannelSupply {
public:
    CJovPSH3610Ctrl()
        : CJovOneChannelSupply(QStringLiteral("Источник питания PSH-3610"),
                               {.replaceSameSetting = true, .lineDelimiter = QStringLiteral("\n")}) {}

    static void Describe(tv::Members<CJovPSH3610Ctrl>& m) {
        using C = CJovPSH3610Ctrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        DescribeFrame(m);
        m.Property(2, "BaudRate", "Скорость обмена, бод", &C::GetBaudRate, &C::SetBaudRate);
        m.Property(3, "Voltage", "Выходное напряжение, В", &C::GetVoltage, &C::SetVoltage);
        m.Property(4, "Current", "Выходной ток, А", &C::GetCurrent, &C::SetCurrent);
        m.Property(5, "OVPValue", "Порог защиты по напряжению, В", &C::GetLimit, &C::SetLimit);
        m.Property(6, "OVPStatus", "Защита по току включена", &C::GetProtection, &C::SetProtection);
        m.Property(7, "OutputStatus", "Выход включён", &C::GetOutputStatus, &C::SetOutputStatus);
    }

    std::int32_t GetBaudRate() const { return baudRate_; }
    void SetBaudRate(std::int32_t rate) { baudRate_ = TakeBaudRate(rate, kBaudRates); }
    float GetLimit() const { return limit_; }
    // A limit below the voltage plus one volt takes the voltage down with it, in one command.
    void SetLimit(float volts) {
        float& voltage = ChannelAt(0).voltage;
        if (const auto lowered = TakeOverVoltageLimit(volts, kMinLimit, kMaxLimit, limit_, voltage)) {
            if (*lowered)
                QueueWhileRunning(":chan1:volt " + Fixed(voltage, 2) + ";:chan1:prot:volt " + Fixed(limit_, 2) + "\n",
                                  kSetVoltageAndLimit);
            else
                QueueWhileRunning(":chan1:prot:volt " + Fixed(limit_, 2) + "\n", kSetLimit);
        }
        SetModifiedFlag();
    }
    bool GetProtection() const { return protection_; }
    void SetProtection(bool on) {
        protection_ = on;
        QueueWhileRunning(":chan1:prot:curr " + Flag(on) + "\n", kSetProtection);
        SetModifiedFlag();
    }

private:
    float VoltageCeiling(int) const override { return limit_ - 1; }
    float CurrentCeiling() const override { return kMaxCurrent; }
    QByteArray VoltageCommand(int, float volts) const override { return ":chan1:volt " + Fixed(volts, 2) + "\n"; }
    QByteArray CurrentCommand(int, float amperes) const override { return ":chan1:curr " + Fixed(amperes, 2) + "\n"; }
    QByteArray OutputCommand(bool on) const override { return ":outp:stat " + Flag(on) + "\n"; }

    void AddInstrumentPins() override {
        using jov::PinType;
        AddSupplyPins(
            [this](const jov::PinSpec& pin) { AddPin(pin); },
            {{kVoltagePin, PinType::IN_SIGNAL, "Вых. напр.", "Значение выходного напряжения источника питания, В",
              0.25f},
             {kCurrentPin, PinType::IN_SIGNAL, "Вых. ток", "Значение выходного тока источника питания, А", 0.5f},
             {kOutputPin, PinType::IN_BOOL, "Вкл/выкл", "Состояние работы источника питания", 0.75f},
             {kMeasuredVoltagePin, PinType::OUT_SIGNAL, "Тек. напр.",
              "Текущее значение выходного напряжения источника питания", 1.0f / 3},
             {kMeasuredCurrentPin, PinType::OUT_SIGNAL, "Тек. ток", "Текущее значение выходного тока источника питания",
              2.0f / 3}});
    }

    LineSettings Line() override { return {baudRate_, kParityNone, 8, kStopOne}; }
    void BaudRateInForce(int rate) override { baudRate_ = rate; }
    Steps StartUp() override {
        return {Step::Write("*rst;*cls;:chan1:prot:volt " + Fixed(limit_, 2) + ";:chan1:prot:curr " +
                            Flag(protection_) + ";:chan1:volt " + Fixed(GetVoltage(), 2) + ";:chan1:curr " +
                            Fixed(GetCurrent(), 2) + ";:outp:stat " + Flag(Output()) + "\n")};
    }
    // One line asks for all seven answers.
    Steps Poll(int) override { return {Step::Write(kPoll, 0)}; }
    // Called with each answer line. A line without a number sends the last value again.
    Reply OnReplyByte(QByteArray& line, int counter) override {
        if (counter == kMeasuredVoltageLine)
            SendReading(kMeasuredVoltagePin, *measuredVoltage_.Take(line));
        else if (counter == kMeasuredCurrentLine)
            SendReading(kMeasuredCurrentPin, *measuredCurrent_.Take(line));
        return counter >= kOutputStateLine ? Reply::CycleEnd : Reply::Part;
    }
    Steps StopSteps() override { return {Step::Write(":outp:stat 0\n")}; }

    std::int32_t baudRate_ = 9600;
    float limit_ = kMaxLimit;
    bool protection_ = false;
    LineReading measuredCurrent_{0.0f};
    LineReading measuredVoltage_{0.0f};
};

JOV_COMPONENT(CJovPSH3610Ctrl,
              {.progId = "JOV.PSH3610.1",
               .name = "Источник питания PSH-3610",
               .group = jov::Group::Instrument,
               .icon = "U36",
               .help = "Задаёт напряжение, ток, защиту и выход источника питания PSH-3610 по COM-порту "
                       "и выдаёт измеренные им напряжение и ток",
               .classId = "{8B8A82DC-0B3C-4246-B2B9-E59E48A16E0D}"})
