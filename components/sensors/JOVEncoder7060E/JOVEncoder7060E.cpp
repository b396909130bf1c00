// Encoder dial: a rotary knob on the operator screen. Turning it with the mouse moves a value between two limits,
// continuously or in steps, and a channel of a real encoder bound on pin 1 moves it by the same differences as its
// readings; while the project runs the value goes out on pin 2 whenever it changed. The knob is the endless
// selector's dial, drawn over the component's own background, with a lamp that tells whether a channel is bound.
#include "components/channels/common/server_client.h"
#include "components/controls/common/dial_control.h"
#include "components/indicators/common/look.h"
#include "platform/files/numbers.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

using namespace jov::controls;
using jov::indicators::ArgbFromColorRef;

constexpr float kTopAngle = -1.57f;
constexpr std::int32_t kSphere = 3, kCylinder = 4;
constexpr std::uint32_t kBoundLamp = 0xFF02C03C, kFreeLamp = 0xFFC41E3A;
// The encoder's dial keeps its margin of 20 at every size, and its filled triangle is narrower than the gradient one.
constexpr SelectorShape kEncoderShape{
    .narrowMargin = false, .filledSpread = 0.08, .gradientSpread = 0.1, .exactTriangle = true};

}  // namespace

class CJOVEncoder7060ECtrl final : public CDialCtrl {
public:
    static void Describe(tv::Members<CJOVEncoder7060ECtrl>& m) {
        using C = CJOVEncoder7060ECtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "BackColor", "Цвет фона", &C::GetBackColor, &C::SetBackColor);
        m.Property(2, "GradientBackColor", "Цвет энкодера", &C::GetDialColor, &C::SetDialColor);
        m.Property(3, "SelectorForm", "Форма энкодера: Цилиндр; Сфера;", &C::GetSelectorForm, &C::SetSelectorForm);
        m.Property(4, "CursorForm", "Форма метки: Треугольник; Окружность;", &C::GetCursorForm, &C::SetCursorForm);
        m.Property(5, "CursorColor", "Цвет метки", &C::GetCursorColor, &C::SetCursorColor);
        m.Property(6, "CursorStyle", "Заливка метки: С заливкой; Градиент;", &C::GetCursorStyle, &C::SetCursorStyle);
        m.Property(7, "Shade", "Ореол вокруг энкодера: Нет; Темная; Светлая;", &C::GetShade, &C::SetShade);
        m.Property(8, "LinearVisible", "Показывать риски шкалы", &C::GetLinearVisible, &C::SetLinearVisible);
        m.Property(9, "LinearStyle", "Риски шкалы: Разной длины; Одной длины;", &C::GetLinearStyle, &C::SetLinearStyle);
        m.Property(10, "LinearColor", "Цвет рисок шкалы", &C::GetLinearColor, &C::SetLinearColor);
        m.Property(11, "ValueOnLap", "Изменение значения за полный оборот", &C::GetValueOnLap, &C::SetValueOnLap);
        m.Property(12, "CurrentValue", "Текущее значение", &C::GetCurrentValue, &C::SetCurrentValue);
        m.Property(13, "StepMove", "Изменять значение шагами", &C::GetStepMove, &C::SetStepMove);
        m.Property(14, "ValueInStep", "Величина шага (не больше восьмой части оборота)", &C::GetValueInStep,
                   &C::SetValueInStep);
        m.Property(15, "MaxOutputValue", "Верхняя граница значения", &C::GetMax, &C::SetMax);
        m.Property(16, "MinOutputValue", "Нижняя граница значения", &C::GetMin, &C::SetMin);
    }

    CJOVEncoder7060ECtrl()
        : CDialCtrl({.valueOnLap = 1.0f, .step = 0.05f, .stepMode = true, .tickStyle = kGradedTicks}) {
        EnableConnectToServer();
    }

    std::int32_t GetBackColor() const { return backColor_; }
    void SetBackColor(std::int32_t v) { Redraw(backColor_, v); }
    QString GetSelectorForm() const { return form_ == kSphere ? QStringLiteral("Сфера") : QStringLiteral("Цилиндр"); }
    void SetSelectorForm(QString v) {
        if (v == u"Сфера") form_ = kSphere;
        if (v == u"Цилиндр") form_ = kCylinder;
        Repaint();
    }
    // "Нет" takes the page's colour as it is now.
    QString GetShade() const {
        if (shade_ == static_cast<std::int32_t>(BaseBackColor())) return QStringLiteral("Нет");
        if (shade_ == kDarkShade) return QStringLiteral("Темная");
        if (shade_ == kLightShade) return QStringLiteral("Светлая");
        return {};
    }
    float GetCurrentValue() const { return value_; }
    void SetCurrentValue(float v) {
        value_ = std::clamp(v, min_, std::max(min_, max_));
        SetModifiedFlag();
    }
    float GetMax() const { return max_; }
    void SetMax(float v) {
        max_ = std::max(v, min_);
        value_ = std::min(value_, max_);
        SetModifiedFlag();
    }
    float GetMin() const { return min_; }
    void SetMin(float v) {
        min_ = std::min(v, max_);
        value_ = std::max(value_, min_);
        SetModifiedFlag();
    }

    bool HasAppearance() const override { return IsOperatorInstance(); }

    void OnDraw(QPainter& painter, const tv::Rect& bounds) override {
        if (!IsOperatorInstance()) return;
        face_.Paint(painter, bounds,
                    {.background = ArgbFromColorRef(static_cast<std::uint32_t>(backColor_)),
                     .dial = ArgbFromColorRef(static_cast<std::uint32_t>(dialColor_)),
                     .halo = ArgbFromColorRef(static_cast<std::uint32_t>(shade_)),
                     .cursor = ArgbFromColorRef(static_cast<std::uint32_t>(cursorColor_)),
                     .ticks = ArgbFromColorRef(static_cast<std::uint32_t>(tickColor_)),
                     .form = form_ == kSphere ? kSphereDial : kCylinderDial,
                     .cursorForm = cursorForm_,
                     .cursorStyle = cursorStyle_,
                     .ticksVisible = static_cast<bool>(ticksVisible_),
                     .tickStyle = tickStyle_,
                     .plainGradientCursor = true},
                    Geometry());
        // The lamp: green while a channel is bound.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor::fromRgba(ArgbFromColorRef(static_cast<std::uint32_t>(tickColor_))), 1));
        painter.setBrush(QColor::fromRgba(channel_ >= 0 ? kBoundLamp : kFreeLamp));
        painter.drawEllipse(QRectF(5, 5, 10, 10));
    }

    bool OnMouse(const tv::MouseInput& in) override {
        using Type = tv::MouseInput::Type;
        if (in.type == Type::Press && in.button == tv::button::kLeft) {
            const tv::Rect r = Geometry().cursorRect;
            dragging_ = in.x >= r.left && in.x < r.right && in.y >= r.top && in.y < r.bottom;
            return true;
        }
        if (in.type == Type::Release || in.type == Type::Leave) {
            dragging_ = false;
            return true;
        }
        if (in.type == Type::Move && dragging_) {
            // While the button is held the widget keeps the mouse, and the pointer counts as confined to the
            // window: a point beyond its edges is taken at the nearest point inside them.
            Turn(std::clamp(in.x, 0, std::max(0, width_ - 1)), std::clamp(in.y, 0, std::max(0, height_ - 1)));
            return true;
        }
        return false;
    }

