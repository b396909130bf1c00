// The colour scale beside a gramma chart: a bar of the colours from a lower to an upper value with their numbers.
// The operator drags the upper half to move the upper value and the lower half to move the lower one, or turns the
// wheel to widen or narrow the range; each change tells its host with event 1, and the release with a mouse-up.
#include "platform/automation/library.h"
#include "suite/displays/plot/plot_core.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace {

// -607 is the stock ActiveX id for mouse-up, while 1 is this control's own event.
enum Event : tv::DispId { kChanged = 1, kMouseUp = -607 };

class ColourScale final : public tv::Control {
public:
    static void Describe(tv::Members<ColourScale>& m) {
        using C = ColourScale;
        m.Property(1, "Lower", "Нижнее значение", &C::GetLower, &C::SetLower);
        m.Property(2, "Upper", "Верхнее значение", &C::GetUpper, &C::SetUpper);
        m.Property(3, "BlackMode", "Черно-белая шкала", &C::black_);
        m.Property(8, "Smooth", "Плавная шкала (1) или ступенчатая (0)", &C::smooth_);
        m.Method(4, "Redraw", "Перерисовать", &C::Redraw);
    }

    bool HasAppearance() const override { return true; }
    Qt::CursorShape Cursor() const override { return Qt::SizeVerCursor; }

    double GetLower() const { return lower_; }
    void SetLower(double v) {
        // A value that isn't finite is ignored and the old bound stays. The order of the bounds
        // isn't checked here, so a host may set them one after the other in either order.
        if (std::isfinite(v)) lower_ = v, Invalidate();
    }
    double GetUpper() const { return upper_; }
    void SetUpper(double v) {
        if (std::isfinite(v)) upper_ = v, Invalidate();
    }
    std::int32_t Redraw() {
        Invalidate();
        return 1;
    }

    void OnDraw(QPainter& p, const tv::Rect& bounds) override {
        const QRect all(0, 0, bounds.Width(), bounds.Height());
        p.fillRect(all, QColor(236, 233, 216));
        const QRect bar = Bar(all);
        // Bar takes 16 pixels off the height, so a control lower than 20 pixels shows only its
        // background.
        if (bar.height() < 4) return;
        // The gradient runs from bottom to top, so position 0 is the colour of the lower value and
        // 1 that of the upper.
        QLinearGradient g(bar.bottomLeft(), bar.topLeft());
        if (black_ != 0) {
            g.setColorAt(0, Qt::black), g.setColorAt(1, Qt::white);
        } else {
            const QColor jet[] = {QColor(0, 0, 100),   QColor(0, 50, 255), QColor(0, 255, 255),
                                  QColor(255, 255, 0), QColor(255, 30, 0), QColor(100, 0, 0)};
            // Six colours at even steps: 0, 0.2, 0.4, 0.6, 0.8 and 1.
            for (int i = 0; i < 6; ++i)
                g.setColorAt(i / 5.0, jet[i]);
        }
        p.fillRect(bar, g);
        p.setPen(QColor(60, 60, 60));
        // drawRect puts its right and bottom lines one pixel outside the rectangle it is given,
        // hence the smaller one.
        p.drawRect(bar.adjusted(0, 0, -1, -1));
        QFont font = p.font();
        font.setPointSizeF(7);
        p.setFont(font);
        // One interval for every 30 pixels and one number more than intervals: a bar 184 pixels
        // high has 6 intervals and 7 numbers.
        const int labels = std::clamp(bar.height() / 30, 1, 10);
        for (int i = 0; i <= labels; ++i) {
            const double f = double(i) / labels;
            const int y = bar.bottom() - static_cast<int>(f * bar.height());
            p.drawLine(bar.right() + 1, y, bar.right() + 4, y);
            // The text box reaches 8 pixels above and below its tick; the margin that Bar leaves
            // at both ends makes room for the outermost numbers.
            p.drawText(QRect(bar.right() + 5, y - 8, all.width() - bar.right() - 5, 16),
                       Qt::AlignLeft | Qt::AlignVCenter, QString::number(lower_ + (upper_ - lower_) * f, 'g', 4));
        }
    }

    bool OnMouse(const tv::MouseInput& in) override {
        const tv::Rect r = WindowRect();
        const QRect bar = Bar(QRect(0, 0, r.Width(), r.Height()));
        // The value of one pixel of drag: a range of 0 to 100 on a bar of 200 pixels gives 0.5, so
        // moving up by 10 pixels adds 5.
        const double perPixel = bar.height() > 0 ? (upper_ - lower_) / bar.height() : 0;
        switch (in.type) {
            case tv::MouseInput::Type::Press:
                // A press with another button ends a running drag.
                dragging_ = in.button == tv::button::kLeft;
                // The half is chosen once at the press and kept for the whole drag, even when the
                // pointer crosses the middle.
                upperHalf_ = in.y < bar.center().y();
                lastY_ = in.y;
                return true;
            case tv::MouseInput::Type::Move:
                if (!dragging_ || in.y == lastY_) return false;
                (upperHalf_ ? upper_ : lower_) += (lastY_ - in.y) * perPixel;
                // A bound dragged onto or past the other is put back to one pixel's worth from it,
                // so the range doesn't close or turn over.
                if (upper_ <= lower_)
                    (upperHalf_ ? upper_ : lower_) = upperHalf_ ? lower_ + perPixel : upper_ - perPixel;
                lastY_ = in.y;
                Invalidate();
                tv::Fire(*this, kChanged);
                return true;
            case tv::MouseInput::Type::Release:
                if (!dragging_) return false;
                dragging_ = false;
                // The arguments are the button, the shift state and the position. Only a left drag
                // gets here, so the button is 1; the shift state is sent as 0.
                tv::Fire(*this, kMouseUp, std::int16_t(1), std::int16_t(0), std::int32_t(in.x), std::int32_t(in.y));
                return true;
            case tv::MouseInput::Type::Wheel: {
                const double centre = (lower_ + upper_) / 2, half = (upper_ - lower_) / 2;
                // The two factors cancel out, so a step up and a step down restore the range. The
                // centre stays put: 0 to 10 becomes 1 to 9 on a step up.
                const double k = in.wheel > 0 ? 0.8 : 1.25;
                lower_ = centre - half * k, upper_ = centre + half * k;
                Invalidate();
                tv::Fire(*this, kChanged);
                return true;
            }
            default:
                return false;
        }
    }

private:
    // Drawing and mouse handling both take the bar from here, so the pointer's scale matches what
    // is seen. The width is a third of the control within 4 to 18 pixels. The height can be zero
    // or negative in a low control, which both callers check.
    static QRect Bar(const QRect& all) {
        return QRect(4, 8, std::min(18, std::max(4, all.width() / 3)), all.height() - 16);
    }

    double lower_ = 0, upper_ = 1;
    std::int32_t black_ = 0, smooth_ = 1;
    // Both flags and lastY_ are set by a press and have a meaning only until the release.
    bool dragging_ = false, upperHalf_ = false;
    int lastY_ = 0;
};

}  // namespace

TV_CONTROL_LIBRARY(ColourScale, {.progId = "Suite.ColourScale.1", .classId = "{EA643268-8282-422A-B35D-9BA30547E983}"})
