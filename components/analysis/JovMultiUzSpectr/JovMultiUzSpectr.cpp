// Narrow-band spectrum of one server channel, computed by the host's spectrum service. The component keeps the
// settings and tells each to the service by its own event, selects the channel, switches the computation on and
// off, and sends the four arrays of each result (current spectrum, frequency series, maximum and mean spectra) from
// host buffers of its own, so that linked peers can read them after the call.
#include "components/analysis/common/analysis_control.h"
#include "components/analysis/common/setting_texts.h"
#include "components/channels/common/decimation.h"
#include "components/channels/common/float_buffer.h"
#include "platform/files/numbers.h"
#include "platform/files/paths.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace an = jov::analysis;
namespace ch = jov::channels;

namespace {

using an::CodeOf;

// The service's settings events; each carries the window, the instance index and the value.
enum Event : tv::DispId {
    // The enum is unscoped and based on tv::DispId, so its names go to Tell and Changed without a
    // cast. kNewSpectrUzk is sent without a value and has to come before the rest; the others
    // carry one setting apiece.
    kNewSpectrUzk = jov::meter_event::kNewSpectrUzk,
    kAverageTime = jov::meter_event::kSpectrumAverageTime,
    kFrequencyRange = jov::meter_event::kSpectrumFrequencyRange,
    kCalculationTime = jov::meter_event::kSpectrumCalculationTime,
    kCalculationType = jov::meter_event::kSpectrumCalculationType,
    kAnalysisType = jov::meter_event::kSpectrumAnalysisType,
    kFunctionType = jov::meter_event::kSpectrumFunctionType,
    kScaleType = jov::meter_event::kSpectrumScaleType,
    kFrequencyResolution = jov::meter_event::kSpectrumFrequencyResolution,
    kDiffOrIntegration = jov::meter_event::kSpectrumDiffOrIntegration,
    kServerChannelNumber = jov::meter_event::kSpectrumServerChannelNumber,
    kActivate = jov::meter_event::kSpectrumActivate,
    kCalculationMaximum = jov::meter_event::kSpectrumCalculationMaximum,
    kCalculationMean = jov::meter_event::kSpectrumCalculationMean,
    kMedianFiltration = jov::meter_event::kSpectrumMedianFiltration,
};

// The position of a text is the code told to the service and stored with the component, so the
// order must stay. SetCalcType passes 3 both as the number of texts to compare and as the
// fallback, so the last text needs no comparison of its own.
const std::array<QString, 4> kCalcTexts = {QStringLiteral("Спектральная плотность"),
                                           QStringLiteral("Спектральная мощность"),
                                           QStringLiteral("Среднее квадратичное"), QStringLiteral("Пиковое значение")};
// Only the first text is compared; any other text set counts as code 1. The same holds for the
// scale texts.
const std::array<QString, 2> kAnalysisTexts = {QStringLiteral("Быстрое ПФ"), QStringLiteral("Дискретное ПФ")};
// Codes 0 to 12. GetFunctionType repeats the length 13 as a plain number, so a longer list needs
// that bound raised as well.
const std::array<QString, 13> kWindowTexts = {QStringLiteral("Прямоугольная"),
                                              QStringLiteral("Ханна"),
                                              QStringLiteral("Хэннинга"),
                                              QStringLiteral("Хэмминга"),
                                              QStringLiteral("Блэкмана"),
                                              QStringLiteral("Бартлетта"),
                                              QStringLiteral("Кайзера"),
                                              QStringLiteral("Рифа-Винсента (4)"),
                                              QStringLiteral("Блэкмана-Харриса (3)"),
                                              QStringLiteral("Блэкмана-Харриса (4)"),
                                              QStringLiteral("Наттала"),
                                              QStringLiteral("Блэкмана-Наттала"),
                                              QStringLiteral("Окно с плоской вершиной")};
const std::array<QString, 2> kScaleTexts = {QStringLiteral("Линейный"), QStringLiteral("Логарифмический, дБ")};
// Code 2 leaves the signal as it is. Lower codes differentiate and higher ones integrate, and the
// distance from 2 is the number of times: 0 differentiates twice, 3 integrates once.
const std::array<QString, 5> kProcessingTexts = {
    QStringLiteral("Дв. дифференцирование"), QStringLiteral("Дифференцирование"), QStringLiteral("Без обработки"),
    QStringLiteral("Интегрирование"), QStringLiteral("Дв. интегрирование")};
// resolution_ is a position in this list and is stored as such, so a value inserted in the middle
// would shift the meaning of saved settings. Neighbours differ by a quarter or more, far beyond
// the matching tolerance, so a number fits one entry at most.
constexpr std::array<float, 25> kResolutions = {50,    62.5,  100,   125,   200,   250,    400,   500,   625,
                                                1000,  1250,  2000,  2500,  4000,  5000,   6250,  10000, 12500,
                                                20000, 25000, 40000, 50000, 62500, 100000, 125000};

// Each library counts its own instances; an instance's count is its registration's position with the service.
std::int32_t nextInstance = 0;

// One buffer for each array of a result. The count also sizes the section table in
// MultiSpectrUzkData, so a change here needs one there.
constexpr std::size_t kBuffers = 4;
// The size requested for a buffer. Copying goes by the count of the buffer obtained, not by this
// number, so a smaller buffer only shortens what is sent.
constexpr std::int32_t kAskedBufferFloats = 125000;

}  // namespace

