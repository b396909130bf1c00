// The CA150 calibrator: source and measure functions, ranges and outputs set from properties, the source value from
// a pin, and the value it measures on an output pin.
#include "components/instruments/common/instrument_frame.h"

#include <array>

namespace {

using namespace jov::instruments;

enum Pin : std::int32_t { kSetpointPin = 1, kMeasuredPin };

// Source and measure share the functions; each function has a range setting on either side.
enum Function : std::int32_t { kDcv, kDca, kResistance, kThermocouple, kRtd, kPulse, kFunctions };

// The texts stand in the order of Function, since the place of a text is used as the enumerator,
// as the index into the range arrays and as the number sent: "Термопара" is 3 and the source
// command becomes "SF3".
constexpr const char* kFunctionTexts[] = {"Постоянное напряжение", "Постоянный ток",  "Сопротивление", "Термопара",
                                          "Термосопротивление",    "Частотный сигнал"};
// An unknown text selects kPulse, the last real function. kFunctions is only the count and never a
// code, so it stays outside the list.
constexpr Choices kFunctionChoices(kFunctionTexts, kPulse, kPulse);

// In this and the following lists the position is the range code sent to the calibrator, so
// reordering or inserting entries changes the commands. The source's "10 В" is code 2 and goes out
// as "SR2".
constexpr const char* kSourceDcv[] = {"100 мВ", "1 В", "10 В", "30 В"};
constexpr const char* kSourceDca[] = {"20 мА", "4-20 мА"};
// The resistance, thermocouple and thermoresistance lists serve both sides, so an edit here
// changes source and measure alike; voltage, current and pulse have a list for each side.
constexpr const char* kResistances[] = {"500 Ом", "5 кОм", "50 кОм"};
constexpr const char* kThermocouples[] = {"K", "E", "J", "T", "R", "B", "S", "N", "L", "U"};
constexpr const char* kRtds[] = {"PT100", "JPT100"};
constexpr const char* kSourcePulse[] = {"100 Гц", "1000 Гц", "10 кГц", "50 кГц", "1000 CPM"};
constexpr const char* kMeasureDcv[] = {"500 мВ", "5 В", "35 В"};
constexpr const char* kMeasureDca[] = {"20 мА", "100 мА"};
constexpr const char* kMeasurePulse[] = {"100 Гц", "1000 Гц", "10 кГц", "CPM", "CPH"};

// A range list: any text not in it selects its last code.
constexpr Choices Ranges(std::span<const char* const> texts) {
    // The list must not be empty, or the last code would be -1. For the ten thermocouples it is 9,
    // "U".
    const auto last = static_cast<std::int32_t>(texts.size()) - 1;
    return Choices(texts, last, last);
}

// The ranges by function, source side and measure side.
const std::array<Choices, kFunctions> kSourceRanges = {Ranges(kSourceDcv),   Ranges(kSourceDca),
                                                       Ranges(kResistances), Ranges(kThermocouples),
                                                       Ranges(kRtds),        Ranges(kSourcePulse)};
// Both arrays are indexed by Function, so each initializer must stand at its enumerator's place; a
// list in the wrong place would compile and give the wrong texts and codes.
const std::array<Choices, kFunctions> kMeasureRanges = {Ranges(kMeasureDcv),  Ranges(kMeasureDca),
                                                        Ranges(kResistances), Ranges(kThermocouples),
                                                        Ranges(kRtds),        Ranges(kMeasurePulse)};

// Every setting ends in "\r\n" and has no space before the number: "MR" and 1 give "MR1\r\n".
QByteArray Command(const char* name, std::int32_t code) {
    return name + QByteArray::number(code) + "\r\n";
}

// One side of the calibrator: its function, the range of each function and its output.
struct Side {
    // The three command names are what tells the sides apart on the line; the logic in the class
    // is shared and takes the Side as an argument.
    const char* functionCommand;
    const char* rangeCommand;
    const char* outputCommand;
    // A reference to a namespace-scope array, bound once at construction. It also makes a Side
    // impossible to assign, so one side cannot be copied over the other.
    const std::array<Choices, kFunctions>& ranges;
    std::int32_t function = kDcv;
    // One remembered code per function, so switching functions does not lose the choice made for
    // another one. All begin at 0, the first entry of their list.
    std::array<std::int32_t, kFunctions> range{};
    bool output = false;

    QByteArray FunctionCommand() const { return Command(functionCommand, function); }
    // Sends only the range of the present function, and the command does not name that function:
    // source code 1 is "1 В" for voltage but "4-20 мА" for current. The calibrator must therefore
    // already be in the right function when this arrives.
    QByteArray RangeCommand() const { return Command(rangeCommand, range[static_cast<std::size_t>(function)]); }
    QByteArray OutputCommand() const { return Command(outputCommand, output ? 1 : 0); }
};

}  // namespace

