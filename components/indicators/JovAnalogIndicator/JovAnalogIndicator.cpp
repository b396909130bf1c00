// Needle indicator: one number shown by a needle over a 300-degree scale from 0 to a maximum. The needle does not
// jump to a new value; every 100 ms it closes part of the remaining distance, and it stops once it is there.
#include "base/component.h"
#include "components/indicators/JovAnalogIndicator/analog_face.h"
#include "components/indicators/common/look.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using namespace jov::indicators;

// The id that StartStepping, StopStepping and OnTimer must agree on; OnTimer hands a tick with
// another id to the base class.
constexpr std::uint32_t kStepTimer = 1;
constexpr tv::Clock::Ms kStepPeriod = 100;
// The step of the needle, also when something sends it as a message.
constexpr tv::Message kStepMessage = tv::UserMessage(248);
// Within this share of the target the needle lands on it; otherwise it closes 1 / 2.5 of the distance.
constexpr float kLanding = 0.03f;
// Each step leaves 1 - 1 / 2.5 = 0.6 of the distance. From 0 towards 10 the needle goes 4, 6.4,
// 7.84 and so on; after seven steps about 2.8 percent is left, which is under kLanding, so the
// eighth step lands, some 0.8 s after the start.
constexpr float kApproach = 2.5f;
// Grey for the face and the needle of an inactive indicator.
constexpr QRgb kInactiveFace = 0xFFD2D2D2, kInactiveNeedle = 0xFFC0C0C0;

}  // namespace

// The needle is held in three numbers. RefreshData limits an arriving value and puts it in
// target_, Step moves shown_ towards it, and displayed_ is what OnDraw hands to the face. Setters
// bypass the stepping: they store, repaint and mark the control modified.
class CJovAnalogIndicatorCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovAnalogIndicatorCtrl>& m) {
        using C = CJovAnalogIndicatorCtrl;
        // -552 is the standard dispatch id of an about box in OLE controls; the properties below
        // are numbered from 1.
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "DivCount", "Число делений шкалы", &C::GetDivCount, &C::SetDivCount);
        m.Property(2, "TextSize", "Размер текста в пунктах", &C::GetTextSize, &C::SetTextSize);
        m.Property(3, "Max", "Верхний предел шкалы", &C::GetMax, &C::SetMax);
        m.Property(4, "Value", "Показание: стрелка встаёт на него сразу", &C::GetValue, &C::SetValue);
        m.Property(5, "BackColor", "Цвет циферблата", &C::GetBackColor, &C::SetBackColor);
        m.Property(6, "Enable", "Активность индикатора", &C::GetEnable, &C::SetEnable);
        m.Property(7, "Digits", "Точность подписей: 1, 0.1 ... 0.000001", &C::GetDigits, &C::SetDigits);
        m.Property(8, "ArrowColor", "Цвет стрелки", &C::GetArrowColor, &C::SetArrowColor);
        m.Property(9, "TextStyle", "Начертание текста", &C::GetTextStyle, &C::SetTextStyle);
        m.Property(10, "ArrowWidth", "Толщина стрелки", &C::GetArrowWidth, &C::SetArrowWidth);
        m.Property(11, "Amplifyer", "Множитель шкалы: подписи делятся на него", &C::GetAmplifyer, &C::SetAmplifyer);
        m.Property(12, "haveArrow", "Наконечник на стрелке", &C::GethaveArrow, &C::SethaveArrow);
        m.Property(13, "EdIzm", "Единицы измерения", &C::GetEdIzm, &C::SetEdIzm);
    }

    std::int32_t GetDivCount() const { return divisions_; }
    // The assignment is the argument, so the field already holds the new value when Changed asks
    // for a repaint. The value is stored as given; a count that gives no scale is dealt with by
    // HasAnalogScale when painting.
    void SetDivCount(std::int32_t v) { Changed(divisions_ = v); }
    std::int32_t GetTextSize() const { return textSize_; }
    void SetTextSize(std::int32_t v) { Changed(textSize_ = v); }
    float GetMax() const { return maximum_; }
    void SetMax(float v) { Changed(maximum_ = v); }
    // Returns where the needle is heading, so during an approach it is ahead of the picture.
    float GetValue() const { return target_; }
    void SetValue(float v) {
        // All three are set together, so no distance is left to step through; a timer still
        // running ends at its next step. Unlike an arriving value, v is not limited to the range
        // from 0 to maximum_, and it is taken whether or not the control runs or is enabled.
        target_ = shown_ = displayed_ = v;
        Changed();
    }
    std::int32_t GetBackColor() const { return static_cast<std::int32_t>(faceColor_); }
    void SetBackColor(std::int32_t v) { Changed(faceColor_ = static_cast<std::uint32_t>(v)); }
    tv::VBool GetEnable() const { return tv::VBool(enabled_); }
    void SetEnable(tv::VBool v) {
        // Shown grey from the next paint on; switching alone does not repaint.
        enabled_ = v.raw != 0;
        SetModifiedFlag();
    }
    // The range test comes before the indexing, so a stored number outside 1 to 6 reads as the
    // first text instead of reaching past the table.
    QString GetDigits() const { return digits_ >= 1 && digits_ <= 6 ? DecimalsTexts()[digits_] : DecimalsTexts()[0]; }
    void SetDigits(QString v) {
        // A text that is not recognised leaves the decimals as they were; the repaint and the
        // modified flag follow in both cases.
        if (auto decimals = DecimalsFromText(v)) digits_ = *decimals;
        Changed();
    }
    std::int32_t GetArrowColor() const { return static_cast<std::int32_t>(needleColor_); }
    void SetArrowColor(std::int32_t v) { Changed(needleColor_ = static_cast<std::uint32_t>(v)); }
    QString GetTextStyle() const { return textStyle_; }
    void SetTextStyle(QString v) { Changed(textStyle_ = std::move(v)); }
    std::int32_t GetArrowWidth() const { return needleWidth_; }
    void SetArrowWidth(std::int32_t v) { Changed(needleWidth_ = v); }
    std::int32_t GetAmplifyer() const { return amplification_; }
    // The labels are divided by this number, so 0 and negative values become 1.
    void SetAmplifyer(std::int32_t v) { Changed(amplification_ = std::max(v, 1)); }
    tv::VBool GethaveArrow() const { return tv::VBool(arrowHead_); }
    void SethaveArrow(tv::VBool v) { Changed(arrowHead_ = v.raw != 0); }
    QString GetEdIzm() const { return units_; }
    void SetEdIzm(QString v) { Changed(units_ = std::move(v)); }

    bool HasAppearance() const override { return IsOperatorInstance(); }

    void OnDraw(QPainter& painter, const tv::Rect& bounds) override {
        if (!IsOperatorInstance()) return;
        // The needle's position goes beside the look and not in it: the look describes the cached
        // pictures, so a step of the needle leaves them valid and only the needle has to be drawn
        // anew.
        face_.Paint(painter, bounds,
                    {.background = ArgbFromColorRef(BaseBackColor()),
                     .face = enabled_ ? ArgbFromColorRef(faceColor_) : kInactiveFace,
                     .needle = enabled_ ? ArgbFromColorRef(needleColor_) : kInactiveNeedle,
                     .maximum = maximum_,
                     .divisions = divisions_,
                     .digits = digits_,
                     .amplification = amplification_,
                     .needleWidth = needleWidth_,
                     .arrowHead = arrowHead_,
                     .textPoints = textSize_,
                     .textStyle = FontStyleFromName(textStyle_),
                     .units = units_},
                    displayed_);
    }

