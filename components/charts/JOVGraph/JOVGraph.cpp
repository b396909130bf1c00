// The trend chart: float arrays passed on to the suite's trend graph, which lays them along a time axis; three
// double inputs set the start, the end and the step of that axis.
#include "base/component.h"
#include "components/charts/common/hosted_chart.h"

namespace {

using namespace jov::charts;

// Names the hosted trend graph; the component's own class id is the one handed to JOV_COMPONENT at
// the end.
constexpr const char* kTrendGraphClassId = "{B3634FE1-6FB1-4A71-9E0A-DD2872C3B1FA}";

// The trend graph's dispatch ids.
enum Trend : tv::DispId { kAxis = 2, kSecondRange = 4, kView = 6, kFollow = 14, kData = 15, kPlace = 16 };

}  // namespace

// Keeps the axis in its own fields and passes it on twice over: SetUpChart sends all of it to a
// new chart, and RefreshData5 sends later changes. Arrays are not kept here; they go straight to
// the chart.
class CJOVGraphCtrl final : public CSelfHostedChart {
public:
    static void Describe(tv::Members<CJOVGraphCtrl>& m) { DescribeColours(m); }

    CJOVGraphCtrl() : CSelfHostedChart(kTrendGraphClassId) {
        const double now = OleDateNow();
        // OLE dates count days, so 1.0 / 24 is one hour and the first axis spans two hours around
        // the moment of construction. The clock is read once to give both ends the same centre.
        start_ = now - 1.0 / 24;
        end_ = now + 1.0 / 24;
        second_[0] = start_;
        second_[1] = end_;
    }

private:
    enum Pin { kY = 1, kStart, kEnd, kStep, kPoints, kReset, kWrite };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("График трендов"));
        ApplyStandardSize(115, 100, 350, 300, true);
        using jov::PinType;
        AddPin(jov::Input(kY, PinType::IN_PARRAY, "{ Y }", "Данные Y для отображения")
                   .At(0.125f)
                   .Kind(jov::kind::kFloatArray)
                   .Flags(1, 0));
        AddPin(jov::Input(kStart, PinType::IN_DOUBLE, "Начало X", "Стартовое значение по оси Х")
                   .At(0.25f)
                   .Kind(jov::kind::kDouble)
                   .Flags(0, 0));
        AddPin(jov::Input(kEnd, PinType::IN_DOUBLE, "Конец X", "Последнее значение по оси X")
                   .At(0.375f)
                   .Kind(jov::kind::kDouble)
                   .Flags(0, 0));
        AddPin(jov::Input(kStep, PinType::IN_DOUBLE, "Шаг", "Шаг разбиения данных по оси X")
                   .At(0.5f)
                   .Kind(jov::kind::kDouble)
                   .Flags(0, 0));
        // Pins 5 to 7 take links and change nothing.
        AddPin(jov::Input(kPoints, PinType::IN_DOUBLE, "К-во точек", "Количество точек по оси X")
                   .At(0.625f)
                   .Kind(jov::kind::kDouble)
                   .Flags(0, 0));
        AddPin(jov::Input(kReset, PinType::IN_BOOL, "Сброс", "Очистка графика")
                   .At(0.75f)
                   .Kind(jov::kind::kInteger)
                   .Flags(0, 0));
        AddPin(jov::Input(kWrite, PinType::IN_BOOL, "Запись", "Запись информации в файл")
                   .At(0.875f)
                   .Kind(jov::kind::kInteger)
                   .Flags(0, 0));
        AddPropertyManagerPin();
    }

    // RefreshData5 merely stores what arrives while there is no chart, so these calls are what
    // carry such values to it.
    void SetUpChart() override {
        chart_.Call(kAxis, {start_, end_, step_});
        chart_.Call(kView, {start_, end_});
        chart_.Call(kSecondRange, {second_[0], second_[1]});
        chart_.Call(kFollow, {1});
        chart_.Call(kDisplayBack, {back_});
        chart_.Call(kDisplayGrid, {grid_});
    }
    tv::DispId PlaceMethod() const override { return kPlace; }

    // EnsureChart stands last in the test on purpose: an array at another pin, or one that comes
    // while not running, must not create a chart.
    void RefreshData2(const tv::ArrayArrival& in) override {
        // An array before the first paint makes the trend graph, so that it is not lost.
        if (in.pin == kY && RunFlag() && IsOperatorInstance() && EnsureChart())
            chart_.Call(kData, {in.array, in.count, 0});
    }

    // The ends arrive one at a time, so a value is stored even when the pair does not fit yet.
    // Moving the axis from 10..12 to 20..22 first gives start 20 and end 12, which sends nothing;
    // end 22 then sends both.
    void RefreshData5(const tv::DoubleArrival& in) override {
        if (RunFlag() && IsOperatorInstance()) {
            bool axis = true;
            if (in.pin == kStart)
                start_ = in.value;
            else if (in.pin == kEnd)
                end_ = in.value;
            else if (in.pin == kStep)
                step_ = in.value;
            else
                axis = false;
            if (axis && end_ > start_ && chart_.Exists()) chart_.Call(kAxis, {start_, end_, step_});
        }
        // Runs for every arrival, whether or not it was an axis value.
        CJovBasicOle::RefreshData5(in);
    }

    // The step is in days like the ends, so 1.0 / 86400 is one second.
    double start_, end_, step_ = 1.0 / 86400;
    // Set once in the constructor; the pins move start_ and end_ but leave this range alone.
    double second_[2];
};

JOV_COMPONENT(CJOVGraphCtrl, {.progId = "JOV.Graph.1",
                              .name = "График трендов",
                              .group = jov::Group::Chart,
                              .icon = "⌇",
                              .inOperate = true,
                              .help = "Тренд: массивы по оси времени с заданными началом, концом и шагом",
                              .classId = "{C009EBB1-4178-4755-827F-4D25D732ACAC}"})
