// The B5-85/1 laboratory supply: voltage and current set in one checksummed frame, and the output voltage, current
// and inner temperature read from its checksummed answer frames.
#include "components/instruments/common/instrument_frame.h"
#include "platform/files/numbers.h"

#include <cmath>

namespace {

using namespace jov::instruments;

enum Pin : std::int32_t { kVoltagePin = 1, kCurrentPin, kPresentVoltagePin, kPresentCurrentPin, kTemperaturePin };

// The one setting of the supply's queue: a newer set frame replaces one still unwritten.
constexpr int kSetFrame = 1;
constexpr qsizetype kAnswerLength = 23;

// The sum of the characters' codes modulo 256, as two upper-case hexadecimal digits.
unsigned Checksum(QByteArrayView text) {
    unsigned sum = 0;
    for (const char c : text)
        sum += static_cast<unsigned char>(c);
    return sum % 256;
}

QByteArray WithChecksum(QByteArray text) {
    return text + QByteArray::number(Checksum(text), 16).rightJustified(2, '0').toUpper();
}

// A setpoint in thousandths, multiplied in single precision (so that 2.3 V is 2300 mV) and cut toward zero, as
// "%05d" writes it; beyond 32 bits it saturates, and a NaN is 0.
QByteArray Thousandths(float value) {
    const std::int32_t number = tv::TruncateToInt32Saturated(value * 1000.0f);
    // "%05d" pads to five characters with zeros after the sign.
    QByteArray digits = QByteArray::number(std::abs(static_cast<std::int64_t>(number)));
    const qsizetype width = number < 0 ? 4 : 5;
    if (digits.size() < width) digits = QByteArray(width - digits.size(), '0') + digits;
    return number < 0 ? "-" + digits : digits;
}

// The integer of a field of the answer as "%d" reads it.
int Field(const QByteArray& answer, qsizetype from, qsizetype length) {
    return tv::LeadingInteger(QString::fromLatin1(answer.mid(from, length)));
}

}  // namespace

class CJOVB5_85_1Ctrl final : public CJovInstrumentFrame {
public:
    CJOVB5_85_1Ctrl()
        : CJovInstrumentFrame(QStringLiteral("Источник питания Б5-85/1"), 0x10000,
                              {.silenceMs = 5000, .replaceSameSetting = true}) {}

    static void Describe(tv::Members<CJOVB5_85_1Ctrl>& m) {
        using C = CJOVB5_85_1Ctrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        DescribeFrame(m);
        m.Property(2, "Voltage", "Выходное напряжение, В", &C::GetVoltage, &C::SetVoltage);
        m.Property(3, "Current", "Выходной ток, А", &C::GetCurrent, &C::SetCurrent);
    }

    float GetVoltage() const { return voltage_; }
    void SetVoltage(float volts) {
        Take(voltage_, volts);
        SetModifiedFlag();
    }
    float GetCurrent() const { return current_; }
    void SetCurrent(float amperes) {
        Take(current_, amperes);
        SetModifiedFlag();
    }

private:
    // The supply takes any setpoint the frame can carry; one that is no number never reaches it.
    void Take(float& setpoint, float value) {
        const auto taken = Clamped(value);
        if (!taken) return;
        setpoint = *taken;
        QueueWhileRunning(SetFrame(), kSetFrame);
    }
    QByteArray SetFrame() const {
        return WithChecksum("s*" + Thousandths(voltage_) + "*" + Thousandths(current_) + "*");
    }

    void AddInstrumentPins() override {
        using jov::PinType;
        AddPin(jov::Input(kVoltagePin, PinType::IN_SIGNAL, "Вых. напр.",
                          "Значение выходного напряжения источника питания, В")
                   .At(1.0f / 3)
                   .Kind(jov::kind::kFloat)
                   .Flags(false, false));
        AddPin(jov::Input(kCurrentPin, PinType::IN_SIGNAL, "Вых. ток", "Значение выходного тока источника питания, А")
                   .At(2.0f / 3)
                   .Kind(jov::kind::kFloat)
                   .Flags(false, false));
        AddPin(jov::Output(kPresentVoltagePin, PinType::OUT_SIGNAL, "Тек. напр.",
                           "Текущее значение выходного напряжения источника питания")
                   .At(0.25f)
                   .Kind(jov::kind::kFloat));
        AddPin(jov::Output(kPresentCurrentPin, PinType::OUT_SIGNAL, "Тек. ток",
                           "Текущее значение выходного тока источника питания")
                   .At(0.5f)
                   .Kind(jov::kind::kFloat));
        AddPin(jov::Output(kTemperaturePin, PinType::OUT_SIGNAL, "Тек. темп.",
                           "Текущее значение температуры внутри источника питания")
                   .At(0.75f)
                   .Kind(jov::kind::kFloat));
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kVoltagePin) Take(voltage_, in.AsFloat());
        if (in.pin == kCurrentPin) Take(current_, in.AsFloat());
        CJovBasicOle::RefreshData(in);
    }

    LineSettings Line() override { return {9600, kParityNone, 8, kStopOne}; }
    // The first set frame goes in the poll's first pass, so the first query follows it one period later.
    Steps StartUp() override {
        Engine().Queue(SetFrame(), kSetFrame);
        return {Step::Write("Y*"), Step::StartReading()};
    }
    Steps Poll(int) override { return {Step::Write("M*", 0)}; }
    // The 23-character window slides over what arrives until a frame with a correct checksum lines up.
    Reply OnReplyByte(QByteArray& reply, int) override {
        if (reply.size() < kAnswerLength) return Reply::Incomplete;
        // The checksum characters as "%x" reads them.
        const auto stated = tv::ScanHex(QString::fromLatin1(reply.right(2)));
        if (!stated || stated->value != Checksum(QByteArrayView(reply).first(kAnswerLength - 2))) {
            reply.remove(0, 1);
            return Reply::Incomplete;
        }
        SendReading(kPresentVoltagePin, static_cast<float>(Field(reply, 2, 5)) / 1000.0f);
        SendReading(kPresentCurrentPin, static_cast<float>(Field(reply, 8, 5)) / 1000.0f);
        SendReading(kTemperaturePin, static_cast<float>(Field(reply, 14, 2)));
        return Reply::CycleEnd;
    }
    Steps StopSteps() override { return {Step::Write("N*")}; }

    float current_ = 0;
    float voltage_ = 0;
};

JOV_COMPONENT(CJOVB5_85_1Ctrl, {.progId = "JOV.B5_85_1.1",
                                .name = "Источник питания Б5-85/1",
                                .group = jov::Group::Instrument,
                                .icon = "Б5",
                                .help = "Задаёт напряжение и ток источника питания Б5-85/1 по COM-порту и выдаёт его "
                                        "выходные напряжение, ток и температуру"})
