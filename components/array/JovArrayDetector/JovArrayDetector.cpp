// Array event detector: learns per-element thresholds from a stream of equal arrays (or takes them from an input),
// then reports the excess of each new array and declares events.
#include "components/array/common/array_component.h"
#include "components/array/common/event_detector.h"
#include "platform/files/paths.h"
#include "platform/files/text_files.h"

#include <algorithm>

namespace {

using jov::array::DetectorSettings;
using jov::array::DetectorStep;
using jov::array::EventDetector;

// These words are the text form of the threshold type, 0 and 1 in the order they stand here.
// Scripts see the words, while the project stores the number. SetThresholdType compares them
// exactly, so a changed letter changes which texts are accepted.
const QString kMaximumText = QStringLiteral("Максимальный");
const QString kMeanText = QStringLiteral("Средний");

}  // namespace

// Settings live twice: saved_ is what the properties show and the project stores, and the
// detector's Working() copy is what it runs on. All of saved_ is copied over at the start of a run
// and whenever the enable pin brings something other than 1. Arrays go through RefreshData2 into
// the detector, and Report turns the returned step into pin values. Each change of the thresholds
// must be followed by MirrorThresholds, which keeps the host buffer equal to them.
class CJovArrayDetectorCtrl final : public jov::array::CArrayComponent {
public:
    static void Describe(tv::Members<CJovArrayDetectorCtrl>& m) {
        using C = CJovArrayDetectorCtrl;
        m.Property(1, "ArrayNumbers", "Количество массивов для вычисления порогов", &C::GetArrayNumbers,
                   &C::SetArrayNumbers);
        m.Property(2, "Coefficient", "Коэффициент при отклонении в пороговых значениях", &C::GetCoefficient,
                   &C::SetCoefficient);
        m.Property(3, "ThresholdType", "Порог от максимума (Максимальный) или от среднего (Средний)",
                   &C::GetThresholdType, &C::SetThresholdType);
        m.Property(4, "WaitNumber", "Количество массивов до объявления события", &C::GetWaitNumber, &C::SetWaitNumber);
        m.Property(5, "ResetNumber", "Количество массивов без превышений для сброса события", &C::GetResetNumber,
                   &C::SetResetNumber);
        m.Property(6, "MinExcess", "Минимальная доля полос с превышением, %", &C::GetMinExcess, &C::SetMinExcess);
        m.Method(7, "SaveArraysToFile", "Записать пороги и статистику в текстовый файл", &C::SaveArraysToFile);
        m.Method(8, "SetToleranceNumber", "Пропустить заданное количество массивов", &C::SetToleranceNumber);
    }

