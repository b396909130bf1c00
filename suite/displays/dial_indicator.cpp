// The digit dial: a value shown on a row of digit drums between a minimum and a maximum. A click on the upper half of
// a drum turns that digit up, on the lower half down (the wheel does the same); the value stays within the bounds,
// and each new value is told with event 1.
#include "platform/automation/library.h"
#include "platform/drawing/drawing.h"
#include "suite/displays/display_look.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

using namespace tv::displays;

// The limit of 15 holds for the integer places too, which LayoutOf may raise beyond the digits
// asked for. With 6 decimals and a sign the row can reach 22 drums.
constexpr int kMostDigits = 15, kMostDecimals = 6;

class DialIndicator final : public tv::Control {
public:
    static void Describe(tv::Members<DialIndicator>& m) {
        using C = DialIndicator;
        m.Property(5, "ForeColor", "Цвет цифр", &C::GetText, &C::SetText);
        m.Property(6, "BackColor", "Цвет фона", &C::GetBack, &C::SetBack);
        m.Property(10, "Max", "Верхний предел", &C::GetMax, &C::SetMax);
        m.Property(11, "Min", "Нижний предел", &C::GetMin, &C::SetMin);
        m.Property(12, "Value", "Значение", &C::GetValue, &C::SetValue);
        m.Property(14, "Digits", "Всего разрядов", &C::GetDigits, &C::SetDigits);
        m.Property(15, "Decimals", "Разрядов после запятой", &C::GetDecimals, &C::SetDecimals);
    }

    std::uint32_t GetText() const { return text_; }
    void SetText(std::uint32_t v) { Change(text_, v); }
    std::uint32_t GetBack() const { return back_; }
    void SetBack(std::uint32_t v) { Change(back_, v); }
    float GetMax() const { return max_; }
    void SetMax(float v) { Change(max_, v); }
    float GetMin() const { return min_; }
    void SetMin(float v) { Change(min_, v); }
    float GetValue() const { return value_; }
    // The value is stored as given and the bounds are applied where it is drawn or turned, so a
    // host may set Min, Max and Value in any order.
    void SetValue(float v) { Change(value_, v); }
    std::int16_t GetDigits() const { return digits_; }
    void SetDigits(std::int16_t v) { Change(digits_, v); }
    std::int16_t GetDecimals() const { return decimals_; }
    void SetDecimals(std::int16_t v) { Change(decimals_, v); }

    bool HasAppearance() const override { return true; }

    void OnDraw(QPainter& p, const tv::Rect& bounds) override {
        const double w = bounds.Width(), h = bounds.Height();
        const QColor back = FromColorRef(back_), ink = FromColorRef(text_);
        p.fillRect(QRectF(0, 0, w, h), back);
        const Layout l = LayoutOf(w, h);
        // Drums narrower than 3 pixels can't show a digit, so only the background is left.
        if (l.cell < 3 || h < 6) return;
        const QString shown = Digits(l);
        QFont font = p.font();
        font.setPixelSize(std::max(4, static_cast<int>(std::min(l.cell * 1.3, (h - 4) * 0.75))));
        font.setBold(true);
        p.setFont(font);
        // Drums a shade off the background: darker on a light one, lighter on a dark one.
        const int shift = back.lightness() > 128 ? -28 : 40;
        const QColor drum(std::clamp(back.red() + shift, 0, 255), std::clamp(back.green() + shift, 0, 255),
                          std::clamp(back.blue() + shift, 0, 255));
        for (int k = 0; k < l.cells; ++k) {
            const QRectF r = CellRect(l, k, h);
            // A drum: lit across its middle, shaded towards its top and bottom.
            QLinearGradient g(r.topLeft(), r.bottomLeft());
            g.setColorAt(0, back);
            g.setColorAt(0.5, drum);
            g.setColorAt(1, back);
            p.fillPath(tv::draw::RoundedRect(r, std::min(3.0, r.width() / 4)), g);
            p.setPen(ink);
            // The string has no decimal point and holds one character per drum, so the drum's
            // index is also the character's.
            p.drawText(r, Qt::AlignCenter, shown.mid(k, 1));
        }
        if (l.decimals > 0) {
            // The point is drawn in the gap after the last integer drum. With 7 drums and 2
            // decimals that is the drum with index 4.
            const QRectF last = CellRect(l, l.cells - l.decimals - 1, h);
            const double dot = std::max(2.0, l.cell / 4);
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            p.drawEllipse(QPointF(last.right() + l.gap / 2, last.bottom() - dot), dot / 2, dot / 2);
        }
    }

