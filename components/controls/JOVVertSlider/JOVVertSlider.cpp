// Vertical slider: the upright sibling of the horizontal one, with the upper bound at the top, a linear scale at
// the left or right of the track and arrow buttons that step by the drag quantum or a hundredth of the range. A held
// button moves the thumb by pixels, faster after the first second.
#include "components/controls/common/slider.h"
#include "components/indicators/common/look.h"

#include <cmath>

namespace {

using namespace jov::controls;

constexpr std::uint32_t kRepeatTimer = 1;
// A held button moves the thumb after 500 ms, every 10 ms: 2 pixels during the first second, then 5.
constexpr tv::Clock::Ms kRepeatDelay = 500, kRepeatPeriod = 10, kRepeatPoll = 20, kSlowTime = 1000;
constexpr int kSlowPixels = 2, kFastPixels = 5;

}  // namespace

class CJOVVertSliderCtrl final : public CJovSliderCtrl {
public:
    CJOVVertSliderCtrl() : CJovSliderCtrl(Orientation::Vertical) {}

    static void Describe(tv::Members<CJOVVertSliderCtrl>& m) {
        DescribeSlider(m, {.currentValue = "Значение: ставит движок, на выход не отправляется",
                           .from = "Значение у нижнего края шкалы",
                           .to = "Значение у верхнего края шкалы",
                           .quantum = "Шаг значения кнопок и перетаскивания, 0 - сотая диапазона",
                           .thumbLength = "Высота движка, пикселей",
                           .buttonLength = "Высота кнопок со стрелками, пикселей",
                           .trackEdge = "BackColorUp",
                           .trackMiddle = "BackColorDown",
                           .orientation = "Шкала слева от полосы (left) или справа (right)"});
    }

private:
    enum class Phase { Idle, Delay, Step, Paused, Poll };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Вертикальная прокрутка"));
        ApplyStandardSize(115, 45, 55, 500, true);
        AddSliderPins();
    }

    // The track is narrowed by the scale and by the widest label: that of the larger bound's magnitude, or of a
    // negative bound with its sign, which would otherwise be cut at the edge.
    int TrackThickness() const override {
        if (!scaleVisible_) return width_ - 10;
        const std::int32_t style = jov::indicators::FontStyleFromName(textStyle_);
        int label =
            SliderLabelWidth(SliderLabel(std::max(std::abs(from_), std::abs(to_)), accuracy_), textSize_, style);
        for (const float bound : {from_, to_})
            label = std::max(label, SliderLabelWidth(SliderLabel(bound, accuracy_), textSize_, style));
        return width_ - markLength_ - gap_ - label - 4;
    }

    // A button steps toward its end by the quantum, or by a hundredth of the range without one.
    void StepToward(float end) {
        const double step = quantum_ != 0 ? quantum_ : std::abs(static_cast<double>(to_) - from_) / 100;
        SetAndSend(end >= value_ ? value_ + step : value_ - step);
    }
    void OnFirstButton() override {
        StepToward(to_);
        firstAlpha_ = kButtonDown;
        firstPressed_ = true;
        StartRepeat();
    }
    void OnSecondButton() override {
        StepToward(from_);
        secondAlpha_ = kButtonDown;
        secondPressed_ = true;
        StartRepeat();
    }

    void StartRepeat() {
        StopRepeats();
        phase_ = Phase::Delay;
        SetTimer(kRepeatTimer, kRepeatDelay);
    }
    void OnRepeat(std::uint32_t timer) override {
        if (timer != kRepeatTimer) return;
        switch (phase_) {
            case Phase::Delay:
                upward_ = firstPressed_;
                lead_ = ThumbLead();
                moved_ = 0;
                break;
            case Phase::Step:
                if (!Move()) return StopRepeats();
                break;
            case Phase::Poll:
                break;
            case Phase::Idle:
            case Phase::Paused:
                return;
        }
        NextMove();
    }
    void NextMove() {
        if (!(upward_ ? firstPressed_ : secondPressed_)) return StopRepeats();
        if (AlphaOf(upward_) != kButtonDown) {
            phase_ = Phase::Paused;
            KillTimer(kRepeatTimer);
            return;
        }
        phase_ = Phase::Step;
        SetTimer(kRepeatTimer, kRepeatPeriod);
    }
    void OnButtonRegained() override {
        if (phase_ != Phase::Paused) return;
        phase_ = Phase::Poll;
        SetTimer(kRepeatTimer, kRepeatPoll);
    }
    // Moves the thumb by a few pixels toward the end; false once it is there.
    bool Move() {
        moved_ += kRepeatPeriod;
        const int d = moved_ < kSlowTime ? kSlowPixels : kFastPixels;
        const SliderGeometry g = Geometry();
        const int c = g.C(), half = g.thumb / 2;
        const int bottom = g.length - g.button - g.margin - 2;
        bool atEnd = false;
        if (upward_) {
            if (c > lead_ - half - d)
                lead_ = c - half;
            else
                lead_ -= d;
            atEnd = c >= lead_ - half;
        } else {
            if (lead_ + half + d > bottom)
                lead_ = bottom - half;
            else
                lead_ += d;
            // As the horizontal slider's upper arrow: the end is never met, so a held lower arrow sends the bottom
            // value at every step until it is released.
            atEnd = bottom <= lead_ - half;
        }
        SetAndSend(Axis().ValueAt(lead_ + half));
        return !atEnd;
    }
    void StopRepeats() override {
        phase_ = Phase::Idle;
        KillTimer(kRepeatTimer);
    }

    Phase phase_ = Phase::Idle;
    bool upward_ = true;
    int lead_ = 0;  // the moving thumb's top edge
    tv::Clock::Ms moved_ = 0;
};

JOV_COMPONENT(CJOVVertSliderCtrl, {.progId = "JOV.VertSliderCtrl.1",
                                   .name = "Вертикальная прокрутка",
                                   .group = jov::Group::Control,
                                   .icon = "⇕",
                                   .inOperate = true,
                                   .help = "Вертикальный ползунок, которым оператор задаёт значение на выходе",
                                   .classId = "{4FB6AB46-AAE7-4B3F-AF5A-60C175E0D6FA}"})
