// What the two sliders share in behaviour.
#include "components/controls/common/slider.h"

#include "components/indicators/common/look.h"

#include <QPainter>

#include <array>
#include <cmath>

namespace jov::controls {

namespace {

using indicators::ArgbFromColorRef;

// Keeps a slider's value, bounds and step, and turns mouse input into new values for both
// orientations. OnMouse maps x and y to positions along and across the track, so the handlers
// behind it work on one axis. OnPress decides which part was hit, and OnMove then drags the thumb
// or follows a pressed button. Geometry and Axis are worked out afresh from the current settings
// at each call, which keeps hit tests and painting in step. PutValue only stores a value, while
// Drag and SetAndSend also send it on the output pin.
const std::array<QString, 4>& FormTexts() {
    static const std::array<QString, 4> kTexts{QStringLiteral("Стрелка"), QStringLiteral("Эллипс"),
                                               QStringLiteral("Прямоугольник"), QStringLiteral("Треугольник")};
    return kTexts;
}

bool Inside(int v, int from, int to) {
    return v >= from && v <= to;
}

// Greys of a slider that is switched off.
constexpr QRgb kLightGrey = 0xFFC0C0C0, kGrey = 0xFF808080, kBlack = 0xFF000000;

}  // namespace

CJovSliderCtrl::CJovSliderCtrl(Orientation orientation) : orientation_(orientation), scaleNear_(true) {}

void CJovSliderCtrl::SetTextSize(std::int16_t v) {
    Changed(textSize_ = std::max<std::int16_t>(v, 5));
}

void CJovSliderCtrl::SetTextStyle(QString v) {
    Changed(textStyle_ = std::move(v));
}

void CJovSliderCtrl::SetCurrentValue(float v) {
    if (!std::isnan(v)) PutValue(v);
    Changed();
}

void CJovSliderCtrl::SetDigitFrom(float v) {
    // An infinite or undefined bound is ignored and the old one stays, as Clamped and the axis
    // work from these bounds.
    if (std::isfinite(v)) from_ = v;
    BoundsChanged();
    Changed();
}

void CJovSliderCtrl::SetDigitTo(float v) {
    if (std::isfinite(v)) to_ = v;
    BoundsChanged();
    Changed();
}

void CJovSliderCtrl::PutValue(float v) {
    value_ = Clamped(v);
    // put_ remembers a value that the bounds cut, and is not a number when nothing was cut. If 50
    // is set while the bounds are 0 to 10, value_ becomes 10 and put_ 50; raising the upper bound
    // to 100 makes BoundsChanged put 50 again. So the value may be set before its bounds.
    put_ = value_ != v ? v : std::numeric_limits<float>::quiet_NaN();
}

void CJovSliderCtrl::BoundsChanged() {
    if (!std::isnan(put_)) PutValue(put_);
}

void CJovSliderCtrl::SetScrollStep(float v) {
    // The sign is dropped, and a step of 0 turns stepping off in Drag.
    if (std::isfinite(v)) quantum_ = std::abs(v);
    Changed();
}

QString CJovSliderCtrl::GetAccuracy() const {
    // The clamp keeps the index within the texts for 0 to 6 decimals, whatever accuracy_ holds.
    return indicators::DecimalsTexts()[std::clamp(accuracy_, 0, 6)];
}

void CJovSliderCtrl::SetAccuracy(QString v) {
    if (auto decimals = indicators::DecimalsFromText(v)) accuracy_ = *decimals;
    Changed();
}

QString CJovSliderCtrl::GetCursorForm() const {
    return FormTexts()[static_cast<std::size_t>(form_)];
}

void CJovSliderCtrl::SetCursorForm(QString v) {
    const auto& texts = FormTexts();
    // The position in FormTexts is the ThumbForm value, and GetCursorForm indexes by it in return,
    // so the texts and the enumerators must keep the same order. An unknown text leaves the form
    // as it was.
    if (const auto* found = std::find(texts.begin(), texts.end(), v); found != texts.end())
        form_ = static_cast<ThumbForm>(found - texts.begin());
    Changed();
}

QString CJovSliderCtrl::GetLinearOrientation() const {
    if (orientation_ == Orientation::Horizontal) return scaleNear_ ? QStringLiteral("Up") : QStringLiteral("Down");
    return scaleNear_ ? QStringLiteral("left") : QStringLiteral("right");
}

void CJovSliderCtrl::SetLinearOrientation(QString v) {
    // Only the exact text "Up" or "left" selects the near side; any other text, whatever its case,
    // selects the far one.
    Changed(scaleNear_ = v == (orientation_ == Orientation::Horizontal ? u"Up" : u"left"));
}

void CJovSliderCtrl::AddSliderPins() {
    AddPin(jov::Output(kOutput, jov::PinType::OUT_SIGNAL, "Значение", "На выходе управляющий сигнал")
               .At(1.0f, 0.5f)
               .Kind(jov::kind::kFloat));
    AddPropertyManagerPin();
}

void CJovSliderCtrl::DoPropExchange(tv::PropExchange& px) {
    // The settings live in the project file under their type-library names; the control keeps only the base's.
    ExchangeBaseProperties(px, 0x10000);
    ClearExchangeBaseFlag();
    SetModifiedFlag();
}

void CJovSliderCtrl::OnClose() {
    // Repeats are stopped before the base closes, so no repeat timer is left running into the
    // teardown.
    StopRepeats();
    CJovBasicOle::OnClose();
}

void CJovSliderCtrl::OnTimer(std::uint32_t id) {
    OnRepeat(id);
    CJovBasicOle::OnTimer(id);
}

SliderGeometry CJovSliderCtrl::Geometry() const {
    const bool horizontal = orientation_ == Orientation::Horizontal;
    SliderGeometry g;
    g.button = std::max<int>(buttonLength_, 0);
    g.thumb = std::max<int>(thumbLength_, 0);
    // A control that has no size yet, or too little, is laid out as if it were 2 * C() long.
    g.length = std::max(horizontal ? width_ : height_, 2 * g.C());
    g.breadth = std::max(horizontal ? height_ : width_, 0);
    g.thickness = TrackThickness();
    if (g.thickness < 5) {
        g.thickness = 5;
        g.innerRadius = 4;
    }
    // The track keeps 5 pixels from the edge opposite the scale. With breadth 40 and thickness 10
    // it starts at 25 when the scale is near, else at 5.
    g.trackAt = scaleNear_ ? g.breadth - g.thickness - 5 : 5;
    return g;
}

SliderAxis CJovSliderCtrl::Axis() const {
    const SliderGeometry g = Geometry();
    SliderAxis axis;
    const bool horizontal = orientation_ == Orientation::Horizontal;
    // The vertical slider shows its upper bound at the top.
    axis.start = horizontal ? from_ : to_;
    axis.end = horizontal ? to_ : from_;
    axis.c = g.C();
    axis.span = g.Span();
    axis.middle = ((horizontal ? width_ : height_) - 2) / 2;
    axis.logarithmic = logarithmic_;
    return axis;
}

int CJovSliderCtrl::ThumbLead() const {
    // The value's pixel is the thumb's middle: pixel 100 with a thumb of 15 gives 100 - 7 = 93.
    // Drag adds the same half back, so both must round alike.
    return Axis().PixelOf(value_) - std::max<int>(thumbLength_, 0) / 2;
}

CJovSliderCtrl::Part CJovSliderCtrl::PartAt(int along, int across, bool thumbFirst) const {
    const SliderGeometry g = Geometry();
    const int lead = ThumbLead(), y0 = g.trackAt, th = g.thickness, m = g.margin, s = g.button;
    // The thumb wins over a button it overlaps, and its hit area is 4 pixels wider than the track
    // on both sides. Whatever matches nothing, even beside the track, counts as Track.
    if (thumbFirst && Inside(along, lead, lead + g.thumb) && Inside(across, y0 - 4, y0 + th + 4)) return Part::Thumb;
    if (Inside(across, y0, y0 + th)) {
        if (Inside(along, m, m + s)) return Part::FirstButton;
        if (Inside(along, g.length - m - s, g.length - m)) return Part::SecondButton;
    }
    return Part::Track;
}

float CJovSliderCtrl::Clamped(double v) const {
    // A value that is not a number would pass through std::clamp, so the current value stands in
    // for it.
    if (std::isnan(v)) return value_;
    return static_cast<float>(std::clamp(v, Low(), High()));
}

void CJovSliderCtrl::SetAndSend(double v) {
    value_ = Clamped(v);
    // The new value replaces any remembered one, so a later change of bounds does not bring the
    // old value back.
    put_ = std::numeric_limits<float>::quiet_NaN();
    SendValue(kOutput, HelpString(), value_);
    Invalidate();
}

void CJovSliderCtrl::ReleaseButtons() {
    held_ = false;
    firstAlpha_ = secondAlpha_ = kButtonUp;
    firstPressed_ = secondPressed_ = false;
}

bool CJovSliderCtrl::OnMouse(const tv::MouseInput& in) {
    using Type = tv::MouseInput::Type;
    const bool horizontal = orientation_ == Orientation::Horizontal;
    const int along = horizontal ? in.x : in.y, across = horizontal ? in.y : in.x;
    const bool left = in.button == tv::button::kLeft;
    switch (in.type) {
        case Type::Move:
            OnMove(along, across);
            return true;
        case Type::Press:
            if (!left) return false;
            OnPress(along, across);
            return true;
        case Type::Release:
            if (!left) return false;
            // Release does not ask for enabled_, so a slider switched off during a press still
            // lets go of its buttons.
            ReleaseButtons();
            StopRepeats();
            Invalidate();
            return true;
        case Type::DoubleClick:
            if (!left || !enabled_) return false;
            OnDoubleClick(along, across);
            return true;
        case Type::Wheel:
            if (!enabled_ || in.x < 0 || in.y < 0 || in.x >= width_ || in.y >= height_) return false;
            OnWheel(in.wheel);
            return true;
        case Type::Leave:
            ReleaseButtons();
            SetHover(false);
            Invalidate();
            return true;
    }
    return false;
}

void CJovSliderCtrl::OnFocus(bool gained) {
    if (gained) return;
    SetHover(false);
    // Losing the focus ends a drag, since OnMove calls Drag only while held_ is set.
    held_ = false;
    Invalidate();
}

void CJovSliderCtrl::OnMove(int along, int across) {
    if (!enabled_) return;
    pointer_ = along;
    const SliderGeometry g = Geometry();
    const int m = g.margin, s = g.button;
    const bool inAcross = Inside(across, g.trackAt, g.trackAt + g.thickness);
    const bool overFirst = inAcross && Inside(along, m, m + s);
    const bool overSecond = inAcross && Inside(along, g.length - m - s, g.length - m);
    // A pressed button shows pressed only while the pointer is over it.
    auto follow = [&](bool pressed, bool over, std::uint8_t& alpha) {
        if (!pressed) return;
        const std::uint8_t now = over ? kButtonDown : kButtonUp;
        // Leaving here when nothing changed makes OnButtonRegained run once per return to the
        // button, not on each move over it.
        if (now == alpha) return;
        alpha = now;
        Invalidate();
        if (now == kButtonDown) OnButtonRegained();
    };
    follow(firstPressed_, overFirst, firstAlpha_);
    follow(secondPressed_, overSecond, secondAlpha_);
    hand_ = held_ || overFirst || overSecond || PartAt(along, across) == Part::Thumb;
    // held_ says a press is going on, and dragging_ that it began on the thumb. A press begun
    // elsewhere does not drag, even if the pointer later crosses the thumb.
    if (held_ && dragging_) Drag(along);
    if (!Hovering()) SetHover(true);
}

void CJovSliderCtrl::Drag(int along) {
    const SliderGeometry g = Geometry();
    const SliderAxis axis = Axis();
    int x = along;
    // A pointer at or past either end is moved to that end's own pixel, so the bounds can be
    // reached although the pointer overshoots.
    if (x <= g.C()) x = axis.PixelOf(axis.start);
    if (x >= g.length - g.button - g.margin - 2) x = axis.PixelOf(axis.end);
    const int before = ThumbLead();
    const int lead = x - g.thumb / 2;
    const double v = axis.ValueAt(lead + g.thumb / 2);
    double value = value_;
    // With bounds 1 and 1000, a v of 999 or more gives 1000 and a v of 1.001 or less gives 1.
    if (logarithmic_) {
        // One-digit values, snapping to the ends within a thousandth of them.
        if (to_ - v <= to_ / 1000.0)
            value = to_;
        else if (from_ >= v - from_ / 1000.0)
            value = from_;
        else
            value = RoundToOneDigit(static_cast<float>(v));
    } else if (quantum_ != 0) {
        // Cuts towards zero to whole steps: with a step of 2.5, 7.9 gives 7.5 and -7.9 gives -7.5.
        value = std::trunc(v / quantum_) * quantum_;
    } else if (before != lead) {
        // The value is taken only when the thumb would move by a pixel. Otherwise a small movement
        // would replace an exact value such as 3.14159 with the rounder one its pixel stands for.
        value = v;
    }
    value_ = Clamped(value);
    put_ = std::numeric_limits<float>::quiet_NaN();
    SendValue(kOutput, HelpString(), value_);
    // The value is sent on each drag move, but the slider is redrawn only when the thumb's pixel
    // changed.
    if (ThumbLead() != before) Invalidate();
}

void CJovSliderCtrl::OnPress(int along, int across) {
    if (!enabled_) return;
    // Stored before the part handlers run, as they are given no position of their own.
    pointer_ = along;
    const Part part = PartAt(along, across);
    dragging_ = part == Part::Thumb;
    if (part == Part::FirstButton) {
        OnFirstButton();
    } else if (part == Part::SecondButton) {
        firstPressed_ = false;
        OnSecondButton();
    } else if (part == Part::Track) {
        firstPressed_ = secondPressed_ = false;
        OnTrackPress();
    }
    // Set for a press on any part; dragging_ alone tells whether the thumb was taken.
    held_ = true;
    Invalidate();
}

void CJovSliderCtrl::OnDraw(QPainter& painter, const tv::Rect& bounds) {
    if (!IsOperatorInstance()) return;
    const bool horizontal = orientation_ == Orientation::Horizontal;
    // The horizontal slider dims its colours by a fifth while the pointer is elsewhere.
    auto shade = [&](std::uint32_t colorRef) {
        // The background, the text and the greys of a disabled slider do not pass through here, so
        // hovering leaves them unchanged.
        return ArgbFromColorRef(Hovering() ? colorRef : indicators::DarkenColor(colorRef, 20));
    };
    SliderLook look{
        .vertical = !horizontal,
        .geometry = Geometry(),
        .axis = Axis(),
        .background = ArgbFromColorRef(BaseBackColor()),
        .firstAlpha = firstAlpha_,
        .secondAlpha = secondAlpha_,
        .textPoints = textSize_,
        .textStyle = indicators::FontStyleFromName(textStyle_),
        .accuracy = accuracy_,
        .gap = gap_,
        .markLength = markLength_,
        .underline = underline_,
        .scaleVisible = scaleVisible_,
        .scaleNear = scaleNear_,
        .form = form_,
    };
    if (enabled_) {
        look.trackEdge = shade(trackEdge_);
        look.trackMiddle = shade(trackMiddle_);
        look.buttonEdge = shade(buttonEdge_);
        look.buttonMiddle = shade(buttonMiddle_);
        look.thumbEdge = shade(thumbEdge_);
        look.thumbMiddle = shade(thumbMiddle_);
        look.text = ArgbFromColorRef(textColor_);
        look.pen = kBlack;
    } else {
        look.trackEdge = kLightGrey;
        look.trackMiddle = kGrey;
        look.buttonEdge = look.thumbEdge = kGrey;
        look.buttonMiddle = look.thumbMiddle = kLightGrey;
        look.text = look.pen = kGrey;
    }
    // The vertical slider's short marks stay black, and its grip dots cast a black shadow.
    look.minorPen = horizontal ? look.pen : kBlack;
    look.gripShadow = horizontal ? 0xFF44444E : kBlack;
    face_.Paint(painter, bounds, look, ThumbLead(), ValueText());
}

}  // namespace jov::controls
