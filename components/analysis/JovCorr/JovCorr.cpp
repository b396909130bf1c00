// Cross-correlation: two channels into the correlation unit program, with optional band filtering, decimation and
// averaging; the correlation function, the array of its delays and its envelope come back as float arrays.
#include "components/analysis/common/analysis_control.h"
#include "components/channels/common/decimation.h"
#include "platform/files/numbers.h"
#include "suite/clients/correlation_unit.h"

#include <algorithm>
#include <cmath>

namespace an = jov::analysis;
namespace cor = tv::units::correlation;

namespace {

// The Buffer enum below sends its arrays through slots 0 to 2, which leaves slot 3 for the
// reading. A further array to send would need the count raised, so that it does not share the slot
// blocks are read into.
const an::AnalysisKind kKind{.caption = "Взаимный корреляционный анализ",
                             .unitName = cor::kProgramName,
                             .resultFile = "correlation.dtu",
                             .recordTextIndex = cor::kResultFile,
                             .channelWrite = an::WriteWhen::UnitWindow,
                             .readArea = 500000,
                             // The fourth of the host's buffers is where a block is read.
                             .buffers = 4,
                             .bufferCapacity = 500000,
                             .serverControl = true,
                             .queue = 20};

// Exponents of two: 7 is 128 points and 16 is 65536 points.
constexpr std::int32_t kLeastLength = 7, kMostLength = 16;
// The unit is given time to come up before its block is written.
constexpr tv::Clock::Ms kStartPause = 1000;
// The base class is passed this control's timer events as well, so the id must differ from the
// ones it uses itself.
constexpr std::uint32_t kStartTimer = 2;

// 2^n or 10^n as the integer a text shows, held within the range of one.
std::int32_t Shown(double base, std::int32_t n) {
    // Rounding comes before the truncation, because pow may land just below the whole number. For
    // base 10, an exponent of 2 shows 100, one of 10 stops at the largest 32-bit integer, and one
    // of -1 rounds to 0.
    return std::max(tv::TruncateToInt32Saturated(std::round(std::pow(base, n))), 0);
}

}  // namespace

// The unit's parameter block: the client, then the settings in their fixed order.
class CorrelationBlock final : public an::AnalysisUnit {
public:
    // For each channel there is a name, an id and a position. The position is what the unit is
    // sent; the name and the id are kept and stored with the control's properties.
    QString firstName;
    std::int32_t firstId = 0;
    std::int32_t first = 0;
    QString secondName;
    std::int32_t secondId = 0;
    std::int32_t second = 0;
    float averaging = 2.0f;
    // An exponent of ten: 0 leaves the channels as they are, 3 stands for a decimation of 1000.
    std::int32_t decimation = 0;
    // An exponent of two, so the default of 12 is a function of 4096 points.
    std::int32_t length = 12;
    std::int32_t filter = 1;
    float lowPass = 300.0f;
    float highPass = 5.0f;
    std::int32_t discrete = 0;
    // The flags are whole integers that keep the raw number a setter received, so true may be
    // stored as 1 or as -1. Test them against zero.
    std::int32_t inversion = 0;
    std::int32_t compensation = 0;
    std::int32_t on = 1;

    // Sends the complete set, or nothing when Writable() is false. The setters depend on this
    // test, since they call the method whether or not the unit can be reached.
    void WriteAll() {
        if (!Writable()) return;
        SetParam(cor::kFirstChannel, first);
        SetParam(cor::kSecondChannel, second);
        SetParam(cor::kAveraging, averaging);
        SetParam(cor::kDecimation, decimation);
        SetParam(cor::kFilter, filter);
        SetParam(cor::kHighPass, highPass);
        SetParam(cor::kLowPass, lowPass);
        // A constant and not a setting: the normalised function is requested with each full write.
        SetParam(cor::kNormalised, 1.0);
        // The segment is twice as long as the function: a length of 12 shows 4096 points and is
        // written as 8192.
        SetParam(cor::kSegment, std::pow(2.0, length + 1));
        SetParam(cor::kCompensation, compensation);
        SetParam(cor::kDiscreteLines, discrete);
        SetParam(cor::kInversion, inversion);
        WriteSwitch(on);
    }
};

