// Fractional-octave spectrum: one channel into the fractional-octave unit program, which sends back the spectrum in
// 1/1, 1/3, 1/12 or 1/24-octave bands (with a frequency correction where one is chosen), the band series, the running
// maximum, minimum and mean spectra, and the integral level of the spectrum without and with the correction.
#include "components/analysis/common/analysis_control.h"
#include "suite/clients/octave_spectrum.h"

#include <algorithm>
#include <array>

namespace an = jov::analysis;
namespace oct = tv::units::octave;

namespace {

// The number of buffers has to cover the entries of the Buffer enum below, since those are the
// indices given to SendSection.
const an::AnalysisKind kKind{.caption = "Долеоктавный спектр",
                             .unitName = oct::kProgramName,
                             .resultFile = "octave_spectrum.dtu",
                             .recordTextIndex = 13,
                             .readArea = 2040,
                             .buffers = 5,
                             .bufferCapacity = 408,
                             .queue = 15};

// The position is the band code written to the unit and stored with the component, so the order
// must stay; code 1, third-octave, is the initial one.
const std::array<QString, 4> kBandTexts = {QStringLiteral("1/1-октавный"), QStringLiteral("1/3-октавный"),
                                           QStringLiteral("1/12-октавный"), QStringLiteral("1/24-октавный")};
const std::array<QString, 5> kProcessingTexts = {
    QStringLiteral("Дв. дифференцирование"), QStringLiteral("Дифференцирование"), QStringLiteral("Без обработки"),
    QStringLiteral("Интегрирование"), QStringLiteral("Дв. интегрирование")};
// Code 0 means no correction and is also what an unknown text selects.
const std::array<QString, 5> kCorrectionTexts = {QStringLiteral("Без коррекции"), QStringLiteral("Коррекция A"),
                                                 QStringLiteral("Коррекция B"), QStringLiteral("Коррекция C"),
                                                 QStringLiteral("Коррекция D")};

// The position of the text among the first `known` entries, or `fallback`.
template <std::size_t N>
std::int32_t CodeOf(const std::array<QString, N>& texts, const QString& text, std::size_t known,
                    std::int32_t fallback) {
    // known may be smaller than the list but never larger. With known 3 and fallback 3, the second
    // band text gives 1, while the fourth and any unknown text give 3.
    for (std::size_t i = 0; i < known; ++i)
        if (texts[i] == text) return static_cast<std::int32_t>(i);
    return fallback;
}

}  // namespace

// The unit's parameter block: the client, then the settings in their fixed order.
class SpectrumBlock final : public an::AnalysisUnit {
public:
    // The initial values agree with the defaults in DoPropExchange for the settings stored there.
    std::int32_t channel = 0;
    QString channelName;
    float averaging = 1.0f;
    std::int32_t bandType = 1;
    std::int32_t levelType = 0;
    std::int32_t scale = 1;
    // Tested only against zero when results are sent, so 1 and -1 both mean on.
    std::int32_t max = 0, min = 0, mean = 0;
    float calcTime = 100.0f;
    std::int32_t on = 1;
    std::int32_t processing = 2;
    std::int32_t correction = 0;

    // The processing code goes with the others, so that one chosen before the run applies from its start.
    void WriteAll() {
        // Without a writable block nothing is sent. The values stay in the fields, and a later
        // call writes them.
        if (!Writable()) return;
        SetParam(oct::kChannel, channel);
        SetParam(oct::kAveraging, averaging);
        SetParam(oct::kScale, scale);
        SetParam(oct::kLevelType, levelType);
        SetParam(oct::kBandType, bandType);
        SetParam(oct::kMaxFlag, max);
        SetParam(oct::kMinFlag, min);
        SetParam(oct::kMeanFlag, mean);
        SetParam(oct::kCalcTime, calcTime);
        SetParam(oct::kCorrection, correction);
        SetParam(oct::kProcessing, processing);
        SetParam(oct::kRestartStatistics, 0.0);
        // The switch goes last, so that the unit finds the other parameters in place when it is
        // turned on.
        WriteSwitch(on);
    }
};

