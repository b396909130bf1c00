// Histogram: one server channel into the suite's histogram unit, driven through the second unit control. The unit
// sends back the histogram with its abscissa, the normal, sine and chi-square laws fitted to it, and thirteen
// statistics of the signal, which go out on five array pins and thirteen value pins.
#include "components/analysis/common/analysis_control.h"
#include "components/channels/common/float_buffer.h"
#include "components/channels/common/server_client.h"
#include "components/channels/common/unit_block_client.h"
#include "suite/clients/histogram_unit.h"

#include <algorithm>
#include <array>

namespace an = jov::analysis;
namespace ch = jov::channels;
namespace hi = tv::units::histogram;

namespace {

// Mirrors the histogram unit's settings in fields and turns its result blocks into pin output. A
// property change goes through Change, which stores the value and, during a run, writes that one
// parameter; Start hands over WriteAll, so a started unit receives the full set from the same
// fields. Results come back as child events: OnChildEvent reads the fresh block and TakeBlock uses
// its kind to choose between an array pin and the statistic pins. The channel, the switch and the
// record command can also arrive on input pins through RefreshData.
const QString kByVoltage = QStringLiteral("По напряжению");
const QString kByCodes = QStringLiteral("По разрядам");
// The index is the code written to the unit: 0 histogram, 1 density, 2 probability. The last entry
// also serves as the fallback in both the getter and the setter.
const std::array<QString, 3> kCalcTypeTexts = {QStringLiteral("Гистограмма"), QStringLiteral("Плотность вероятности"),
                                               QStringLiteral("Вероятность")};

}  // namespace

class CJOVHistographCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVHistographCtrl>& m) {
        using C = CJOVHistographCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "CalcMode", "Расчёт по напряжению или по разрядам АЦП", &C::GetCalcMode, &C::SetCalcMode);
        m.Property(2, "ColumnWidth", "Ширина столбца гистограммы (В или разряды)", &C::GetColumnWidth,
                   &C::SetColumnWidth);
        m.Property(3, "CalcType", "Что рассчитывать: гистограмму, плотность вероятности или вероятность",
                   &C::GetCalcType, &C::SetCalcType);
        m.Property(4, "Interval", "Период выдачи результатов, с", &C::GetInterval, &C::SetInterval);
        m.Property(5, "AverageTime", "Время усреднения, с", &C::GetAverageTime, &C::SetAverageTime);
        m.Property(6, "CalcNormal", "Рассчитывать нормальное распределение", &C::GetCalcNormal, &C::SetCalcNormal);
        m.Property(7, "CalcHarmonic", "Рассчитывать гармоническое распределение", &C::GetCalcHarmonic,
                   &C::SetCalcHarmonic);
        m.Property(8, "CalcHiSquare", "Рассчитывать распределение Хи-квадрат", &C::GetCalcHiSquare,
                   &C::SetCalcHiSquare);
        m.Property(9, "HiSquareNumber", "Число степеней свободы распределения Хи-квадрат", &C::GetHiSquareNumber,
                   &C::SetHiSquareNumber);
        m.Property(10, "Activate", "Включение гистограммы", &C::GetActivate, &C::SetActivate);
        m.Property(11, "FileName", "Имя файла результатов", &C::GetFileName, &C::SetFileName);
    }

    CJOVHistographCtrl() { EnableConnectToServer(); }

    QString GetCalcMode() const { return calcMode_ != 0 ? kByCodes : kByVoltage; }
    // Only the exact voltage text gives 0; other texts, an empty one included, select calculation
    // by codes.
    void SetCalcMode(QString text) { Change(calcMode_, text == kByVoltage ? 0 : 1, hi::kCalcMode); }
    float GetColumnWidth() const { return columnWidth_; }
    void SetColumnWidth(float v) { Change(columnWidth_, v, hi::kColumnWidth); }
    QString GetCalcType() const {
        // A code other than 0 or 1 reads as the third text, which keeps the index inside the
        // table.
        return kCalcTypeTexts[static_cast<std::size_t>(calcType_ == 0 || calcType_ == 1 ? calcType_ : 2)];
    }
    void SetCalcType(QString text) {
        // The search stops before the last text, so a miss returns the position of that last
        // entry. "Вероятность" and an unknown text therefore both give 2, and the result is in the
        // range 0 to 2 without a separate check.
        const auto at = std::find(kCalcTypeTexts.begin(), kCalcTypeTexts.end() - 1, text);
        Change(calcType_, static_cast<std::int32_t>(at - kCalcTypeTexts.begin()), hi::kCalcType);
    }
    float GetInterval() const { return interval_; }
    void SetInterval(float v) { Change(interval_, v, hi::kInterval); }
    float GetAverageTime() const { return averageTime_; }
    void SetAverageTime(float v) { Change(averageTime_, v, hi::kAverageTime); }
    tv::VBool GetCalcNormal() const { return Flag(normal_); }
    // The flag is reduced to 0 or 1 before it is stored, so an automation true of -1 is written to
    // the unit as 1.
    void SetCalcNormal(tv::VBool v) { Change(normal_, v.raw != 0 ? 1 : 0, hi::kNormal); }
    tv::VBool GetCalcHarmonic() const { return Flag(harmonic_); }
    void SetCalcHarmonic(tv::VBool v) { Change(harmonic_, v.raw != 0 ? 1 : 0, hi::kHarmonic); }
    // Keeps the 16-bit boolean as it came (true is -1) and writes that number.
    tv::VBool GetCalcHiSquare() const { return Flag(chiSquare_); }
    void SetCalcHiSquare(tv::VBool v) { Change(chiSquare_, v.raw, hi::kChiSquare); }
    std::int32_t GetHiSquareNumber() const { return chiSquareNumber_; }
    void SetHiSquareNumber(std::int32_t v) { Change(chiSquareNumber_, v, hi::kChiSquareDof); }
    tv::VBool GetActivate() const { return Flag(active_); }
    // Does not go through Change, because the on/off state has two parameter indices and not one
    // index with a value. Outside a run only the field changes, and WriteAll passes it on at the
    // next start.
    void SetActivate(tv::VBool v) {
        active_ = v.raw != 0;
        if (tv::CDUnitCln* unit = Live()) WriteSwitch(*unit);
        SetModifiedFlag();
    }
    QString GetFileName() const { return fileName_; }
    // The name is not written to the unit here; it is used when a record command asks for the
    // result path.
    void SetFileName(QString name) {
        fileName_ = std::move(name);
        SetModifiedFlag();
    }