    std::int32_t GetArrayNumbers() const { return saved_.arrayNumbers; }
    void SetArrayNumbers(std::int32_t value) {
        saved_.arrayNumbers = value;
        // While the detector is enabled, the new count waits in saved_, so that learning under way
        // keeps the number it began with. It takes effect at the next disable or run start.
        if (!enabled_) detector_.Working().arrayNumbers = value;
        SetModifiedFlag();
    }
    float GetCoefficient() const { return saved_.coefficient; }
    void SetCoefficient(float value) {
        saved_.coefficient = value;
        // Unlike the count and the threshold type, the coefficient reaches the working copy even
        // while enabled, so it can be tuned during detection.
        detector_.Working().coefficient = value;
        // Thresholds taken from the input pin do not depend on the coefficient and are left alone:
        // the first test keeps Recompute from being called. Otherwise receivers get the new
        // thresholds only if Recompute returns true.
        if (!detector_.ThresholdsFromInput() && detector_.Recompute()) SendThresholds();
        SetModifiedFlag();
    }
    QString GetThresholdType() const {
        switch (saved_.thresholdType) {
            case 0:
                return kMaximumText;
            case 1:
                return kMeanText;
            // The number comes from the project unchecked, so values other than 0 and 1 are
            // possible here and read as an empty text.
            default:
                return {};
        }
    }
    void SetThresholdType(QString text) {
        SetModifiedFlag();
        // An unknown word leaves the type as it was, although the component is already marked as
        // modified by then.
        if (text != kMaximumText && text != kMeanText) return;
        saved_.thresholdType = text == kMeanText ? 1 : 0;
        if (!enabled_) detector_.Working().thresholdType = saved_.thresholdType;
    }
    std::int32_t GetWaitNumber() const { return saved_.waitNumber; }
    void SetWaitNumber(std::int32_t value) {
        // Only saved_ changes here, as with ResetNumber and MinExcess. The detector sees the value
        // when all of saved_ is next copied to its working settings.
        saved_.waitNumber = value;
        SetModifiedFlag();
    }
    std::int32_t GetResetNumber() const { return saved_.resetNumber; }
    void SetResetNumber(std::int32_t value) {
        saved_.resetNumber = value;
        SetModifiedFlag();
    }
    float GetMinExcess() const { return saved_.minExcess; }
    // For example, 150 is stored as 100, -5 as 0 and 37.5 as it is. The order of the comparisons
    // matters: NaN fails both and so falls through to the final 0.
    void SetMinExcess(float value) {
        // A percentage; a value that is not a number counts as 0.
        saved_.minExcess = value > 100.0f ? 100.0f : value >= 0.0f ? value : 0.0f;
        SetModifiedFlag();
    }

    void SaveArraysToFile(QString path) {
        // A file that cannot be written is recorded in the event log; the old one, if any, stays as it was.
        const QString full = tv::MakeFullPath(path);
        if (QString error; !tv::WriteTextFile(full, detector_.StatisticsText(), tv::TextEncoding::Utf8WithBom,
                                              tv::LineEnds::CrLf, &error))
            ReportFailure(tv::FileNotWrittenText(full, error));
    }
    void SetToleranceNumber(std::int32_t count) {
        detector_.Pause(count);
        // The flag drops at once, without waiting for the next array. Report raises it again on
        // the step that says the pause is over.
        SendFlag(kDetecting, false);
    }

private:
    enum Pin {
        kData = 1,
        kEnable,
        kReset,
        kThresholds,
        kExcess,
        kBands,
        kEnergy,
        kDetecting,
        // Number 9 is left out of the pins named here; OnCreate adds the property manager pin
        // between pins 8 and 10.
        kEvent = 10,
        kThresholdsIn,
        kEventEnergy,
    };

