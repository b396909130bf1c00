// Time average: the arithmetic mean or the root mean square of the values that arrived during each period of
// `AverageTime` seconds, sent at the period's end while the scheme runs.
#include "base/component.h"

#include <cmath>
#include <vector>

// Collects the values arriving on pin 1 and sends one average per timer period. RefreshData
// appends to values_; OnTimer computes the average, empties the list and sends; StartPeriod sets
// the timer from averageTime_. SetRunMode starts and stops that timer. A new averaging time, from
// the property or from pin 3, sets it again during a run.
class CJovTimeAverageCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovTimeAverageCtrl>& m) {
        using C = CJovTimeAverageCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "AverageTime", "Время усреднения, с", &C::GetAverageTime, &C::SetAverageTime);
        m.Property(2, "AverageType", "Тип усреднения: САЗ или СКЗ", &C::GetAverageType, &C::SetAverageType);
    }

    float GetAverageTime() const { return averageTime_; }
    void SetAverageTime(float v) {
        averageTime_ = v;
        // Outside a run only the field changes, and the next start picks it up. Values already
        // gathered stay in the list and count in the next average.
        if (RunFlag()) StartPeriod();
        SetModifiedFlag();
    }
    QString GetAverageType() const { return rms_ ? kRms : kMean; }
    void SetAverageType(QString v) {
        // Any text other than the exact name of the mean selects the root mean square.
        rms_ = v != kMean ? 1 : 0;
        SetModifiedFlag();
    }

private:
    enum Pin { kValue = 1, kAverage, kTime };
    static constexpr std::uint32_t kPeriod = 1;
    // The window timer's least and greatest periods; a period that is not finite or not positive gets the least.
    static constexpr tv::Clock::Ms kShortestPeriod = 10;
    static constexpr tv::Clock::Ms kLongestPeriod = 0x7FFFFFFF;
    static inline const QString kMean = QStringLiteral("САЗ");
    static inline const QString kRms = QStringLiteral("СКЗ");

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Усреднение"));
        AddPin(jov::Input(kValue, jov::PinType::IN_SIGNAL, "Значение", "Усредняемые данные").At(1.0f / 3));
        AddPin(jov::Output(kAverage, jov::PinType::OUT_SIGNAL, "Среднее", "Усредненное значение"));
        AddPin(
            jov::Input(kTime, jov::PinType::IN_SIGNAL, "Время", "Время усреднения").At(2.0f / 3).Flags(false, false));
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        if (LoadedVersion() >= 0x10000) {
            px.Exchange(QStringLiteral("Время усреднения"), averageTime_, 1.0f);
            px.Exchange(QStringLiteral("Тип усреднения"), rms_, 0);
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        // Cleared at the start as well as at the stop, because RefreshData also collects while
        // stopped and those values must not enter the first average.
        values_.clear();
        if (run)
            StartPeriod();
        else
            KillTimer(kPeriod);
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kValue) values_.push_back(in.AsFloat());
        // Going through the property setter also marks the project modified.
        if (in.pin == kTime) SetAverageTime(in.AsFloat());
        CJovBasicOle::RefreshData(in);
    }

    void OnTimer(std::uint32_t id) override {
        // A period without arrivals sends nothing, which also keeps ComputeAverage from dividing
        // by zero.
        if (id == kPeriod && !values_.empty()) {
            const float average = ComputeAverage();
            // The list is emptied before the send, so a value that comes back during it belongs to
            // the next period instead of being lost.
            values_.clear();
            SendValue(kAverage, HelpString(), average);
        }
        CJovBasicOle::OnTimer(id);
    }

    void StartPeriod() {
        // The limits are applied in double before the cast, since converting an out-of-range
        // double to an integer is undefined. 1.5 s gives 1500 ms and 0.004 s is raised to 10 ms;
        // NaN fails both comparisons and ends at the shortest period.
        const double ms = std::trunc(static_cast<double>(averageTime_) * 1000.0);
        const auto period = ms >= static_cast<double>(kLongestPeriod)    ? kLongestPeriod
                            : ms >= static_cast<double>(kShortestPeriod) ? static_cast<tv::Clock::Ms>(ms)
                                                                         : kShortestPeriod;
        SetTimer(kPeriod, period);
    }

    // Summed in single precision in arrival order.
    float ComputeAverage() const {
        // Needs at least one value. For 3 and 4 the mean is 7 / 2 = 3.5, and the root mean square
        // is the root of 25 / 2, about 3.54.
        float sum = 0.0f;
        for (float x : values_)
            sum += rms_ != 0 ? x * x : x;
        const float mean = sum / static_cast<float>(values_.size());
        return rms_ != 0 ? static_cast<float>(std::sqrt(static_cast<double>(mean))) : mean;
    }

    float averageTime_ = 1.0f;
    std::int32_t rms_ = 0;
    std::vector<float> values_;
};

JOV_COMPONENT(CJovTimeAverageCtrl, {.progId = "JOV.TimeAverage.1",
                                    .name = "Усреднение по времени",
                                    .group = jov::Group::Scalar,
                                    .icon = "x̄",
                                    .help = "Усредняет значения, пришедшие за заданное время"})
