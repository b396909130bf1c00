// Cross narrow-band spectrum: two channels into the cross-spectrum unit program, which sends back the cross spectrum
// of the pair line by line with its real and imaginary parts, phase, coherence, the transfer function H12 and the
// frequency series, each as a block of its own kind.
#include "components/analysis/common/cross_control.h"
#include "components/analysis/common/setting_texts.h"
#include "suite/clients/cross_spectrum.h"

#include <algorithm>
#include <array>

namespace an = jov::analysis;
namespace nb = tv::units::cross::narrow;

namespace {

// Eight buffers, because OnResultReady uses the kind of a result, 0 to 7, directly as the buffer
// index. A further kind needs a higher count here as well as a row in kRoutes.
const an::AnalysisKind kKind{.caption = "Взаимный узкополосный спектр",
                             .unitName = nb::kProgramName,
                             .resultFile = "cross_spectrum.dtu",
                             .recordTextIndex = nb::kResultFile,
                             .readArea = 50000,
                             .buffers = 8,
                             .bufferCapacity = 50000,
                             .serverControl = true,
                             .serviceMode = false};

// The position of a text is the code kept in block_.window and written to the unit, so the order
// matters as much as the wording. The default code 1 is the Hann window.
const std::array<QString, 6> kWindowTexts = {QStringLiteral("Прямоугольная"), QStringLiteral("Хана"),
                                             QStringLiteral("Хэмминга"),      QStringLiteral("Блэкмана"),
                                             QStringLiteral("Барлета"),       QStringLiteral("Блэкмана стд.")};
// Positions are codes here too, arranged around 2, which means no processing: 1 and 0
// differentiate once and twice, 3 and 4 integrate once and twice.
const std::array<QString, 5> kProcessingTexts = {
    QStringLiteral("Дв. дифференцирование"), QStringLiteral("Дифференцирование"), QStringLiteral("Без обработки"),
    QStringLiteral("Интегрирование"), QStringLiteral("Дв. интегрирование")};

}  // namespace

// The unit's parameter block: the client, then the settings in their fixed order.
class CrossSpectrumBlock final : public an::CrossUnit {
public:
    std::int32_t range = 0;
    float averaging = 1.0f;
    std::int32_t averagingType = 0;
    // Number of spectral lines, as the property shows it. The unit is sent the segment length
    // instead, which is twice this value.
    std::int32_t lines = 1000;
    // 0 is the fast and 1 the discrete Fourier transform, so the discrete one is the default.
    std::int32_t analysisType = 1;
    std::int32_t window = 1;
    std::int32_t processing = 2;
    // These ask the unit for the additional results and start at 0. The cross spectrum itself has
    // no such flag in this block.
    std::int32_t real = 0, imaginary = 0, phase = 0, coherence = 0, transfer = 0;

    // Writes the full parameter set, or nothing when Writable() is false. The fields first, second
    // and on are not declared in this class; they come from CrossUnit.
    void WriteAll() {
        if (!Writable()) return;
        SetParam(nb::kRestart, 0.0);
        SetParam(nb::kFirstChannel, first);
        SetParam(nb::kSecondChannel, second);
        SetParam(nb::kRange, range);
        SetParam(nb::kAveraging, averaging);
        SetParam(nb::kAnalysisType, analysisType);
        SetParam(nb::kWindow, window);
        SetParam(nb::kProcessing, processing);
        SetParam(nb::kAveragingType, averagingType);
        // A segment of 2n real samples gives n spectral lines, so the default of 1000 lines is
        // written as 2000. SetFreqResolution uses the same factor, and the two must agree or the
        // resolution would change with the next full write.
        SetParam(nb::kSegment, 2.0 * lines);
        SetParam(nb::kRealFlag, real);
        SetParam(nb::kImaginaryFlag, imaginary);
        SetParam(nb::kPhaseFlag, phase);
        SetParam(nb::kCoherenceFlag, coherence);
        SetParam(nb::kTransferFlag, transfer);
        WriteSwitch(on);
    }
};