private:
    enum Pin { kChannel = 1, kValue };
    static constexpr int kServerControlId = 1000;
    static constexpr std::uint32_t kTimer = 1;

    void Redraw(std::int32_t& field, std::int32_t v) {
        if (v != field) {
            field = v;
            Invalidate();
        }
        SetModifiedFlag();
    }

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Энкодер"));
        ApplyStandardSize(180, 50, 150, 150, true);
        AddPin(kChannel, QStringLiteral("Канал"), QStringLiteral("Канал связи с реальным энкодером"), 0, 0.5f,
               jov::PinSide::Left, jov::PinType::IN_POLYSIGNAL, jov::kind::kLabelledText, false, false);
        AddPin(kValue, QStringLiteral("Значение"), QStringLiteral("На выходе управляющий сигнал"), 1, 0.5f,
               jov::PinSide::Right, jov::PinType::OUT_SIGNAL, jov::kind::kFloat, true, true);
        AddPropertyManagerPin();
        server_.Create(this, this, kServerControlId, {}, false);
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void OnClose() override {
        KillTimer(kTimer);
        server_.Disconnect();
        CJovBasicOle::OnClose();
    }

    void OnSize(int type, int cx, int cy) override {
        CJovBasicOle::OnSize(type, cx, cy);
        Invalidate();
    }

    // "Нет" stays no halo when the page takes another colour: an opened project puts it before the page's colour
    // arrives, which would otherwise leave a grey ring that reads as no setting at all.
    tv::LResult OnBackColor(std::uint32_t color) override {
        if (shade_ == static_cast<std::int32_t>(BaseBackColor())) shade_ = static_cast<std::int32_t>(color);
        return CJovBasicOle::OnBackColor(color);
    }

    SelectorGeometry Geometry() const {
        return GeometryOf(width_, height_, cursorForm_, cursorStyle_, angle_, kEncoderShape);
    }

    // One mouse movement: the pointer follows the mouse, and the value the turn.
    void Turn(int x, int y) {
        const double c = Geometry().Center();
        if (tv::WithinTolerance<double>(x, c) && tv::WithinTolerance<double>(y, c)) return;
        const float previous = angle_;
        const int previousQuadrant = quadrant_;
        angle_ = MouseAngle(x, y, c, &quadrant_);
        double f;
        if (quadrant_ == 3 && previousQuadrant == 4)
            f = (previous - 1.57 + 4.71 + angle_) / -6.28;
        else if (quadrant_ == 4 && previousQuadrant == 3)
            f = (1.57 - (previous + 4.71) - angle_) / -6.28;
        else
            f = (previous - angle_) / -6.28;
        if (stepMode_) {
            accumulator_ += static_cast<float>(valueOnLap_ * f);
            if (std::fabs(accumulator_ - value_) < step_) return;
            value_ += f > 0 ? step_ : -step_;
            if (value_ > max_) {
                value_ -= step_;
                accumulator_ -= step_;
            }
            if (value_ < min_) {
                value_ += step_;
                accumulator_ += step_;
            }
        } else if (!((f > 0 && tv::WithinTolerance(value_, max_)) || (f < 0 && tv::WithinTolerance(value_, min_)))) {
            value_ = std::clamp(static_cast<float>(value_ + valueOnLap_ * f), min_, std::max(min_, max_));
        }
        Invalidate();
    }

    // The reading of the bound channel now, or none when the read failed.
    std::optional<float> Reading() {
        const tv::ArrayView sample = tv::ArrayView::NewFloats(1);
        if (server_.GetData(channel_, 0, server_.GetChannelTime(channel_), 1, sample) != 0) return std::nullopt;
        return sample.Floats()[0];
    }

    void BindChannel(const QString& text) {
        const auto& list = ChannelLists().newChannels;
        const auto names = jov::channels::ParseChannelText(text, list);
        channel_ = -1;
        if (!names.empty() && !list.empty())
            for (std::size_t i = 0; i < list.size(); ++i)
                if (list[i].id == names.front().id) {
                    channel_ = static_cast<std::int32_t>(i);
                    previousReading_ = Reading();
                    break;
                }
        Invalidate();
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kChannel) BindChannel(in.label);
        CJovBasicOle::RefreshData(in);
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        KillTimer(kTimer);
        if (!RunFlag()) {
            server_.Disconnect();
            return;
        }
        server_.Connect();
        if (channel_ >= 0) previousReading_ = Reading();
        SetTimer(kTimer, 100);
    }

    // A failed read moves nothing.
    void OnTimer(std::uint32_t id) override {
        if (RunFlag() && IsOperatorInstance()) {
            if (channel_ < 0) {
                if (server_.HasWindow()) server_.KeepChannelInUse(0);
            } else {
                server_.KeepChannelInUse(channel_);
                const std::optional<float> reading = Reading();
                // The first good reading after binding or a start is the baseline: it moves nothing.
                if (reading && !previousReading_) {
                    previousReading_ = reading;
                } else if (reading && tv::BeyondTolerance(*previousReading_, *reading)) {
                    const float diff = *reading - *previousReading_;
                    if (!((diff > 0 && value_ == max_) || (diff < 0 && value_ == min_)))
                        value_ = std::clamp(value_ + diff, min_, std::max(min_, max_));
                    previousReading_ = *reading;
                }
            }
            if (!std::isnan(value_) && value_ != lastSent_) {
                SendValue(kValue, HelpString(), value_);
                lastSent_ = value_;
            }
        }
        CJovBasicOle::OnTimer(id);
    }

    std::int32_t backColor_ = 0xFFFFFF;
    int form_ = kSphere;
    float max_ = 10.0f, min_ = -10.0f;
    float angle_ = kTopAngle, lastSent_ = 0;
    std::optional<float> previousReading_;  // none until a good reading
    int quadrant_ = 1;
    bool dragging_ = false;
    std::int32_t channel_ = -1;
    SelectorFace face_;
    tv::CDOstrel server_;
};

JOV_COMPONENT(CJOVEncoder7060ECtrl, {.progId = "JOV.JOVEncoder7060ECtrl.1",
                                     .name = "Энкодер 7060E",
                                     .group = jov::Group::Sensor,
                                     .icon = "◎",
                                     .inOperate = true,
                                     .help = "Поворотный энкодер на экране оператора: значение меняется поворотом "
                                             "ручки или по каналу реального энкодера"})
