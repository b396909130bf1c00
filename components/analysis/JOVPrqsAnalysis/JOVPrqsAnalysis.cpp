// Modal analysis: a reference and a measuring channel into the modal-analysis unit program, which finds impacts on
// them and sends for each one thirty pulse figures of both channels (amplitudes, widths, noise, thresholds,
// integrals, times, signal-to-noise ratios, their ratio and time difference, rise and fall times, dips) and the
// window's data of both channels with its time series.
#include "components/analysis/common/analysis_control.h"
#include "suite/clients/modal_analysis.h"

#include <array>

namespace an = jov::analysis;
namespace md = tv::units::modal;

namespace {

// The three buffers match the Buffer enum further down: index 0 for the reference data, 1 for the
// measuring data and 2 for the times. Another array sent through SendSection would need its own
// index there and a higher count here.
const an::AnalysisKind kKind{.caption = "Модальный анализ",
                             .unitName = md::kProgramName,
                             .resultFile = "modal_analysis.dtu",
                             .recordTextIndex = md::kResultFile,
                             .channelWrite = an::WriteWhen::RunningWithUnitWindow,
                             .switchWrite = an::WriteWhen::UnitWindow,
                             .recordWrite = an::WriteWhen::UnitWindow,
                             .readArea = 500000,
                             .buffers = 3,
                             .bufferCapacity = 500000,
                             .serverControl = true,
                             .hideUnitWindow = false};

// The string properties return these texts and their setters compare against them by exact match,
// so a changed character here changes what a script has to pass.
const QString kAdaptive = QStringLiteral("Адаптивный (СКЗ * К)");
const QString kAbsolute = QStringLiteral("Абсолютный");
const QString kAnyFront = QStringLiteral("Любой");
const QString kPositiveFront = QStringLiteral("Положительный");

}  // namespace

// The unit's parameter block: the client, then the settings in their fixed order.
class ModalBlock final : public an::AnalysisUnit {
public:
    // ChannelInput fills both channel fields from the pins. Until something arrives they are 0, so
    // the reference and the measuring channel start out as the same one.
    std::int32_t reference = 0;
    std::int32_t measuring = 0;
    // Index into the list of ranges, 0 to 4, standing for the divisor of the channel's sampling
    // rate: 0 divides by 1, 3 divides by 1000.
    std::int32_t range = 0;
    // The flags set through ChangeFlag hold 0 or 1: a true value that arrives as -1 is stored as
    // 1.
    std::uint8_t invertReference = 0;
    std::uint8_t invertMeasuring = 0;
    std::uint8_t normalizeReference = 0;
    // 0 is the adaptive threshold, the RMS of the noise times the coefficient: noise of 0.5 with
    // the default coefficient of 10 gives a threshold of 5. 1 is the absolute threshold, which has
    // a level for each channel.
    std::int32_t thresholdType = 0;
    float coefficient = 10.0f;
    float absoluteReference = 10.0f;
    float absoluteMeasuring = 10.0f;
    std::uint8_t frontType = 0;
    // In milliseconds, while interval and autoTime are in seconds: the defaults judge the noise
    // over 50 ms before the pulse and give the pulse a window of 1 s.
    float qualityInterval = 50.0f;
    float interval = 1.0f;
    std::uint8_t automatic = 0;
    float autoTime = 10.0f;
    // Starts at 1, so the first full write switches the analysis on unless the pin or the Activate
    // property has cleared it before.
    std::uint8_t on = 1;

    // Sends the whole block, so the unit ends up with one matching set whatever it held before.
    // When Writable() is false nothing goes out, but the fields keep their values for the next
    // call. A new setting needs a line here as well as in its setter, or the unit would learn of
    // it just when the property changes.
    void WriteAll() {
        if (!Writable()) return;
        SetParam(md::kReferenceChannel, reference);
        SetParam(md::kMeasuringChannel, measuring);
        SetParam(md::kFrequencyRange, range);
        SetParam(md::kInterval, interval);
        SetParam(md::kReferenceInversion, invertReference);
        SetParam(md::kMeasuringInversion, invertMeasuring);
        SetParam(md::kReferenceNormalization, normalizeReference);
        SetParam(md::kThresholdType, thresholdType);
        SetParam(md::kCoefficient, coefficient);
        SetParam(md::kAbsoluteReference, absoluteReference);
        SetParam(md::kAbsoluteMeasuring, absoluteMeasuring);
        SetParam(md::kFrontType, frontType);
        SetParam(md::kQualityInterval, qualityInterval);
        SetParam(md::kAuto, automatic);
        SetParam(md::kAutoTime, autoTime);
        // The switch goes last, so the channels, thresholds and times have been written by the
        // time the unit is told whether to run.
        WriteSwitch(on);
    }
};

