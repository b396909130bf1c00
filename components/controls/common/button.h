// What the drawn buttons share in behaviour: the operator twin draws and takes the mouse, the held and hover flags,
// the one output pin and its recorded value, the hand pointer, and a fade of the face colour stepped by a window
// timer that stops by itself when the fade is over.
#pragma once

#include "base/component.h"
#include "components/controls/common/button_face.h"

namespace jov::controls {

class CJovButtonCtrl : public CJovBasicOle {
public:
    bool HasAppearance() const override { return IsOperatorInstance(); }
    Qt::CursorShape Cursor() const override { return handCursor_ ? Qt::PointingHandCursor : Qt::ArrowCursor; }

protected:
    enum Pin { kOutput = 1 };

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

}  // namespace jov::controls