// Settings reach the service in two ways: a property setter stores the value, marks the component
// modified and sends one event, while OnCreate and a later load send the whole set through
// TellAll. Input pins change the channel and the switch without marking anything modified here.
// Results come back through MultiSpectrUzkData, which copies them into buffers_ before sending,
// because the view it is given belongs to the caller.
class CJovMultiUzSpectrCtrl final : public CJovBasicOle {
public:
    CJovMultiUzSpectrCtrl() { EnableConnectToServer(); }

    static void Describe(tv::Members<CJovMultiUzSpectrCtrl>& m) {
        using C = CJovMultiUzSpectrCtrl;
        // The first argument is the automation id by which a caller can bind, so a number has to
        // stay with its member. Id 15 belongs to the method that takes results, hence the step
        // from 14 to 16 among the properties.
        m.Property(1, "AverageTime", "Время усреднения, с", &C::GetAverageTime, &C::SetAverageTime);
        m.Property(2, "CalcType", "Представление: плотность, мощность, СКЗ или пиковое значение", &C::GetCalcType,
                   &C::SetCalcType);
        m.Property(3, "AnalysisType", "Преобразование: быстрое или дискретное ПФ", &C::GetAnalysisType,
                   &C::SetAnalysisType);
        m.Property(4, "FunctionType", "Весовая функция (окно)", &C::GetFunctionType, &C::SetFunctionType);
        m.Property(5, "ScaleType", "Шкала: линейная или логарифмическая (дБ)", &C::GetScaleType, &C::SetScaleType);
        m.Property(6, "Activate", "Включение спектра", &C::GetActivate, &C::SetActivate);
        m.Property(7, "FreqRange", "Частотный диапазон", &C::GetFreqRange, &C::SetFreqRange);
        m.Property(8, "FreqResolution", "Частотное разрешение: число линий спектра", &C::GetFreqResolution,
                   &C::SetFreqResolution);
        m.Property(9, "CalcMax", "Вычислять и выдавать максимальный спектр", &C::GetCalcMax, &C::SetCalcMax);
        m.Property(10, "CalcSred", "Вычислять и выдавать средний спектр", &C::GetCalcSred, &C::SetCalcSred);
        m.Property(11, "CalcTime", "Период выдачи спектра, мс (от 10 до 100000)", &C::GetCalcTime, &C::SetCalcTime);
        m.Property(12, "IntDiff", "Обработка: дифференцирование или интегрирование сигнала", &C::GetIntDiff,
                   &C::SetIntDiff);
        m.Property(13, "Filter", "Медианная фильтрация спектра", &C::GetFilter, &C::SetFilter);
        m.Property(14, "FileName", "Имя файла результатов", &C::GetFileName, &C::SetFileName);
        m.Property(16, "Decimation", "Коэффициент децимации: 1, 10, 100, ...", &C::GetDecimation, &C::SetDecimation);
        m.Method(15, "MultiSpectrUzkData", "Результат службы спектра: адрес, число значений, вид",
                 &C::MultiSpectrUzkData);
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

    float GetAverageTime() const { return averaging_; }
    void SetAverageTime(float v) {
        averaging_ = v;
        Changed(kAverageTime, averaging_);
    }
    // The clamp protects only the index. A loaded code of 7 shows the last text, while calcType_
    // itself keeps 7 and is told as such.
    QString GetCalcType() const { return kCalcTexts[static_cast<std::size_t>(std::clamp(calcType_, 0, 3))]; }
    void SetCalcType(QString text) {
        calcType_ = CodeOf(kCalcTexts, text, 3, 3);
        Changed(kCalculationType, calcType_);
    }
    QString GetAnalysisType() const { return kAnalysisTexts[analysisType_ == 0 ? 0 : 1]; }
    void SetAnalysisType(QString text) {
        analysisType_ = text == kAnalysisTexts[0] ? 0 : 1;
        Changed(kAnalysisType, analysisType_);
    }
    QString GetFunctionType() const {
        // A code outside the list shows as empty text rather than as the nearest entry.
        return window_ >= 0 && window_ < 13 ? kWindowTexts[static_cast<std::size_t>(window_)] : QString();
    }
    void SetFunctionType(QString text) {
        // The current code is the fallback, so an unknown text keeps the window chosen before; the
        // event is sent all the same.
        window_ = CodeOf(kWindowTexts, text, kWindowTexts.size(), window_);
        Changed(kFunctionType, window_);
    }
    QString GetScaleType() const { return kScaleTexts[scale_ == 0 ? 0 : 1]; }
    void SetScaleType(QString text) {
        scale_ = text == kScaleTexts[0] ? 0 : 1;
        Changed(kScaleType, scale_);
    }
    // active_ may hold -1 from the property, 1 from loading, or whatever the switch pin gave. The
    // low 16 bits are returned as they are, so -1 reads back as -1.
    tv::VBool GetActivate() const { return tv::VBool::FromRaw(static_cast<std::int16_t>(active_ & 0xFFFF)); }
    // Told also while stopped: the service keeps it for the run start.
    void SetActivate(tv::VBool v) {
        active_ = v.raw;
        Changed(kActivate, active_);
    }
    QString GetFreqRange() const { return QString(); }
    // The text is not kept and the getter answers with an empty one. The event kFrequencyRange
    // gets its number from the decimation instead, in SetDecimation.
    void SetFreqRange(QString) { SetModifiedFlag(); }
    QString GetFreqResolution() const { return tv::FormatFixed(kResolutions[static_cast<std::size_t>(resolution_)]); }
    // The first list value within a relative 5e-5 of the number; none selects the first and tells 0.
    void SetFreqResolution(QString text) {
        const double x = tv::LeadingNumber(text);
        resolution_ = 0;
        std::int32_t told = 0;
        for (std::size_t i = 0; i < kResolutions.size(); ++i) {
            const double v = kResolutions[i];
            if (tv::WithinTolerance(v, x)) {
                resolution_ = static_cast<std::int32_t>(i);
                // The service gets a whole number, so the fraction is cut: the text 62.5 selects
                // position 1 and tells 62.
                told = static_cast<std::int32_t>(v);
                break;
            }
        }
        Changed(kFrequencyResolution, told);
    }
    // Any nonzero flag reads back as 1, although the raw number, -1 for true, is what was stored
    // and told.
    tv::VBool GetCalcMax() const { return tv::VBool::FromRaw(max_ != 0 ? 1 : 0); }
    void SetCalcMax(tv::VBool v) {
        max_ = v.raw;
        Changed(kCalculationMaximum, std::int32_t{max_});
    }
    tv::VBool GetCalcSred() const { return tv::VBool::FromRaw(mean_ != 0 ? 1 : 0); }
    void SetCalcSred(tv::VBool v) {
        mean_ = v.raw;
        Changed(kCalculationMean, std::int32_t{mean_});
    }
    float GetCalcTime() const { return calcTime_; }
    void SetCalcTime(float v) {
        // The limits apply before storing, so the property reads back what the service was told: 5
        // becomes 10, and 200000 becomes 100000.
        calcTime_ = std::clamp(v, 10.0f, 100000.0f);
        Changed(kCalculationTime, calcTime_);
    }
    QString GetIntDiff() const { return kProcessingTexts[static_cast<std::size_t>(std::clamp(processing_, 0, 4))]; }
    void SetIntDiff(QString text) {
        processing_ = CodeOf(kProcessingTexts, text, 4, 4);
        Changed(kDiffOrIntegration, processing_);
    }
    tv::VBool GetFilter() const { return tv::VBool::FromRaw(median_); }
    void SetFilter(tv::VBool v) {
        median_ = v.raw;
        Changed(kMedianFiltration, std::int32_t{median_});
    }
    QString GetFileName() const { return fileName_; }
    void SetFileName(QString name) {
        // Setting the same name again must not mark the component modified. The name is not told
        // to the service; it is used only when recording is asked for.
        if (name == fileName_) return;
        fileName_ = std::move(name);
        SetModifiedFlag();
    }
    QString GetDecimation() const {
        // rangeCode_ is a power of ten: 0 shows as 1 and 2 as 100. Rounding matters because pow
        // may return slightly less than the whole number, which a plain cast would turn into 99.
        return QString::asprintf("%d", static_cast<int>(std::lround(std::pow(10.0, rangeCode_))));
    }
    // A text that is no positive number, or names a decimation beyond what an integer shows, keeps the code.
    void SetDecimation(QString text) {
        // The exponent is stored and told, not the factor, so 100 gives 2. When the text is
        // refused, the old code is told once more.
        if (const auto k = jov::channels::DecimationExponent(text)) rangeCode_ = *k;
        Changed(kFrequencyRange, rangeCode_);
    }

    // A result of the service: 4m floats, the frequency series then the current, maximum and mean spectra.
    std::int32_t MultiSpectrUzkData(tv::ArrayView result, std::int32_t count, std::int32_t kind) {
        if (!RunFlag()) return 0;
        labels_ = an::SplitLabels(HelpString());
        // A result that arrives while the spectrum is off means the service is still computing, so
        // it is told again to stop and the data is dropped.
        if (active_ == 0) {
            Tell(kActivate, std::int32_t{0});
            return 0;
        }
        // count covers the four arrays together and must divide evenly, otherwise the section
        // borders could not be placed. Zero passes and leads to four empty arrays.
        if (kind != 0 || count < 0 || count % 4 != 0) return 0;
        const auto m = static_cast<std::size_t>(count / 4);
        const std::span<const float> values = result.Floats();
        // Output pin, host buffer, label entry of each section, in the order of the result.
        const struct {
            std::int32_t pin;
            std::size_t entry;
        } sections[kBuffers] = {{kSeriesPin, 4}, {kSpectrumPin, 1}, {kMaxPin, 2}, {kMeanPin, 3}};
        // The window is checked before each send, so that the loop ends as soon as the component's
        // window is gone.
        for (std::size_t s = 0; s < kBuffers && tv::IsWindow(own_); ++s) {
            // Each array is cut at its buffer's end, and only what came in the result is sent.
            const tv::ArrayView& buffer = buffers_[s];
            // Limiting start to the size keeps the unsigned subtraction below from wrapping. With
            // count 4000 but only 2500 values, m is 1000, the sections start at 0, 1000, 2000 and
            // 2500, and they send 1000, 1000, 500 and 0 values.
            const std::size_t start = std::min(s * m, values.size());
            const std::size_t n = std::min({m, buffer.Count(), values.size() - start});
            std::copy_n(values.begin() + static_cast<std::ptrdiff_t>(start), n, buffer.WritableFloats().begin());
            // The length sent is n, not the size of the buffer, which may still hold the tail of
            // an earlier, longer result.
            SendArray(sections[s].pin, an::LabelAt(labels_, sections[s].entry, HelpString()), buffer,
                      static_cast<std::int32_t>(n), jov::kind::kFloatArray);
        }
        return 0;
    }

private:
    // The numbers run from 1 to 7 and are the ones RefreshData finds in an arrival, so pins and
    // cases must use the same names.
    enum Pin { kChannelPin = 1, kSwitchPin, kRecordPin, kSpectrumPin, kSeriesPin, kMaxPin, kMeanPin };

    // The overloads keep the type of the value: codes and flags travel as 32-bit integers, times
    // as floats. The 16-bit flags are widened by the callers, with their sign.
    void Tell(tv::DispId event, std::int32_t value) {
        tv::Fire(*this, event, static_cast<std::int32_t>(Handle()), instance_, value);
    }
    void Tell(tv::DispId event, float value) {
        tv::Fire(*this, event, static_cast<std::int32_t>(Handle()), instance_, value);
    }
    template <class V>
    void Changed(tv::DispId event, V value) {
        // Only changes made through properties come this way. Pin arrivals call Tell directly and
        // so leave the modified mark alone.
        SetModifiedFlag();
        Tell(event, value);
    }

    // Everything the service keeps for this component, as the component holds it now.
    void TellAll() {
        // This needs a record at the service under instance_, so it must not run before
        // kNewSpectrUzk has been sent. A new setting with an event of its own has to be added here
        // too, or it would be lost at creation and after loading.
        Tell(kAverageTime, averaging_);
        Tell(kFrequencyRange, rangeCode_);
        Tell(kCalculationTime, calcTime_);
        Tell(kCalculationType, calcType_);
        Tell(kAnalysisType, analysisType_);
        Tell(kFunctionType, window_);
        Tell(kScaleType, scale_);
        // The value is told, not the position, and is cut to a whole number just as in
        // SetFreqResolution.
        Tell(kFrequencyResolution, static_cast<std::int32_t>(kResolutions[static_cast<std::size_t>(resolution_)]));
        Tell(kDiffOrIntegration, processing_);
        Tell(kServerChannelNumber, channel_);
        Tell(kActivate, active_);
        Tell(kCalculationMaximum, std::int32_t{max_});
        Tell(kCalculationMean, std::int32_t{mean_});
        Tell(kMedianFiltration, std::int32_t{median_});
    }

    // channel_ is an index into this list, and channel texts are looked up in the same list, so
    // the two must not use different ones.
    const std::vector<jov::ChannelRecord>& Channels() const { return ChannelLists().newChannels; }

    void OnCreate() override {
        // A nonzero own_ also tells DoPropExchange that the component is live and may send its
        // settings.
        own_ = Handle();
        SetNumberedCaption(QStringLiteral("Узкополосный спектр"));
        AddPin(an::IntegerInput(kChannelPin, jov::PinType::IN_POLYSIGNAL, "Канал", "Измерителный канал", 0.25f));
        AddPin(an::IntegerInput(kSwitchPin, jov::PinType::IN_BOOL, "Вкл\\Выкл", "Включение спектра", 0.5f));
        AddPin(an::IntegerInput(kRecordPin, jov::PinType::IN_BOOL, "Запись", "Запись в файл", 0.75f));
        AddPin(an::ArrayOutput(kSpectrumPin, "{ Спектр }", "Текущий мгновенный спектр", 0.2f));
        AddPin(an::ArrayOutput(kSeriesPin, "{ Ряд }", "Частотный ряд", 0.8f));
        AddPin(an::ArrayOutput(kMaxPin, "{ Макс. }", "Текущий максимальный спектр", 0.4f));
        AddPin(an::ArrayOutput(kMeanPin, "{ Сред. }", "Текущий средний спектр", 0.6f));
        AddPropertyManagerPin();
        for (tv::ArrayView& buffer : buffers_)
            buffer =
                jov::channels::RequestFloatBuffer(*this, kAskedBufferFloats, kAskedBufferFloats, jov::kArrayCapacity);
        // The count has to rise once for each kNewSpectrUzk sent, because the service finds the
        // instance by that position: the first component gets 0, the second 1. A registration
        // skipped or sent twice would shift the ones after it.
        instance_ = nextInstance++;
        Tell(kNewSpectrUzk);
        // The service's new record holds its own defaults; the settings this component was opened with replace them.
        TellAll();
    }
    void Tell(tv::DispId event) { tv::Fire(*this, event, static_cast<std::int32_t>(Handle()), instance_); }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        if (LoadedVersion() >= 0x10000) {
            // Loading overwrites rangeCode_, so the code in use is saved first; the conversion
            // needs both the stored number and the one to fall back on.
            const std::int32_t inUse = rangeCode_;
            px.Exchange(QStringLiteral("Частотный диапазон"), rangeCode_, 0);
            rangeCode_ = jov::channels::StoredDecimationExponent(rangeCode_, inUse);
            px.Exchange(QStringLiteral("Усреднение"), averaging_, 1.0f);
            px.Exchange(QStringLiteral("Тип представления расчета"), calcType_, 2);
            px.Exchange(QStringLiteral("Частотное разрешение"), resolution_, 0);
            px.Exchange(QStringLiteral("Тип анализа"), analysisType_, 1);
            px.Exchange(QStringLiteral("Тип весовой функции"), window_, 2);
            px.Exchange(QStringLiteral("Тип масштаба"), scale_, 1);
            px.Exchange(QStringLiteral("Канал"), channel_, 0);
            px.Exchange(QStringLiteral("Имя канала"), channelName_, QString());
        }
        if (LoadedVersion() >= 0x10001) {
            // Only on or off is stored, not the raw number. The write-back is limited to loading,
            // so that saving does not turn an active_ of -1 into 1. For data older than this
            // version the switch stays as it was.
            bool on = active_ != 0;
            px.Exchange(QStringLiteral("Состояние"), on, true);
            if (px.IsLoading()) active_ = on ? 1 : 0;
        }
        // A stored index outside the list reads as the first entry.
        if (resolution_ < 0 || resolution_ >= static_cast<std::int32_t>(kResolutions.size())) resolution_ = 0;
        ClearExchangeBaseFlag();
        // Settings loaded into a live component replace those the service has for it.
        if (px.IsLoading() && own_ != 0) TellAll();
    }