    bool OnMouse(const tv::MouseInput& in) override {
        using Type = tv::MouseInput::Type;
        // A double click counts as another press, so that quick clicking turns the digit each
        // time.
        if (in.type != Type::Press && in.type != Type::Wheel && in.type != Type::DoubleClick) return false;
        const tv::Rect r = WindowRect();
        const Layout l = LayoutOf(r.Width(), r.Height());
        for (int k = 0; k < l.cells; ++k) {
            const QRectF cell = CellRect(l, k, r.Height());
            // Gaps and the sign drum turn nothing, yet the event still counts as handled.
            if (in.x < cell.left() || in.x >= cell.right() || k < l.sign) continue;
            const bool up = in.type == Type::Wheel ? in.wheel > 0 : in.y < r.Height() / 2;
            // The place value of the drum, counted without the sign. With 5 integer places the
            // first drum weighs 10000 and the sixth, the first decimal, 0.1.
            const double weight = std::pow(10.0, l.integer - 1 - (k - l.sign));
            // The weight is added to the whole value, so a digit carries into its neighbours: 199
            // turned up on the units becomes 200.
            Pick(value_ + (up ? weight : -weight), l.decimals);
            return true;
        }
        return true;
    }

private:
    struct Layout {
        int sign = 0, integer = 1, decimals = 0, cells = 1;
        double cell = 0, gap = 0, left = 0;
    };

    // Drawing and mouse handling both use this layout, so a click meets the drum that is seen
    // there.
    Layout LayoutOf(double w, double) const {
        Layout l;
        const Range range = Range::Of(min_, max_);
        const int digits = std::clamp<int>(digits_, 1, kMostDigits);
        // At least one integer place always remains: 3 digits with 5 decimals asked for gives 2
        // decimals and 1 integer place.
        l.decimals = std::clamp<int>(decimals_, 0, std::min(kMostDecimals, digits - 1));
        l.integer = digits - l.decimals;
        // Room for the largest magnitude the bounds allow, and for a sign where they go below zero.
        const double largest = std::max(std::fabs(range.lo), std::fabs(range.hi));
        // A largest magnitude of 1000 has the logarithm 3 and needs 4 places. Anything below 1
        // takes one place, which also keeps zero away from the logarithm.
        const int needed = largest >= 1 ? static_cast<int>(std::floor(std::log10(largest))) + 1 : 1;
        l.integer = std::max(l.integer, std::min(needed, kMostDigits));
        l.sign = range.lo < 0 ? 1 : 0;
        l.cells = l.sign + l.integer + l.decimals;
        l.gap = std::max(1.0, w / (l.cells * 8.0));
        // The width less 2 pixels at each side and the gaps is shared out evenly. A width of 224
        // with 7 drums gives gaps of 4 and drums of 28. A narrow control can make this negative,
        // which OnDraw tests for.
        l.cell = (w - 4 - l.gap * (l.cells - 1)) / l.cells;
        l.left = 2;
        return l;
    }

    static QRectF CellRect(const Layout& l, int k, double h) {
        return QRectF(l.left + k * (l.cell + l.gap), 2, l.cell, h - 4);
    }

    // Builds the characters for the drums: 3.5 with 5 integer places and 2 decimals goes from 3.50
    // to 350 and is filled up to 0000350. Where the bounds allow negative values, a minus or a
    // space comes first.
    QString Digits(const Layout& l) const {
        const double v = Range::Of(min_, max_).Clamp(value_);
        QString text = QString::number(std::fabs(v), 'f', l.decimals).remove(u'.');
        text = text.rightJustified(l.integer + l.decimals, u'0');
        if (l.sign) text.prepend(v < 0 ? u'-' : u' ');
        return text;
    }

    template <class T>
    void Change(T& field, T v) {
        field = v;
        Invalidate();
        SetModifiedFlag();
    }

    void Pick(double wanted, int decimals) {
        const double scale = std::pow(10.0, decimals);
        // Rounding to the shown decimals removes the residue of float arithmetic. Clamping comes
        // last, so that rounding can't carry the value past a bound: 999 turned up by 100 ends at
        // 1000 under the default bounds.
        const auto next = static_cast<float>(Range::Of(min_, max_).Clamp(std::round(wanted * scale) / scale));
        // At a bound a further turn gives the same value, and the host hears nothing.
        if (next == value_) return;
        value_ = next;
        Invalidate();
        tv::Fire(*this, kPicked, static_cast<double>(value_));
    }

    // Colours are 0x00BBGGRR, so the default is mid-green digits on black.
    std::uint32_t text_ = 0x8000, back_ = 0;
    float max_ = 1000, min_ = 0, value_ = 0;
    std::int16_t digits_ = 7, decimals_ = 2;
};

}  // namespace

TV_CONTROL_LIBRARY(DialIndicator,
                   {.progId = "Suite.DialIndicator.1", .classId = "{AC57B299-749C-4D02-81B3-1A8D1BB9C0E9}"})
