// The line selector: a straight scale with labelled main marks, minor marks (or dots) between them and a pointer that
// the operator drags along it; with fixation the pointer stops only at main marks. Each new value is told with
// event 1. Scale kind 1 stands upright; any other kind lies flat.
#include "platform/automation/library.h"
#include "platform/drawing/drawing.h"
#include "suite/displays/display_look.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

using namespace tv::displays;

// Lays the scale out with TrackOf, which both OnDraw and OnMouse call, so that a click lands on
// the value drawn under it. Places on the scale are fractions from 0 at Min to 1 at Max, and Track
// turns them into pixels for either direction. The operator's drag goes through Pick, which rounds
// the fraction to a step, stores the value and fires the event. The host's setters go through
// Change, which stores values as given and fires nothing.
constexpr int kUpright = 1;
constexpr int kMostMarks = 100, kMostMinor = 20;
// Used both for the reading's box and by TrackOf to keep the scale clear of it, so a new height
// moves the scale as well.
constexpr double kReadingHeight = 18;
// Without fixation a drag picks values in this many steps across the scale.
constexpr double kResolution = 1000;

class LineSelector final : public tv::Control {
public:
    static void Describe(tv::Members<LineSelector>& m) {
        using C = LineSelector;
        m.Property(1, "Status", "Активность", &C::GetStatus, &C::SetStatus);
        m.Property(2, "Fix", "Фиксация на основных делениях", &C::GetFix, &C::SetFix);
        m.Property(3, "Value", "Значение", &C::GetValue, &C::SetValue);
        m.Property(4, "Min", "Минимальное значение", &C::GetMin, &C::SetMin);
        m.Property(5, "Max", "Максимальное значение", &C::GetMax, &C::SetMax);
        m.Property(6, "ScaleKind", "Вид шкалы: 1 вертикальная, иначе горизонтальная", &C::GetKind, &C::SetKind);
        m.Property(7, "Mark", "Количество основных делений", &C::GetMark, &C::SetMark);
        m.Property(8, "Line", "Промежуточных делений между основными", &C::GetLine, &C::SetLine);
        m.Property(9, "Point", "Промежуточные деления точками", &C::GetPoint, &C::SetPoint);
        m.Property(11, "FontSize", "Размер шрифта", &C::GetFontSize, &C::SetFontSize);
        m.Property(12, "FontName", "Шрифт", &C::GetFontName, &C::SetFontName);
        m.Property(13, "Unit", "Единица измерения", &C::GetUnit, &C::SetUnit);
        m.Property(14, "BackColor", "Цвет фона", &C::GetBack, &C::SetBack);
        m.Property(15, "ForeColor", "Цвет шкалы", &C::GetColor, &C::SetColor);
    }

    std::int32_t GetStatus() const { return status_; }
    void SetStatus(std::int32_t v) { Change(status_, v); }
    std::int32_t GetFix() const { return fix_; }
    void SetFix(std::int32_t v) { Change(fix_, v); }
    double GetValue() const { return value_; }
    // The value is stored without limits or rounding, even with fixation on. Drawing limits what
    // is shown, and a read still returns what was set.
    void SetValue(double v) { Change(value_, v); }
    double GetMin() const { return min_; }
    void SetMin(double v) { Change(min_, v); }
    double GetMax() const { return max_; }
    void SetMax(double v) { Change(max_, v); }
    std::int32_t GetKind() const { return kind_; }
    void SetKind(std::int32_t v) { Change(kind_, v); }
    std::int32_t GetMark() const { return marks_; }
    void SetMark(std::int32_t v) { Change(marks_, v); }
    std::int32_t GetLine() const { return minor_; }
    void SetLine(std::int32_t v) { Change(minor_, v); }
    std::int32_t GetPoint() const { return dots_; }
    void SetPoint(std::int32_t v) { Change(dots_, v); }
    std::int32_t GetFontSize() const { return fontSize_; }
    void SetFontSize(std::int32_t v) { Change(fontSize_, v); }
    QString GetFontName() const { return fontName_; }
    void SetFontName(QString v) { Change(fontName_, std::move(v)); }
    QString GetUnit() const { return unit_; }
    void SetUnit(QString v) { Change(unit_, std::move(v)); }
    std::int32_t GetBack() const { return back_; }
    void SetBack(std::int32_t v) { Change(back_, v); }
    std::int32_t GetColor() const { return color_; }
    void SetColor(std::int32_t v) { Change(color_, v); }

    bool HasAppearance() const override { return true; }