    void RefreshData(const tv::Arrival& in) override {
        switch (in.pin) {
            case kChannelPin: {
                const std::vector<ch::ParsedChannel> parsed = ch::ParseChannelText(in.label, Channels());
                // Text that names no known channel clears the name only. channel_ stays, and the
                // service goes on with the channel it was last told.
                if (parsed.empty()) {
                    channelName_.clear();
                    break;
                }
                for (std::size_t i = 0; i < Channels().size(); ++i) {
                    // The service wants the index in the list, while the text is matched by id.
                    // The search does not stop at a match, so if an id occurred twice, the last
                    // record would win.
                    if (Channels()[i].id != parsed.front().id) continue;
                    channel_ = static_cast<std::int32_t>(i);
                    channelName_ = Channels()[i].name;
                    Tell(kServerChannelNumber, channel_);
                }
                break;
            }
            case kSwitchPin:
                active_ = an::FlagOf(in);
                // While stopped, the pin only stores the state.
                if (RunFlag()) Tell(kActivate, active_);
                break;
            case kRecordPin:
                if (RunFlag() && an::Nonzero(in)) PrepareResultPath();
                break;
            default:
                break;
        }
        // The base class gets every arrival, including those handled above.
        CJovBasicOle::RefreshData(in);
    }

    // The path is made ready (its folder exists) but not kept: nothing here writes a result file. This component
    // gives ".dtu" only to a name with a drive, and none to a relative one.
    void PrepareResultPath() {
        QString path;
        // With no file name the path stays empty and the request goes out with the default name
        // alone.
        if (!fileName_.isEmpty()) {
            path = tv::MakeFullPath(fileName_);
            // The length is tested first because the two index accesses need it. For example,
            // "D:\run" has the drive form and becomes "D:\run.dtu", while "run" is only made a
            // full path.
            const bool driveForm = fileName_.size() >= 3 && fileName_[1] == u':' && fileName_[2] == u'\\';
            if (driveForm && !path.contains(u".dtu")) path += u".dtu";
        }
        an::AskResultPathFor(Handle(), path, "spectr.dtu");
    }

