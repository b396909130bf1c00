// The epicentre of a near event on an array of three or four sensors: once every sensor has reported its arrival
// within the window, the epicentre's latitude and longitude, the event time as a date and as text, and the
// uncertainties of place and time go out.
#include "base/component.h"
#include "components/detectors/common/date_time_text.h"
#include "components/detectors/common/seismo/near_epicentre.h"
#include "platform/files/numbers.h"

#include <cmath>

namespace seismo = jov::detectors::seismo;

class CJOVSeismicSourceXYCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVSeismicSourceXYCtrl>& m) {
        using C = CJOVSeismicSourceXYCtrl;
        m.Property(1, "NumberDetectors", "Число датчиков (не меньше 3)", &C::GetNumberDetectors,
                   &C::SetNumberDetectors);
        m.Property(2, "VelocityPropagation", "Скорость распространения волны, км/с", &C::GetVelocity, &C::SetVelocity);
        m.Property(3, "UncertaintyVelocity", "Погрешность скорости распространения, км/с", &C::GetUncertainty,
                   &C::SetUncertainty);
        m.Property(4, "FreqADC", "Частота дискретизации АЦП, Гц (не меньше 100)", &C::GetFreqADC, &C::SetFreqADC);
        m.Property(5, "TimeInterval", "Окно ожидания вступлений, с", &C::GetTimeInterval, &C::SetTimeInterval);
        m.Property(6, "Latitude1", "Широта датчика 1, градусы", &C::GetLatitude<0>, &C::SetLatitude<0>);
        m.Property(7, "Longitude1", "Долгота датчика 1, градусы", &C::GetLongitude<0>, &C::SetLongitude<0>);
        m.Property(8, "Latitude2", "Широта датчика 2, градусы", &C::GetLatitude<1>, &C::SetLatitude<1>);
        m.Property(9, "Longitude2", "Долгота датчика 2, градусы", &C::GetLongitude<1>, &C::SetLongitude<1>);
        m.Property(10, "Latitude3", "Широта датчика 3, градусы", &C::GetLatitude<2>, &C::SetLatitude<2>);
        m.Property(11, "Longitude3", "Долгота датчика 3, градусы", &C::GetLongitude<2>, &C::SetLongitude<2>);
        m.Property(12, "Latitude4", "Широта датчика 4, градусы", &C::GetLatitude<3>, &C::SetLatitude<3>);
        m.Property(13, "Longitude4", "Долгота датчика 4, градусы", &C::GetLongitude<3>, &C::SetLongitude<3>);
    }

    // The solver and its stations are set up here rather than at window creation, so that the settings a project
    // gives before creation are kept.
    CJOVSeismicSourceXYCtrl() {
        solver_.Init(kTimeUncertainty, 4.9f, 4, 0.2f);
        for (int i = 0; i < 4; ++i) {
            solver_.SetLatitude(i, kDefaults[i][0]);
            solver_.SetLongitude(i, kDefaults[i][1]);
        }
    }

    std::int32_t GetNumberDetectors() const { return solver_.Stations(); }
    // Only four stations have pins; a count far beyond any array would build a pair table of billions of entries, so
    // counts above kMaxStations are refused like those below 3.
    static constexpr std::int32_t kMaxStations = 256;
    void SetNumberDetectors(std::int32_t v) {
        if (v > 2 && v <= kMaxStations && v != solver_.Stations())
            solver_.Init(solver_.TimeUncertainty(), solver_.Velocity(), v, solver_.VelocityUncertainty());
        SetModifiedFlag();
    }
    float GetVelocity() const { return solver_.Velocity(); }
    void SetVelocity(float v) {
        if (v > 0) solver_.SetVelocity(v);
        SetModifiedFlag();
    }
    float GetUncertainty() const { return solver_.VelocityUncertainty(); }
    void SetUncertainty(float v) {
        if (v > 0) solver_.SetVelocityUncertainty(v);
        SetModifiedFlag();
    }
    float GetFreqADC() const { return freqADC_; }
    void SetFreqADC(float v) {
        if (v >= 100) freqADC_ = v;
        SetModifiedFlag();
    }
    float GetTimeInterval() const { return timeInterval_; }
    void SetTimeInterval(float v) {
        if (v > 0) timeInterval_ = v;
        SetModifiedFlag();
    }
    template <int I>
    float GetLatitude() const {
        return I < solver_.Stations() ? solver_.Latitude(I) : 0.0f;
    }
    template <int I>
    void SetLatitude(float v) {
        if (I < solver_.Stations() && v > -90 && v < 90) solver_.SetLatitude(I, v);
        SetModifiedFlag();
    }
    template <int I>
    float GetLongitude() const {
        return I < solver_.Stations() ? solver_.Longitude(I) : 0.0f;
    }
    template <int I>
    void SetLongitude(float v) {
        if (I < solver_.Stations() && v > -180 && v <= 180) solver_.SetLongitude(I, v);
        SetModifiedFlag();
    }

