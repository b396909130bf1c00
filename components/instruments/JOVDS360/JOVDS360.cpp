// The DS360 generator: waveform, frequency, amplitude, offset, output and output mode set from pins and properties;
// it is polled with a status query whose answer only frees the poll.
#include "components/instruments/common/instrument_frame.h"

namespace {

using namespace jov::instruments;

enum Pin : std::int32_t { kFrequencyPin = 1, kAmplitudePin, kOffsetPin, kOutputPin };

// The rates handed to TakeBaudRate, the one gate between the BaudRate property and the rate that
// Line() reports.
constexpr int kBaudRates[] = {300, 600, 1200, 2400, 4800, 9600, 19200};
// The lower limit is the smallest step that the three decimals of the FREQ text can show, so a
// request for 0 Hz is raised to 0.001 Hz and is not written as zero.
constexpr float kMinFrequency = 0.001f, kMaxFrequency = 200000.0f;

constexpr const char* kWaveformTexts[] = {"Синус", "Меандр"};
// A text's code is its place in the list, and that code is the number sent: "Синус" is 0 and gives
// "FUNC 0". A text that is not in the list selects code 1, "Меандр".
constexpr Choices kWaveforms(kWaveformTexts, 1, 1);
constexpr const char* kModeTexts[] = {"Небалансный", "Балансный"};
// The order of the texts fixes the number after "OUTM ", so entries cannot be swapped without
// changing what is sent. An unknown text selects code 1, "Балансный".
constexpr Choices kModes(kModeTexts, 1, 1);

// What each setting writes; the amplitude of zero has a text of its own.
QByteArray Frequency(float hertz) {
    // Like its three neighbours it returns the bare command without a line end: the Take methods
    // add "\n" for a single command, while StartUp joins the same texts with ";" into one line.
    return "FREQ " + Fixed(hertz, 3);
}
QByteArray Amplitude(float volts) {
    // The comparison also holds for negative zero, so no "-0" text can be formed. Both branches
    // carry the unit suffix "VR", which belongs to the number and follows it without a space.
    return volts == 0.0f ? QByteArray("AMPL 0.0VR") : "AMPL " + Fixed(volts, 6) + "VR";
}
QByteArray Offset(float volts) {
    return "OFFS " + Fixed(volts, 5);
}
// The name must bring its own trailing space, as nothing is put between it and the number: "OUTE "
// and 1 give "OUTE 1".
QByteArray Numbered(const char* name, std::int32_t value) {
    return name + QByteArray::number(value);
}

}  // namespace

// The fields hold the wanted state and are the source for StartUp. A change made during a run is
// also queued as a single command; one made while stopped stays in its field until StartUp writes
// all of them.
class CJOVDS360Ctrl final : public CJovInstrumentFrame {
public:
    CJOVDS360Ctrl()
        : CJovInstrumentFrame(QStringLiteral("Генератор DS360"), 0x10000,
                              {.silenceMs = 5000, .freeAwaitedWhileStopped = true, .restartOnPortChange = true}) {}

    static void Describe(tv::Members<CJOVDS360Ctrl>& m) {
        using C = CJOVDS360Ctrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        DescribeFrame(m);
        m.Property(2, "BaudRate", "Скорость обмена, бод", &C::GetBaudRate, &C::SetBaudRate);
        m.Property(3, "SignalType", "Форма сигнала: Синус; Меандр;", &C::GetSignalType, &C::SetSignalType);
        m.Property(4, "Frequency", "Частота сигнала, Гц", &C::GetFrequency, &C::SetFrequency);
        m.Property(5, "Amplitude", "Амплитуда сигнала, В", &C::GetAmplitude, &C::SetAmplitude);
        m.Property(6, "Offset", "Смещение нуля, В", &C::GetOffset, &C::SetOffset);
        m.Property(7, "OutputStatus", "Выход включён", &C::GetOutputStatus, &C::SetOutputStatus);
        m.Property(8, "OutputMode", "Режим выхода: Небалансный; Балансный;", &C::GetOutputMode, &C::SetOutputMode);
    }