// The base class gets the parameter indices of the two channels, and this class adds the settings,
// the outputs and the routing of results. A setting goes from its setter into block_ and on to the
// unit. A result comes back as one array with a kind number, and kRoutes turns that number into a
// pin and a label.
class CJOVVSpectrCtrl final : public an::CCrossCtrl {
public:
    static void Describe(tv::Members<CJOVVSpectrCtrl>& m) {
        using C = CJOVVSpectrCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "FreqRange", "Частотный диапазон анализа, Гц", &C::GetFreqRange, &C::SetFreqRange);
        m.Property(2, "FreqResolution", "Число спектральных линий (от 50 до 25000)", &C::GetFreqResolution,
                   &C::SetFreqResolution);
        m.Property(3, "AverageTime", "Время усреднения, с (от 0,1 до 1000)", &C::GetAverageTime, &C::SetAverageTime);
        // The alias is a second name for the same property, so scripts using either name reach the
        // same accessors.
        m.Property(4, "AverageType", "Усреднение: линейное или экспоненциальное", &C::GetAverageType,
                   &C::SetAverageType)
            .Alias("UsredType");
        m.Property(5, "AnalysisType", "Преобразование: быстрое или дискретное ПФ", &C::GetAnalysisType,
                   &C::SetAnalysisType);
        m.Property(6, "FunctionType", "Весовое окно", &C::GetFunctionType, &C::SetFunctionType);
        m.Property(7, "CalcType", "Обработка: дифференцирование или интегрирование сигналов", &C::GetCalcType,
                   &C::SetCalcType);
        m.Property(8, "CalcReal", "Вычислять и выдавать действительную часть", &C::GetCalcReal, &C::SetCalcReal);
        m.Property(9, "CalcImage", "Вычислять и выдавать мнимую часть", &C::GetCalcImage, &C::SetCalcImage);
        m.Property(10, "CalcFase", "Вычислять и выдавать фазу", &C::GetCalcFase, &C::SetCalcFase);
        m.Property(11, "CalcKoef", "Вычислять и выдавать коэффициент когерентности", &C::GetCalcKoef, &C::SetCalcKoef);
        m.Property(12, "CalcPereh", "Вычислять и выдавать передаточную функцию H12", &C::GetCalcPereh,
                   &C::SetCalcPereh);
        m.Property(13, "FileName", "Имя файла результатов", &C::GetFileName, &C::SetFileName);
        m.Property(14, "Activate", "Состояние работы взаимного узкополосного анализа", &C::GetActivate,
                   &C::SetActivate);
    }

    // With these two indices the base class can address the channels, which is why there is no
    // handling of the input pins in this class.
    CJOVVSpectrCtrl() : CCrossCtrl(kKind, block_, nb::kFirstChannel, nb::kSecondChannel) {}

    QString GetFreqRange() {
        const QStringList texts = FrequencyRanges(true);
        // A range outside the list reads as an empty text, so a damaged or foreign value does not
        // index past the end.
        return block_.range >= 0 && block_.range < texts.size() ? texts[block_.range] : QString();
    }
    void SetFreqRange(QString text) {
        // A text that is not found gives -1, which max raises to 0, the first range. The list must
        // be requested with the same argument as in the getter.
        Change(block_.range, std::max<qsizetype>(FrequencyRanges(true).indexOf(text), 0), nb::kRange);
    }
    std::int32_t GetFreqResolution() const { return block_.lines; }
    void SetFreqResolution(std::int32_t v) {
        // The field holds the clamped number, so the property may read back differently from what
        // was set.
        block_.lines = std::clamp(v, nb::kMinLines, nb::kMaxLines);
        // Stored and written values differ by the factor of two, so the write is spelled out here:
        // 400 lines are kept as 400 and sent as 800. While RunFlag() is false nothing is sent, and
        // the next WriteAll derives the segment from the field.
        if (RunFlag()) block_.Write(nb::kSegment, 2.0 * block_.lines);
        SetModifiedFlag();
    }
    float GetAverageTime() const { return block_.averaging; }
    // Values outside the limits are moved to the nearer one and not refused: 0.05 becomes 0.1 and
    // 5000 becomes 1000.
    void SetAverageTime(float v) { Change(block_.averaging, std::clamp(v, 0.1f, 1000.0f), nb::kAveraging); }
    QString GetAverageType() const {
        return block_.averagingType == 0 ? QStringLiteral("Линейное") : QStringLiteral("Экспоненциальное");
    }
    // The literal has to be the same as the one in the getter, since a text that differs from it
    // means exponential averaging.
    void SetAverageType(QString text) { Change(block_.averagingType, text == u"Линейное" ? 0 : 1, nb::kAveragingType); }
    QString GetAnalysisType() const {
        return block_.analysisType == 0 ? QStringLiteral("Быстрое ПФ") : QStringLiteral("Дискретное ПФ");
    }
    void SetAnalysisType(QString text) {
        // Here a text that does not match selects the discrete transform.
        Change(block_.analysisType, text == u"Быстрое ПФ" ? 0 : 1, nb::kAnalysisType);
    }
    QString GetFunctionType() const { return an::TextOf(kWindowTexts, block_.window); }
    // Both numbers are the last index of the window table, which has six entries, and need
    // adjusting if the table grows. The processing setter below passes 4 for its five entries.
    void SetFunctionType(QString text) { Change(block_.window, an::CodeOf(kWindowTexts, text, 5, 5), nb::kWindow); }
    QString GetCalcType() const { return an::TextOf(kProcessingTexts, block_.processing); }
    void SetCalcType(QString text) {
        Change(block_.processing, an::CodeOf(kProcessingTexts, text, 4, 4), nb::kProcessing);
    }
    // The flag pairs from here on share one pattern: the setter stores the number RawFlag makes of
    // the argument and passes it to the unit. The flags are not consulted when results arrive, so
    // what the unit sends is routed whatever they say.
    tv::VBool GetCalcReal() const { return an::ReadFlag(block_.real); }
    void SetCalcReal(tv::VBool v) { Change(block_.real, an::RawFlag(v), nb::kRealFlag); }
    tv::VBool GetCalcImage() const { return an::ReadFlag(block_.imaginary); }
    void SetCalcImage(tv::VBool v) { Change(block_.imaginary, an::RawFlag(v), nb::kImaginaryFlag); }
    tv::VBool GetCalcFase() const { return an::ReadFlag(block_.phase); }
    void SetCalcFase(tv::VBool v) { Change(block_.phase, an::RawFlag(v), nb::kPhaseFlag); }
    tv::VBool GetCalcKoef() const { return an::ReadFlag(block_.coherence); }
    void SetCalcKoef(tv::VBool v) { Change(block_.coherence, an::RawFlag(v), nb::kCoherenceFlag); }
    tv::VBool GetCalcPereh() const { return an::ReadFlag(block_.transfer); }
    void SetCalcPereh(tv::VBool v) { Change(block_.transfer, an::RawFlag(v), nb::kTransferFlag); }