// Settings reach the unit by a full rewrite of block_, not one parameter at a time. A start goes
// through BeforeBlock, which holds back WriteAll until the timer fires; OnTimer then writes the
// block and restarts the averaging. The function, its delays and its envelope return as separate
// blocks, which OnResultReady tells apart by kind. The pausing_ flag links the start, the timer
// and WriteAll.
class CJovCorrCtrl final : public an::CAnalysisCtrl {
public:
    static void Describe(tv::Members<CJovCorrCtrl>& m) {
        using C = CJovCorrCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Average", "Время усреднения, с", &C::GetAverage, &C::SetAverage);
        m.Property(2, "Length", "Размер корреляционной функции: от 128 до 65536 точек", &C::GetLength, &C::SetLength);
        m.Property(3, "Filter", "Полосовой фильтр каналов перед расчётом", &C::GetFilter, &C::SetFilter);
        m.Property(4, "FreqFNCH", "Частота среза фильтра нижних частот, Гц", &C::GetFreqFNCH, &C::SetFreqFNCH);
        m.Property(5, "FreqFVCH", "Частота среза фильтра верхних частот, Гц", &C::GetFreqFVCH, &C::SetFreqFVCH);
        m.Property(6, "FilterDiscret", "Подавление дискретных составляющих спектра", &C::GetFilterDiscret,
                   &C::SetFilterDiscret);
        m.Property(7, "Inversion", "Инверсия второго канала", &C::GetInversion, &C::SetInversion);
        m.Property(8, "Compensation", "Компенсация основного пика корреляционной функции", &C::GetCompensation,
                   &C::SetCompensation);
        m.Property(9, "Activate", "Состояние работы коррелятора", &C::GetActivate, &C::SetActivate);
        m.Property(10, "FreqRange", "Диапазон частот (не используется)", &C::GetFreqRange, &C::SetFreqRange);
        m.Property(11, "FileName", "Имя файла результатов", &C::GetFileName, &C::SetFileName);
        m.Property(12, "Decimation", "Децимация каналов: 1, 10, 100, 1000 или 10000", &C::GetDecimation,
                   &C::SetDecimation);
    }

    CJovCorrCtrl() : CAnalysisCtrl(kKind, block_, kRecord) {}

    // Unlike the other analysers, a setting rewrites the whole block, wherever the unit is connected.
    float GetAverage() const { return block_.averaging; }
    void SetAverage(float v) { Rewrite(block_.averaging, v, true); }
    QString GetLength() const { return QStringLiteral("%1 точек").arg(Shown(2, block_.length)); }
    void SetLength(QString text) {
        // The longest size is the starting value, so the loop can stop before it and a text that
        // matches nothing ends there too. "1024 точек" matches at 10, while an unknown text gives
        // 16, or 65536 points.
        std::int32_t n = kMostLength;
        for (std::int32_t i = kLeastLength; i < kMostLength; ++i)
            if (text == QStringLiteral("%1 точек").arg(1 << i)) n = i;
        Rewrite(block_.length, n, true);
    }
    tv::VBool GetFilter() const { return Flag(block_.filter); }
    void SetFilter(tv::VBool v) { Rewrite(block_.filter, v.raw, false); }
    float GetFreqFNCH() const { return block_.lowPass; }
    void SetFreqFNCH(float v) { Rewrite(block_.lowPass, v, false); }
    float GetFreqFVCH() const { return block_.highPass; }
    void SetFreqFVCH(float v) { Rewrite(block_.highPass, v, false); }
    tv::VBool GetFilterDiscret() const { return Flag(block_.discrete); }
    void SetFilterDiscret(tv::VBool v) { Rewrite(block_.discrete, v.raw, false); }
    tv::VBool GetInversion() const { return Flag(block_.inversion); }
    void SetInversion(tv::VBool v) { Rewrite(block_.inversion, v.raw, false); }
    tv::VBool GetCompensation() const { return Flag(block_.compensation); }
    void SetCompensation(tv::VBool v) { Rewrite(block_.compensation, v.raw, false); }
    tv::VBool GetActivate() const { return Flag(block_.on); }
    // Sends the switch alone, not the whole block. When RunFlag() is false the value stays in the
    // field and goes out with the next full write.
    void SetActivate(tv::VBool v) {
        block_.on = v.raw;
        if (RunFlag()) block_.WriteSwitch(block_.on);
    }
    // This property has no state behind it: it reads as an empty text, and setting it discards the
    // argument. It still occupies id 10, so callers that use it keep working.
    QString GetFreqRange() const { return {}; }
    void SetFreqRange(QString) { SetModifiedFlag(); }
    QString GetDecimation() const { return QString::number(Shown(10, block_.decimation)); }
    // A text that is no positive number, or names a decimation beyond what an integer shows, leaves it as it was.
    void SetDecimation(QString text) {
        // The field holds the exponent, so "100" is stored as 2 and GetDecimation turns it back
        // into 100. The block is written even if the text was refused, then with the former value.
        if (const auto k = jov::channels::DecimationExponent(text)) block_.decimation = *k;
        block_.WriteAll();
        SetModifiedFlag();
    }

private:
    // The function and the delays come between the inputs here, so the on switch is pin 5 and the
    // record flag pin 6. The envelope follows as pin 7.
    enum Pin { kFirstPin = 1, kSecondPin, kFunction, kDelays, kOnOff, kRecord, kEnvelope };
    enum Buffer : std::size_t { kFunctionBuffer, kDelaysBuffer, kEnvelopeBuffer };