// Property setters and input pins both end in block_: they store the new value and pass it on
// under its md:: index, and a later full write carries the same values again. Results take the
// other way: OnResultReady reads a block from the unit and spreads it over the output pins, whose
// numbers follow the order of the values in that block.
class CJOVPrqsAnalysisCtrl final : public an::CAnalysisCtrl {
public:
    // Callers bind to these ids and names, so an id must keep its meaning; a new property
    // continues after 15. The id -552 is the standard Automation one for AboutBox.
    static void Describe(tv::Members<CJOVPrqsAnalysisCtrl>& m) {
        using C = CJOVPrqsAnalysisCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "FreqRange", "Частотный диапазон: частота опроса канала, делённая на 1, 10, 100, 1000 или 10000",
                   &C::GetFreqRange, &C::SetFreqRange);
        m.Property(2, "ReferenceChanInversion", "Инверсия опорного канала", &C::GetReferenceChanInversion,
                   &C::SetReferenceChanInversion);
        m.Property(3, "MeasuringChanInversion", "Инверсия измерительного канала", &C::GetMeasuringChanInversion,
                   &C::SetMeasuringChanInversion);
        m.Property(4, "ReferenceChanNormalization", "Нормировка данных опорного канала на амплитуду импульса",
                   &C::GetReferenceChanNormalization, &C::SetReferenceChanNormalization);
        m.Property(5, "ThresholdType", "Тип порога: адаптивный (СКЗ шума * К) или абсолютный", &C::GetThresholdType,
                   &C::SetThresholdType);
        m.Property(6, "Coefficient", "Коэффициент К адаптивного порога", &C::GetCoefficient, &C::SetCoefficient);
        m.Property(7, "AbsoluteReferenceChan", "Абсолютный порог опорного канала", &C::GetAbsoluteReferenceChan,
                   &C::SetAbsoluteReferenceChan);
        m.Property(8, "AbsoluteMeasuringChan", "Абсолютный порог измерительного канала", &C::GetAbsoluteMeasuringChan,
                   &C::SetAbsoluteMeasuringChan);
        m.Property(9, "FrontType", "Фронт срабатывания: любой или положительный", &C::GetFrontType, &C::SetFrontType);
        m.Property(10, "QualityInterval", "Интервал оценки шума перед импульсом, мс", &C::GetQualityInterval,
                   &C::SetQualityInterval);
        m.Property(11, "Interval", "Длительность окна импульса, с", &C::GetInterval, &C::SetInterval);
        m.Property(12, "Auto", "Автоматический режим: выдача окна без импульса", &C::GetAuto, &C::SetAuto);
        m.Property(13, "AutoTime", "Время ожидания импульса в автоматическом режиме, с", &C::GetAutoTime,
                   &C::SetAutoTime);
        m.Property(14, "Activate", "Включение модального анализа", &C::GetActivate, &C::SetActivate);
        m.Property(15, "FileName", "Имя файла результатов", &C::GetFileName, &C::SetFileName);
    }

    // Members are constructed after the base class, so block_ does not exist yet when it is handed
    // over here. The base constructor must not use its contents.
    CJOVPrqsAnalysisCtrl() : CAnalysisCtrl(kKind, block_, kRecord) {}

    QString GetFreqRange() {
        // The range can also come from stored properties, which bypass SetFreqRange, so it is
        // checked before it serves as an index. A caller gets a DispatchError for a value outside
        // 0 to 4.
        if (block_.range < 0 || block_.range > 4) throw tv::DispatchError("frequency range index out of range");
        return FrequencyRanges(false)[block_.range];
    }
    void SetFreqRange(QString text) {
        // indexOf gives -1 for a text that is not in the list and max turns that into 0, so an
        // unknown text selects the first range and is not refused. The getter must ask for the
        // list with the same argument, or a text read back would not be found here.
        const std::int32_t index =
            static_cast<std::int32_t>(std::max<qsizetype>(FrequencyRanges(false).indexOf(text), 0));
        Change(block_.range, index, md::kFrequencyRange);
    }
    tv::VBool GetReferenceChanInversion() const { return Flag(block_.invertReference); }
    void SetReferenceChanInversion(tv::VBool v) { ChangeFlag(block_.invertReference, v, md::kReferenceInversion); }
    tv::VBool GetMeasuringChanInversion() const { return Flag(block_.invertMeasuring); }
    void SetMeasuringChanInversion(tv::VBool v) { ChangeFlag(block_.invertMeasuring, v, md::kMeasuringInversion); }
    tv::VBool GetReferenceChanNormalization() const { return Flag(block_.normalizeReference); }
    void SetReferenceChanNormalization(tv::VBool v) {
        ChangeFlag(block_.normalizeReference, v, md::kReferenceNormalization);
    }
    QString GetThresholdType() const { return block_.thresholdType == 0 ? kAdaptive : kAbsolute; }
    // A text other than the adaptive one, an empty one included, selects the absolute threshold.
    void SetThresholdType(QString text) { Change(block_.thresholdType, text == kAdaptive ? 0 : 1, md::kThresholdType); }
    float GetCoefficient() const { return block_.coefficient; }
    void SetCoefficient(float v) { Change(block_.coefficient, v, md::kCoefficient); }
    float GetAbsoluteReferenceChan() const { return block_.absoluteReference; }
    void SetAbsoluteReferenceChan(float v) { Change(block_.absoluteReference, v, md::kAbsoluteReference); }
    float GetAbsoluteMeasuringChan() const { return block_.absoluteMeasuring; }
    void SetAbsoluteMeasuringChan(float v) { Change(block_.absoluteMeasuring, v, md::kAbsoluteMeasuring); }
    QString GetFrontType() const { return block_.frontType == 0 ? kAnyFront : kPositiveFront; }
    // As with the threshold type, a text that does not match falls to the second choice, here the
    // positive front.
    void SetFrontType(QString text) { Change(block_.frontType, text == kAnyFront ? 0 : 1, md::kFrontType); }
    float GetQualityInterval() const { return block_.qualityInterval; }
    void SetQualityInterval(float v) { Change(block_.qualityInterval, v, md::kQualityInterval); }
    float GetInterval() const { return block_.interval; }
    void SetInterval(float v) { Change(block_.interval, v, md::kInterval); }
    tv::VBool GetAuto() const { return Flag(block_.automatic); }
    void SetAuto(tv::VBool v) { ChangeFlag(block_.automatic, v, md::kAuto); }
    float GetAutoTime() const { return block_.autoTime; }
    void SetAutoTime(float v) { Change(block_.autoTime, v, md::kAutoTime); }
    tv::VBool GetActivate() const { return Flag(block_.on); }
    // The switch has no md:: index in this class: WriteAll sends it with WriteSwitch, and this
    // setter goes through StoreSwitch where the others use Change.
    void SetActivate(tv::VBool v) { StoreSwitch(block_.on, v); }