// The settings live in block_, and the setters go through Change, which gets the field, the new
// value and the matching parameter. The base class owns the dealings with the unit program: it
// calls WriteAll for the full set and OnResultReady when a result can be read. This class adds the
// layout of the parameters, the pins and the splitting of a result.
class CJovSpectrCtrl final : public an::CAnalysisCtrl {
public:
    static void Describe(tv::Members<CJovSpectrCtrl>& m) {
        using C = CJovSpectrCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Type", "Ширина полос: 1/1, 1/3, 1/12 или 1/24 октавы", &C::GetType, &C::SetType);
        m.Property(2, "AverageTime", "Время усреднения, с (от 0,1 до 100)", &C::GetAverageTime, &C::SetAverageTime);
        m.Property(3, "Activate", "Включение спектра", &C::GetActivate, &C::SetActivate);
        m.Property(4, "CalcType", "Представление уровня: СКЗ или пиковое значение", &C::GetCalcType, &C::SetCalcType);
        m.Property(5, "SpectrView", "Шкала: линейная или логарифмическая (дБ)", &C::GetSpectrView, &C::SetSpectrView);
        m.Property(6, "CalcMax", "Вычислять и выдавать максимальный спектр", &C::GetCalcMax, &C::SetCalcMax);
        m.Property(7, "CalcMin", "Вычислять и выдавать минимальный спектр", &C::GetCalcMin, &C::SetCalcMin);
        m.Property(8, "CalcSred", "Вычислять и выдавать средний спектр", &C::GetCalcSred, &C::SetCalcSred);
        m.Property(9, "CalcTime", "Период выдачи спектра, мс (от 5 до 100000)", &C::GetCalcTime, &C::SetCalcTime);
        m.Property(10, "FileName", "Имя файла результатов", &C::GetFileName, &C::SetFileName);
        m.Property(11, "IntDiff", "Обработка: дифференцирование или интегрирование сигнала", &C::GetIntDiff,
                   &C::SetIntDiff);
        m.Property(12, "Correction", "Частотная коррекция: A, B, C, D или без коррекции", &C::GetCorrection,
                   &C::SetCorrection);
    }

    // block_ is a member and is therefore constructed after the base class, so the base
    // constructor may only keep the reference, not use the block. The record pin is handed over as
    // well, which is why RefreshData has no case for it.
    CJovSpectrCtrl() : CAnalysisCtrl(kKind, block_, kRecord) {}

