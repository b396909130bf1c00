// The vertical chart: a float array as a vertical profile, its values along the horizontal axis and the element
// positions (the index, or the range of a second array such as depths) down the vertical axis, drawn by the
// suite's vertical graph.
#include "base/component.h"
#include "components/charts/common/hosted_chart.h"
#include "platform/files/numbers.h"

#include <QPainter>

namespace {

using namespace jov::charts;

// Names the hosted vertical graph, as distinct from the component's own class id at the end.
constexpr const char* kVerticalGraphClassId = "{7E37C6AD-C9A2-44A9-BEAB-2E9B9051F7D3}";

// The vertical graph's dispatch ids.
enum Vertical : tv::DispId {
    kSetup = 2,
    kDepth = 3,
    kXRange = 4,
    kYRange = 5,
    kMode = 14,
    kData = 15,
    kCursor = 16,
    kAutoX = 17,
    kPlace = 18
};

}  // namespace

// The scales live in four fields, a start and a length for each axis, while the chart wants a
// start and an end; Axis and SetUpChart both do that sum. Arriving arrays may override the chart's
// scales through the two autoscale flags without changing the fields, so the properties still
// report the set values.
class CJOVVerticalGraphCtrl final : public CSelfHostedChart {
public:
    static void Describe(tv::Members<CJOVVerticalGraphCtrl>& m) {
        using C = CJOVVerticalGraphCtrl;
        DescribeColours(m);
        m.Property(4, "MinAxisX", "Начало шкалы значений", &C::GetMinX, &C::SetMinX);
        m.Property(5, "IntervalAxisX", "Длина шкалы значений", &C::GetIntervalX, &C::SetIntervalX);
        m.Property(6, "MinAxisY", "Начало вертикальной шкалы", &C::GetMinY, &C::SetMinY);
        m.Property(7, "IntervalAxisY", "Длина вертикальной шкалы", &C::GetIntervalY, &C::SetIntervalY);
        m.Property(8, "AutoScaleX", "Автомасштаб значений", &C::GetAutoX, &C::SetAutoX);
        m.Property(9, "AutoScaleY", "Автомасштаб вертикальной шкалы", &C::GetAutoY, &C::SetAutoY);
    }

    CJOVVerticalGraphCtrl() : CSelfHostedChart(kVerticalGraphClassId) {}