    // The initial values match the defaults given in DoPropExchange, so a component that was never
    // loaded starts like one whose stored settings are absent. Change both together.
    std::int32_t rangeCode_ = 0;
    float averaging_ = 1.0f;
    std::int32_t calcType_ = 2;
    std::int32_t resolution_ = 0;
    std::int32_t analysisType_ = 1;
    std::int32_t window_ = 2;
    std::int32_t scale_ = 1;
    std::int16_t max_ = 0, mean_ = 0, median_ = 0;
    float calcTime_ = 100.0f;
    std::int32_t processing_ = 2;
    // Kept as a number rather than a bool, because the property returns it as it was set; zero
    // means off.
    std::int32_t active_ = 1;
    QString fileName_;
    std::int32_t channel_ = 0;
    QString channelName_;
    std::int32_t instance_ = 0;
    // Indexed by section of the result: series, current, maximum, mean. The contents are
    // overwritten by each new result.
    std::array<tv::ArrayView, kBuffers> buffers_;
    QStringList labels_;
    tv::WindowHandle own_ = 0;
};

JOV_COMPONENT(CJovMultiUzSpectrCtrl, {.progId = "JOV.SpectrMultiUz.1",
                                      .name = "Узкополосный спектр",
                                      .group = jov::Group::Analysis,
                                      .icon = "∿f",
                                      .help = "Узкополосный спектр канала сервера: текущий, максимальный и средний "
                                              "спектры и частотный ряд, с окнами, усреднением и децимацией"})