    QString GetType() const {
        // Codes outside 0 to 2 show the last text, which keeps the index inside the list whatever
        // number was loaded.
        return kBandTexts[static_cast<std::size_t>(block_.bandType >= 0 && block_.bandType <= 2 ? block_.bandType : 3)];
    }
    void SetType(QString text) { Change(block_.bandType, CodeOf(kBandTexts, text, 3, 3), oct::kBandType); }
    float GetAverageTime() const { return block_.averaging; }
    // The limits apply before the value is stored, so 0.05 is kept as 0.1 and 300 as 100.
    void SetAverageTime(float v) { Change(block_.averaging, std::clamp(v, 0.1f, 100.0f), oct::kAveraging); }
    tv::VBool GetActivate() const { return tv::VBool::FromRaw(static_cast<std::int16_t>(block_.on)); }
    void SetActivate(tv::VBool v) {
        // The state is stored even while stopped, and WriteAll passes it on later; only a running
        // component writes the switch at once.
        block_.on = v.raw;
        if (RunFlag()) block_.WriteSwitch(block_.on);
        SetModifiedFlag();
    }
    QString GetCalcType() const {
        return block_.levelType == 0 ? QStringLiteral("СКЗ") : QStringLiteral("Пиковое значение");
    }
    // Only the exact RMS text gives 0; any other text selects the peak value.
    void SetCalcType(QString text) { Change(block_.levelType, text == u"СКЗ" ? 0 : 1, oct::kLevelType); }
    QString GetSpectrView() const {
        return block_.scale == 0 ? QStringLiteral("Линейное") : QStringLiteral("Логарифмическое (дБ)");
    }
    void SetSpectrView(QString text) { Change(block_.scale, text == u"Линейное" ? 0 : 1, oct::kScale); }
    // The statistic flags keep the 16-bit boolean as it came (true is -1) and write that number.
    tv::VBool GetCalcMax() const { return Flag(block_.max); }
    void SetCalcMax(tv::VBool v) { Change(block_.max, v.raw, oct::kMaxFlag); }
    tv::VBool GetCalcMin() const { return Flag(block_.min); }
    void SetCalcMin(tv::VBool v) { Change(block_.min, v.raw, oct::kMinFlag); }
    tv::VBool GetCalcSred() const { return Flag(block_.mean); }
    void SetCalcSred(tv::VBool v) { Change(block_.mean, v.raw, oct::kMeanFlag); }
    float GetCalcTime() const { return block_.calcTime; }
    void SetCalcTime(float v) { Change(block_.calcTime, std::clamp(v, 5.0f, 100000.0f), oct::kCalcTime); }
    QString GetIntDiff() const {
        return kProcessingTexts[static_cast<std::size_t>(
            block_.processing >= 0 && block_.processing <= 3 ? block_.processing : 4)];
    }
    // An unknown text falls to code 4, double integration, because the last entry is reached
    // through the fallback and not by comparison.
    void SetIntDiff(QString text) { Change(block_.processing, CodeOf(kProcessingTexts, text, 4, 4), oct::kProcessing); }
    QString GetCorrection() const {
        // An unlisted code shows as empty text, not as the last entry as with the processing.
        return block_.correction >= 0 && block_.correction <= 4
                   ? kCorrectionTexts[static_cast<std::size_t>(block_.correction)]
                   : QString();
    }
    void SetCorrection(QString text) {
        // The five texts are all compared here, so the fallback 0 is left for unknown ones and
        // switches the correction off.
        Change(block_.correction, CodeOf(kCorrectionTexts, text, 5, 0), oct::kCorrection);
    }

private:
    // The numbering runs from 1 to 8 and resumes at 10 for the two level outputs, so 9 has no name
    // here. Inserting a pin in the first group would shift the numbers after it.
    enum Pin {
        kChannelPin = 1,
        kOnOff,
        kRecord,
        kSpectrum,
        kSeries,
        kMaximum,
        kMinimum,
        kMean,
        kLevel = 10,
        kCorrectedLevel,
    };
    // The order follows the sections of a result, so buffer n takes section n.
    enum Buffer : std::size_t { kSpectrumBuffer, kSeriesBuffer, kMaxBuffer, kMinBuffer, kMeanBuffer };

    static tv::VBool Flag(std::int32_t v) { return tv::VBool::FromRaw(v != 0 ? 1 : 0); }

    void AddPins() override {
        AddPin(an::IntegerInput(kChannelPin, jov::PinType::IN_POLYSIGNAL, "Канал", "Измерительный канал", 0.25f));
        AddPin(an::IntegerInput(kOnOff, jov::PinType::IN_BOOL, "Вкл\\Выкл", "Включение спектра", 0.5f));
        AddPin(an::IntegerInput(kRecord, jov::PinType::IN_BOOL, "Запись", "Запись в файл", 0.75f));
        AddPin(an::ArrayOutput(kSpectrum, "{ Спектр }", "Текущий мгновенный спектр", 0.125f));
        AddPin(an::ArrayOutput(kSeries, "{ Ряд }", "Долеоктавный ряд", 0.625f));
        AddPin(an::ArrayOutput(kMaximum, "{ Макс. }", "Текущий максимальный спектр", 0.25f));
        AddPin(an::ArrayOutput(kMinimum, "{ Мин. }", "Текущий минимальный спектр", 0.375f));
        AddPin(an::ArrayOutput(kMean, "{ Сред. }", "Текущий средний спектр", 0.5f));
        AddPropertyManagerPin();
        AddPin(an::FloatOutput(kLevel, "Инт. уров.", "Интегральный уровень спектра без учёта корректирующей функции",
                               0.75f));
        AddPin(an::FloatOutput(kCorrectedLevel, "Корр. уров.",
                               "Интегральный уровень спектра с учётом корректирующей функции", 0.875f));
    }