    float GetMinX() const { return static_cast<float>(minX_); }
    // minX_ is passed twice, as the field to change and as the start of the range to send; Axis
    // depends on both being the same variable.
    void SetMinX(float v) { Axis(minX_, v, kXRange, minX_, intervalX_); }
    float GetIntervalX() const { return static_cast<float>(intervalX_); }
    void SetIntervalX(float v) { Axis(intervalX_, v, kXRange, minX_, intervalX_); }
    float GetMinY() const { return static_cast<float>(minY_); }
    void SetMinY(float v) { Axis(minY_, v, kYRange, minY_, intervalY_); }
    float GetIntervalY() const { return static_cast<float>(intervalY_); }
    void SetIntervalY(float v) { Axis(intervalY_, v, kYRange, minY_, intervalY_); }
    tv::VBool GetAutoX() const { return tv::VBool(autoX_); }
    // Stores the flag alone; the scale follows when an array arrives. Any nonzero raw value counts
    // as true.
    void SetAutoX(tv::VBool v) {
        autoX_ = v.raw != 0;
        SetModifiedFlag();
    }
    tv::VBool GetAutoY() const { return tv::VBool(autoY_); }
    void SetAutoY(tv::VBool v) {
        autoY_ = v.raw != 0;
        SetModifiedFlag();
    }

private:
    enum Pin { kValues = 1, kPositions, kCursorIn, kReset, kWrite };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Вертикальный график"));
        ApplyStandardSize(115, 100, 220, 480, true);
        using jov::PinType;
        AddPin(jov::Input(kValues, PinType::IN_PARRAY, "{X}", "Данные X для отображения")
                   .At(1.f / 6)
                   .Kind(jov::kind::kFloatArray)
                   .Flags(1, 0));
        AddPin(jov::Input(kPositions, PinType::IN_PARRAY, "{Y}", "Данные Y для отображения")
                   .At(1.f / 3)
                   .Kind(jov::kind::kFloatArray)
                   .Flags(1, 0));
        AddPin(jov::Input(kCursorIn, PinType::IN_SIGNAL, "Курсор", "Положение горизонтального курсора")
                   .At(0.5f)
                   .Kind(jov::kind::kFloat)
                   .Flags(0, 0));
        // Pins 4 and 5 take links and change nothing.
        AddPin(jov::Input(kReset, PinType::IN_BOOL, "Сброс", "Очистка графика")
                   .At(2.f / 3)
                   .Kind(jov::kind::kInteger)
                   .Flags(0, 0));
        AddPin(jov::Input(kWrite, PinType::IN_BOOL, "Запись", "Запись информации в файл")
                   .At(5.f / 6)
                   .Kind(jov::kind::kInteger)
                   .Flags(0, 0));
        AddPropertyManagerPin();
    }

    // The ellipse comes after the base class has drawn, so it lies on top, and is left out when
    // this is no operator instance.
    void OnDraw(QPainter& p, const tv::Rect& bounds) override {
        CSelfHostedChart::OnDraw(p, bounds);
        if (!IsOperatorInstance()) return;
        p.setPen(QPen(QColor(255, 255, 255), 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRect(10, 10, width_ - 10, height_ - 10));
    }

    void SetUpChart() override {
        chart_.Call(kSetup, {0.0, 40.0, 10.0});
        // The second argument is an end, not a length: the defaults 0 and 40 send 0 and 40, while
        // a start of 10 would send 10 and 50.
        chart_.Call(kYRange, {minY_, minY_ + intervalY_});
        chart_.Call(kXRange, {minX_, minX_ + intervalX_});
        chart_.Call(kMode, {1});
        chart_.Call(kDisplayBack, {back_});
        chart_.Call(kDisplayGrid, {grid_});
        chart_.Call(kCursor, {1});
    }
    tv::DispId PlaceMethod() const override { return kPlace; }

    // A values array goes to the chart as it is; a positions array yields the vertical range
    // alone. EnsureChart is tested last, so an array that will not be used creates no chart.
    void RefreshData2(const tv::ArrayArrival& in) override {
        // An array before the first paint makes the vertical graph, so that it is not lost.
        if (!RunFlag() || !IsOperatorInstance() || (in.pin != kValues && in.pin != kPositions) || !EnsureChart())
            return;
        if (in.pin == kValues) {
            chart_.Call(kData, {in.array, in.count, 0});
            // Until a positions array has come, the elements stand at their indexes: five values
            // send 0, 4 and 5, the last being the count.
            if (!positions_) {
                chart_.Call(kDepth, {0.0, in.count - 1.0, in.count});
                if (autoY_) chart_.Call(kYRange, {0.0, in.count - 1.0});
                if (autoX_) chart_.Call(kAutoX);
            }
            return;
        }
        const auto depths = FloatsOf(in.array, in.count);
        // Leaving before positions_ is set keeps the index positions in force, and front and back
        // below need at least one element.
        if (depths.empty()) return;
        // Nothing sets this back to false, so from here on a new values array keeps the depths
        // last given.
        positions_ = true;
        // The first and last elements alone make the range, in the order they come: 100, 150, 400
        // give 100 to 400.
        const double top = depths.front(), bottom = depths.back();
        chart_.Call(kDepth, {top, bottom, in.count});
        if (autoY_) chart_.Call(kYRange, {top, bottom});
    }

    void RefreshData(const tv::Arrival& in) override {
        // The fraction is dropped, so 12.7 places the cursor at 12. A position that comes before
        // the chart exists is not kept.
        if (in.pin == kCursorIn && chart_.Exists()) chart_.Call(kCursor, {tv::TruncateToInt32(in.AsFloat())});
        CJovBasicOle::RefreshData(in);
    }

    // min and interval are references to the members, one of them to field itself, so the sum
    // below already sees the new value. With start 0 and length 2, setting the start to 5 sends 5
    // and 7; taken by value they would send the old range.
    void Axis(double& field, float v, tv::DispId id, const double& min, const double& interval) {
        if (static_cast<double>(v) != field) {
            field = v;
            chart_.Call(id, {min, min + interval});
        }
        SetModifiedFlag();
    }

    // The interval fields are lengths. With these defaults the value scale runs from 0 to 2 and
    // the vertical one from 0 to 40.
    double minX_ = 0, intervalX_ = 2, minY_ = 0, intervalY_ = 40;
    bool autoX_ = true, autoY_ = true, positions_ = false;
};

JOV_COMPONENT(CJOVVerticalGraphCtrl,
              {.progId = "JOV.VerticalGraph.1",
               .name = "Вертикальный график",
               .group = jov::Group::Chart,
               .icon = "↧",
               .inOperate = true,
               .help = "Вертикальный профиль массива: значения по горизонтали, положения по вертикали",
               .classId = "{B481C757-2E82-4EB3-8541-2D78D3D9F434}"})