private:
    // Inputs are pins 1 to 4, the thirty figures 5 to 34 and the arrays 35 to 37. The figure pins
    // have no names of their own: figure i is pin kFirstFigure + i, so figure 20 is pin 25.
    enum Pin {
        kReferencePin = 1,
        kMeasuringPin,
        kOnOff,
        kRecord,
        kFirstFigure,
        kReferenceData = kFirstFigure + md::kFigures,
        kMeasuringData,
        kTimes,
    };
    // Slots for SendSection, counted from 0 and independent of the pin numbers. They must stay
    // below kKind.buffers.
    enum Buffer : std::size_t { kReferenceBuffer, kMeasuringBuffer, kTimesBuffer };

    // True is returned as raw 1, so a caller should test the result against zero and not against
    // another value of true.
    static tv::VBool Flag(std::uint8_t v) { return tv::VBool::FromRaw(v != 0 ? 1 : 0); }
    void ChangeFlag(std::uint8_t& field, tv::VBool v, std::int32_t index) { Change(field, v.raw != 0 ? 1 : 0, index); }

    void AddPins() override {
        AddPin(an::IntegerInput(kReferencePin, jov::PinType::IN_POLYSIGNAL, "Канал 1", "Опорный канал", 0.2f));
        AddPin(an::IntegerInput(kMeasuringPin, jov::PinType::IN_POLYSIGNAL, "Канал 2", "Измерительный канал", 0.4f));
        AddPin(
            an::IntegerInput(kOnOff, jov::PinType::IN_BOOL, "Вкл\\выкл", "Включение модального анализа", 0.6f, true));
        AddPin(an::IntegerInput(kRecord, jov::PinType::IN_BOOL, "Запись", "Запись в файл", 0.8f, true));
        // The figures in pairs, reference channel first; each pair shares its short name.
        struct Figure {
            const char* name;
            const char* reference;
            const char* measuring;
        };
        // The row order is bound to the unit's block: row r takes pins 5 + 2r and 6 + 2r, and
        // OnResultReady sends value i to pin 5 + i. The threshold is row 4, so its pins 13 and 14
        // receive values 8 and 9. Moving a row would put its names on other figures.
        static constexpr std::array<Figure, 15> kPairs = {{
            {"Амп. имп.", "Амплитуда импульса на опорном канале", "Амплитуда импульса на измерительном канале"},
            {"Шир. (50%)", "Ширина импульса на опорном канале по 50-процентному уровню",
             "Ширина импульса на измерительном канале по 50-процентному уровню"},
            {"Шир. (10%)", "Ширина импульса на опорном канале по 10-процентному уровню",
             "Ширина импульса на измерительном канале по 10-процентному уровню"},
            {"СКЗ шума", "СКЗ шума на опорном канале до импульса", "СКЗ шума на измерительном канале до импульса"},
            {"Порог", "Порог срабатывания на импульс на опорном канале",
             "Порог срабатывания на импульс на измерительном канале"},
            {"Интеграл", "Интеграл первого порядка от импульса на опорном канале",
             "Интеграл первого порядка от импульса на измерительном канале"},
            {"Интеграл 2", "Интеграл второго порядка от импульса на опорном канале",
             "Интеграл второго порядка от импульса на измерительном канале"},
            {"Интег. F*S", "Интеграл произведения силы на перемещение на опорном канале",
             "Интеграл произведения силы на перемещения на измерительном канале"},
            {"Время", "Время прохождения импульса на опорном канале",
             "Время прохождения импульса на измерительном канале"},
            {"S / N", "Соотношение сигнал-шум на опорном канале", "Соотношение сигнал-шум на измерительном канале"},
            {"A2 / A1", "Отношение амплитуд импульсов на измерительном и опорном каналах",
             "Разность времени следования импульсов на измерительном и опорном каналах"},
            {"Нарастание", "Время нарастания сигнала на опорном канале",
             "Время нарастания сигнала на измерительном канале"},
            {"Спад", "Время спада сигнала на опорном канале", "Время спада сигнала на измерительном канале"},
            {"Провал", "Минимум сигнала перед ударом на опорном канале",
             "Минимум сигнала перед ударом на измерительном канале"},
            {"Шир. (0%)", "Ширина импульса на опорном канале по 0-ому уровню",
             "Ширина импульса на измерительном канале по 0-ому уровню"},
        }};
        // Spreads the 33 outputs evenly between 0 and 1: pin 5 lies at 1/34 and pin 37 at 33/34.
        // The 4 is the number of input pins and the 34 is one more than the number of outputs, so
        // both have to follow a change in the pin list.
        const auto y = [](std::int32_t pin) { return static_cast<float>(pin - 4) / 34; };
        std::int32_t pin = kFirstFigure;
        for (const Figure& f : kPairs) {
            // The amplitude ratio and the time difference are one figure each, with names of their own.
            const bool single = pin - kFirstFigure == md::kAmplitudeRatio;
            // single was worked out before pin moves on, so it still speaks of the pair's first
            // figure. The eleventh row starts at offset 20; with md::kAmplitudeRatio equal to
            // that, pin 25 keeps the name from the table and pin 26 is called dT.
            AddPin(an::FloatOutput(pin, f.name, f.reference, y(pin)));
            ++pin;
            AddPin(an::FloatOutput(pin, single ? "dT" : f.name, f.measuring, y(pin)));
            ++pin;
        }
        // The loop has used pins 5 to 34 by now, and the arrays follow directly. This holds while
        // the table has half as many rows as md::kFigures.
        AddPin(an::ArrayOutput(kReferenceData, "{Канал 1}", "Данные с опорного канала", y(kReferenceData)));
        AddPin(an::ArrayOutput(kMeasuringData, "{Канал 2}", "Данные с измерительного канала", y(kMeasuringData)));
        AddPin(an::ArrayOutput(kTimes, "{Время}", "Временной ряд", y(kTimes)));
        AddPropertyManagerPin();
    }

    void WriteAll() override { block_.WriteAll(); }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        // The range is exchanged when both versions have reached 0x10000. The quoted text is the
        // name the value is stored under, so rewording it would cut the link to values already
        // saved.
        if (LoadedVersion() >= 0x10000 && DefaultVersion() >= 0x10000)
            px.Exchange(QStringLiteral("Частотный диапазон"), block_.range, 0);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    // Handles the pins whose values live in block_, then passes the arrival to the base class
    // whatever the pin was. The record pin has no case here and is left to the base class.
    void RefreshData(const tv::Arrival& in) override {
        switch (in.pin) {
            case kReferencePin:
                // The null pointer stands where a control that keeps the channel's name passes a
                // string; this one keeps the number alone.
                ChannelInput(in, block_.reference, nullptr, md::kReferenceChannel);
                break;
            case kMeasuringPin:
                ChannelInput(in, block_.measuring, nullptr, md::kMeasuringChannel);
                break;
            case kOnOff:
                // The field is updated before Switch is called, so a full write made from there on
                // already carries the new state.
                block_.on = Nonzero(in) ? 1 : 0;
                Switch(block_.on);
                break;
            default:
                break;
        }
        CAnalysisCtrl::RefreshData(in);
    }

    // Thirty figures, then three arrays of M = (N - 30) / 3 values. A block without room for the figures, or of
    // another kind, is dropped.
    void OnResultReady() override {
        std::int32_t kind = -1;
        const auto block = ReadBlock(&kind);
        // The size must be tested before the subtraction below: it is unsigned, so a block of
        // fewer than thirty values would wrap round to an enormous section length.
        if (!block || kind != md::kResultKind || block->size() < md::kFigures) return;
        const std::span<const float> values = *block;
        // With 3030 values m is 1000 and the sections start at 30, 1030 and 2030. The division
        // rounds down, so of 3032 values the last two are left unused, and a block of exactly
        // thirty gives three empty sections.
        const std::size_t m = (values.size() - md::kFigures) / 3;
        // A section is a view into the block and copies nothing, so it is valid no longer than the
        // data behind it.
        const auto section = [&](std::size_t n) { return values.subspan(md::kFigures + n * m, m); };
        const QString label = HelpString();
        // Alive() is asked again before each figure, so the loop stops once it turns false during
        // the sending.
        for (std::int32_t i = 0; i < md::kFigures && Alive(); ++i)
            SendValue(kFirstFigure + i, label, values[static_cast<std::size_t>(i)]);
        SendSection(kReferenceData, kReferenceBuffer, section(0), label);
        SendSection(kMeasuringData, kMeasuringBuffer, section(1), label);
        SendSection(kTimes, kTimesBuffer, section(2), label);
    }

    ModalBlock block_;
};

// Clients create the control by its progId, so this string has to stay as it is even if the class
// or the caption is renamed.
JOV_COMPONENT(CJOVPrqsAnalysisCtrl, {.progId = "JOV.PrqsAnalysis.1",
                                     .name = "Модальный анализ",
                                     .group = jov::Group::Analysis,
                                     .icon = "↯",
                                     .help = "Поиск ударных импульсов на опорном и измерительном каналах: амплитуды, "
                                             "ширины, шум, пороги, интегралы, времена, отношение сигнал-шум, "
                                             "отношение амплитуд и разность времени, данные окна импульса"})