private:
    enum Pin { kInput = 1 };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Стрелочный индикатор"));
        ApplyStandardSize(115, 45, 200, 200, true);
        using jov::PinType;
        AddPin(jov::Input(kInput, PinType::IN_SIGNAL, "Данные", "Данные для отображенния")
                   .At(0.0f, 0.5f)
                   .Kind(jov::kind::kFloat)
                   .Flags(false, false));
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        // With either version below 0x30000 none of the settings here are exchanged, and the
        // fields keep the values they have.
        if (LoadedVersion() >= 0x30000 && DefaultVersion() >= 0x30000) {
            px.Exchange(QStringLiteral("property Max"), maximum_, 10.0f);
            px.Exchange(QStringLiteral("property DivCount"), divisions_, 10);
            px.Exchange(QStringLiteral("property TextSize"), textSize_, 9);
            px.Exchange(QStringLiteral("property BackColor"), faceColor_, 0xFF0000u);
            px.Exchange(QStringLiteral("property ArrowColor"), needleColor_, 0x0000FFu);
            // The width and the decimals share one stored name, the width first.
            px.Exchange(QStringLiteral("Точность"), needleWidth_, 4);
            px.Exchange(QStringLiteral("Точность"), digits_, 1);
            px.Exchange(QStringLiteral("Активность"), enabled_, true);
            px.Exchange(QStringLiteral("Стиль текста"), textStyle_, QStringLiteral("FontStyleBoldItalic"));
            px.Exchange(QStringLiteral("Усиление"), amplification_, 1);
            px.Exchange(QStringLiteral("Разрешить стрелочку"), arrowHead_, false);
            px.Exchange(QStringLiteral("Единицы измерения"), units_, QStringLiteral("мВ"));
            // The exchange writes the field directly, past SetAmplifyer, so the lower bound of 1
            // has to be applied again.
            amplification_ = std::max(amplification_, 1);
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void RefreshData(const tv::Arrival& in) override {
        // A value that is not a number is no reading and leaves the needle where it heads.
        if (in.pin == kInput && RunFlag() && enabled_ && !std::isnan(in.AsFloat())) {
            // The lower limit is applied first and the upper one last, so maximum_ has the final
            // word. With a maximum of 10, -3 becomes 0, and 12 or an infinite value becomes 10.
            target_ = in.AsFloat();
            if (target_ < 0) target_ = 0;
            if (target_ >= maximum_) target_ = maximum_;
            // Compared with what is on the screen: a reading the needle already points at starts
            // no timer.
            if (target_ != displayed_) StartStepping();
        }
        // The base class gets each arrival, also those that the test above keeps from the needle.
        CJovBasicOle::RefreshData(in);
    }

    // Starting does not resume an approach that a stop cut short. target_ is kept, but only the
    // next accepted arrival that differs from displayed_ starts the timer again.
    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        // Stopping freezes the needle where it is.
        if (!run) StopStepping();
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        // The message moves the needle by one step just as a timer tick does, with or without a
        // timer running, and is not passed on to the base class.
        if (message == kStepMessage) {
            Step();
            return 0;
        }
        return CJovBasicOle::WindowProc(message, wParam, lParam);
    }

    void OnTimer(std::uint32_t id) override {
        if (id == kStepTimer)
            Step();
        else
            CJovBasicOle::OnTimer(id);
    }

    // One step of the needle towards the target; the timer ends when the needle has landed or no longer moves.
    void Step() {
        // A step can also come as a message while the control is stopped; the needle must stay
        // frozen then.
        if (!RunFlag()) return;
        const float d = target_ - shown_;
        const float before = displayed_;
        // The distance is taken as a share of the target, not of the scale. For a target of 0 the
        // quotient is infinite or not a number and the test fails, so the needle goes on shrinking
        // its distance by the factor 0.6 until the last line of this method stops it.
        if (std::abs(d / target_) < kLanding) {
            displayed_ = target_;
        } else {
            shown_ += d / kApproach;
            displayed_ = shown_;
        }
        Invalidate();
        // The second test catches an approach whose step is too small to change the float, which
        // would otherwise keep the timer going and repaint the same picture.
        if (displayed_ == target_ || displayed_ == before) StopStepping();
    }

    // A running timer keeps its phase: values that come faster than the steps must not put the next one off. Only
    // the operator instance shows the needle, so only it steps.
    void StartStepping() {
        // In an instance that is not the operator's, target_ still follows the input, so Value can
        // be read there although displayed_ stays put.
        if (stepping_ || !IsOperatorInstance()) return;
        stepping_ = true;
        SetTimer(kStepTimer, kStepPeriod);
    }
    void StopStepping() {
        // Also called when no timer is running, for instance on a stop with the needle at rest.
        stepping_ = false;
        KillTimer(kStepTimer);
    }

    // Lets a setter assign and report in one expression. The argument is there only to be
    // evaluated before the call; its value is ignored, and an unchanged value repaints too.
    template <class T>
    void Changed(const T&) {
        Changed();
    }
    void Changed() {
        Invalidate();
        SetModifiedFlag();
    }

    float target_ = 0;
    QString units_;
    std::int32_t divisions_ = 10;
    std::int32_t textSize_ = 9;
    float shown_ = 0;
    float displayed_ = 0;
    float maximum_ = 10;
    // A COLORREF, with red in the lowest byte: 0xFF0000 is blue, and the needle's 0x0000FF is red.
    // OnDraw converts both for the painter.
    std::uint32_t faceColor_ = 0xFF0000;
    std::int32_t digits_ = 0;
    bool enabled_ = true;
    std::uint32_t needleColor_ = 0x0000FF;
    QString textStyle_;
    std::int32_t needleWidth_ = 4;
    std::int32_t amplification_ = 1;
    bool arrowHead_ = false;
    // True from StartStepping to StopStepping; it keeps a second arrival from setting the timer
    // again.
    bool stepping_ = false;
    AnalogFace face_;
};

JOV_COMPONENT(CJovAnalogIndicatorCtrl, {.progId = "JOV.AnalogIndicator.1",
                                        .name = "Стрелочный индикатор",
                                        .group = jov::Group::Indicator,
                                        .icon = "◔",
                                        .inOperate = true,
                                        .help = "Показывает число стрелкой, плавно подводимой к новому значению"})
