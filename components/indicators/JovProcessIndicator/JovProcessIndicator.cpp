// Process indicator: while its input is nonzero and the project runs, a bar whose block keeps sliding shows that
// something is going on; otherwise the indicator hides itself at run time.
#include "base/component.h"
#include "components/indicators/JovProcessIndicator/marquee_face.h"

#include <QPainter>

namespace {

using namespace jov::indicators;

}  // namespace

// Shows a sliding block while its value is nonzero in run mode. Pin arrivals and the Process
// property meet in SetProcess, which in run mode starts or stops the block through Slide and shows
// or hides the window. While sliding, each timer tick advances position_ and asks for a repaint,
// and OnDraw passes that position to the face. SetRunMode hides the window on entry, and on exit
// clears the value, stops the block and shows the window again.
class CJovProcessIndicatorCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovProcessIndicatorCtrl>& m) {
        using C = CJovProcessIndicatorCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Process", "Состояние процесса: не ноль — идёт", &C::GetProcess, &C::SetProcess);
    }

    std::int32_t GetProcess() const { return process_; }
    // Outside run mode the value is only stored; neither the timer nor the window's visibility
    // changes.
    void SetProcess(std::int32_t v) {
        process_ = v;
        if (RunFlag()) {
            Slide(v != 0);
            ShowWindow(v != 0);
        }
        SetModifiedFlag();
    }

    bool HasAppearance() const override { return IsOperatorInstance(); }

    void OnDraw(QPainter& painter, const tv::Rect& bounds) override {
        if (IsOperatorInstance()) face_.Paint(painter, bounds, barEnabled_, sliding_, position_);
    }

private:
    enum Pin { kInput = 1 };
    static constexpr std::uint32_t kMarqueeTimer = 1;
    static constexpr tv::Clock::Ms kMarqueeMs = 50;

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Индикатор процесса"));
        ApplyStandardSize(115, 40, 130, 25, true);
        // The description's first letter is a Latin C, as stored schemes have it.
        AddPin(jov::Input(kInput, jov::PinType::IN_BOOL, "Процесс", "Cостояние процесса").Kind(jov::kind::kInteger));
        barEnabled_ = false;
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kInput) SetProcess(in.AsInt());
        CJovBasicOle::RefreshData(in);
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        barEnabled_ = run;
        Invalidate();
        if (run) {
            ShowWindow(false);
        } else {
            process_ = 0;
            // Calling Slide directly makes the stop independent of the RunFlag() test in
            // SetProcess.
            Slide(false);
            SetModifiedFlag();
            ShowWindow(true);
        }
    }

    void OnClose() override {
        // The timer is stopped before the base class closes the component.
        Slide(false);
        CJovBasicOle::OnClose();
    }

    void OnTimer(std::uint32_t id) override {
        if (id != kMarqueeTimer) return CJovBasicOle::OnTimer(id);
        const int width = WindowRect().Width();
        position_ += MarqueeStep(width);
        // Once the left edge reaches the right side, the block restarts a full block width left of
        // zero, so it slides in gradually instead of appearing whole. The width is read on each
        // tick, so a resized window is followed.
        if (position_ >= width) position_ = -MarqueeBlockWidth(width);
        Invalidate();
    }

    // Starts or stops the sliding block; only the operator instance is seen, so only it keeps a timer.
    void Slide(bool on) {
        // Repeated nonzero values, say 1 and then 5, leave a moving block where it is; without
        // this return each arrival would send it back to the start.
        if (on == sliding_) return;
        sliding_ = on;
        // Other instances still record sliding_ but take the branch that kills the timer.
        if (on && IsOperatorInstance()) {
            position_ = -MarqueeBlockWidth(WindowRect().Width());
            SetTimer(kMarqueeTimer, kMarqueeMs);
        } else {
            KillTimer(kMarqueeTimer);
        }
        Invalidate();
    }

    MarqueeFace face_;
    std::int32_t process_ = 0;
    bool barEnabled_ = false;
    bool sliding_ = false;
    int position_ = 0;  // the block's left edge
};

JOV_COMPONENT(CJovProcessIndicatorCtrl, {.progId = "JOV.ProcessIndicator.1",
                                         .name = "Индикатор процесса",
                                         .group = jov::Group::Indicator,
                                         .icon = "⋯",
                                         .inOperate = true,
                                         .help = "Показывает бегущей полосой, что идёт процесс"})