    // The low 16 bits of a stored flag, as the 16-bit boolean it came as.
    static tv::VBool Flag(std::int32_t v) { return tv::VBool::FromRaw(static_cast<std::int16_t>(v)); }

    template <class T, class V>
    void Rewrite(T& field, V value, bool modified) {
        // The field is set first because the write below takes its values from the block. It calls
        // the block's own WriteAll, which asks Writable() and does not look at pausing_.
        field = static_cast<T>(value);
        block_.WriteAll();
        if (modified) SetModifiedFlag();
    }

    void AddPins() override {
        AddPin(an::IntegerInput(kFirstPin, jov::PinType::IN_POLYSIGNAL, "Канал 1", "Канал 1", 0.2f));
        AddPin(an::IntegerInput(kSecondPin, jov::PinType::IN_POLYSIGNAL, "Канал 2", "Канал 2", 0.4f));
        AddPin(an::ArrayOutput(kFunction, "Corr { Y }", "Массив значений корреляционной функции", 0.25f));
        AddPin(an::ArrayOutput(kDelays, "{ T }", "Массив значений задержек корреляционной функции", 0.5f));
        AddPin(an::IntegerInput(kOnOff, jov::PinType::IN_BOOL, "Вкл\\выкл", "Включение корреляционного анализа", 0.6f,
                                true));
        AddPin(an::IntegerInput(kRecord, jov::PinType::IN_BOOL, "Запись", "Запись в файл", 0.8f, true));
        AddPin(an::ArrayOutput(kEnvelope, "Огибающая", "Огибающая взаимной корреляции", 0.75f));
        AddPropertyManagerPin();
    }