    std::int32_t GetBaudRate() const { return baudRate_; }
    // No command is queued: the rate concerns the port and takes effect through Line().
    void SetBaudRate(std::int32_t rate) { baudRate_ = TakeBaudRate(rate, kBaudRates); }
    QString GetSignalType() const { return kWaveforms.Text(waveform_); }
    void SetSignalType(const QString& text) {
        // The code is stored before it is sent, so the getter and the next StartUp agree with the
        // command even when nothing is queued because the component is stopped.
        waveform_ = kWaveforms.Code(text);
        Send(Numbered("FUNC ", waveform_));
    }
    float GetFrequency() const { return frequency_; }
    void SetFrequency(float hertz) {
        TakeFrequency(hertz);
        // The flag is set here and not in TakeFrequency because RefreshData calls that method too:
        // a value from a pin changes the field without marking the component as modified. The
        // amplitude, offset and output setters are split in the same way.
        SetModifiedFlag();
    }
    float GetAmplitude() const { return amplitude_; }
    void SetAmplitude(float volts) {
        TakeAmplitude(volts);
        SetModifiedFlag();
    }
    float GetOffset() const { return offset_; }
    void SetOffset(float volts) {
        TakeOffset(volts);
        SetModifiedFlag();
    }
    bool GetOutputStatus() const { return output_; }
    void SetOutputStatus(bool on) {
        TakeOutput(on);
        SetModifiedFlag();
    }
    QString GetOutputMode() const { return kModes.Text(mode_); }
    void SetOutputMode(const QString& text) {
        mode_ = kModes.Code(text);
        Send(Numbered("OUTM ", mode_));
    }

private:
    // Adds the line end and marks the modification, so it suits the property-only settings,
    // waveform and output mode. Settings that also have a pin go through the Take methods.
    void Send(const QByteArray& command) {
        QueueWhileRunning(command + "\n");
        SetModifiedFlag();
    }
    // Setpoints that are still no number after their limits never reach the generator.
    void TakeFrequency(float hertz) {
        // An empty result leaves the old frequency in place and queues nothing. Otherwise the
        // limited value is both stored and sent, so the property reads back what the generator
        // got: 300000 is kept and sent as 200000.
        if (const auto value = Clamped(hertz, kMinFrequency, kMaxFrequency)) {
            frequency_ = *value;
            QueueWhileRunning(Frequency(frequency_) + "\n");
        }
    }
    void TakeAmplitude(float volts) {
        // Only a lower limit is given: a negative amplitude becomes 0 and goes out in the special
        // zero text.
        if (const auto value = Clamped(volts, 0.0f)) {
            amplitude_ = *value;
            QueueWhileRunning(Amplitude(amplitude_) + "\n");
        }
    }
    void TakeOffset(float volts) {
        // No limits are passed, as an offset may have either sign.
        if (const auto value = Clamped(volts)) {
            offset_ = *value;
            QueueWhileRunning(Offset(offset_) + "\n");
        }
    }
    void TakeOutput(bool on) {
        output_ = on;
        QueueWhileRunning(Numbered("OUTE ", output_ ? 1 : 0) + "\n");
    }

    void AddInstrumentPins() override {
        using jov::PinType;
        // The four inputs are spaced at fifths, 0.2 to 0.8; another input would need all of these
        // positions worked out again.
        AddPin(jov::Input(kFrequencyPin, PinType::IN_SIGNAL, "Частота", "Частота генерируемого сигнала, Гц")
                   .At(0.2f)
                   .Kind(jov::kind::kFloat)
                   .Flags(false, false));
        AddPin(jov::Input(kAmplitudePin, PinType::IN_SIGNAL, "Уровень", "Уровень генерируемого сигнала, В")
                   .At(0.4f)
                   .Kind(jov::kind::kFloat)
                   .Flags(false, false));
        AddPin(jov::Input(kOffsetPin, PinType::IN_SIGNAL, "Смещен.", "Смещение нуля генерируемого сигнала, В")
                   .At(0.6f)
                   .Kind(jov::kind::kFloat)
                   .Flags(false, false));
        AddPin(jov::Input(kOutputPin, PinType::IN_BOOL, "Вкл/выкл", "Состояние работы генератора")
                   .At(0.8f)
                   .Kind(jov::kind::kInteger));
    }

    // A pin value overwrites the same field as the property, so the last writer wins and its value
    // is also the one the next StartUp sends.
    void RefreshData(const tv::Arrival& in) override {
        switch (in.pin) {
            case kFrequencyPin:
                TakeFrequency(in.AsFloat());
                break;
            case kAmplitudePin:
                TakeAmplitude(in.AsFloat());
                break;
            case kOffsetPin:
                TakeOffset(in.AsFloat());
                break;
            case kOutputPin:
                // Any nonzero value switches the output on; it is then sent as exactly 1.
                TakeOutput(in.bits != 0);
                break;
            default:
                break;
        }
        // Reached for every pin, handled above or not, so the base class sees each arrival.
        CJovBasicOle::RefreshData(in);
    }

    LineSettings Line() override { return {baudRate_, kParityNone, 8, kStopOne}; }
    // Writes the rate really in use back to the field, so the property shows it and the next
    // Line() starts from it.
    void BaudRateInForce(int rate) override { baudRate_ = rate; }
    Steps StartUp() override {
        // The reset has to lead the line, as it would wipe any setting placed before it. With the
        // initial fields the line ends in "OUTE 0;OUTM 0".
        const QByteArray line = "*RST;*CLS;" + Numbered("FUNC ", waveform_) + ";" + Frequency(frequency_) + ";" +
                                Amplitude(amplitude_) + ";" + Offset(offset_) + ";" +
                                Numbered("OUTE ", output_ ? 1 : 0) + ";" + Numbered("OUTM ", mode_) + "\n";
        return {Step::Write(line), Step::StartReading()};
    }
    Steps Poll(int) override { return {Step::Write("STAT?\n", 0)}; }
    Reply OnReplyByte(QByteArray& reply, int) override {
        // Only the line feed is looked for; the text before it is not examined, and a bare line
        // feed also ends the cycle.
        return reply.endsWith('\n') ? Reply::CycleEnd : Reply::Incomplete;
    }
    // Switches off the generator's output but leaves output_ alone, so a component whose output
    // was on turns it on again at the next StartUp.
    Steps StopSteps() override { return {Step::Write("OUTE 0\n")}; }

    std::int32_t baudRate_ = 9600;
    std::int32_t waveform_ = 0;
    // The initial values of all fields already lie within the limits of the Take methods, so
    // StartUp can send them unchecked.
    float frequency_ = 1000;
    float amplitude_ = 1;
    float offset_ = 0;
    std::int32_t mode_ = 0;
    bool output_ = false;
};

JOV_COMPONENT(CJOVDS360Ctrl, {.progId = "JOV.DS360.1",
                              .name = "Генератор DS360",
                              .group = jov::Group::Instrument,
                              .icon = "∿",
                              .help = "Задаёт форму, частоту, уровень, смещение и выход генератора DS360 по COM-порту"})
