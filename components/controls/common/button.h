// What the drawn buttons share in behaviour: the operator twin draws and takes the mouse, the held and hover flags,
// the one output pin and its recorded value, the hand pointer, and a fade of the face colour stepped by a window
// timer that stops by itself when the fade is over.
#pragma once

#include "base/component.h"
#include "components/controls/common/button_face.h"
#include "components/indicators/common/face_cache.h"
#include "components/indicators/common/look.h"

namespace jov::controls {

class CJovButtonCtrl : public CJovBasicOle {
public:
    bool HasAppearance() const override { return IsOperatorInstance(); }
    Qt::CursorShape Cursor() const override { return handCursor_ ? Qt::PointingHandCursor : Qt::ArrowCursor; }

    bool OnMouse(const tv::MouseInput& in) final {
        using Type = tv::MouseInput::Type;
        switch (in.type) {
            case Type::Move:
                OnPointerMove();
                return true;
            case Type::Press:
            case Type::DoubleClick:
                if (in.button != tv::button::kLeft) return false;
                OnLeftDown();
                return true;
            case Type::Release:
                if (in.button != tv::button::kLeft) return false;
                OnLeftUp();
                return true;
            case Type::Leave:
                OnPointerLeave();
                return true;
            case Type::Wheel:
                return false;
        }
        return false;
    }

protected:
    enum Pin { kOutput = 1 };

    // The mouse: the pointer moves over the button, the left button goes down or up on it, the pointer leaves.
    // The pointer coming over an enabled button lights it, at once or by a fade.
    virtual void OnPointerMove() {
        handCursor_ = Enabled();
        if (!Enabled() || hover_) return;
        hover_ = true;
        if (Animated())
            StartHoverFade();
        else
            Repaint();
    }
    virtual void OnLeftDown() = 0;
    virtual void OnLeftUp() = 0;
    // Leaving lets go of a press: a press dragged out of the button sends nothing.
    virtual void OnPointerLeave() {
        hover_ = false;
        pressed_ = false;
        Repaint();
    }
    virtual bool Enabled() const { return true; }
    virtual bool Animated() const { return false; }
    virtual void StartHoverFade() {}

    // Creation as the buttons share it: run group 1, the numbered caption, the standard sizes (115 x 45 on the
    // scheme), the one output pin and the property manager's.
    void CreateButton(const QString& caption, int operatorWidth, int operatorHeight, const char* pinName,
                      const char* pinDescription) {
        SetQueOnRun(1);
        SetModifiedFlag();
        SetNumberedCaption(caption);
        ApplyStandardSize(115, 45, operatorWidth, operatorHeight, true);
        AddPin(jov::Output(kOutput, jov::PinType::OUT_BOOL, pinName, pinDescription).Kind(jov::kind::kInteger));
        AddPropertyManagerPin();
    }

    // Pin 1's last value, resent on request, with the help string as its label.
    void Record(std::int32_t value) { StoreFirstPinInt(value, HelpString()); }
    void Send(std::int32_t value) { SendValue(kOutput, HelpString(), value, jov::kind::kInteger); }
    void Repaint() {
        if (IsOperatorInstance()) Invalidate();
    }
    void Changed() {
        Repaint();
        SetModifiedFlag();
    }

    // A fade: every `period` milliseconds OnFadeStep gets the next percentage, from `from` down to `to`; a newer
    // fade replaces a running one.
    void StartFade(tv::Clock::Ms period, int from, int to) {
        fadePercent_ = from;
        fadeEnd_ = to;
        SetTimer(kFadeTimer, period);
    }
    void StopFade() { KillTimer(kFadeTimer); }
    virtual void OnFadeStep(int /*percent*/) {}

    void OnTimer(std::uint32_t id) override {
        if (id != kFadeTimer) return CJovBasicOle::OnTimer(id);
        if (fadePercent_ < fadeEnd_) return StopFade();
        OnFadeStep(fadePercent_--);
        Repaint();
    }
    void OnClose() override {
        StopFade();
        CJovBasicOle::OnClose();
    }

    // A value from a peer, as a number that is zero or not.
    static bool NonZero(const tv::Arrival& in) {
        return in.kind == jov::kind::kFloat ? in.AsFloat() != 0.0f : in.AsInt() != 0;
    }

    bool pressed_ = false;
    bool hover_ = false;
    bool handCursor_ = true;

private:
    static constexpr std::uint32_t kFadeTimer = 1;
    int fadePercent_ = 0;
    int fadeEnd_ = 0;
};

// A button whose face is a gradient with a caption (the latching and the push button): the caption's size in points
// and its style name as properties, and the face kept as a picture between paints.
class CJovCaptionButtonCtrl : public CJovButtonCtrl {
public:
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

protected:
    explicit CJovCaptionButtonCtrl(std::int32_t textSize) : textSize_(textSize) {}

    std::int32_t TextStyleCode() const { return indicators::FontStyleFromName(textStyle_); }
    QRgb Background() const { return indicators::ArgbFromColorRef(BaseBackColor()); }
    void DrawFace(QPainter& painter, const tv::Rect& bounds, const ButtonFacePlan& plan) {
        const int w = bounds.Width(), h = bounds.Height();
        cache_.Draw(painter, QSize(w, h), plan, [&](QPainter& p) { PaintButtonFace(p, plan, w, h); });
    }

    std::int32_t textSize_;
    QString textStyle_ = QStringLiteral("FontStyleRegular");

private:
    indicators::FaceCache<ButtonFacePlan> cache_;
};

}  // namespace jov::controls
