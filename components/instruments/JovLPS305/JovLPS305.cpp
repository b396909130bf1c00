// The LPS-305 two-channel supply: voltages up to 32 V, and a logic supply that is off or gives 3.3 or 5 V.
// Commands end in a carriage return and a line feed; an answer is the value and a line "OK".
#include "base/component.h"
#include "components/instruments/common/two_channel_supply.h"

namespace {

using namespace jov::instruments;

constexpr float kMaxVoltage = 32.0f;
// The logic supply's modes, as the property shows them and as the supply is told them.
struct LogicMode {
    const char16_t* text;
    const char* command;
};
constexpr LogicMode kLogicModes[] = {{u"Откл.", "VDD0"}, {u"3.3 В", "VDD3"}, {u"5 В", "VDD5"}};
constexpr std::int32_t kLogic5V = 2;

}  // namespace

class CJovLPS305Ctrl final : public CJovTwoChannelSupply {
public:
    CJovLPS305Ctrl() : CJovTwoChannelSupply(QStringLiteral("Источник питания LPS-305"), {"\r\n", ""}) {}

    static void Describe(tv::Members<CJovLPS305Ctrl>& m) {
        using C = CJovLPS305Ctrl;
        DescribeChannels(m);
        m.Property(6, "DigitalVoltage", "Напряжение питания логики: Откл.; 3.3 В; 5 В;", &C::GetDigitalVoltage,
                   &C::SetDigitalVoltage);
        m.Property(7, "OutputStatus", "Выход включён", &C::GetOutputStatus, &C::SetOutputStatus);
    }

    QString GetDigitalVoltage() const { return QString::fromUtf16(kLogicModes[logic_].text); }
    // A text that is neither "Откл." nor "3.3 В" means 5 V.
    void SetDigitalVoltage(const QString& text) {
        logic_ = kLogic5V;
        for (std::int32_t mode = 0; mode < kLogic5V; ++mode)
            if (text == QString::fromUtf16(kLogicModes[mode].text)) logic_ = mode;
        QueueWhileRunning(LogicCommand());
        SetModifiedFlag();
    }

private:
    QByteArray LogicCommand() const { return Command(kLogicModes[logic_].command); }

    float VoltageCeiling(int) const override { return kMaxVoltage; }
    // Whole at the line feed after "OK", not at the one after the value.
    bool AnswerComplete(const QByteArray& reply, char byte) const override {
        return byte == '\n' && reply.contains("OK\r\n");
    }
    // The reader first, then one command at a time.
    Steps StartUp() override {
        const Channel one = ChannelAt(0), two = ChannelAt(1);
        return {Step::StartReading(100),
                Step::Write(Command(VoltageText(0, one.voltage))),
                Step::Write(Command(VoltageText(1, two.voltage))),
                Step::Write(Command(CurrentText(0, one.current))),
                Step::Write(Command(CurrentText(1, two.current))),
                Step::Write(Command("OUT" + Flag(Output()))),
                Step::Write(LogicCommand())};
    }

    std::int32_t logic_ = 0;
};

JOV_COMPONENT(CJovLPS305Ctrl, {.progId = "JOV.LPS305.1",
                               .name = "Источник питания LPS-305",
                               .group = jov::Group::Instrument,
                               .icon = "U1U2",
                               .help = "Задаёт напряжения, токи, питание логики и выход двухканального источника "
                                       "питания LPS-305 по COM-порту и выдаёт измеренные им напряжения и токи",
                               .classId = "{C69382B5-1BE3-45E4-89E2-2714FC2A020D}"})