    void OnDraw(QPainter& p, const tv::Rect& bounds) override {
        const double w = bounds.Width(), h = bounds.Height();
        const QColor back = FromColorRef(static_cast<std::uint32_t>(back_));
        QColor ink = back.lightness() > 128 ? QColor(30, 30, 30) : QColor(235, 235, 235);
        const QColor scale = FromColorRef(static_cast<std::uint32_t>(color_));
        // An inactive control fades its marks and text, and below its pointer turns grey; OnMouse
        // refuses input on the same condition.
        if (status_ == 0) ink.setAlpha(110);
        p.fillRect(QRectF(0, 0, w, h), back);
        const Track t = TrackOf(w, h);
        // The spacing below and the click position in OnMouse divide by lengths taken from the
        // track, so a control too small for a scale stops at its background.
        if (t.length < 4) return;
        const Range range = Range::Of(min_, max_);
        // At least two marks are needed because the spacing divides by marks - 1. The properties
        // keep the host's numbers; only the drawing and Pick limit them.
        const int marks = std::clamp(marks_, 2, kMostMarks), minor = std::clamp(minor_, 0, kMostMinor);

        // The groove the pointer runs in.
        const QPointF a = t.At(0), b = t.At(1);
        // A wide dark line under a narrow light one makes the groove look sunk in.
        p.setPen(QPen(scale.darker(170), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(a, b);
        p.setPen(QPen(scale.lighter(130), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(a, b);

        // Marks and labels, thinned out where they would crowd each other.
        QFont font(fontName_.isEmpty() ? QStringLiteral("Arial") : fontName_);
        font.setStyleHint(QFont::SansSerif);
        // Ten marks make nine gaps, so a track of 180 pixels has marks 20 pixels apart.
        const double spacing = t.length / (marks - 1);
        font.setPixelSize(std::clamp(fontSize_, 6, 200));
        // The font shrinks to fit the gap between marks, but not below 6 pixels. A flat scale
        // allows less height for the same gap because its labels lie side by side along the track.
        if (QFontMetricsF(font, p.device()).height() > spacing * (t.upright ? 1.0 : 0.6))
            font.setPixelSize(std::max(6, static_cast<int>(spacing * (t.upright ? 0.9 : 0.5))));
        p.setFont(font);
        const QFontMetricsF fm(font, p.device());
        // When even the smaller font is too tall, labels are skipped: a height of 14 with marks 5
        // pixels apart gives ceil(2.8) = 3, so marks 0, 3, 6 and so on are labelled. The marks
        // themselves are all drawn.
        const int every = std::max(1, static_cast<int>(std::ceil(fm.height() / spacing)));
        for (int i = 0; i < marks; ++i) {
            const double f = static_cast<double>(i) / (marks - 1);
            Tick(p, t, f, 7, QPen(ink, 1.2));
            if (i % every == 0) {
                const QString label = ScaleLabel(range.lo + range.Span() * f);
                const QPointF at = t.At(f);
                // The offsets leave room for the main mark, which reaches 9 pixels from the
                // groove: to its left when upright, below it when flat.
                const QRectF box = t.upright ? QRectF(0, at.y() - fm.height() / 2, t.cross - 11, fm.height())
                                             : QRectF(at.x() - spacing, t.cross + 10, 2 * spacing, fm.height());
                p.setPen(ink);
                p.drawText(box, (t.upright ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignVCenter, label);
            }
            // No minor marks follow the last main one, as they would lie beyond the end of the
            // scale.
            if (i == marks - 1) break;
            for (int j = 1; j <= minor; ++j) {
                // Five minor marks cut a gap into six parts, so with ten main marks the first one
                // lies at (1/6) / 9, about 0.019 of the track.
                const double g = (i + static_cast<double>(j) / (minor + 1)) / (marks - 1);
                if (dots_ != 0) {
                    const QPointF at = t.Offset(g, -4);
                    p.setPen(Qt::NoPen);
                    p.setBrush(ink);
                    p.drawEllipse(at, 1.0, 1.0);
                } else if (spacing / (minor + 1) >= 2) {
                    Tick(p, t, g, 4, QPen(ink, 0.8));
                }
            }
        }

        // The pointer: a wedge on the far side of the groove, pointing at the value.
        const double f = range.Fraction(value_);
        const QPointF tip = t.Offset(f, 3);
        // The wedge lies on the side away from the marks and labels: it opens to the right of an
        // upright groove and upwards from a flat one. Its base is 12 pixels wide and 11 from the
        // tip.
        const QPointF side = t.upright ? QPointF(11, 6) : QPointF(6, -11);
        const QPointF base1 = t.upright ? tip + QPointF(side.x(), -side.y()) : tip + QPointF(-side.x(), side.y());
        const QPointF base2 = tip + side;
        QPainterPath wedge;
        wedge.moveTo(tip);
        wedge.lineTo(base1);
        wedge.lineTo(base2);
        wedge.closeSubpath();
        QColor accent(0xE0, 0x40, 0x20);
        if (status_ == 0) accent = QColor(150, 150, 150);
        p.setPen(QPen(accent.darker(150), 1));
        p.setBrush(accent);
        p.drawPath(wedge);

        // The reading with its unit.
        QFont readingFont = font;
        readingFont.setPixelSize(std::max(6, static_cast<int>(kReadingHeight * 0.7)));
        readingFont.setBold(true);
        p.setFont(readingFont);
        p.setPen(ink);
        // The shown number is limited to the range like the pointer, so a value of 12 on a scale
        // of 0 to 9 reads 9 while value_ stays 12.
        p.drawText(QRectF(2, 0, w - 4, kReadingHeight), Qt::AlignRight | Qt::AlignVCenter,
                   ScaleLabel(range.Clamp(value_), 3) + (unit_.isEmpty() ? QString() : QStringLiteral(" ") + unit_));
    }

    bool OnMouse(const tv::MouseInput& in) override {
        using Type = tv::MouseInput::Type;
        if (status_ == 0) return false;
        // A press moves the pointer at once to the place clicked, and holding the left button
        // carries it along. The position is absolute, so nothing has to be remembered between
        // messages.
        if (in.type == Type::Press || (in.type == Type::Move && (in.buttons & tv::button::kLeft) != 0)) {
            const tv::Rect r = WindowRect();
            const Track t = TrackOf(r.Width(), r.Height());
            if (t.length < 4) return true;
            // Upright scales measure from the bottom, hence the reversed subtraction. In a control
            // 200 pixels high the track starts at 192 and is 168 long, so a click at y 108 gives
            // 84 / 168 = 0.5.
            const double along = t.upright ? (t.start - in.y) / t.length : (in.x - t.start) / t.length;
            // Dragging past either end holds the pointer at that end.
            Pick(std::clamp(along, 0.0, 1.0));
            return true;
        }
        return in.type == Type::Release;
    }

private:
    // Where the scale runs: from `start` over `length` along its axis (upwards when upright), at `cross` across it.
    struct Track {
        bool upright = true;
        double start = 0, length = 0, cross = 0;
        QPointF At(double f) const { return Offset(f, 0); }
        // A point `off` pixels beyond the groove (to the right when upright, above when flat).
        QPointF Offset(double f, double off) const {
            return upright ? QPointF(cross + off, start - f * length) : QPointF(start + f * length, cross - off);
        }
    };

    Track TrackOf(double w, double h) const {
        Track t;
        t.upright = kind_ == kUpright;
        if (t.upright) {
            t.start = h - 8;
            // Leaves 8 pixels below the scale and, at the top, the reading's height plus 6: a
            // height of 200 gives 200 - 8 - 24 = 168.
            t.length = h - 8 - (kReadingHeight + 6);
            t.cross = w * 0.55;
        } else {
            t.start = 10;
            t.length = w - 20;
            t.cross = kReadingHeight + (h - kReadingHeight) * 0.4;
        }
        return t;
    }

    static void Tick(QPainter& p, const Track& t, double f, double size, const QPen& pen) {
        p.setPen(pen);
        // Negative offsets put the mark on the label side, starting 2 pixels off the centre of the
        // groove so that it does not cross it.
        p.drawLine(t.Offset(f, -2), t.Offset(f, -2 - size));
    }

    template <class T>
    void Change(T& field, T v) {
        field = v;
        Invalidate();
        SetModifiedFlag();
    }

    void Pick(double along) {
        const Range range = Range::Of(min_, max_);
        // The same limits as in OnDraw, so the stops fall on the marks that are drawn.
        const int marks = std::clamp(marks_, 2, kMostMarks);
        const double steps = fix_ != 0 ? marks - 1 : kResolution;
        // On a scale of 0 to 9 with ten marks, a drag to 0.52 gives 4.68 steps with fixation,
        // rounded to 5, so the value is 5. Without it, step 520 of 1000 gives 4.68.
        const double next = range.lo + range.Span() * std::round(along * steps) / steps;
        // An exact comparison is enough here, since the same step gives the same double each time;
        // moves within one step fire nothing.
        if (next == value_) return;
        value_ = next;
        Invalidate();
        tv::Fire(*this, kPicked, value_);
    }

    // The defaults fit together: ten marks over 0 to 9 put a whole number at each mark.
    std::int32_t status_ = 1, fix_ = 0, kind_ = kUpright, marks_ = 10, minor_ = 5, dots_ = 0, fontSize_ = 14;
    double value_ = 0, min_ = 0, max_ = 9;
    QString fontName_ = QStringLiteral("Arial"), unit_;
    std::int32_t back_ = 0xF0F0F0, color_ = 0xCCCCCC;
};

}  // namespace

TV_CONTROL_LIBRARY(LineSelector,
                   {.progId = "Suite.LineSelector.1", .classId = "{001CEE2A-E7A9-4CB0-AE16-74793C31ACC0}"})