private:
    enum Pin { kArrival1 = 1, kArrival4 = 4, kOnOff, kReset, kLatitude, kLongitude, kTime, kTimeText, kDR, kDT };
    enum Timer : std::uint32_t { kWindowTimer = 101 };
    static constexpr float kTimeUncertainty = 0.002f;  // s
    static constexpr float kDefaults[4][2] = {
        {48.04034f, 45.0f}, {48.04034f, 45.02698f}, {48.0f, 45.0f}, {48.0f, 45.02698f}};

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Эпицентр близких событий"));
        const auto at = [](int row) { return static_cast<float>(row) / 7; };
        for (int i = 1; i <= 4; ++i) {
            const QByteArray name = QByteArray("Tp ") + QByteArray::number(i);
            const QByteArray description = QByteArray("Время вступления ") + QByteArray::number(i);
            AddPin(jov::Input(i, jov::PinType::IN_DOUBLE, name.constData(), description.constData())
                       .Kind(jov::kind::kDouble)
                       .At(0, at(i))
                       .Flags(false, false));
        }
        AddPin(jov::Input(kOnOff, jov::PinType::IN_BOOL, "Вкл/Выкл", "Включение/выключение компонента")
                   .Kind(jov::kind::kInteger)
                   .At(0, at(5)));
        AddPin(jov::Input(kReset, jov::PinType::IN_BOOL, "Reset", "Рестарт компонента")
                   .Kind(jov::kind::kInteger)
                   .At(0, at(6)));
        AddPin(jov::Output(kLatitude, jov::PinType::OUT_SIGNAL, "Широта", "Широта эпицентра")
                   .Kind(jov::kind::kFloat)
                   .At(1, at(1)));
        AddPin(jov::Output(kLongitude, jov::PinType::OUT_SIGNAL, "Долгота", "Долгота эпицентра")
                   .Kind(jov::kind::kFloat)
                   .At(1, at(2)));
        AddPin(jov::Output(kTime, jov::PinType::OUT_DOUBLE, "T (DATE)", "Время события (DATE)")
                   .Kind(jov::kind::kDouble)
                   .At(1, at(3)));
        AddPin(jov::Output(kTimeText, jov::PinType::OUT_STRING, "T (String)", "Время события (строка)")
                   .Kind(jov::kind::kText)
                   .At(1, at(4)));
        AddPin(jov::Output(kDR, jov::PinType::OUT_SIGNAL, "dR", "Радиус неопределённости эпицентра")
                   .Kind(jov::kind::kFloat)
                   .At(1, at(5)));
        AddPin(jov::Output(kDT, jov::PinType::OUT_SIGNAL, "dT", "Погрешность времени события")
                   .Kind(jov::kind::kFloat)
                   .At(1, at(6)));
        AddPropertyManagerPin();
    }

    // Only the common properties are exchanged; the host keeps the component's own by their names.
    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        if (RunFlag() && enabled_) count_ = 0;
    }

    void RefreshData(const tv::Arrival& in) override {
        if ((in.pin == kOnOff || in.pin == kReset) && RunFlag()) {
            if (in.pin == kOnOff && in.AsInt() == 1) {
                enabled_ = true;
                count_ = 0;
            } else if (in.pin == kOnOff && in.AsInt() == 0) {
                enabled_ = false;
            }
            if (enabled_) count_ = 0;
        }
        CJovBasicOle::RefreshData(in);
    }

    // Arrivals count whatever the enabled flag says; after a solution nothing more is solved until a reset, and
    // repeated arrivals on one pin count as well. Only an arrival that the tolerance tells from zero is looked at,
    // which turns away a NaN and an infinity too.
    void RefreshData5(const tv::DoubleArrival& in) override {
        const double x = in.value;
        if (in.pin >= kArrival1 && in.pin <= kArrival4 && tv::BeyondTolerance(x, 0.0)) {
            if (x > 0 && in.pin <= solver_.Stations()) solver_.SetArrival(in.pin - 1, x);
            lastLabel_ = in.label;
            ++count_;
            if (count_ == 1) {
                // An interval beyond what a timer holds (infinity too) waits as long as one can.
                constexpr double kLongestMs = 0x7FFFFFFF;
                SetTimer(kWindowTimer,
                         static_cast<tv::Clock::Ms>(std::min(static_cast<double>(timeInterval_) * 1000, kLongestMs)));
            } else if (count_ == solver_.Stations()) {
                KillTimer(kWindowTimer);
                SolveAndSend();
            }
        }
        CJovBasicOle::RefreshData5(in);
    }

    void OnTimer(std::uint32_t id) override {
        if (id == kWindowTimer) {
            KillTimer(kWindowTimer);
            count_ = 0;
            return;
        }
        CJovBasicOle::OnTimer(id);
    }

    void SolveAndSend() {
        // A station without its arrival or its place has no epicentre to send; as no solution came, the next
        // arrivals count anew rather than waiting for a reset.
        if (!solver_.Solve()) {
            count_ = 0;
            return;
        }
        SendValue(kLatitude, lastLabel_, solver_.ResultLatitude());
        SendValue(kLongitude, lastLabel_, solver_.ResultLongitude());
        SendDouble(kTime, lastLabel_, jov::kind::kDouble, solver_.EventTime());
        const tv::TypedValue text = tv::TypedValue::FromText(
            jov::detectors::FormatDateTime(solver_.EventTime(), 0.5 / freqADC_), jov::kind::kText);
        SendTypedValue(kTimeText, HelpString(), &text);
        SendValue(kDR, lastLabel_, solver_.RadiusUncertainty());
        SendValue(kDT, lastLabel_, solver_.TimeUncertaintyOfEvent());
    }

    seismo::CSeismicSource_2D solver_;
    float freqADC_ = 2500.0f;
    float timeInterval_ = 5.0f;
    std::int32_t count_ = 0;
    bool enabled_ = false;
    QString lastLabel_;
};

JOV_COMPONENT(CJOVSeismicSourceXYCtrl, {.progId = "JOV.SeismicSourceXY.1",
                                        .name = "Эпицентр близких событий",
                                        .group = jov::Group::Seismic,
                                        .icon = "⌖",
                                        .help = "Определяет эпицентр, время события и их погрешности по временам "
                                                "вступления волны к трём или четырём датчикам малой группы",
                                        .classId = "{F65B364D-3EC6-4A5D-9B89-5D577770B631}"})
