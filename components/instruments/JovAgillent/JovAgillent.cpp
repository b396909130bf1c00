// The 34401A multimeter: the measurement configured at start and from a property, the readings it takes on an
// output pin; at stop the meter is reset and returned to its front panel.
#include "components/instruments/common/instrument_frame.h"

namespace {

using namespace jov::instruments;

enum Pin : std::int32_t { kReadingPin = 1 };

// This meter's list stops at 9600.
constexpr int kBaudRates[] = {300, 600, 1200, 2400, 4800, 9600};

constexpr const char* kMeasureTexts[] = {"Постоянное напряжение",
                                         "Отношение постоянных напряжений",
                                         "Переменное напряжение",
                                         "Постоянный ток",
                                         "Переменный ток",
                                         "Сопротивление (2 пр.)",
                                         "Сопротивление (4 пр.)",
                                         "Частота",
                                         "Период",
                                         "Непрерывность эл. цепей",
                                         "Испытание диодов"};
constexpr Choices kMeasures(kMeasureTexts, 10, 10);
constexpr const char* kConfigure[] = {"CONF:VOLT:DC\n", "CONF:VOLT:DC:RAT\n", "CONF:VOLT:AC\n", "CONF:CURR:DC\n",
                                      "CONF:CURR:AC\n", "CONF:RES\n",         "CONF:FRES\n",    "CONF:FREQ\n",
                                      "CONF:PER\n",     "CONF:CONT\n",        "CONF:DIOD\n"};

// The alternating measurements and the frequency take a trigger delay and the slow detector band as well.
bool NeedsSlowDetector(std::int32_t type) {
    return type == 2 || type == 4 || type == 7;
}

}  // namespace

class CJovAgillentCtrl final : public CJovInstrumentFrame {
public:
    CJovAgillentCtrl()
        : CJovInstrumentFrame(QStringLiteral("Мультиметр Agilent-34401a"), 0x30000,
                              {.silenceMs = 10000, .freeAwaitedWhileStopped = true, .restartOnPortChange = true}) {}

    static void Describe(tv::Members<CJovAgillentCtrl>& m) {
        using C = CJovAgillentCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        DescribeFrame(m);
        m.Property(2, "BaudRate", "Скорость обмена, бод", &C::GetBaudRate, &C::SetBaudRate);
        m.Property(3, "MeasureType",
                   "Вид измерения: Постоянное напряжение; Отношение постоянных напряжений; Переменное напряжение; "
                   "Постоянный ток; Переменный ток; Сопротивление (2 пр.); Сопротивление (4 пр.); Частота; Период; "
                   "Непрерывность эл. цепей; Испытание диодов;",
                   &C::GetMeasureType, &C::SetMeasureType);
    }

    std::int32_t GetBaudRate() const { return baudRate_; }
    void SetBaudRate(std::int32_t rate) { baudRate_ = TakeBaudRate(rate, kBaudRates); }
    QString GetMeasureType() const { return kMeasures.Text(type_); }
    void SetMeasureType(const QString& text) {
        type_ = kMeasures.Code(text);
        QueueWhileRunning(kConfigure[type_]);
        SetModifiedFlag();
    }

private:
    void AddInstrumentPins() override {
        SetBorderFlags(0, 1, 0, 1);
        ApplyStandardSize(115, 45, 0, 0, true);
        AddPin(jov::Output(kReadingPin, jov::PinType::OUT_SIGNAL, "Значения", "Выходные значения мультиметра")
                   .Kind(jov::kind::kFloat));
    }

    LineSettings Line() override { return {baudRate_, kParityNone, 8, kStopOne}; }
    void BaudRateInForce(int rate) override { baudRate_ = rate; }
    Steps StartUp() override {
        const bool slow = NeedsSlowDetector(type_);
        Steps steps = {Step::Write("SYST:REM;*RST;*CLS\n"), Step::Write(kConfigure[type_], slow ? 100 : 0)};
        if (slow) {
            steps.push_back(Step::Write("TRIG:DEL 1\n"));
            steps.push_back(Step::Write("DET:BAND MIN\n", 0));
        }
        steps.push_back(Step::StartReading(800));
        return steps;
    }
    // A new configuration settles before the next reading.
    Steps AfterCommand() override {
        if (!NeedsSlowDetector(type_)) return {Step{{}, 500}};
        return {Step{{}, 100}, Step::Write("TRIG:DEL 1\n"), Step::Write("DET:BAND MIN\n", 500)};
    }
    Steps Poll(int) override { return {Step::Write("READ?\n", 0)}; }
    Reply OnReplyByte(QByteArray& reply, int) override { return ReadingAtLineFeed(reply, reading_, kReadingPin); }
    Steps StopSteps() override { return {Step::Write("*RST;*CLS;SYST:LOC\n")}; }

    std::int32_t baudRate_ = 9600;
    std::int32_t type_ = 0;
    LineReading reading_;
};

JOV_COMPONENT(CJovAgillentCtrl, {.progId = "JOV.Agilent.1",
                                 .name = "Мультиметр Agilent-34401a",
                                 .group = jov::Group::Instrument,
                                 .icon = "DMM",
                                 .help = "Настраивает вид измерения мультиметра Agilent 34401A по COM-порту и выдаёт "
                                         "его показания"})
