// Exit: a button on the run screen and a pulse input on the scheme, either of which closes the program's main
// window the way its user closes it, so that the program may still ask whether to save.
#include "base/component.h"
#include "components/indicators/common/look.h"
#include "platform/window/post.h"

#include <QLinearGradient>
#include <QPainter>

namespace jov::services {

class CJOVExitCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVExitCtrl>& m) {
        using C = CJOVExitCtrl;
        m.Property(1, "Размер текста надписей", "Размер надписи в пунктах", &C::GetTextSize, &C::SetTextSize)
            .Alias("TextSize");
        m.Property(2, "Стиль текста надписей", "Начертание надписи, например FontStyleBold", &C::GetTextStyle,
                   &C::SetTextStyle)
            .Alias("TextStyle");
        m.Property(3, "Доступность", "Светлый вид кнопки", &C::GetEnable, &C::SetEnable).Alias("Enable");
        m.Property(4, "Название кнопки выхода", "Надпись на кнопке", &C::GetButtonCaption, &C::SetButtonCaption)
            .Alias("ButtonCaption");
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

    std::int16_t GetTextSize() const { return static_cast<std::int16_t>(textSize_); }
    void SetTextSize(std::int16_t v) {
        textSize_ = v;
        Changed();
    }
    QString GetTextStyle() const { return textStyle_; }
    void SetTextStyle(QString v) {
        textStyle_ = std::move(v);
        Changed();
    }
    tv::VBool GetEnable() const { return tv::VBool(enabledLook_); }
    void SetEnable(tv::VBool v) {
        enabledLook_ = v.raw != 0;
        Changed();
    }
    QString GetButtonCaption() const { return caption_; }
    void SetButtonCaption(QString v) {
        caption_ = std::move(v);
        Changed();
    }

    bool HasAppearance() const override { return IsOperatorInstance(); }
    bool TakesFocus() const override { return true; }
    Qt::CursorShape Cursor() const override { return Qt::PointingHandCursor; }

    // Only a press and a release that are both on the button close the program: a release after a press that
    // began elsewhere, or that was dragged off the button, does nothing. The look of the button does not block it.
    bool OnMouse(const tv::MouseInput& in) override {
        using Type = tv::MouseInput::Type;
        if (in.type == Type::Move) return true;
        if (in.button != tv::button::kLeft) return false;
        if (in.type == Type::Press || in.type == Type::DoubleClick) {
            SetPressed(true);
            return true;
        }
        if (in.type != Type::Release) return false;
        const bool click = pressed_ && in.x >= 0 && in.y >= 0 && in.x < width_ && in.y < height_;
        SetPressed(false);
        if (click) CloseHostWindow();
        return true;
    }
    void OnFocus(bool gained) override {
        if (!gained) SetPressed(false);
    }

    void OnDraw(QPainter& painter, const tv::Rect& bounds) override {
        if (!IsOperatorInstance()) return;
        const int right = bounds.right, bottom = bounds.bottom;
        const int w = bounds.Width(), h = bounds.Height();
        const int shade = enabledLook_ && !pressed_ ? 210 : 192;
        const int light = (shade + 255) / 2;
        const QColor c(shade, shade, shade), l(light, light, light), white(255, 255, 255);
        const auto vertical = [&](const QRect& r, const QColor& top, const QColor& end) {
            QLinearGradient gradient(r.left(), r.top(), r.left(), r.top() + r.height());
            gradient.setColorAt(0, top);
            gradient.setColorAt(1, end);
            painter.fillRect(r, gradient);
        };
        painter.fillRect(QRect(0, 0, right, bottom), Qt::black);
        const QRect ring(1, 1, w - 2, h - 2), face(3, 3, w - 6, h - 6);
        pressed_ ? vertical(ring, l, c) : vertical(ring, c, l);
        pressed_ ? vertical(face, c, white) : vertical(face, white, c);
        const std::int32_t style = indicators::FontStyleFromName(textStyle_);
        QFont font(QStringLiteral("System"));
        font.setStyleHint(QFont::SansSerif);
        font.setPointSizeF(std::max(1, pressed_ ? textSize_ - 1 : textSize_));
        font.setBold((style & indicators::font_style::kBold) != 0);
        font.setItalic((style & indicators::font_style::kItalic) != 0);
        font.setUnderline((style & indicators::font_style::kUnderline) != 0);
        font.setStrikeOut((style & indicators::font_style::kStrikeout) != 0);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(2, 2, right - 4, bottom - 4), Qt::AlignCenter, caption_);
    }

private:
    enum Pin { kPulse = 1 };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Выход из программы"));
        ApplyStandardSize(115, 45, 110, 40, true);
        AddPin(Input(kPulse, PinType::IN_BOOL, "Импульс", "Импульс на выход из программы").Kind(kind::kInteger));
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    // Any nonzero value while the project runs; every linked instance reacts, so one pulse may close twice.
    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kPulse && in.AsInt() != 0 && RunFlag()) CloseHostWindow();
        CJovBasicOle::RefreshData(in);
    }

    // The topmost window above the component is the program's main window (over the page view and the page's
    // frame); the close is posted to it, as its close box would, and nothing waits for the answer.
    void CloseHostWindow() {
        tv::Window* top = Parent();
        if (top == nullptr) return;
        while (top->Parent() != nullptr)
            top = top->Parent();
        tv::PostMessage(top->Handle(), tv::msg::kClose);
    }

    void SetPressed(bool pressed) {
        if (pressed_ == pressed) return;
        pressed_ = pressed;
        if (IsOperatorInstance()) Invalidate();
    }
    void Changed() {
        if (IsOperatorInstance()) Invalidate();
        SetModifiedFlag();
    }

    std::int32_t textSize_ = 12;
    QString textStyle_ = QStringLiteral("FontStyleBold");
    bool enabledLook_ = true;
    QString caption_ = QStringLiteral("Выход");
    bool pressed_ = false;  // also the pressed look: both are set and cleared together
};

}  // namespace jov::services

JOV_COMPONENT(jov::services::CJOVExitCtrl, {.progId = "JOV.Exit.1",
                                            .name = "Выход из программы",
                                            .group = jov::Group::Service,
                                            .icon = "⏏",
                                            .inOperate = true,
                                            .help = "Кнопка и импульсный вход, закрывающие программу",
                                            .classId = "{3758D114-F7DD-4AAC-977B-E3D688EC7977}"})
