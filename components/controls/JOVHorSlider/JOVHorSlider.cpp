// Horizontal slider: the operator drags the thumb, presses or holds an arrow button, holds the mouse on the track to
// page toward the pointer, double-clicks or turns the wheel; every change of the value leaves at once on pin 1. The
// scale is linear or logarithmic.
#include "components/controls/common/slider.h"
#include "platform/files/numbers.h"

#include <cmath>

namespace {

using namespace jov::controls;

constexpr std::uint32_t kArrowTimer = 1, kTrackTimer = 2;
// A held arrow button steps ten units at a time: first after 500 ms, then every 140 ms, and every ninth step the
// pause grows by half and the value is rounded to one digit.
constexpr int kArrowCount = 10;
constexpr tv::Clock::Ms kArrowDelay = 500, kArrowFirstWait = 140, kArrowPoll = 20;
// A held track pages once after 200 ms, then, 500 ms later, every 200 ms.
constexpr tv::Clock::Ms kTrackFirst = 200, kTrackDelay = 500, kTrackPeriod = 200;
// Bounds not above 0 become this on the logarithmic scale.
constexpr float kLogFloor = 0.001f;

const QString kLinear = QStringLiteral("Линейный");
const QString kLogarithmic = QStringLiteral("Логарифмический");

}  // namespace

class CJOVHorSliderCtrl final : public CJovSliderCtrl {
public:
    CJOVHorSliderCtrl() : CJovSliderCtrl(Orientation::Horizontal) {}

    static void Describe(tv::Members<CJOVHorSliderCtrl>& m) {
        DescribeSlider(m, {.currentValue = "Значение: ставит движок и отправляет значение на выход",
                           .from = "Значение у левого края шкалы",
                           .to = "Значение у правого края шкалы",
                           .quantum = "Шаг значения при перетаскивании движка, 0 - без шага",
                           .thumbLength = "Ширина движка, пикселей",
                           .buttonLength = "Ширина кнопок со стрелками, пикселей",
                           .trackEdge = "backColorUp",
                           .trackMiddle = "backColorDown",
                           .orientation = "Шкала над полосой (Up) или под ней (Down)"});
    }

    // A put sends the value, also an unchanged one.
    void SetCurrentValue(float v) override {
        if (!std::isnan(v)) {
            SetAndSend(v);
            PutValue(v);
        }
        SetModifiedFlag();
    }
    void SetDigitFrom(float v) override {
        if (SetBound(from_, v)) Invalidate();
        SetModifiedFlag();
    }
    void SetDigitTo(float v) override {
        SetBound(to_, v);
        Changed();
    }
    void SetScrollStep(float v) override {
        if (std::isfinite(v) && std::abs(v) != quantum_) {
            quantum_ = std::abs(v);
            FitQuantum();
            Invalidate();
        }
        SetModifiedFlag();
    }
    tv::VBool GetCurrentValVisible() const { return tv::VBool(valueVisible_); }
    void SetCurrentValVisible(tv::VBool v) { Changed(valueVisible_ = v.raw != 0); }
    QString GetScale() const { return logarithmic_ ? kLogarithmic : kLinear; }
    void SetScale(QString v) {
        const bool logarithmic = v == kLogarithmic;
        if (logarithmic && !logarithmic_) {
            if (!(from_ > 0)) from_ = kLogFloor;
            if (!(to_ > 0)) to_ = kLogFloor;
        }
        Changed(logarithmic_ = logarithmic);
    }

