// High-frequency oscilloscope: configures the suite's two-input oscilloscope unit through the second unit control and
// passes on what it delivers: the oscillograms of both inputs with their time axis as float arrays, and five chosen
// automatic measurements as values, sent only while the oscilloscope is switched on.
#include "base/component.h"
#include "components/channels/common/float_buffer.h"
#include "components/channels/common/unit_block_client.h"
#include "platform/files/numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace ch = jov::channels;

namespace {

const QString kProgram = QStringLiteral("HighFrequencyScope");

// What the unit can measure, by the index it is told.
const std::array<QString, 16> kMeasureNames = {QStringLiteral("Частота (Гц)"),
                                               QStringLiteral("Период (с)"),
                                               QStringLiteral("Среднее (В)"),
                                               QStringLiteral("Размах (В)"),
                                               QStringLiteral("СКЗ (В)"),
                                               QStringLiteral("Минимум (В)"),
                                               QStringLiteral("Максимум (В)"),
                                               QStringLiteral("Нарастание (с)"),
                                               QStringLiteral("Спад (с)"),
                                               QStringLiteral("Полож. импульс (с)"),
                                               QStringLiteral("Отриц. импульс (с)"),
                                               QStringLiteral("Полож. выброс (В)"),
                                               QStringLiteral("Отриц. выброс (В)"),
                                               QStringLiteral("Высокое (В)"),
                                               QStringLiteral("Низкое (В)"),
                                               QStringLiteral("Фаза (°)")};
// The position in this table is the value sent to the unit: "4" is 0 and "64" is 4.
const std::array<QString, 5> kAverageTexts = {QStringLiteral("4"), QStringLiteral("8"), QStringLiteral("16"),
                                              QStringLiteral("32"), QStringLiteral("64")};

// An empty result tells the setters to keep the value they have.
std::optional<double> ScanDouble(const QString& text) {
    const auto scanned = tv::ScanNumber(text);
    if (!scanned) return std::nullopt;
    return scanned->value;
}

// Percent settings pass through here before they are stored: 150 becomes 100 and -130 becomes
// -100.
float ClampPercent(float value) {
    return std::clamp(value, -100.0f, 100.0f);
}

}  // namespace

