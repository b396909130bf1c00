// The appearance that the label and the static text share: the text, its colours, size, style and alignment, the
// transparent and frame flags, their setters and the drawing of the panel.
#pragma once

#include "base/jov_basic_ole.h"
#include "components/indicators/common/look.h"
#include "components/texts/common/text_face.h"

#include <QPainter>

namespace jov::texts {

// Holds the appearance as raw integers and names, and turns them into a TextLook only when
// PaintPanel runs. A setter that takes a new value ends in Repaint, which invalidates the window
// and sets the modified flag. text_ has a getter but no setter here, so a derived class that
// assigns it must also call Repaint.
class CTextPanelCtrl : public CJovBasicOle {
public:
    std::int16_t GetTextSize() const { return static_cast<std::int16_t>(textSize_); }
    void SetTextSize(std::int16_t v) {
        textSize_ = v;
        Repaint();
    }
    QString GetTextStyle() const { return textStyle_; }
    void SetTextStyle(QString v) {
        textStyle_ = std::move(v);
        Repaint();
    }
    tv::VBool GetTransparent() const { return tv::VBool::FromRaw(static_cast<std::int16_t>(transparent_)); }
    void SetTransparent(tv::VBool v) {
        // The raw value is kept, so the getter hands back the same number; painting asks only
        // whether it is zero.
        transparent_ = v.raw;
        Repaint();
    }
    std::int32_t GetBackColor() const { return backColor_; }
    void SetBackColor(std::int32_t v) {
        backColor_ = v;
        Repaint();
    }
    QString GetString() const { return text_; }
    QString GetAlignment() const { return alignment_; }
    void SetAlignment(QString v) {
        // Setting the same name again skips the redraw but still sets the modified flag.
        if (v == alignment_) return SetModifiedFlag();
        alignment_ = std::move(v);
        Repaint();
    }
    tv::VBool GetFrame() const { return tv::VBool::FromRaw(static_cast<std::int16_t>(frame_)); }
    void SetFrame(tv::VBool v) {
        const std::int32_t raw = v.raw;
        // Raw values are compared: going from 1 to -1 repaints, though both draw the frame.
        if (raw == frame_) return SetModifiedFlag();
        frame_ = raw;
        Repaint();
    }
    std::int32_t GetTextColor() const { return textColor_; }
    void SetTextColor(std::int32_t v) {
        textColor_ = v;
        Repaint();
    }

protected:
    void PaintPanel(QPainter& painter, const tv::Rect& bounds) const {
        using jov::indicators::ArgbFromColorRef;
        // Transparent still fills the panel, with the base's back colour; backColor_ is kept and
        // shows again once the flag is cleared.
        const auto fill = transparent_ != 0 ? BaseBackColor() : static_cast<std::uint32_t>(backColor_);
        PaintTextPanel(painter, bounds,
                       {.text = text_,
                        .textColor = ArgbFromColorRef(static_cast<std::uint32_t>(textColor_)),
                        .fill = ArgbFromColorRef(fill),
                        .frame = frame_ != 0,
                        .points = static_cast<double>(textSize_),
                        .style = jov::indicators::FontStyleFromName(textStyle_),
                        .align = AlignmentFromText(alignment_)});
    }

    void Repaint() {
        Invalidate();
        SetModifiedFlag();
    }

    QString text_;
    std::int32_t textColor_ = 0;
    std::int32_t backColor_ = 0;
    std::int32_t transparent_ = 0;
    std::int32_t frame_ = 0;
    std::int32_t textSize_ = 0;
    QString textStyle_;
    QString alignment_;
};

}  // namespace jov::texts