// Source and measure are two Side objects handled by the same private methods, so a change to
// SetFunction, SetOutput or SetRange affects both. The setpoint stands apart: it has no field or
// property and exists only as queued commands.
class CJOVYokogawaCA150Ctrl final : public CJovInstrumentFrame {
public:
    CJOVYokogawaCA150Ctrl()
        : CJovInstrumentFrame(QStringLiteral("Калибратор Yokogawa-CA150"), 0x10000,
                              {.silenceMs = 10000, .freeAwaitedWhileStopped = true}) {}

    static void Describe(tv::Members<CJOVYokogawaCA150Ctrl>& m) {
        using C = CJOVYokogawaCA150Ctrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        DescribeFrame(m);
        m.Property(2, "SignalFunction",
                   "Функция источника: Постоянное напряжение; Постоянный ток; Сопротивление; Термопара; "
                   "Термосопротивление; Частотный сигнал;",
                   &C::GetSignalFunction, &C::SetSignalFunction);
        m.Property(3, "MeasureFunction",
                   "Функция измерения: Постоянное напряжение; Постоянный ток; Сопротивление; Термопара; "
                   "Термосопротивление; Частотный сигнал;",
                   &C::GetMeasureFunction, &C::SetMeasureFunction);
        m.Property(4, "SignalOutput", "Выход источника включён", &C::GetSignalOutput, &C::SetSignalOutput);
        m.Property(5, "MeasureOutput", "Измерение включено", &C::GetMeasureOutput, &C::SetMeasureOutput);
        // The range properties follow the order of Function: source ranges have the number 6 + F
        // and measure ranges 12 + F, so kRtd, which is 4, has 10 and 16. Each is an instance of
        // one getter and one setter template.
        m.Property(6, "SignalRangeDCV", "Диапазон источника напряжения: 100 мВ; 1 В; 10 В; 30 В;",
                   &C::SourceRange<kDcv>, &C::SetSourceRange<kDcv>);
        m.Property(7, "SignalRangeDCA", "Диапазон источника тока: 20 мА; 4-20 мА;", &C::SourceRange<kDca>,
                   &C::SetSourceRange<kDca>);
        m.Property(8, "SignalRangeR", "Диапазон источника сопротивления: 500 Ом; 5 кОм; 50 кОм;",
                   &C::SourceRange<kResistance>, &C::SetSourceRange<kResistance>);
        m.Property(9, "SignalRangeTC", "Тип термопары источника: K; E; J; T; R; B; S; N; L; U;",
                   &C::SourceRange<kThermocouple>, &C::SetSourceRange<kThermocouple>);
        m.Property(10, "SignalRangeRTD", "Тип термосопротивления источника: PT100; JPT100;", &C::SourceRange<kRtd>,
                   &C::SetSourceRange<kRtd>);
        m.Property(11, "SignalRangePulse", "Диапазон частоты источника: 100 Гц; 1000 Гц; 10 кГц; 50 кГц; 1000 CPM;",
                   &C::SourceRange<kPulse>, &C::SetSourceRange<kPulse>);
        m.Property(12, "MeasureRangeDCV", "Диапазон измерения напряжения: 500 мВ; 5 В; 35 В;", &C::MeasureRange<kDcv>,
                   &C::SetMeasureRange<kDcv>);
        m.Property(13, "MeasureRangeDCA", "Диапазон измерения тока: 20 мА; 100 мА;", &C::MeasureRange<kDca>,
                   &C::SetMeasureRange<kDca>);
        m.Property(14, "MeasureRangeR", "Диапазон измерения сопротивления: 500 Ом; 5 кОм; 50 кОм;",
                   &C::MeasureRange<kResistance>, &C::SetMeasureRange<kResistance>);
        m.Property(15, "MeasureRangeTC", "Тип термопары измерения: K; E; J; T; R; B; S; N; L; U;",
                   &C::MeasureRange<kThermocouple>, &C::SetMeasureRange<kThermocouple>);
        m.Property(16, "MeasureRangeRTD", "Тип термосопротивления измерения: PT100; JPT100;", &C::MeasureRange<kRtd>,
                   &C::SetMeasureRange<kRtd>);
        m.Property(17, "MeasureRangePulse", "Диапазон измерения частоты: 100 Гц; 1000 Гц; 10 кГц; CPM; CPH;",
                   &C::MeasureRange<kPulse>, &C::SetMeasureRange<kPulse>);
    }

    QString GetSignalFunction() const { return kFunctionChoices.Text(source_.function); }
    void SetSignalFunction(const QString& text) { SetFunction(source_, text); }
    QString GetMeasureFunction() const { return kFunctionChoices.Text(measure_.function); }
    void SetMeasureFunction(const QString& text) { SetFunction(measure_, text); }
    bool GetSignalOutput() const { return source_.output; }
    void SetSignalOutput(bool on) { SetOutput(source_, on); }
    bool GetMeasureOutput() const { return measure_.output; }
    void SetMeasureOutput(bool on) { SetOutput(measure_, on); }

