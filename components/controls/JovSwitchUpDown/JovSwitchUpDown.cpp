// Toggle switch: a round plate with a lever, down when off (0) and up when on (1). A click flips it and sends the
// new state. Every rebuild of its shapes (each resize of either instance, each flip, each Status put) sends the
// state again, running or not: screens rely on resizing to re-announce it.
#include "base/component.h"
#include "components/controls/JovSwitchUpDown/switch_face.h"
#include "components/controls/common/button_face.h"
#include "components/indicators/common/face_cache.h"
#include "components/indicators/common/look.h"

#include <QPainter>

using namespace jov::controls;

class CJovSwitchUpDownCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovSwitchUpDownCtrl>& m) {
        using C = CJovSwitchUpDownCtrl;
        m.Property(1, "Color", "Цвет тумблера", &C::GetColor, &C::SetColor);
        m.Property(2, "Status", "Положение тумблера: 1 вверх (включен), 0 вниз", &C::GetStatus, &C::SetStatus);
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

    std::int32_t GetColor() const { return static_cast<std::int32_t>(color_); }
    void SetColor(std::int32_t v) {
        color_ = static_cast<std::uint32_t>(v);
        drawingColor_ = jov::indicators::ArgbFromColorRef(color_, qAlpha(drawingColor_));
        Repaint();
        SetModifiedFlag();
    }
    tv::VBool GetStatus() const { return tv::VBool(on_); }
    void SetStatus(tv::VBool v) {
        on_ = v.raw != 0;
        const tv::Rect client = WindowRect();
        width_ = client.Width();
        height_ = client.Height();
        BuildSwitchGeometry();
        Repaint();
        SetModifiedFlag();
    }

    bool HasAppearance() const override { return IsOperatorInstance(); }
    Qt::CursorShape Cursor() const override { return Qt::PointingHandCursor; }

    void OnDraw(QPainter& painter, const tv::Rect& bounds) override {
        if (!IsOperatorInstance()) return;
        const Key key{width_, height_, on_, jov::indicators::ArgbFromColorRef(BaseBackColor()), drawingColor_};
        cache_.Draw(painter, QSize(bounds.Width(), bounds.Height()), key, [&](QPainter& p) {
            PaintSwitchFace(p, SwitchShape(width_, height_, on_), width_, height_, on_, key.background, key.color);
        });
    }

    bool OnMouse(const tv::MouseInput& in) override {
        using Type = tv::MouseInput::Type;
        switch (in.type) {
            case Type::Press:
            case Type::DoubleClick:
                if (in.button != tv::button::kLeft) return false;
                pressed_ = true;
                return true;
            case Type::Release:
                if (in.button != tv::button::kLeft || !pressed_) return false;
                on_ = !on_;
                BuildSwitchGeometry();
                Repaint();
                pressed_ = false;
                return true;
            case Type::Leave:
                pressed_ = false;  // a press dragged out flips nothing
                return true;
            case Type::Move:
                return true;
            case Type::Wheel:
                return false;
        }
        return false;
    }

private:
    enum Pin { kOutput = 1 };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Тумблер"));
        ApplyStandardSize(115, 45, 70, 70, true);
        AddPin(jov::Output(kOutput, jov::PinType::OUT_BOOL, "Данные", "Выходное значение тумблера")
                   .Kind(jov::kind::kInteger));
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void OnSize(int type, int cx, int cy) override {
        CJovBasicOle::OnSize(type, cx, cy);
        width_ = cx;
        height_ = cy;
        BuildSwitchGeometry();
        Repaint();
        SetModifiedFlag();
    }

    // The shapes are made at drawing time from the size and the state; what a rebuild keeps is the announcement.
    void BuildSwitchGeometry() { SendValue(kOutput, HelpString(), on_ ? 1 : 0, jov::kind::kInteger); }

    void Repaint() {
        if (IsOperatorInstance()) Invalidate();
    }

    // What shapes the face.
    struct Key {
        int width = 0, height = 0;
        bool on = false;
        QRgb background = 0, color = 0;
        bool operator==(const Key&) const = default;
    };

    // `Color` reads 0 until it is set, while the switch is drawn in grey.
    std::uint32_t color_ = 0;
    QRgb drawingColor_ = 0xFF505050;
    int width_ = 70, height_ = 70;
    bool pressed_ = false;
    bool on_ = false;
    jov::indicators::FaceCache<Key> cache_;
};

JOV_COMPONENT(CJovSwitchUpDownCtrl, {.progId = "JOV.SwitchUpDown.1",
                                     .name = "Тумблер №1",
                                     .group = jov::Group::Control,
                                     .icon = "⇅",
                                     .inOperate = true,
                                     .help = "Тумблер: щелчок переключает его между 0 и 1 и отправляет положение",
                                     .classId = "{6995DFB3-4C86-40F2-9579-FD2557196604}"})