private:
    // Outputs continue after the last input pin of the base class. The frequency series stands
    // between the two parts of the transfer function, so pin order is neither the order of the
    // kinds nor the order on the block's edge.
    enum Output {
        kSpectrum = kRecordPin + 1,
        kReal,
        kImaginary,
        kPhase,
        kCoherence,
        kTransferReal,
        kSeries,
        kTransferImaginary,
    };

    // Where each result kind goes: its pin and the label entry it takes. Its buffer is the one of its kind.
    struct Route {
        std::int32_t pin;
        std::size_t label;
    };
    // The index in this table is the kind number the unit sends, so rows must not be reordered.
    // Kind 0, the frequency series, goes to the seventh output, while kind 4 goes to the phase pin
    // with label 4 and buffer 4.
    static constexpr std::array<Route, 8> kRoutes = {{{kSeries, 7},
                                                      {kSpectrum, 1},
                                                      {kReal, 2},
                                                      {kImaginary, 3},
                                                      {kPhase, 4},
                                                      {kCoherence, 5},
                                                      {kTransferReal, 6},
                                                      {kTransferImaginary, 7}}};

    void AddPins() override {
        AddInputs("Первый измерителный канал", "Второй измерителный канал",
                  "Состояние работы взаимного узкополосного анализа");
        // Eight outputs are placed at ninths, from 1/9 to 8/9, which leaves equal gaps at both
        // ends.
        AddPin(an::ArrayOutput(kSpectrum, "{ Спектр }", "Мгновенный взаимный узкополосный спектр", 1 / 9.0f));
        AddPin(an::ArrayOutput(kReal, "{ Re }", "Действительная часть сигнала", 2 / 9.0f));
        AddPin(an::ArrayOutput(kImaginary, "{ Im }", "Мнимая часть сигнала", 3 / 9.0f));
        AddPin(an::ArrayOutput(kPhase, "{ Фаза }", "Фаза", 4 / 9.0f));
        AddPin(an::ArrayOutput(kCoherence, "{ Коэф. }", "Коэффициент когерентности", 5 / 9.0f));
        AddPin(an::ArrayOutput(kTransferReal, "{ Re H12 }", "Действительная часть передаточной функции H12", 6 / 9.0f));
        // The positions put the series last, at 8/9, and the imaginary part of H12 before it, at
        // 7/9, next to its real part, although the pin numbers run the other way.
        AddPin(an::ArrayOutput(kSeries, "{ Ряд }", "Частотный ряд", 8 / 9.0f));
        AddPin(an::ArrayOutput(kTransferImaginary, "{ Im H12 }", "Мнимая часть передаточной функции H12", 7 / 9.0f));
        AddPropertyManagerPin();
    }

    void WriteAll() override { block_.WriteAll(); }

    // One array of its kind per block; kinds beyond the table are ignored.
    void OnResultReady() override {
        std::int32_t kind = -1;
        const auto block = ReadBlock(&kind);
        // The block has already been read when these tests run, so one that arrives while the
        // analysis is switched off is taken and dropped. The negative kinds have to be excluded
        // before the cast below, which would turn -1 into a huge index.
        if (!block || !SwitchedOn() || kind < 0 || kind >= static_cast<std::int32_t>(kRoutes.size())) return;
        // The labels are split anew for each block, before Label picks the entry for its route.
        SplitLabels();
        const Route& route = kRoutes[static_cast<std::size_t>(kind)];
        SendSection(route.pin, static_cast<std::size_t>(kind), *block, Label(route.label));
    }

    CrossSpectrumBlock block_;
};

JOV_COMPONENT(CJOVVSpectrCtrl, {.progId = "JOV.VSpectr.1",
                                .name = "Взаимный узкополосный спектр",
                                .group = jov::Group::Analysis,
                                .icon = "S₁₂",
                                .help = "Взаимный спектр двух каналов по линиям: действительная и мнимая части, фаза, "
                                        "коэффициент когерентности и передаточная функция H12"})