    template <Function F>
    QString SourceRange() const {
        // Reads the code remembered for F, whether or not F is the side's present function.
        return kSourceRanges[F].Text(source_.range[F]);
    }
    template <Function F>
    void SetSourceRange(const QString& text) {
        // F is fixed when the property is described, so SetRange can tell whether the edited range
        // belongs to the function now in use.
        SetRange(source_, F, text);
    }
    template <Function F>
    QString MeasureRange() const {
        return kMeasureRanges[F].Text(measure_.range[F]);
    }
    template <Function F>
    void SetMeasureRange(const QString& text) {
        SetRange(measure_, F, text);
    }

private:
    // Changing a function sends only the function: the calibrator keeps the range it had for it.
    void SetFunction(Side& side, const QString& text) {
        side.function = kFunctionChoices.Code(text);
        QueueWhileRunning(side.FunctionCommand());
        SetModifiedFlag();
    }
    void SetOutput(Side& side, bool on) {
        side.output = on;
        // The command is built from the side after the field has changed; the other order would
        // send the previous state.
        QueueWhileRunning(side.OutputCommand());
        SetModifiedFlag();
    }
    // A range of another function than the present one waits for the start-up of a later run.
    void SetRange(Side& side, Function function, const QString& text) {
        // The text is looked up in the list of the given function, not of the present one, as the
        // same position means different ranges in different lists.
        side.range[function] = side.ranges[function].Code(text);
        // With the source on voltage, setting the resistance range to "5 кОм" stores code 1 and
        // sends nothing, though the getter shows the new text at once. StartUp sends it only if
        // resistance is the source's function by then.
        if (side.function == function) QueueWhileRunning(side.RangeCommand());
        SetModifiedFlag();
    }

    void AddInstrumentPins() override {
        using jov::PinType;
        AddPin(jov::Input(kSetpointPin, PinType::IN_SIGNAL, "Уставка", "Значение уставки калибратора")
                   .Kind(jov::kind::kFloat));
        AddPin(jov::Output(kMeasuredPin, PinType::OUT_SIGNAL, "Значения", "Измеренные значения калибратора")
                   .Kind(jov::kind::kFloat));
    }

    // Every source value is appended to the queue, also while stopped, and outlasts a stop: the calibrator gets each
    // in turn, those that came while stopped after the next start-up. A value that is no number never reaches it.
    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kSetpointPin) {
            // The value goes straight into the queue and is not stored, so StartUp has no setpoint
            // to repeat. Clamped gets no limits here, and the value is not compared with the
            // selected source range.
            if (const auto value = Clamped(in.AsFloat())) Engine().QueueKept("SD" + Fixed(*value) + "\r\n");
        }
        // The base class gets every arrival, including one whose value was dropped above.
        CJovBasicOle::RefreshData(in);
    }

    // The line is fixed, with two stop bits; there is no rate property, and so no BaudRateInForce
    // override.
    LineSettings Line() override { return {9600, kParityNone, 8, kStopTwo}; }
    Steps StartUp() override {
        // On each side the function goes before the range, because a range code counts within the
        // present function. The outputs follow once both sides are set up, so neither is switched
        // on with settings from an earlier use.
        return {Step::Write(source_.FunctionCommand()),
                Step::Write(source_.RangeCommand()),
                Step::Write(measure_.FunctionCommand()),
                Step::Write(measure_.RangeCommand()),
                Step::Write(source_.OutputCommand()),
                Step::Write(measure_.OutputCommand(), 0),
                Step::StartReading(100)};
    }
    Steps Poll(int) override { return {Step::Write("OD\r\n", 0)}; }
    // The partly received answer and the state in measured_ carry over from one call to the next
    // until the line feed completes a value for the output pin.
    Reply OnReplyByte(QByteArray& reply, int) override { return ReadingAtLineFeed(reply, measured_, kMeasuredPin); }
    // Both outputs are switched off on the calibrator only. The output fields of the sides stay as
    // they were, so the next StartUp restores them.
    Steps StopSteps() override { return {Step::Write("SO0\r\n"), Step::Write("MO0\r\n")}; }

    // The names are given by position as function, range and output; all three are plain strings,
    // so a swap would compile unnoticed. The members left out start as voltage, first range and
    // output off.
    Side source_{"SF", "SR", "SO", kSourceRanges};
    Side measure_{"MF", "MR", "MO", kMeasureRanges};
    LineReading measured_;
};

JOV_COMPONENT(CJOVYokogawaCA150Ctrl,
              {.progId = "JOV.YokogawaCA150.1",
               .name = "Калибратор Yokogawa-CA150",
               .group = jov::Group::Instrument,
               .icon = "CAL",
               .help = "Задаёт функции, диапазоны и уставку калибратора Yokogawa CA150 по COM-порту и выдаёт "
                       "измеренное им значение"})
