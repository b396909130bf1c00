// Cross fractional-octave spectrum: two channels into the cross fractional-octave unit program, which sends back one
// block of six equal sections: the band series, the cross spectrum in 1/1, 1/3, 1/12 or 1/24-octave bands, its real
// and imaginary parts, its phase and the coherence of each band.
#include "components/analysis/common/cross_control.h"
#include "components/analysis/common/setting_texts.h"
#include "suite/clients/cross_spectrum.h"

#include <algorithm>
#include <array>

namespace an = jov::analysis;
namespace ob = tv::units::cross::octave;

namespace {

// Holds the spectrum settings in a parameter block and routes the returned results to output pins.
// A property setter hands its new value to Change together with the matching field and parameter
// index, while WriteAll sends the whole set in one pass and finishes with the on/off switch. When
// a result block is ready, OnResultReady cuts it into equal sections and sends them out, leaving
// out the optional parts whose flags are zero. The sizes here belong together: 6 buffers of 408
// values make the read area of 2448, so a change to one needs the others changed too.
const an::AnalysisKind kKind{.caption = "Взаимный долеоктавный спектр",
                             .unitName = ob::kProgramName,
                             .resultFile = "cross_octave_spectrum.dtu",
                             .recordTextIndex = ob::kResultFile,
                             .switchWrite = an::WriteWhen::UnitWindow,
                             .readArea = 2448,
                             .buffers = 6,
                             .bufferCapacity = 408};

// The position of a text is its band code, so the order is fixed: the default code 1 reads as
// "1/3-октавный".
const std::array<QString, 4> kBandTexts = {QStringLiteral("1/1-октавный"), QStringLiteral("1/3-октавный"),
                                           QStringLiteral("1/12-октавный"), QStringLiteral("1/24-октавный")};

}  // namespace

// The unit's parameter block: the client, then the settings in their fixed order.
class CrossOctaveBlock final : public an::CrossUnit {
public:
    // The switch is a member of the base class, so it is set in the body and not in an
    // initializer; a new component starts switched on.
    CrossOctaveBlock() { on = 1; }

    float averaging = 1.0f;
    std::int32_t bandType = 1;
    std::int32_t scale = 0;
    std::int32_t real = 1, imaginary = 1, phase = 1, coherence = 1;

    // Does nothing while the block is not writable; the values stay in the fields, so a later call
    // sends them. The switch goes last, after the channels and settings it applies to.
    void WriteAll() {
        if (!Writable()) return;
        SetParam(ob::kRestart, 0.0);
        SetParam(ob::kFirstChannel, first);
        SetParam(ob::kSecondChannel, second);
        SetParam(ob::kAveraging, averaging);
        SetParam(ob::kBandType, bandType);
        SetParam(ob::kScale, scale);
        SetParam(ob::kRealFlag, real);
        SetParam(ob::kImaginaryFlag, imaginary);
        SetParam(ob::kPhaseFlag, phase);
        SetParam(ob::kCoherenceFlag, coherence);
        WriteSwitch(on);
    }
};

class CJOVDVSpectrCtrl final : public an::CCrossCtrl {
public:
    // Activate and FileName have no accessors in this class; their functions are inherited from
    // the control base. The numbers identify the members to callers, and -552 is the standard OLE
    // id of the About box, so existing ids must not be reused or renumbered.
    static void Describe(tv::Members<CJOVDVSpectrCtrl>& m) {
        using C = CJOVDVSpectrCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Type", "Ширина полос: 1/1, 1/3, 1/12 или 1/24 октавы", &C::GetType, &C::SetType);
        m.Property(2, "AverageTime", "Время усреднения, с (от 0,1 до 100)", &C::GetAverageTime, &C::SetAverageTime);
        m.Property(3, "SpectrView", "Шкала: линейная или логарифмическая (дБ)", &C::GetSpectrView, &C::SetSpectrView);
        m.Property(4, "Activate", "Включение спектра", &C::GetActivate, &C::SetActivate);
        m.Property(5, "CalcRe", "Вычислять и выдавать действительную часть", &C::GetCalcRe, &C::SetCalcRe);
        m.Property(6, "CalcIm", "Вычислять и выдавать мнимую часть", &C::GetCalcIm, &C::SetCalcIm);
        m.Property(7, "CalcFase", "Вычислять и выдавать фазу", &C::GetCalcFase, &C::SetCalcFase);
        m.Property(8, "CalcKoef", "Вычислять и выдавать коэффициент когерентности", &C::GetCalcKoef, &C::SetCalcKoef);
        m.Property(9, "FileName", "Имя файла результатов", &C::GetFileName, &C::SetFileName);
    }

    // Base classes are constructed before members, so block_ is not yet initialized when it is
    // handed over; the base constructor may bind to it but must not read its fields.
    CJOVDVSpectrCtrl() : CCrossCtrl(kKind, block_, ob::kFirstChannel, ob::kSecondChannel) {}