    void OnFocus(bool gained) override {
        focus_ = gained;
        CJovSliderCtrl::OnFocus(gained);
    }

private:
    enum class ArrowPhase { Idle, Delay, Step, Paused, Poll };
    enum class TrackPhase { Idle, First, Delay, Paging };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Горизонтальная прокрутка"));
        ApplyStandardSize(115, 45, 500, 45, true);
        AddSliderPins();
    }

    // A changed, finite bound; on the logarithmic scale one not above 0 becomes 0.001. The drag quantum is then
    // fitted to the bounds; the value stays as it is.
    bool SetBound(float& bound, float v) {
        if (!std::isfinite(v) || v == bound) return false;
        bound = logarithmic_ && v <= 0 ? kLogFloor : v;
        FitQuantum();
        BoundsChanged();
        return true;
    }
    // A quantum too fine for floats of the bounds' size grows by tens.
    void FitQuantum() {
        if (quantum_ == 0) return;
        while (quantum_ < std::abs(to_) / 1e9f || quantum_ < std::abs(from_) / 1e9f)
            quantum_ *= 10;
    }

    int TrackThickness() const override {
        const int T = textSize_, LH = markLength_, LG = gap_, H = height_;
        if (!valueVisible_) return scaleVisible_ ? H - 2 * T - LH - LG : H - 10;
        return scaleVisible_ ? H - 2 * T - 20 - LH - LG : H - 2 * T - LG;
    }
    std::optional<QString> ValueText() const override {
        if (!valueVisible_) return std::nullopt;
        return tv::FormatFixed(value_);
    }
    bool Hovering() const override { return hover_; }
    void SetHover(bool hover) override {
        if (hover_ == hover) return;
        hover_ = hover;
        Invalidate();
    }

    // The unit of the arrow buttons, the wheel and the paging, signed toward the right end; a hundredth of the
    // range where the value has no decade.
    double Unit(bool up) const {
        double unit = DecadeStep(value_, up);
        if (from_ > to_) unit = -unit;
        if (tv::WithinTolerance(unit, 0.0)) unit = (static_cast<double>(to_) - from_) / 100;
        return unit;
    }
    void Step(bool up, int count, bool press) {
        const double delta = count * Unit(up);
        SetAndSend(up ? value_ + delta : value_ - delta);
        if (!press) return;
        (up ? secondPressed_ : firstPressed_) = true;
        AlphaOf(!up) = kButtonDown;
    }

    void OnFirstButton() override {
        Step(false, kArrowCount, true);
        StartArrowRepeat();
    }
    void OnSecondButton() override {
        Step(true, kArrowCount, true);
        StartArrowRepeat();
    }
    void OnTrackPress() override {
        if (!focus_) return;
        StopRepeats();
        track_ = TrackPhase::First;
        SetTimer(kTrackTimer, kTrackFirst);
    }
    void OnDoubleClick(int along, int across) override {
        const Part part = PartAt(along, across, false);
        if (part == Part::FirstButton) {
            Step(false, kArrowCount, true);
        } else if (part == Part::SecondButton) {
            Step(true, kArrowCount, true);
        } else if (ThumbLead() != along - Geometry().thumb / 2) {
            SetCurrentValue(RoundToOneDigit(static_cast<float>(Axis().ValueAt(along))));
        }
        Invalidate();
    }
    void OnWheel(int delta) override {
        if (!focus_) return;
        const int count = std::abs(delta / 120);
        Step(delta < 0, count, false);
    }

    // Repeats of a held arrow button.
    void StartArrowRepeat() {
        StopRepeats();
        arrow_ = ArrowPhase::Delay;
        SetTimer(kArrowTimer, kArrowDelay);
    }
    void OnArrowTimer() {
        switch (arrow_) {
            case ArrowPhase::Delay:
                arrowFirst_ = firstPressed_;
                wait_ = kArrowFirstWait;
                steps_ = 1;
                break;
            case ArrowPhase::Step:
                if (!ArrowStep()) return StopArrow();
                break;
            case ArrowPhase::Poll:
                break;
            case ArrowPhase::Idle:
            case ArrowPhase::Paused:
                return;
        }
        NextArrowStep();
    }
    // Waits for the next step while the button is held under the pointer; pauses while the pointer is off it.
    void NextArrowStep() {
        if (!(arrowFirst_ ? firstPressed_ : secondPressed_)) return StopArrow();
        if (AlphaOf(arrowFirst_) != kButtonDown) {
            arrow_ = ArrowPhase::Paused;
            KillTimer(kArrowTimer);
            return;
        }
        delta_ = kArrowCount * Unit(!arrowFirst_);
        arrow_ = ArrowPhase::Step;
        SetTimer(kArrowTimer, wait_);
    }
    void OnButtonRegained() override {
        if (arrow_ != ArrowPhase::Paused) return;
        arrow_ = ArrowPhase::Poll;
        SetTimer(kArrowTimer, kArrowPoll);
    }
    // One repeated step; false once the thumb has reached its end.
    bool ArrowStep() {
        if (steps_ > 9) {
            steps_ = 1;
            wait_ = static_cast<tv::Clock::Ms>(wait_ * 1.5);
            value_ = RoundToOneDigit(value_);
        }
        SetAndSend(arrowFirst_ ? value_ - delta_ : value_ + delta_);
        ++steps_;
        if (quantum_ != 0) return value_ != Low() && value_ != High();
        // Held toward the upper end, the repeat has no end of its own: it sends that end again at every wait until
        // the button is let go.
        if (!arrowFirst_) return true;
        if (Axis().c < ThumbLead() + Geometry().thumb / 2) return true;
        // The end of a linear scale is its bound exactly.
        if (!logarithmic_ && value_ != from_) SetAndSend(from_);
        return false;
    }
    void StopArrow() {
        arrow_ = ArrowPhase::Idle;
        KillTimer(kArrowTimer);
    }

    // Paging while the track is held.
    void OnTrackTimer() {
        switch (track_) {
            case TrackPhase::First:
                if (!held_ || !Page(pointer_)) return StopTrack();
                track_ = TrackPhase::Delay;
                SetTimer(kTrackTimer, kTrackDelay);
                return;
            case TrackPhase::Delay:
                if (!held_) return StopTrack();
                track_ = TrackPhase::Paging;
                SetTimer(kTrackTimer, kTrackPeriod);
                return;
            case TrackPhase::Paging:
                if (!Page(pointer_) || !held_) StopTrack();
                return;
            case TrackPhase::Idle:
                return;
        }
    }
    void StopTrack() {
        track_ = TrackPhase::Idle;
        KillTimer(kTrackTimer);
    }

    // Pages the value by a power of ten toward the pointer at `x`, not past it; false with the pointer on the
    // thumb's centre.
    bool Page(int x) {
        const SliderAxis axis = Axis();
        const int centre = ThumbLead() + Geometry().thumb / 2;
        if (x == centre) return false;
        const bool up = x > centre;
        const double v = value_;
        double unit = DecadeStep(v, up);
        if (from_ > to_) unit = -unit;
        const double fallback = (static_cast<double>(to_) - from_) / 100;
        double page = 100 * unit;
        if (up) {
            // Up to the next power of ten.
            const double e = std::pow(10.0, std::trunc(std::log10(v) + 1));
            if (v + page > e) page = e - v;
        } else {
            // Down to the power of ten below.
            const double e = std::pow(10.0, std::trunc(v <= 1 ? std::log10(v) - 1 : std::log10(v) - 0.5));
            if (e > v - page) page = v - e;
        }
        if (page == 0 || std::isnan(page)) page = fallback;
        if (page == 0) page = std::abs(axis.ValueAt(centre + axis.span / 10) - axis.ValueAt(centre));
        const double target = axis.ValueAt(x);
        double next = 0;
        if (up)
            next = target >= v + page ? v + page : target;
        else
            next = target <= v - page ? v - page : target;
        SetAndSend(RoundToOneDigit(Clamped(next)));
        return true;
    }

    void OnRepeat(std::uint32_t timer) override {
        if (timer == kArrowTimer) OnArrowTimer();
        if (timer == kTrackTimer) OnTrackTimer();
    }
    void StopRepeats() override {
        StopArrow();
        StopTrack();
    }

    bool valueVisible_ = false;
    bool hover_ = false;
    bool focus_ = false;
    ArrowPhase arrow_ = ArrowPhase::Idle;
    bool arrowFirst_ = true;  // the repeat steps toward the left end
    tv::Clock::Ms wait_ = kArrowFirstWait;
    int steps_ = 1;
    double delta_ = 0;
    TrackPhase track_ = TrackPhase::Idle;
};

JOV_COMPONENT(CJOVHorSliderCtrl, {.progId = "JOV.HorSliderCtrl.1",
                                  .name = "Горизонтальная прокрутка",
                                  .group = jov::Group::Control,
                                  .icon = "⇔",
                                  .inOperate = true,
                                  .help = "Ползунок, которым оператор задаёт значение, отправляемое на выход",
                                  .classId = "{A4C3958A-ABA8-4EF0-9F9B-3F9B76B47696}"})