    void WriteAll() override {
        // During the start pause a request for the full block is dropped and not queued. Nothing
        // is lost by that, since OnTimer writes the block with the values current at that moment.
        if (!pausing_) block_.WriteAll();
    }
    // The block goes after the pause, with the averages begun again.
    void BeforeBlock() override {
        // From here until the timer fires WriteAll does nothing. OnTimer is the place that clears
        // the flag.
        pausing_ = true;
        SetTimer(kStartTimer, kStartPause);
    }
    void OnTimer(std::uint32_t id) override {
        if (id == kStartTimer) {
            // The timer is stopped on its first event, which makes the pause a single one for each
            // start.
            KillTimer(kStartTimer);
            pausing_ = false;
            // The run may have ended during the pause, and then neither the block nor the restart
            // is sent.
            if (RunFlag()) {
                block_.WriteAll();
                // The restart has to follow the block: averages begun before it would mix data
                // taken with the old settings into the new result.
                block_.Write(cor::kRestart, 0.0);
            }
        }
        // Passed on for this control's own timer too, so the base class sees each event.
        CAnalysisCtrl::OnTimer(id);
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30001);
        // Flags are stored as booleans but held as integers. The field is assigned on loading
        // alone; saving therefore does not turn a raw -1 into 1 in the running control.
        const auto flag = [&](const char* name, std::int32_t& field, bool fallback) {
            bool v = field != 0;
            px.Exchange(QString::fromUtf8(name), v, fallback);
            if (px.IsLoading()) field = v ? 1 : 0;
        };
        if (LoadedVersion() >= 0x10000 && DefaultVersion() >= 0x10000) {
            // Values are found again by these exact names, so their spelling has to stay as it is,
            // or properties already saved would read as the fallback.
            px.Exchange(QStringLiteral("Название первого канала"), block_.firstName, QString());
            px.Exchange(QStringLiteral("ID первого канала"), block_.firstId, 0);
            px.Exchange(QStringLiteral("Порядковый номер первго канала"), block_.first, 0);
            px.Exchange(QStringLiteral("Название второго канала"), block_.secondName, QString());
            px.Exchange(QStringLiteral("ID второго канала"), block_.secondId, 0);
            px.Exchange(QStringLiteral("Порядковый номер второго канала"), block_.second, 0);
            px.Exchange(QStringLiteral("Время усреднения"), block_.averaging, 1.0f);
            px.Exchange(QStringLiteral("Декада"), block_.decimation, 0);
            px.Exchange(QStringLiteral("Размер корреляционной функции"), block_.length, 7);
            flag("Включен ли фильтр", block_.filter, false);
            px.Exchange(QStringLiteral("ФНЧ - частота среза"), block_.lowPass, 10.0f);
            px.Exchange(QStringLiteral("ФВЧ - частота среза"), block_.highPass, 1000.0f);
            flag("Фильтрация дискрет", block_.discrete, false);
            flag("Инверсия одного из каналов", block_.inversion, false);
            flag("Компенсация основного пика", block_.compensation, false);
        }
        // The switch is exchanged for versions above 0x30000, such as the 0x30001 given to the
        // base class above. With an older one the field is left alone and keeps the value it had,
        // 1 in a new control.
        if (LoadedVersion() > 0x30000 && DefaultVersion() > 0x30000)
            flag("Состояние работы коррелятора", block_.on, true);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void RefreshData(const tv::Arrival& in) override {
        switch (in.pin) {
            case kFirstPin:
                Channel(in, block_.first, block_.firstName, block_.firstId, cor::kFirstChannel);
                break;
            case kSecondPin:
                Channel(in, block_.second, block_.secondName, block_.secondId, cor::kSecondChannel);
                break;
            case kOnOff:
                // Stored before the call, so that OnResultReady, which tests this field, goes by
                // the new state at once.
                block_.on = FlagOf(in);
                CAnalysisCtrl::Switch(block_.on);
                break;
            default:
                break;
        }
        // The base class receives the arrival after the cases above, including pins that have no
        // case here, such as the record flag.
        CAnalysisCtrl::RefreshData(in);
    }

    // The channel input, which also keeps the chosen channel's id.
    void Channel(const tv::Arrival& in, std::int32_t& position, QString& name, std::int32_t& id,
                 std::int32_t parameter) {
        // Both position and name are references into block_ and may have changed when this call
        // returns, so the test below judges the new choice.
        ChannelInput(in, position, &name, parameter);
        // The id is replaced when there is a name and the position lies inside the channel list;
        // otherwise the former id stays. The sign is checked first, because a negative position
        // cast to an unsigned type would be a huge number.
        if (!name.isEmpty() && position >= 0 && static_cast<std::size_t>(position) < Channels().size())
            id = Channels()[static_cast<std::size_t>(position)].id;
    }

    void OnResultReady() override {
        std::int32_t kind = 0;
        const auto block = ReadBlock(&kind);
        // A block that arrives while the switch is off or the control is not running has been read
        // by now and is dropped without reaching the outputs.
        if (!block || block_.on == 0 || !RunFlag()) return;
        SplitLabels();
        switch (kind) {
            case cor::kFunction:
                SendSection(kFunction, kFunctionBuffer, *block, Label(1));
                break;
            case cor::kDelays:
                SendSection(kDelays, kDelaysBuffer, *block, Label(2));
                break;
            // The envelope has no case of its own: a kind that is neither the function nor the
            // delays is sent as the envelope.
            default:
                SendSection(kEnvelope, kEnvelopeBuffer, *block, Label(3));
                break;
        }
    }

    CorrelationBlock block_;
    // True from BeforeBlock until the start timer fires. It starts as false, so full writes are
    // not held back before the first start.
    bool pausing_ = false;
};

JOV_COMPONENT(CJovCorrCtrl, {.progId = "JOV.Corr.1",
                             .name = "Взаимнаый корреляционный анализ",
                             .group = jov::Group::Analysis,
                             .icon = "R₁₂",
                             .help = "Взаимная корреляционная функция двух каналов, её задержки и огибающая, с "
                                     "полосовым фильтром, децимацией и усреднением"})