    QString GetType() const { return an::TextOf(kBandTexts, block_.bandType); }
    void SetType(QString text) { Change(block_.bandType, an::CodeOf(kBandTexts, text, 3, 3), ob::kBandType); }
    float GetAverageTime() const { return block_.averaging; }
    // Out-of-range times are moved to the nearest bound and not refused: 0.02 becomes 0.1 and 250
    // becomes 100.
    void SetAverageTime(float v) { Change(block_.averaging, std::clamp(v, 0.1f, 100.0f), ob::kAveraging); }
    QString GetSpectrView() const {
        return block_.scale == 0 ? QStringLiteral("Линейное") : QStringLiteral("Логарифмическое (дБ)");
    }
    // Only the exact text "Линейное" selects 0; an empty or unknown text gives the logarithmic
    // scale.
    void SetSpectrView(QString text) { Change(block_.scale, text == u"Линейное" ? 0 : 1, ob::kScale); }
    tv::VBool GetCalcRe() const { return an::ReadFlag(block_.real); }
    void SetCalcRe(tv::VBool v) { Change(block_.real, an::RawFlag(v), ob::kRealFlag); }
    tv::VBool GetCalcIm() const { return an::ReadFlag(block_.imaginary); }
    void SetCalcIm(tv::VBool v) { Change(block_.imaginary, an::RawFlag(v), ob::kImaginaryFlag); }
    tv::VBool GetCalcFase() const { return an::ReadFlag(block_.phase); }
    void SetCalcFase(tv::VBool v) { Change(block_.phase, an::RawFlag(v), ob::kPhaseFlag); }
    tv::VBool GetCalcKoef() const { return an::ReadFlag(block_.coherence); }
    void SetCalcKoef(tv::VBool v) { Change(block_.coherence, an::RawFlag(v), ob::kCoherenceFlag); }

private:
    // Numbering continues after the base's record pin. The pin order is not the order of the
    // block: the band series is the last pin but the first section.
    enum Output { kSpectrum = kRecordPin + 1, kReal, kImaginary, kPhase, kCoherence, kSeries };

    void AddPins() override {
        AddInputs("Первый измерительный канал", "Второй измерительный канал", "Включение спектра");
        // The heights are sevenths, which spaces the six outputs evenly down the edge.
        AddPin(an::ArrayOutput(kSpectrum, "{ Спектр }", "Текущий мгновенный взаимный спектр", 1 / 7.0f));
        AddPin(an::ArrayOutput(kReal, "{ Re }", "Действительная часть взаимного спектра", 2 / 7.0f));
        AddPin(an::ArrayOutput(kImaginary, "{ Im }", "Мнимая часть взаимного спектра", 3 / 7.0f));
        AddPin(an::ArrayOutput(kPhase, "{ Фаза }", "Фаза взаимного спектра", 4 / 7.0f));
        AddPin(an::ArrayOutput(kCoherence, "{ Коэф. }", "Коэффициент когерентности взаимного спектра", 5 / 7.0f));
        AddPin(an::ArrayOutput(kSeries, "{ Ряд }", "Долеоктавный ряд", 6 / 7.0f));
        AddPropertyManagerPin();
    }

    void WriteAll() override { block_.WriteAll(); }

    // Six sections of N / 6 values each, whatever the block's kind; the values past six whole sections are ignored,
    // and a block too short for one value in each sends nothing.
    void OnResultReady() override {
        const auto block = ReadBlock();
        if (!block || !SwitchedOn()) return;
        // Integer division drops the remainder: 200 values give sections of 33, so 198 are used,
        // and 5 values give 0.
        const std::size_t l = block->size() / ob::kSections;
        if (l == 0) return;
        SplitLabels();
        const auto section = [&](std::size_t n) { return block->subspan(n * l, l); };
        // The second argument follows the section's place in the block, while the label number
        // follows the pin order; that is why the series pairs section 0 with label 6.
        SendSection(kSeries, 0, section(0), Label(6));
        SendSection(kSpectrum, 1, section(1), Label(1));
        // A part that is switched off is skipped here, but the later sections are still read at
        // their fixed places, so the section numbers do not shift with the flags.
        if (block_.real != 0) SendSection(kReal, 2, section(2), Label(2));
        if (block_.imaginary != 0) SendSection(kImaginary, 3, section(3), Label(3));
        if (block_.phase != 0) SendSection(kPhase, 4, section(4), Label(4));
        if (block_.coherence != 0) SendSection(kCoherence, 5, section(5), Label(5));
    }

    CrossOctaveBlock block_;
};

JOV_COMPONENT(CJOVDVSpectrCtrl,
              {.progId = "JOV.DVSpectr.1",
               .name = "Взаимный долеоктавный спектр",
               .group = jov::Group::Analysis,
               .icon = "⅓S",
               .help = "Взаимный спектр двух каналов в октавных, третьоктавных и более узких полосах: "
                       "действительная и мнимая части, фаза и коэффициент когерентности полос"})
