// The PPE-3323 two-channel supply: each channel's voltage stays one volt below its over-voltage limit, the current
// protection can be switched, and the logic supply gives 3.3 or 5 V. Commands end in a line feed, answers in a
// carriage return.
#include "base/component.h"
#include "components/instruments/common/two_channel_supply.h"

namespace {

using namespace jov::instruments;

constexpr float kMaxLimit = 34.0f;
constexpr float kMinLimit = 1.0f;
const QString kLogic3V = QStringLiteral("3.3 В");
const QString kLogic5V = QStringLiteral("5 В");

}  // namespace

class CJovPPE3323Ctrl final : public CJovTwoChannelSupply {
public:
    CJovPPE3323Ctrl() : CJovTwoChannelSupply(QStringLiteral("Источник питания PPE-3323"), {"\n", "?"}) {}

    static void Describe(tv::Members<CJovPPE3323Ctrl>& m) {
        using C = CJovPPE3323Ctrl;
        DescribeChannels(m);
        m.Property(6, "OVPValue1", "Порог защиты первого канала по напряжению, В", &C::GetLimit1, &C::SetLimit1);
        m.Property(7, "OVPValue2", "Порог защиты второго канала по напряжению, В", &C::GetLimit2, &C::SetLimit2);
        m.Property(8, "OCPStatus", "Защита по току включена", &C::GetProtection, &C::SetProtection);
        m.Property(9, "DigitalVoltage", "Напряжение питания логики: 3.3 В; 5 В;", &C::GetDigitalVoltage,
                   &C::SetDigitalVoltage);
        m.Property(10, "OutputStatus", "Выход включён", &C::GetOutputStatus, &C::SetOutputStatus);
    }

    float GetLimit1() const { return limits_[0]; }
    void SetLimit1(float volts) { SetLimit(0, volts); }
    float GetLimit2() const { return limits_[1]; }
    void SetLimit2(float volts) { SetLimit(1, volts); }
    bool GetProtection() const { return protection_; }
    void SetProtection(bool on) {
        protection_ = on;
        QueueWhileRunning(Command("OCP" + Flag(on)));
        SetModifiedFlag();
    }
    QString GetDigitalVoltage() const { return logic5V_ ? kLogic5V : kLogic3V; }
    // Any text but "3.3 В" means 5 V.
    void SetDigitalVoltage(const QString& text) {
        logic5V_ = text != kLogic3V;
        QueueWhileRunning(LogicCommand());
        SetModifiedFlag();
    }

private:
    // A limit below the channel's voltage plus one volt takes the voltage down with it, in one command.
    void SetLimit(int channel, float volts) {
        float& limit = limits_[static_cast<std::size_t>(channel)];
        Channel& set = ChannelAt(channel);
        if (const auto lowered = TakeOverVoltageLimit(volts, kMinLimit, kMaxLimit, limit, set.voltage)) {
            const QByteArray limitText = "OVPSET" + QByteArray::number(channel + 1) + ' ' + Fixed(limit, 2);
            QueueWhileRunning(Command(*lowered ? VoltageText(channel, set.voltage) + ';' + limitText : limitText));
        }
        SetModifiedFlag();
    }
    QByteArray LogicCommand() const { return logic5V_ ? "VDD5\n" : "VDD3.3\n"; }

    float VoltageCeiling(int channel) const override { return limits_[static_cast<std::size_t>(channel)] - 1; }
    bool AnswerComplete(const QByteArray&, char byte) const override { return byte == '\r'; }
    // Everything in one command, the logic supply last.
    Steps StartUp() override {
        const Channel one = ChannelAt(0), two = ChannelAt(1);
        return {Step::Write("OVPSET1 " + Fixed(limits_[0], 2) + ";OVPSET2 " + Fixed(limits_[1], 2) + ";OCP" +
                            Flag(protection_) + ";" + VoltageText(0, one.voltage) + ";" + VoltageText(1, two.voltage) +
                            ";" + CurrentText(0, one.current) + ";" + CurrentText(1, two.current) + ";OUT" +
                            Flag(Output()) + ";" + LogicCommand()),
                Step::StartReading()};
    }

    std::array<float, 2> limits_ = {kMaxLimit, kMaxLimit};
    bool protection_ = false;
    bool logic5V_ = false;
};

JOV_COMPONENT(CJovPPE3323Ctrl, {.progId = "JOV.PPE3323.1",
                                .name = "Источник питания PPE-3323",
                                .group = jov::Group::Instrument,
                                .icon = "U1U2",
                                .help = "Задаёт напряжения, токи, защиту, питание логики и выход двухканального "
                                        "источника питания PPE-3323 по COM-порту и выдаёт измеренные им напряжения "
                                        "и токи",
                                .classId = "{DE1F0544-3C73-4FF0-B106-5C40B00B32F8}"})