// Keeps a full copy of the oscilloscope's settings in its members, so they can be changed at any
// time. A setter stores its value and, through Live(), also writes it to the unit while the
// component runs; on a run start WriteBlock() sends the whole set. In the other direction
// OnChildEvent() reads a finished block, TakeBlock() sorts it by kind, and TakeOscillogram() or
// TakeMeasurements() stores the numbers and sends them to the pins if active_ is set. The unit
// addresses inputs and measurements through a selector parameter, so a selector must be written
// before the settings that belong to it.
class CJOVScopeCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVScopeCtrl>& m) {
        using C = CJOVScopeCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Method(1, "Synchronization", "Задать вход, фронт, режим и уровень синхронизации", &C::Synchronization);
        m.Property(2, "Activate", "Включение осциллографа", &C::GetActivate, &C::SetActivate);
        m.Property(3, "FirstInput", "Включение первого входа", &C::GetFirstInput, &C::SetFirstInput);
        m.Property(4, "SecondInput", "Включение второго входа", &C::GetSecondInput, &C::SetSecondInput);
        m.Property(5, "FirstResolution", "Чувствительность первого входа, В/дел", &C::GetFirstResolution,
                   &C::SetFirstResolution);
        m.Property(6, "SecondResolution", "Чувствительность второго входа, В/дел", &C::GetSecondResolution,
                   &C::SetSecondResolution);
        m.Property(7, "FirstInputType", "Связь первого входа: AC или DC", &C::GetFirstInputType, &C::SetFirstInputType);
        m.Property(8, "SecondInputType", "Связь второго входа: AC или DC", &C::GetSecondInputType,
                   &C::SetSecondInputType);
        m.Property(9, "FirstInputProbe", "Делитель щупа первого входа: 1x или 10x", &C::GetFirstInputProbe,
                   &C::SetFirstInputProbe);
        m.Property(10, "SecondInputProbe", "Делитель щупа второго входа: 1x или 10x", &C::GetSecondInputProbe,
                   &C::SetSecondInputProbe);
        m.Property(11, "FirstInversion", "Инверсия первого входа", &C::GetFirstInversion, &C::SetFirstInversion);
        m.Property(12, "SecondInversion", "Инверсия второго входа", &C::GetSecondInversion, &C::SetSecondInversion);
        m.Property(13, "SynchroInput", "Вход синхронизации: Первый или Второй", &C::GetSynchroInput,
                   &C::SetSynchroInput);
        m.Property(14, "SynchroFront", "Фронт синхронизации: Восходящий или Нисходящий", &C::GetSynchroFront,
                   &C::SetSynchroFront);
        m.Property(15, "SynchroMode", "Режим синхронизации: Автоматический или Обычный", &C::GetSynchroMode,
                   &C::SetSynchroMode);
        m.Property(16, "SynchroLevel", "Уровень синхронизации, % (от -100 до 100)", &C::GetSynchroLevel,
                   &C::SetSynchroLevel);
        m.Property(17, "TimeBase", "Развёртка, с/дел", &C::GetTimeBase, &C::SetTimeBase);
        m.Property(18, "Show", "Показывать окно программы осциллографа", &C::GetShow, &C::SetShow);
        // These five calls fill the numbers 19 to 28, two per measurement, between Show at 18 and
        // AverageQuantity at 29.
        DescribeMeasure<0>(m);
        DescribeMeasure<1>(m);
        DescribeMeasure<2>(m);
        DescribeMeasure<3>(m);
        DescribeMeasure<4>(m);
        m.Property(29, "AverageQuantity", "Число усреднений: 4, 8, 16, 32 или 64", &C::GetAverageQuantity,
                   &C::SetAverageQuantity);
        m.Property(30, "FirstPosition", "Смещение первого входа по вертикали, % (от -100 до 100)", &C::GetFirstPosition,
                   &C::SetFirstPosition);
        m.Property(31, "SecondPosition", "Смещение второго входа по вертикали, % (от -100 до 100)",
                   &C::GetSecondPosition, &C::SetSecondPosition);
        m.Property(32, "TimePosition", "Смещение по времени, % (от -100 до 100)", &C::GetTimePosition,
                   &C::SetTimePosition);
    }

    void Synchronization(std::int32_t input, std::int32_t front, std::int32_t mode, float level) {
        // Only two inputs have a full scale to divide by.
        if (input != 0 && input != 1) return;
        synchroInput_ = input;
        // Any nonzero front or mode counts as 1, so the stored values stay 0 or 1 as the text
        // getters expect.
        synchroFront_ = front != 0 ? 1 : 0;
        synchroMode_ = mode != 0 ? 1 : 0;
        synchroLevel_ = level / fullScale_[static_cast<std::size_t>(input)];
        // The whole block is written to any control that exists, without the run check that Live()
        // makes for the single setters.
        if (tv::CDUnitCln* unit = unit_.Unit()) WriteBlock(*unit);
    }

    tv::VBool GetActivate() const { return tv::VBool(active_); }
    // Only the flag changes. The unit goes on running and its blocks are still read; the flag
    // decides whether they are sent on.
    void SetActivate(tv::VBool on) { active_ = static_cast<bool>(on); }
    tv::VBool GetFirstInput() const { return tv::VBool(inputs_[0].on != 0); }
    void SetFirstInput(tv::VBool on) { SetInputOn(0, on); }
    tv::VBool GetSecondInput() const { return tv::VBool(inputs_[1].on != 0); }
    void SetSecondInput(tv::VBool on) { SetInputOn(1, on); }
    QString GetFirstResolution() const { return tv::FormatFixed(inputs_[0].resolution); }
    void SetFirstResolution(QString text) { SetResolution(0, text); }
    QString GetSecondResolution() const { return tv::FormatFixed(inputs_[1].resolution); }
    void SetSecondResolution(QString text) { SetResolution(1, text); }
    QString GetFirstInputType() const { return CouplingText(0); }
    void SetFirstInputType(QString text) { SetCoupling(0, text); }
    QString GetSecondInputType() const { return CouplingText(1); }
    void SetSecondInputType(QString text) { SetCoupling(1, text); }
    QString GetFirstInputProbe() const { return ProbeText(0); }
    void SetFirstInputProbe(QString text) { SetProbe(0, text); }
    QString GetSecondInputProbe() const { return ProbeText(1); }
    void SetSecondInputProbe(QString text) { SetProbe(1, text); }
    tv::VBool GetFirstInversion() const { return tv::VBool(inputs_[0].inversion != 0); }
    void SetFirstInversion(tv::VBool on) { SetInversion(0, on); }
    tv::VBool GetSecondInversion() const { return tv::VBool(inputs_[1].inversion != 0); }
    void SetSecondInversion(tv::VBool on) { SetInversion(1, on); }

    QString GetSynchroInput() const { return synchroInput_ == 0 ? QStringLiteral("Первый") : QStringLiteral("Второй"); }
    void SetSynchroInput(QString text) {
        // Only the exact text for the first input gives 0. Any other text, including an empty one,
        // selects the second.
        synchroInput_ = text == u"Первый" ? 0 : 1;
        if (tv::CDUnitCln* unit = Live()) unit->SetDoubleParam(kSynchroInputIndex, synchroInput_);
    }
    QString GetSynchroFront() const {
        return synchroFront_ == 0 ? QStringLiteral("Восходящий") : QStringLiteral("Нисходящий");
    }
    void SetSynchroFront(QString text) {
        // Compared exactly, so any text but the rising one is taken as falling.
        synchroFront_ = text == u"Восходящий" ? 0 : 1;
        if (tv::CDUnitCln* unit = Live()) unit->SetIntParam(kSynchroFrontIndex, synchroFront_);
    }
    QString GetSynchroMode() const {
        return synchroMode_ == 0 ? QStringLiteral("Автоматический") : QStringLiteral("Обычный");
    }
    void SetSynchroMode(QString text) {
        // As with the front, any text but the automatic one selects the normal mode.
        synchroMode_ = text == u"Автоматический" ? 0 : 1;
        if (tv::CDUnitCln* unit = Live()) unit->SetIntParam(kSynchroModeIndex, synchroMode_);
    }
    float GetSynchroLevel() const { return synchroLevel_; }
    void SetSynchroLevel(float level) {
        synchroLevel_ = ClampPercent(level);
        if (tv::CDUnitCln* unit = Live()) unit->SetFloatParam(kSynchroLevelIndex, synchroLevel_);
    }
    QString GetTimeBase() const { return tv::FormatFixed(timeBase_, 9); }
    void SetTimeBase(QString text) {
        // A text that is no number keeps the old time base, which is then written to the unit
        // again.
        if (const auto value = ScanDouble(text)) timeBase_ = *value;
        if (tv::CDUnitCln* unit = Live()) unit->SetDoubleParam(kTimeBaseIndex, timeBase_);
    }
    tv::VBool GetShow() const { return tv::VBool(show_ != 0); }
    void SetShow(tv::VBool on) {
        show_ = static_cast<bool>(on) ? 1 : 0;
        // While stopped only show_ changes; SetRunMode() hands it to the unit at the next start.
        if (tv::CDUnitCln* unit = Live()) unit->ShowUnitWindow(show_);
    }

    QString GetAverageQuantity() const {
        // An index outside 1 to 4 reads as the first text, so the table is never read out of
        // bounds.
        return averaging_ >= 1 && averaging_ <= 4 ? kAverageTexts[static_cast<std::size_t>(averaging_)]
                                                  : kAverageTexts[0];
    }
    void SetAverageQuantity(QString text) {
        // The search ends one short of the last text, and that position is also what a failed
        // search returns. "16" gives 2, while "64" and any unknown text both give 4, so the index
        // always lies in the table.
        const auto at = std::find(kAverageTexts.begin(), kAverageTexts.end() - 1, text);
        averaging_ = static_cast<std::int32_t>(at - kAverageTexts.begin());
        if (tv::CDUnitCln* unit = Live()) unit->SetIntParam(kAveragingIndex, averaging_);
    }
    float GetFirstPosition() const { return inputs_[0].position; }
    void SetFirstPosition(float value) { SetPosition(0, value); }
    float GetSecondPosition() const { return inputs_[1].position; }
    void SetSecondPosition(float value) { SetPosition(1, value); }
    float GetTimePosition() const { return timePosition_; }
    void SetTimePosition(float value) {
        timePosition_ = ClampPercent(value);
        if (tv::CDUnitCln* unit = Live()) unit->SetFloatParam(kTimePositionIndex, timePosition_);
    }