private:
    // The numbering carries meaning: the array outputs are pins 4 to 8 and the thirteen statistics
    // follow from 9 to 21. YOf and the statistic loops compute with these numbers, so a new pin in
    // the middle shifts both the layout and the pin numbers.
    enum Pin {
        kChannelPin = 1,
        kOnOff,
        kRecord,
        kValuesPin,
        kNormalPin,
        kHarmonicPin,
        kChiSquarePin,
        kAbscissaPin,
        kFirstStatisticPin,
    };
    // Number of block kinds that carry an array; it sizes both the host buffers and the table from
    // kind to pin in TakeBlock.
    static constexpr std::size_t kArrays = 5;

    // A set flag reads back as raw 1 even if the field holds -1, as the chi-square flag can.
    static tv::VBool Flag(std::int32_t v) { return tv::VBool::FromRaw(v != 0 ? 1 : 0); }

    // The unit's control while the component runs, else null: settings changed meanwhile are written at once.
    tv::CDUnitCln* Live() const { return RunFlag() ? unit_.Unit() : nullptr; }

    template <class T, class V>
    void Change(T& field, V value, std::int32_t index) {
        // The field must be set before the write, since Write takes the value from the field and
        // gets only the index. The caller must therefore pass the index whose case in Write reads
        // this same field.
        field = static_cast<T>(value);
        if (tv::CDUnitCln* unit = Live()) Write(*unit, index);
        SetModifiedFlag();
    }

    // The one place that ties a parameter index to its field and to the integer or float call. A
    // new setting needs a case here, otherwise both Change and WriteAll pass over it silently.
    void Write(tv::CDUnitCln& unit, std::int32_t index) const {
        switch (index) {
            case hi::kCalcMode:
                unit.SetIntParam(index, calcMode_);
                break;
            case hi::kColumnWidth:
                unit.SetFloatParam(index, columnWidth_);
                break;
            case hi::kChannel:
                unit.SetIntParam(index, channelId_);
                break;
            case hi::kCalcType:
                unit.SetIntParam(index, calcType_);
                break;
            case hi::kInterval:
                unit.SetFloatParam(index, interval_);
                break;
            case hi::kAverageTime:
                unit.SetFloatParam(index, averageTime_);
                break;
            case hi::kNormal:
                unit.SetIntParam(index, normal_);
                break;
            case hi::kHarmonic:
                unit.SetIntParam(index, harmonic_);
                break;
            case hi::kChiSquare:
                unit.SetIntParam(index, chiSquare_);
                break;
            case hi::kChiSquareDof:
                unit.SetIntParam(index, chiSquareNumber_);
                break;
            // WriteAll walks a whole range of indices, so an index without a case is skipped here.
            default:
                break;
        }
    }
    // The parameter index itself carries the state; the value is 0 in both cases.
    void WriteSwitch(tv::CDUnitCln& unit) const { unit.SetIntParam(active_ ? hi::kOn : hi::kOff, 0); }

    // After every start the unit takes the whole set, so that settings and a channel chosen before the run apply.
    void WriteAll(tv::CDUnitCln& unit) const {
        // Relies on kCalcMode being the lowest and kChiSquareDof the highest setting index; a
        // setting numbered outside that range would not be sent at a start. The channel is written
        // in the same loop, with 0 if none was chosen.
        for (std::int32_t index = hi::kCalcMode; index <= hi::kChiSquareDof; ++index)
            Write(unit, index);
        // Comes after the loop so that the on or off command reaches the unit when its settings
        // are already written.
        WriteSwitch(unit);
    }

    void OnCreate() override {
        own_ = Handle();
        SetNumberedCaption(QStringLiteral("Гистограмма"));
        AddPin(an::IntegerInput(kChannelPin, jov::PinType::IN_POLYSIGNAL, "Канал", "Измерителный канал", 0.25f));
        AddPin(an::IntegerInput(kOnOff, jov::PinType::IN_BOOL, "Вкл\\Выкл", "Включение гистограммы", 0.5f, true));
        AddPin(an::IntegerInput(kRecord, jov::PinType::IN_BOOL, "Запись", "Запись в файл", 0.75f, true));
        const auto array = [this](std::int32_t pin, const char* name, const char* description) {
            AddPin(an::ArrayOutput(pin, name, description, YOf(pin)));
        };
        array(kValuesPin, "{ Y }", "Рассчитанные значения по оси ординат");
        array(kNormalPin, "{ Норм. }", "Рассчитанное нормальное распределение");
        array(kHarmonicPin, "{ Гарм. }", "Рассчитанное гармоническое распределение");
        array(kChiSquarePin, "{ Хи-квад. }", "Рассчитанное распределение Хи-квадрат");
        array(kAbscissaPin, "{ X }", "Разметка оси абсцисс");
        // The order is a contract with the unit: entry n names the pin that gets value n of a
        // statistics block. Reordering the rows would put the wrong names on the values.
        static constexpr std::array<std::array<const char*, 2>, hi::kStatisticCount> kStatistics = {{
            {"Мат. ожид.", "Математическое ожидание"},
            {"Ст. откл.", "Стандартное отклонение"},
            {"Дисперсия", "Дисперсия"},
            {"Ассиметрия", "Ассиметрия"},
            {"Эксцесс", "Эксцесс"},
            {"Пик-фактор", "Пик-фактор"},
            {"Поле рас.", "Поле рассеяния"},
            {"Ц. рас.", "Центр рассеяния"},
            {"Откл. 1", "Отклонение от нормального распределения"},
            {"Откл. 2", "Отклонение от гармонического распределения"},
            {"Откл. 3", "Отклонение от распределения Хи-квадрат"},
            {"Энтропия", "Энтропия"},
            {"Коэфф.", "Энтропийный коэффициент качества"},
        }};
        // Pin numbers are derived from the row, so row 0 is pin 9 and row 12 is pin 21, the same
        // sum that TakeBlock uses when it sends.
        for (std::size_t n = 0; n < kStatistics.size(); ++n) {
            const auto pin = static_cast<std::int32_t>(kFirstStatisticPin + n);
            AddPin(an::FloatOutput(pin, kStatistics[n][0], kStatistics[n][1], YOf(pin)));
        }
        AddPropertyManagerPin();
        unit_.Create(this, this);
        for (tv::ArrayView& buffer : buffers_)
            buffer = jov::channels::RequestFloatBuffer(*this, jov::kArrayCapacity);
    }

    // Spaces the 18 outputs evenly: the first one, pin 4, sits at 1/19 and the last, pin 21, at
    // 18/19. A further output needs both the divisor and the pin count kept in step.
    static float YOf(std::int32_t pin) { return static_cast<float>(pin - 3) / 19; }

    // The unit control is closed before the base class closes the component that owns it.
    void OnClose() override {
        unit_.Close();
        CJovBasicOle::OnClose();
    }

    // The base class is called first because RunFlag is read afterwards; the flag, not the
    // argument, decides whether the unit starts or stops.
    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        if (RunFlag())
            Start();
        else
            unit_.Stop();
    }

    // Used both for a run start and for a lost program. The settings are passed as a callback and
    // not written here, so they are read from the fields when the callback runs.
    void Start() {
        unit_.Start(
            QString::fromLatin1(hi::kProgramName), [this](tv::CDUnitCln& unit) { WriteAll(unit); }, false);
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message == jov::message::kServiceMode) {
            // Asks for the unit directly and not through Live, so the unit's window can be shown
            // or hidden outside a run as well. The message ends here and does not reach the base
            // class.
            if (tv::CDUnitCln* unit = unit_.Unit()) unit->ShowUnitWindow(static_cast<std::int16_t>(wParam));
            return 0;
        }
        return CJovBasicOle::WindowProc(message, wParam, lParam);
    }

    void RefreshData(const tv::Arrival& in) override {
        switch (in.pin) {
            case kChannelPin:
                ChannelInput(in);
                break;
            case kOnOff:
                // Sets the same field as the Activate property but does not mark the component as
                // modified. A value arriving before the run is kept and takes effect through
                // WriteAll.
                active_ = an::Nonzero(in);
                if (tv::CDUnitCln* unit = Live()) WriteSwitch(*unit);
                break;
            case kRecord:
                // A zero is ignored, and the run flag is tested before the path is asked for, so a
                // stopped component does not bring up the question.
                if (RunFlag() && an::Nonzero(in)) {
                    const QString path = an::AskResultPath(Handle(), fileName_, "histogramma.dtu");
                    // Fetched only after the path has been chosen, since the run can end during
                    // that wait; a pointer taken earlier could be out of date.
                    tv::CDUnitCln* unit = Live();
                    // A cancelled choice hands over its empty path too.
                    if (unit != nullptr) unit->SetTextParam(hi::kResultFile, path);
                }
                break;
            default:
                break;
        }
        // Reached for each pin, handled here or not, because the cases above leave only the
        // switch.
        CJovBasicOle::RefreshData(in);
    }

    // The first name of the text selects the listed channel of that id; a text without a name forgets the channel
    // without telling the unit.
    void ChannelInput(const tv::Arrival& in) {
        const std::vector<jov::ChannelRecord>& channels = ChannelLists().newChannels;
        const std::vector<ch::ParsedChannel> parsed = ch::ParseChannelText(in.label, channels);
        if (parsed.empty()) {
            // The running unit keeps its former channel; the 0 is sent with the whole set at the
            // next start.
            channelId_ = 0;
            return;
        }
        for (const jov::ChannelRecord& channel : channels) {
            // An id that is not in the list leaves the previous channel selected. A match is
            // stored even outside a run, to be written by WriteAll.
            if (channel.id != parsed.front().id) continue;
            channelId_ = channel.id;
            if (tv::CDUnitCln* unit = Live()) Write(*unit, hi::kChannel);
        }
    }

    void OnChildEvent(tv::Control& child, tv::DispId event, std::span<tv::Variant> args) override {
        // Events of other child controls belong to the base class, while those of the unit control
        // end here, including the ones not handled below.
        if (!unit_.IsMine(child)) {
            CJovBasicOle::OnChildEvent(child, event, args);
            return;
        }
        if (event == tv::CDUnitCln::kResultReady) {
            // The event carries no data that is used here; the block is fetched separately, and
            // nothing is sent if there is no fresh one.
            if (const std::optional<tv::units::UnitBlockS> block = unit_.ReadFreshBlock()) TakeBlock(*block);
        } else if (event == tv::CDUnitCln::kProgramLost && RunFlag()) {
            // A lost program is started again with the whole set, as at a run start.
            Start();
        }
    }

    // Arrays go to their host buffers and the statistics to their array, each taking at most what it holds. Only
    // what a block carries is sent: an empty one sends nothing, a short statistics block only its own values.
    void TakeBlock(const tv::units::UnitBlockS& block) {
        // This range check protects the indexing below, where the kind itself is the index. That
        // relies on the kinds counting from 0 for the abscissa through 4 for chi-square, with the
        // statistics next.
        if (block.kind < hi::kAbscissa || block.kind > hi::kStatistics) return;
        const std::optional<std::vector<float>> values = ch::FloatsOf(block);
        if (!values || values->empty()) return;
        if (block.kind == hi::kStatistics) {
            // A short block overwrites only the front of the array. With 5 values, pins 9 to 13
            // are sent, and the older values behind them stay stored but are not sent again.
            const std::size_t n = std::min(values->size(), statistics_.size());
            std::copy_n(values->begin(), n, statistics_.begin());
            for (std::size_t i = 0; i < n && tv::IsWindow(own_); ++i)
                SendValue(static_cast<std::int32_t>(kFirstStatisticPin + i), HelpString(), statistics_[i]);
            return;
        }
        // Listed in the order of the block kinds, not of the pins: the abscissa is kind 0 but goes
        // out on pin 8, the last array pin.
        static constexpr std::array<std::int32_t, kArrays> kPinOfKind = {kAbscissaPin, kValuesPin, kNormalPin,
                                                                         kHarmonicPin, kChiSquarePin};
        const auto kind = static_cast<std::size_t>(block.kind);
        tv::ArrayView& view = buffers_[kind];
        // Values beyond the host buffer are dropped: 300 values for a buffer of 200 send the first
        // 200.
        const std::size_t n = std::min(values->size(), view.Count());
        std::copy_n(values->begin(), n, view.WritableFloats().begin());
        // The view covers the whole buffer, which can still hold the tail of a longer earlier
        // result, so the count is what marks the valid values.
        SendArray(kPinOfKind[kind], HelpString(), view, static_cast<std::int32_t>(n), jov::kind::kFloatArray);
    }

    ch::UnitBlockClient unit_;
    std::int32_t calcMode_ = 0;
    float columnWidth_ = 1.0f;
    // 0 stands for no channel chosen; ChannelInput sets it back to 0 when a text holds no name.
    std::int32_t channelId_ = 0;
    std::int32_t calcType_ = 0;
    float interval_ = 1.0f;
    float averageTime_ = 1.0f;
    std::int32_t normal_ = 0, harmonic_ = 0;
    // Sixteen bits wide, unlike the other flags, because it stores the raw automation boolean
    // unchanged.
    std::int16_t chiSquare_ = 0;
    std::int32_t chiSquareNumber_ = 1;
    bool active_ = true;
    QString fileName_;
    // Indexed by block kind, not by pin number. The buffers are requested from the host in
    // OnCreate, and their actual size is asked for again at each use.
    std::array<tv::ArrayView, kArrays> buffers_;
    std::array<float, hi::kStatisticCount> statistics_{};
    tv::WindowHandle own_ = 0;
};

JOV_COMPONENT(CJOVHistographCtrl, {.progId = "JOV.Histograph.1",
                                   .name = "Гистограмма",
                                   .group = jov::Group::Analysis,
                                   .icon = "▃▇▅",
                                   .help = "Гистограмма измерительного канала с нормальным, гармоническим и "
                                           "хи-квадрат распределениями и тринадцатью статистиками сигнала"})