    void OnCreate() override {
        using jov::PinType;
        SetNumberedCaption(QStringLiteral("Детектор массива"));
        // Inputs sit on the left edge (x = 0) and outputs on the right (x = 1), so a caller gives
        // only the height. Heights do not follow the order of adding: kEvent is added late but
        // stands at 0.375, between kExcess and kBands.
        const auto in = [this](std::int32_t number, PinType type, std::int32_t kind, float y, const char* name,
                               const char* description) {
            AddPin(jov::Input(number, type, name, description).At(0.0f, y).Kind(kind).Flags(true, false));
        };
        const auto out = [this](std::int32_t number, PinType type, std::int32_t kind, float y, const char* name,
                                const char* description) {
            AddPin(jov::Output(number, type, name, description).At(1.0f, y).Kind(kind).Flags(true, false));
        };
        in(kData, PinType::IN_PARRAY, jov::kind::kFloat, 0.2f, "Данные", "Входной массив");
        in(kEnable, PinType::IN_BOOL, jov::kind::kInteger, 0.6f, "Вкл/Выкл", "Включение/выключение компонета");
        in(kReset, PinType::IN_BOOL, jov::kind::kInteger, 0.8f, "Сброс", "Сброс и перерасчёт порогов");
        out(kThresholds, PinType::OUT_PARRAY, jov::kind::kFloat, 0.125f, "Порог", "Массив пороговых значений");
        out(kExcess, PinType::OUT_BOOL, jov::kind::kInteger, 0.25f, "Превышение", "Флаг наличия первышения порогов");
        out(kBands, PinType::OUT_SIGNAL, jov::kind::kFloat, 0.5f, "Полосы", "Количество полос превышающих пороги");
        out(kEnergy, PinType::OUT_SIGNAL, jov::kind::kFloat, 0.625f, "Энергия", "Энергетическое значение превышения");
        out(kDetecting, PinType::OUT_BOOL, jov::kind::kInteger, 0.875f, "Обнаружение", "Состояние работы компонента");
        AddPropertyManagerPin();
        out(kEvent, PinType::OUT_BOOL, jov::kind::kInteger, 0.375f, "Событие", "Импульс сообщающий о событии");
        in(kThresholdsIn, PinType::IN_PARRAY, jov::kind::kFloat, 0.4f, "Пороги", "Входной массив пороговых значений");
        out(kEventEnergy, PinType::OUT_SIGNAL, jov::kind::kFloat, 0.75f, "Среднее",
            "Усреднённое значение энергии за события");
        thresholdBuffer_ = RequestFloatBuffer();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        const DetectorSettings defaults;
        // The texts passed to Exchange are the names the values are stored under, not the
        // descriptions from Describe. Rewording one breaks the link to values in existing
        // projects.
        px.Exchange(QStringLiteral("Количество массивов необходимых для вычисления порога"), saved_.arrayNumbers,
                    defaults.arrayNumbers);
        px.Exchange(QStringLiteral("Коэффициент влияния дисперсии на пороговые значения"), saved_.coefficient,
                    defaults.coefficient);
        px.Exchange(QStringLiteral("Тип вычисления порогового значения"), saved_.thresholdType, defaults.thresholdType);
        px.Exchange(QStringLiteral("Количество превышений необходимых для уверенного определения события"),
                    saved_.waitNumber, defaults.waitNumber);
        // The stored name is spelt as projects have it.
        px.Exchange(QStringLiteral("Количество массивов без бревышений необходимых для соброса события"),
                    saved_.resetNumber, defaults.resetNumber);
        px.Exchange(QStringLiteral("Минимальное количество полос с превышением порога"), saved_.minExcess,
                    defaults.minExcess);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void SetRunMode(bool run) override {
        CArrayComponent::SetRunMode(run);
        if (run) {
            // Each run starts disabled: arrays are ignored until the enable pin brings 1 during
            // this run. A 1 that came before the start does not count.
            enabled_ = false;
            // Settings loaded from a project reach the detector here, not only at the first disable.
            detector_.Working() = saved_;
            // An event still on when the previous run stopped is lowered here, as the stop branch
            // sends only kDetecting.
            SendFlag(kEvent, false);
            Reset();
        } else {
            detector_.Clear();
            // Must follow Clear, so that the buffer takes the cleared state and not the thresholds
            // of the finished run.
            MirrorThresholds();
            SendFlag(kDetecting, false);
        }
    }

    void RefreshData(const tv::Arrival& in) override {
        if (RunFlag()) {
            if (in.pin == kEnable) {
                // Only exactly 1 enables; 0, 2 or -1 disable and also bring the waiting settings
                // into the working copy.
                enabled_ = in.AsInt() == 1;
                if (!enabled_) detector_.Working() = saved_;
            } else if (in.pin == kReset && in.AsInt() == 1) {
                // The reset pin works while disabled too, since enabled_ is not tested here.
                Reset();
            }
        }
        CArrayComponent::RefreshData(in);
    }

    void RefreshData2(const tv::ArrayArrival& in) override {
        // The null test comes first, so that the element kind is asked only of an array that
        // exists. Empty arrays and arrays of texts never reach the detector.
        const bool floats = !in.array.IsNull() && in.array.Kind() == tv::ElementKind::Float && in.count > 0;
        if (RunFlag() && enabled_ && floats) {
            if (in.pin == kData) {
                const DetectorStep step = detector_.Data(jov::array::FloatsOf(in.array, in.count, scratch_));
                // This comes before Report, so the buffer already fits the new length when the
                // first value of the step goes out.
                if (detector_.Length() != mirrored_) MirrorThresholds();  // a new length, zeroed
                Report(step);
            } else if (in.pin == kThresholdsIn) {
                const EventDetector::ThresholdArrival taken =
                    detector_.Thresholds(jov::array::FloatsOf(in.array, in.count, scratch_));
                // Accepted thresholds only refresh the buffer; they are not sent on to the
                // kThresholds output.
                if (taken != EventDetector::ThresholdArrival::Ignored) MirrorThresholds();
                if (taken == EventDetector::ThresholdArrival::Reset) SendFlag(kDetecting, false);
            }
        }
        FinishArrival(in, jov::array::CountRule::AsReceived);
    }

    void Reset() {
        detector_.Reset();
        MirrorThresholds();
        SendFlag(kDetecting, false);
    }

    // One array gives one stage. A paused step sends nothing until the pause ends, and a learning
    // step sends the thresholds as they stand after each array.
    void Report(const DetectorStep& step) {
        switch (step.stage) {
            case DetectorStep::Stage::Paused:
                if (step.resumed) SendFlag(kDetecting, true);
                break;
            case DetectorStep::Stage::Learning:
                SendThresholds();
                if (step.learned) SendFlag(kDetecting, true);
                break;
            case DetectorStep::Stage::Detecting:
                SendFlag(kExcess, step.excess);
                SendNumber(kBands, step.bands);
                SendNumber(kEnergy, step.energy);
                // Declaring and ending are tested separately, in this order: a step with both set
                // would send 1 and then 0, a complete pulse. The event energy goes out only with a
                // declaration.
                if (step.eventDeclared) {
                    SendFlag(kEvent, true);
                    SendNumber(kEventEnergy, step.eventEnergy);
                }
                if (step.eventEnded) SendFlag(kEvent, false);
                break;
        }
    }

    // The host buffer holds the thresholds in use at all times, as receivers may read a view they kept.
    void MirrorThresholds() {
        const std::span<const float> thresholds = detector_.CurrentThresholds();
        const std::span<float> buffer = thresholdBuffer_.WritableFloats();
        // The smaller size bounds the copy, so thresholds that do not fit the host buffer are cut
        // off.
        const std::size_t count = std::min(thresholds.size(), buffer.size());
        std::copy_n(thresholds.begin(), count, buffer.begin());
        // Clears what a longer earlier set left behind. With 100 thresholds mirrored before and 60
        // now, elements 60 to 99 become zero, so a kept view shows no stale values. It needs the
        // old mirrored_, which is therefore updated last.
        if (mirrored_ > count) std::fill(buffer.begin() + count, buffer.begin() + mirrored_, 0.0f);
        mirrored_ = count;
    }

    void SendThresholds() {
        MirrorThresholds();
        // mirrored_ was just set by the call above; it is the number of valid thresholds, which
        // may be less than the size of the buffer.
        SendFloats(kThresholds, thresholdBuffer_, mirrored_);
    }

    void SendFlag(std::int32_t pin, bool on) { SendValue(pin, HelpString(), on ? 1 : 0, jov::kind::kInteger); }

    // The settings as the properties show them and the project stores them; they may be ahead of
    // the detector's working copy while it is enabled.
    DetectorSettings saved_;
    EventDetector detector_;
    bool enabled_ = false;
    tv::ArrayView thresholdBuffer_;
    std::size_t mirrored_ = 0;  // thresholds written to the host buffer
    std::vector<float> scratch_;
};

JOV_COMPONENT(CJovArrayDetectorCtrl, {.progId = "JOV.ArrayDetector.1",
                                      .name = "Детектор массива",
                                      .group = jov::Group::Array,
                                      .icon = "⚠",
                                      .help = "Пороги по потоку массивов, превышения и обнаружение событий"})