private:
    // The order fixes the pin numbers: switch 1, samples 2 and 3, time axis 4, measurements 5 to
    // 9. ArrayOutput() derives positions from them, and the measurement pins are addressed as
    // kFirstMeasure + n, so a new pin must not be put after kFirstMeasure within that range.
    enum Pin { kOnOff = 1, kFirstSamples, kSecondSamples, kTimeAxis, kFirstMeasure };
    static constexpr int kMeasures = 5;
    // TakeBlock() drops blocks of other kinds before converting them.
    static constexpr std::int32_t kOscillogramKind = 0, kMeasurementsKind = 3;
    // The unit's parameter indices.
    static constexpr std::int32_t kSelectInputIndex = 0, kInputOnIndex = 1, kResolutionIndex = 2, kCouplingIndex = 3,
                                  kProbeIndex = 4, kInversionIndex = 5, kPositionIndex = 6, kTimePositionIndex = 20,
                                  kTimeBaseIndex = 21, kSynchroLevelIndex = 22, kSynchroInputIndex = 23,
                                  kSynchroFrontIndex = 24, kSynchroModeIndex = 25, kAveragingIndex = 29,
                                  kSelectMeasureIndex = 41, kMeasureChannelIndex = 42, kMeasureIndex = 43;
    // This table and the three after it are indexed by the same measurement number, so their
    // entries must stay in step.
    static constexpr const char* kChannelNames[kMeasures] = {"MeasureChannel1", "MeasureChannel2", "MeasureChannel3",
                                                             "MeasureChannel4", "MeasureChannel5"};
    static constexpr const char* kChannelTexts[kMeasures] = {
        "Вход первого измерения (1 или 2)", "Вход второго измерения (1 или 2)", "Вход третьего измерения (1 или 2)",
        "Вход четвертого измерения (1 или 2)", "Вход пятого измерения (1 или 2)"};
    static constexpr const char* kMeasureProperties[kMeasures] = {"Measure1", "Measure2", "Measure3", "Measure4",
                                                                  "Measure5"};
    static constexpr const char* kMeasureTexts[kMeasures] = {
        "Первый измеряемый параметр", "Второй измеряемый параметр", "Третий измеряемый параметр",
        "Четвертый измеряемый параметр", "Пятый измеряемый параметр"};

    // The settings of one input as WriteInput() sends them. Switches are held as integers 0 or 1
    // because they go out through SetIntParam().
    struct Input {
        std::int32_t on = 1;
        float resolution = 5.0f;
        std::int32_t coupling = 0;  // 1 AC, 0 DC
        std::int32_t probe = 0;     // 1 for 10x, 0 for 1x
        std::int32_t inversion = 0;
        float position = 0;
    };
    // What one measurement reads and from where. Both numbers are 0-based here, while the channel
    // property shows the input from 1.
    struct Measure {
        std::int32_t channel = 0;  // 0-based input
        std::int32_t index = 0;    // into the measurement table
    };

    // The two properties of measurement N: its input and what it measures.
    template <int N>
    static void DescribeMeasure(tv::Members<CJOVScopeCtrl>& m) {
        using C = CJOVScopeCtrl;
        // Measurement 0 gets properties 19 and 20, measurement 4 gets 27 and 28. A sixth would run
        // into 29, which is already taken.
        m.Property(19 + 2 * N, kChannelNames[N], kChannelTexts[N], &C::GetMeasureChannel<N>, &C::SetMeasureChannel<N>);
        m.Property(20 + 2 * N, kMeasureProperties[N], kMeasureTexts[N], &C::GetMeasure<N>, &C::SetMeasure<N>);
    }
    template <int N>
    QString GetMeasureChannel() const {
        return QString::number(measures_[N].channel + 1);
    }
    template <int N>
    void SetMeasureChannel(QString text) {
        // The two arguments pick the overload that takes the measurement number at run time, so
        // the five property pairs share one implementation.
        SetMeasureChannel(N, text);
    }
    template <int N>
    QString GetMeasure() const {
        return MeasureName(N);
    }
    template <int N>
    void SetMeasure(QString text) {
        SetMeasure(N, text);
    }

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Высокочастотный осциллограф"));
        AddPin(jov::Input(kOnOff, jov::PinType::IN_BOOL, "Вкл//Выкл", "Включение осциллографа")
                   .At(0, 0.5f)
                   .Kind(jov::kind::kInteger)
                   .Flags(false, false));
        AddPin(ArrayOutput(kFirstSamples, "{ Y1 }", "Выходной массив первого канала"));
        AddPin(ArrayOutput(kSecondSamples, "{ Y2 }", "Выходной массив второго канала"));
        AddPin(ArrayOutput(kTimeAxis, "{ X }", "Размерность массива"));
        static constexpr const char* kOrdinals[kMeasures] = {"первого", "второго", "третьего", "четвертого", "пятого"};
        for (int n = 0; n < kMeasures; ++n) {
            const QString name = QStringLiteral("Измер. %1").arg(n + 1);
            const QString text =
                QStringLiteral("Значение %1 измеренного параметра").arg(QString::fromUtf8(kOrdinals[n]));
            // The right edge is divided into ninths: the three arrays take 1/9 to 3/9, and the
            // measurements follow from 4/9 for n = 0 to 8/9 for n = 4.
            AddPin(kFirstMeasure + n, name, text, 1.0f, static_cast<float>(4 + n) / 9, jov::PinSide::Right,
                   jov::PinType::OUT_SIGNAL, jov::kind::kFloat, true, true);
        }
        AddPropertyManagerPin();
        unit_.Create(this, this);
        // All three buffers are requested at the same capacity, the limit to which
        // TakeOscillogram() cuts its sample count.
        for (tv::ArrayView* buffer : {&first_, &second_, &time_})
            *buffer = ch::RequestFloatBuffer(*this, jov::kArrayCapacity);
        Setqueue(15);
    }

    static jov::PinSpec ArrayOutput(std::int32_t number, const char* name, const char* description) {
        return jov::Output(number, jov::PinType::OUT_PARRAY, name, description)
            .At(1, static_cast<float>(number - 1) / 9)
            .Kind(jov::kind::kFloatArray)
            .Flags(true, true);
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30001);
        ClearExchangeBaseFlag();
    }

    void OnClose() override {
        // The unit is closed while the component is still whole, before the base closes.
        unit_.Close();
        CJovBasicOle::OnClose();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        // Tests the flag the base has set, not the argument, so the unit and Live() agree on
        // whether the component runs.
        if (!RunFlag()) {
            unit_.Stop();
            return;
        }
        unit_.Start(
            kProgram, [this](tv::CDUnitCln& unit) { WriteBlock(unit); }, show_ != 0);
    }

    void RefreshData(const tv::Arrival& in) override {
        // The pin accepts floats as well as integers. A float must be compared as a number:
        // negative zero has a nonzero bit pattern yet means off.
        if (in.pin == kOnOff) active_ = jov::kind::IsFloat(in.kind) ? in.AsFloat() != 0 : in.bits != 0;
        CJovBasicOle::RefreshData(in);
    }

    void OnChildEvent(tv::Control& child, tv::DispId event, std::span<tv::Variant> args) override {
        if (unit_.IsMine(child) && event == tv::CDUnitCln::kResultReady) {
            // The block is used only after a successful read. The unit's result event ends here
            // and does not reach the base.
            if (unit_.ReadBlock()) TakeBlock(unit_.Block());
            return;
        }
        CJovBasicOle::OnChildEvent(child, event, args);
    }

    void TakeBlock(const tv::units::UnitBlockS& block) {
        if (block.kind != kOscillogramKind && block.kind != kMeasurementsKind) return;
        const std::optional<std::vector<float>> values = ch::FloatsOf(block);
        // A block that cannot be turned into floats is ignored, and the buffers keep their earlier
        // content.
        if (!values) return;
        if (block.kind == kOscillogramKind)
            TakeOscillogram(*values);
        else
            TakeMeasurements(*values);
    }

    // The first half of the block is the first input, the second half the second; each buffer takes at most its
    // capacity.
    void TakeOscillogram(const std::vector<float>& values) {
        const std::size_t count = values.size();
        // Half of the block belongs to each input: 1000 values give 500 samples apiece. An odd
        // count rounds down, so of 7 values each input gets 3 and the last is left out.
        const std::size_t half = std::min(count / 2, static_cast<std::size_t>(jov::kArrayCapacity));
        if (half == 0) return;
        const std::span<float> time = time_.WritableFloats();
        // The step divides by the whole count, not by half, so count / 2 samples span ten
        // divisions. With 1000 values and a time base of 0.001 the step is 0.00002, and the last
        // sample, i = 499, lies at 0.00998. Because count is the uncut size, the step stays right
        // even if the capacity shortens the arrays.
        for (std::size_t i = 0; i < half; ++i)
            time[i] = static_cast<float>(20.0 * static_cast<double>(i) / static_cast<double>(count) * timeBase_);
        std::copy_n(values.begin(), half, first_.WritableFloats().begin());
        // The second input starts at count / 2 and not at half: the two differ once the capacity
        // has cut half, and half would then point into the first input's samples.
        std::copy_n(values.begin() + static_cast<std::ptrdiff_t>(count / 2), half, second_.WritableFloats().begin());
        // The buffers are refreshed even while switched off; only the sending is held back.
        if (!active_) return;
        const auto n = static_cast<std::int32_t>(half);
        // A send may lead to this component's window being destroyed. The handle is kept in a
        // local variable so that the tests below need no member of the object, and each later send
        // happens only if the window still exists.
        const tv::WindowHandle own = Handle();
        // The time axis goes first, so it has already been sent when the samples that belong to it
        // follow.
        SendArray(kTimeAxis, CaptionText(), time_, n, jov::kind::kFloatArray);
        if (tv::IsWindow(own)) SendArray(kFirstSamples, CaptionText(), first_, n, jov::kind::kFloatArray);
        if (tv::IsWindow(own)) SendArray(kSecondSamples, CaptionText(), second_, n, jov::kind::kFloatArray);
    }

    // A block too short to hold all five values is dropped whole.
    void TakeMeasurements(const std::vector<float>& values) {
        if (values.size() < static_cast<std::size_t>(kMeasures)) return;
        // Only the first five values count; a longer block is accepted and its rest ignored.
        std::copy_n(values.begin(), kMeasures, lastValues_.begin());
        if (!active_) return;
        const tv::WindowHandle own = Handle();
        // The window is tested before every send, so the loop ends as soon as a receiver has
        // closed the component. Value n goes to pin 5 + n.
        for (int n = 0; n < kMeasures && tv::IsWindow(own); ++n)
            SendValue(kFirstMeasure + n, HelpString(), lastValues_[static_cast<std::size_t>(n)]);
    }

    // The unit's control while the component runs, else null: settings changed meanwhile are written at once.
    tv::CDUnitCln* Live() const { return RunFlag() ? unit_.Unit() : nullptr; }

    void WriteInput(tv::CDUnitCln& unit, int n) {
        const Input& in = inputs_[static_cast<std::size_t>(n)];
        // The selector must come first: the six writes after it apply to the input chosen here.
        // The unit counts inputs from 1, the array from 0.
        unit.SetIntParam(kSelectInputIndex, n + 1);
        unit.SetIntParam(kInputOnIndex, in.on);
        unit.SetFloatParam(kResolutionIndex, in.resolution);
        unit.SetIntParam(kCouplingIndex, in.coupling);
        unit.SetIntParam(kProbeIndex, in.probe);
        unit.SetIntParam(kInversionIndex, in.inversion);
        unit.SetFloatParam(kPositionIndex, in.position);
    }

    // Sends the complete state, so it does not matter which settings were changed since the last
    // write. It serves both the run start and Synchronization().
    void WriteBlock(tv::CDUnitCln& unit) {
        WriteInput(unit, 0);
        WriteInput(unit, 1);
        unit.SetDoubleParam(kTimeBaseIndex, timeBase_);
        unit.SetFloatParam(kTimePositionIndex, timePosition_);
        unit.SetFloatParam(kSynchroLevelIndex, synchroLevel_);
        unit.SetIntParam(kSynchroInputIndex, synchroInput_);
        unit.SetIntParam(kSynchroFrontIndex, synchroFront_);
        unit.SetIntParam(kSynchroModeIndex, synchroMode_);
        for (int n = 0; n < kMeasures; ++n) {
            const Measure& m = measures_[static_cast<std::size_t>(n)];
            // Unlike the input selector, this one counts from 0. It must precede the channel and
            // the measured quantity, or they would go to the measurement selected before.
            unit.SetIntParam(kSelectMeasureIndex, n);
            unit.SetIntParam(kMeasureChannelIndex, m.channel);
            unit.SetIntParam(kMeasureIndex, m.index);
        }
        unit.SetIntParam(kAveragingIndex, averaging_);
    }

    // One input's setting: stored, and while running written to that input.
    template <class Write>
    void ChangeInput(int n, Write&& write) {
        // Nothing is written while stopped; the stored value reaches the unit with WriteBlock() at
        // the next start.
        if (tv::CDUnitCln* unit = Live()) {
            // Selects the input anew each time, since an earlier write may have left the other one
            // selected.
            unit->SetIntParam(kSelectInputIndex, n + 1);
            write(*unit, inputs_[static_cast<std::size_t>(n)]);
        }
    }
    void SetInputOn(int n, tv::VBool on) {
        // The value must be stored before ChangeInput() is called, because the lambda reads it
        // back from inputs_. The other input setters rely on the same order.
        inputs_[static_cast<std::size_t>(n)].on = static_cast<bool>(on) ? 1 : 0;
        ChangeInput(n, [](tv::CDUnitCln& u, const Input& in) { u.SetIntParam(kInputOnIndex, in.on); });
    }
    void SetResolution(int n, const QString& text) {
        // An unreadable text leaves the resolution alone; the old one is then sent again.
        if (const auto value = ScanDouble(text))
            inputs_[static_cast<std::size_t>(n)].resolution = static_cast<float>(*value);
        ChangeInput(n, [](tv::CDUnitCln& u, const Input& in) { u.SetFloatParam(kResolutionIndex, in.resolution); });
    }
    QString CouplingText(int n) const {
        return inputs_[static_cast<std::size_t>(n)].coupling == 0 ? QStringLiteral("DC") : QStringLiteral("AC");
    }
    void SetCoupling(int n, const QString& text) {
        // Only the exact text "DC" gives 0; everything else is taken as AC.
        inputs_[static_cast<std::size_t>(n)].coupling = text == u"DC" ? 0 : 1;
        ChangeInput(n, [](tv::CDUnitCln& u, const Input& in) { u.SetIntParam(kCouplingIndex, in.coupling); });
    }
    QString ProbeText(int n) const {
        return inputs_[static_cast<std::size_t>(n)].probe == 0 ? QStringLiteral("1x") : QStringLiteral("10x");
    }
    void SetProbe(int n, const QString& text) {
        // Only "1x" gives 0; any other text selects the 10x probe.
        inputs_[static_cast<std::size_t>(n)].probe = text == u"1x" ? 0 : 1;
        ChangeInput(n, [](tv::CDUnitCln& u, const Input& in) { u.SetIntParam(kProbeIndex, in.probe); });
    }
    void SetInversion(int n, tv::VBool on) {
        inputs_[static_cast<std::size_t>(n)].inversion = static_cast<bool>(on) ? 1 : 0;
        ChangeInput(n, [](tv::CDUnitCln& u, const Input& in) { u.SetIntParam(kInversionIndex, in.inversion); });
    }
    void SetPosition(int n, float value) {
        // The clamped value is the one stored, so the getter may return something other than what
        // was set: 120 reads back as 100.
        inputs_[static_cast<std::size_t>(n)].position = ClampPercent(value);
        ChangeInput(n, [](tv::CDUnitCln& u, const Input& in) { u.SetFloatParam(kPositionIndex, in.position); });
    }

    // The input's number from 1; a text that is not a number leaves the setting as it was. The unit measures
    // nothing on an input it does not have.
    void SetMeasureChannel(int n, const QString& text) {
        Measure& m = measures_[static_cast<std::size_t>(n)];
        // Stored minus 1, the lowest number held where it is rather than wrapped to the highest.
        constexpr std::int32_t kLowest = std::numeric_limits<std::int32_t>::min();
        // "1" is stored as 0 and "2" as 1. No upper limit or check against the two inputs is
        // applied: "0" is stored as -1 and sent like that.
        if (const auto scanned = tv::ScanInteger(text)) m.channel = std::max(scanned->value, kLowest + 1) - 1;
        if (tv::CDUnitCln* unit = Live()) {
            // The measurement is selected before its channel is written, as in WriteBlock().
            unit->SetIntParam(kSelectMeasureIndex, n);
            unit->SetIntParam(kMeasureChannelIndex, m.channel);
        }
    }
    QString MeasureName(int n) const {
        const std::int32_t index = measures_[static_cast<std::size_t>(n)].index;
        // An index outside the table yields an empty text instead of a read past its end.
        return index >= 0 && index < static_cast<std::int32_t>(kMeasureNames.size())
                   ? kMeasureNames[static_cast<std::size_t>(index)]
                   : QString();
    }
    void SetMeasure(int n, const QString& text) {
        Measure& m = measures_[static_cast<std::size_t>(n)];
        // The text must match a table entry exactly, unit included: "Размах (В)" gives 3. An
        // unknown name keeps the current quantity, which is then written again.
        if (const auto at = std::find(kMeasureNames.begin(), kMeasureNames.end(), text); at != kMeasureNames.end())
            m.index = static_cast<std::int32_t>(at - kMeasureNames.begin());
        if (tv::CDUnitCln* unit = Live()) {
            unit->SetIntParam(kSelectMeasureIndex, n);
            unit->SetIntParam(kMeasureIndex, m.index);
        }
    }

    ch::UnitBlockClient unit_;
    // Index 0 is the first input and 1 the second; the unit is told n + 1.
    std::array<Input, 2> inputs_;
    std::array<float, 2> fullScale_ = {200.0f, 200.0f};
    double timeBase_ = 1.0;
    std::int32_t synchroInput_ = 0, synchroFront_ = 0, synchroMode_ = 0;
    float synchroLevel_ = 0;
    std::array<Measure, kMeasures> measures_{};
    // An index into kAverageTexts, not the number of averages: 0 stands for 4.
    std::int32_t averaging_ = 0;
    float timePosition_ = 0;
    std::int16_t show_ = 0;
    // The latest measured values, kept up to date even while sending is off.
    std::array<float, kMeasures> lastValues_{};
    // Host buffers requested in OnCreate(); TakeOscillogram() fills all three with the same number
    // of samples.
    tv::ArrayView first_, second_, time_;
    // Off at first, so nothing is sent until the pin or the property switches it on.
    bool active_ = false;
};

JOV_COMPONENT(CJOVScopeCtrl, {.progId = "JOV.Scope.1",
                              .name = "Высокочастотный осциллограф",
                              .group = jov::Group::Channel,
                              .icon = "∿",
                              .help = "Двухвходовый высокочастотный осциллограф: осциллограммы обоих входов с осью "
                                      "времени и пять автоматических измерений",
                              .classId = "{586A9A05-34D2-4D32-B598-5A813B7FEAF4}"})
