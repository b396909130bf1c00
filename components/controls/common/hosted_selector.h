// What the three hosted selectors share: a display control of the suite, reached by class id and driven by dispatch
// id, that the operator picks a value on; its event 1 brings the value, and the selector sends it as a float on its
// one output pin. The selector paints only the page's colour; the display draws itself on top.
#pragma once

#include "base/jov_basic_ole.h"

#include <memory>

class QPainter;

namespace jov::controls {

// The system's button-face colour, the default background of the line selector and the knob.
inline constexpr std::int32_t kButtonFace = 0xF0F0F0;

class CHostedSelector : public CJovBasicOle {
public:
    ~CHostedSelector() override;

    bool HasAppearance() const override { return IsOperatorInstance(); }
    void OnDraw(QPainter& painter, const tv::Rect& bounds) override;

protected:
    enum Pin { kValue = 1 };

    // The pin, after the caption and the standard size; then the property manager's.
    void AddValuePins(const char* description);

    // The display as the base's inner control (both instances; hidden in the scheme instance), or as a window of
    // the selector's own that fills it (the operator instance only). Disabled until the run mode says otherwise.
    void CreateHostedAsInner(const char* classId);
    void CreateHostedOwnWindow(const char* classId);
    tv::Control* Hosted() const;

    // A property put on the display; nothing without one, and its answer is not used.
    void Push(tv::DispId id, tv::Variant value);
    void EnableHosted(bool enable);

    void SendPicked(float value) { SendValue(kValue, CaptionText(), value); }
    // Event 1 of the display: the value the operator picked (a double, or a 16-bit position for the knob).
    virtual void OnPicked(const tv::Variant& value) = 0;

    void OnClose() override;
    void OnSize(int type, int cx, int cy) override;
    void PublishPins() override;

private:
    void OnChildEvent(tv::Control& child, tv::DispId event, std::span<tv::Variant> args) override;
    void FitOwnWindow();

    std::unique_ptr<tv::Control> own_;  // the display in a window of the selector's own
};

// Bounds from two settings in either order; a value held within them, or nothing for a value that is not a number.
std::optional<float> WithinBounds(float value, float a, float b);

}  // namespace jov::controls
