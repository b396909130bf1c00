// The 2182A nanovoltmeter: channel, range and reading rate chosen by front-panel keys and a range command, and the
// voltages it reads on an output pin.
#include "components/instruments/common/instrument_frame.h"

namespace {

using namespace jov::instruments;

enum Pin : std::int32_t { kReadingPin = 1 };

constexpr int kBaudRates[] = {300, 600, 1200, 2400, 4800, 9600, 19200};

constexpr const char* kChannelTexts[] = {"DCV1", "DCV2", "V1/V2"};
// The codes 0 to 2 are also offsets from the first channel key. An unknown text selects "V1/V2".
constexpr Choices kChannels(kChannelTexts, 2, 2);
constexpr const char* kRangeTexts[] = {"10 мВ", "100 мВ", "1 В", "10 В", "100 В"};
constexpr Choices kRanges(kRangeTexts, 4, 4);
// Indexed by the code of kRanges, so both lists must keep the same order and length: "1 В" has
// code 2 and picks "SENS:VOLT:RANG 1". The unknown-text code 4 is the last valid index here.
constexpr const char* kRangeCommands[] = {"SENS:VOLT:RANG 0.01\n", "SENS:VOLT:RANG 0.1\n", "SENS:VOLT:RANG 1\n",
                                          "SENS:VOLT:RANG 10\n", "SENS:VOLT:RANG 100\n"};
constexpr const char* kRateTexts[] = {"Fast", "Medium", "Slow"};
// The codes rise from fast to slow because StartUp turns them into a number of key presses. An
// unknown text selects "Fast".
constexpr Choices kRates(kRateTexts, 0, 0);

// The keys of the front panel that the instrument takes as "SYST:KEY n".
constexpr int kRateKey = 31, kFirstChannelKey = 2, kLocalKey = 17;

QByteArray KeyCommand(int key) {
    return "SYST:KEY " + QByteArray::number(key) + "\n";
}

}  // namespace

class CJOVKeithley2182aCtrl final : public CJovInstrumentFrame {
public:
    CJOVKeithley2182aCtrl()
        : CJovInstrumentFrame(QStringLiteral("Нановольтметр Keithley 2182a"), 0x10000, {.silenceMs = 5000}) {}

    static void Describe(tv::Members<CJOVKeithley2182aCtrl>& m) {
        using C = CJOVKeithley2182aCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        DescribeFrame(m);
        m.Property(2, "BaudRate", "Скорость обмена, бод", &C::GetBaudRate, &C::SetBaudRate);
        m.Property(3, "Channel", "Измерительный канал: DCV1; DCV2; V1/V2;", &C::GetChannel, &C::SetChannel);
        m.Property(4, "Range", "Диапазон измерения: 10 мВ; 100 мВ; 1 В; 10 В; 100 В;", &C::GetRange, &C::SetRange);
        m.Property(5, "Rate", "Скорость измерения: Fast; Medium; Slow;", &C::GetRate, &C::SetRate);
    }

    std::int32_t GetBaudRate() const { return baudRate_; }
    void SetBaudRate(std::int32_t rate) { baudRate_ = TakeBaudRate(rate, kBaudRates); }
    QString GetChannel() const { return kChannels.Text(channel_); }
    void SetChannel(const QString& text) {
        channel_ = kChannels.Code(text);
        // Selecting a channel presses that channel's own key, so it can be sent in the middle of a
        // run whatever channel was active before.
        QueueWhileRunning(ChannelCommand());
        SetModifiedFlag();
    }
    QString GetRange() const { return kRanges.Text(range_); }
    void SetRange(const QString& text) {
        range_ = kRanges.Code(text);
        QueueWhileRunning(kRangeCommands[range_]);
        SetModifiedFlag();
    }
    // The rate is pressed in at start-up only.
    QString GetRate() const { return kRates.Text(rate_); }
    // Nothing is queued: the rate key is relative, so the presses needed would depend on the rate
    // the instrument has at that moment. StartUp counts them from the state after its reset.
    void SetRate(const QString& text) {
        rate_ = kRates.Code(text);
        SetModifiedFlag();
    }

private:
    // DCV1, DCV2 and V1/V2 with codes 0, 1 and 2 become "SYST:KEY 2", "SYST:KEY 3" and "SYST:KEY
    // 4".
    QByteArray ChannelCommand() const { return KeyCommand(channel_ + kFirstChannelKey); }

    void AddInstrumentPins() override {
        AddPin(jov::Output(kReadingPin, jov::PinType::OUT_SIGNAL, "Значения", "Выходные значения нановольтметра")
                   .Kind(jov::kind::kFloat));
    }

    LineSettings Line() override { return {baudRate_, kParityNone, 8, kStopOne}; }
    // The property and the next Line() follow the rate in force, even if another one had been
    // asked for.
    void BaudRateInForce(int rate) override { baudRate_ = rate; }
    // The rate key steps Fast, Medium, Slow: pressed once for Fast, twice for Medium, three times for Slow.
    Steps StartUp() override {
        // The preset and reset must come first: they undo earlier settings and give the rate key a
        // known starting point, on which the press count below relies.
        Steps steps = {Step::Write("SYST:PRES;*RST;*CLS\n")};
        // Each comparison adds 0 or 1: for "Slow", code 2, the count is 1 + 1 + 1 = 3, and for
        // "Medium" it is 1 + 1 + 0 = 2.
        for (int press = 0; press < 1 + (rate_ > 0) + (rate_ > 1); ++press)
            steps.push_back(Step::Write(KeyCommand(kRateKey), 150));
        steps.push_back(Step::Write(ChannelCommand()));
        steps.push_back(Step::Write(kRangeCommands[range_], 800));
        // Reading starts last, after the channel and range are written, so that the polled
        // voltages belong to the chosen settings.
        steps.push_back(Step::StartReading());
        return steps;
    }
    Steps Poll(int) override { return {Step::Write("READ?\n", 0)}; }
    // Called again as bytes arrive, so the state of the reading is kept in reading_ between calls
    // and not in a local variable.
    Reply OnReplyByte(QByteArray& reply, int) override { return ReadingAtLineFeed(reply, reading_, kReadingPin); }
    // Leaving a run presses the local key; none of the stored settings change, so the next StartUp
    // applies them again.
    Steps StopSteps() override { return {Step::Write(KeyCommand(kLocalKey))}; }

    std::int32_t baudRate_ = 9600;
    // The initial channel is code 1, "DCV2", which is not the first of the list; the range and the
    // rate begin with their first entries.
    std::int32_t channel_ = 1;
    std::int32_t range_ = 0;
    std::int32_t rate_ = 0;
    LineReading reading_{0.0f};
};

JOV_COMPONENT(CJOVKeithley2182aCtrl,
              {.progId = "JOV.Keithley2182a.1",
               .name = "Нановольтметр Keithley 2182a",
               .group = jov::Group::Instrument,
               .icon = "nV",
               .help = "Настраивает нановольтметр Keithley 2182A по COM-порту и выдаёт измеренные им напряжения"})