    // Lets the base class send the whole parameter set without knowing its layout.
    void WriteAll() override { block_.WriteAll(); }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        // Both the version of the data being read and the default version must reach the level at
        // which these settings were introduced; otherwise the fields keep their values.
        if (LoadedVersion() >= 0x10000 && DefaultVersion() >= 0x10000) {
            px.Exchange(QStringLiteral("Усреднение"), block_.averaging, 1.0f);
            px.Exchange(QStringLiteral("Тип анализа"), block_.bandType, 1);
            px.Exchange(QStringLiteral("Канал"), block_.channel, 0);
            px.Exchange(QStringLiteral("Имя канала"), block_.channelName, QString());
            // The stored state is a plain bool, while block_.on may hold -1. It is written back
            // only on loading, so saving does not alter the number in use.
            bool on = block_.on != 0;
            px.Exchange(QStringLiteral("Состояние"), on, true);
            if (px.IsLoading()) block_.on = on ? 1 : 0;
        }
        if (LoadedVersion() >= 0x10001 && DefaultVersion() >= 0x10001)
            px.Exchange(QStringLiteral("Тип представления"), block_.levelType, 0);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void RefreshData(const tv::Arrival& in) override {
        switch (in.pin) {
            case kChannelPin:
                ChannelInput(in, block_.channel, &block_.channelName, oct::kChannel);
                break;
            case kOnOff:
                // The state is stored before the switch is acted on, so OnResultReady drops
                // results from then on if it is off.
                block_.on = FlagOf(in);
                Switch(block_.on);
                break;
            default:
                break;
        }
        // Runs for each arrival, and it is the only handling the record pin gets.
        CAnalysisCtrl::RefreshData(in);
    }

    // Five arrays of M values and the two levels: 5M + 2 values, or the block is dropped. While switched off the
    // block is left unread.
    void OnResultReady() override {
        if (block_.on == 0) return;
        const auto block = ReadBlock();
        // The size is tested before 2 is subtracted, because the unsigned difference would wrap.
        // 167 values give five sections of 33; 168 leave a remainder and are dropped. Exactly 2
        // values pass, with empty sections and the levels alone.
        if (!block || block->size() < 2 || (block->size() - 2) % 5 != 0) return;
        const std::span<const float> values = *block;
        const std::size_t m = (values.size() - 2) / 5;
        // Must precede the Label calls below, which pick their entries from the split text.
        SplitLabels();
        // With m = 33, section 0 covers values 0 to 32 and section 4 covers 132 to 164, which
        // leaves 165 and 166 for the levels.
        const auto section = [&](std::size_t n) { return values.subspan(n * m, m); };
        SendSection(kSpectrum, kSpectrumBuffer, section(0), Label(1));
        // The labels are not in the order of the result: the series is the second section but has
        // the fifth label.
        SendSection(kSeries, kSeriesBuffer, section(1), Label(5));
        // A statistic that is off still has its place in the block, so the section numbers do not
        // depend on the flags; only the sending is skipped.
        if (block_.max != 0) SendSection(kMaximum, kMaxBuffer, section(2), Label(2));
        if (block_.min != 0) SendSection(kMinimum, kMinBuffer, section(3), Label(3));
        if (block_.mean != 0) SendSection(kMean, kMeanBuffer, section(4), Label(4));
        // Checked again before each level, since the component may have gone away during the sends
        // before it.
        if (Alive()) SendValue(kLevel, HelpString(), values[5 * m]);
        if (Alive()) SendValue(kCorrectedLevel, HelpString(), values[5 * m + 1]);
    }

    // The base class works on this same object through the reference given in the constructor, so
    // it must stay a member for the whole life of the component.
    SpectrumBlock block_;
};

JOV_COMPONENT(CJovSpectrCtrl, {.progId = "JOV.SpectrMultiOct.1",
                               .name = "Долеоктавный спектр",
                               .group = jov::Group::Analysis,
                               .icon = "⅓",
                               .help = "Спектр канала в октавных, третьоктавных и более узких полосах с частотной "
                                       "коррекцией A–D, максимальный, минимальный и средний спектры и интегральный "
                                       "уровень"})
