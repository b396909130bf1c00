// Framed text block: a filled rectangle with a thin half-transparent frame and one caption, horizontal or turned by
// 90 degrees either way, that frames and labels a group of components on the run screen.
#include "base/component.h"
#include "components/indicators/common/look.h"
#include "components/texts/common/text_face.h"

#include <QPainter>

namespace {

using jov::indicators::ArgbFromColorRef;

constexpr std::uint32_t kVersion = 0x30000;
// Out of 255, so the frame lets about two fifths of the fill show through.
constexpr std::uint8_t kFrameAlpha = 150;

// The values double as indexes into kPositions, so the two must keep the same order.
enum Position { kHorizontal, kRotated90, kRotatedMinus90 };

// These texts are the property values themselves: the getters return them and SetTextPosition
// compares against them. SetAlignment compares with literals of its own, so a changed alignment
// text has to change there too.
const char* const kPositions[] = {"Horizontal", "Rotation by 90°", "Rotation by -90°"};
const char* const kAlignments[] = {"Align left", "Middle", "Right edge"};

}  // namespace

class CJovBlockCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovBlockCtrl>& m) {
        using C = CJovBlockCtrl;
        m.Property(1, "Text", "Надпись блока", &C::GetText, &C::SetText);
        m.Property(2, "TextPosition", "Положение надписи: Horizontal, Rotation by 90° или Rotation by -90°",
                   &C::GetTextPosition, &C::SetTextPosition);
        m.Property(3, "TextSize", "Размер текста в пунктах", &C::GetTextSize, &C::SetTextSize);
        m.Property(4, "TextStyle", "Начертание: FontStyleRegular, FontStyleBold, FontStyleItalic ...", &C::GetTextStyle,
                   &C::SetTextStyle);
        m.Property(5, "TextColor", "Цвет текста", &C::GetTextColor, &C::SetTextColor);
        m.Property(6, "FrameColor", "Цвет рамки", &C::GetFrameColor, &C::SetFrameColor);
        m.Property(7, "BackColor", "Цвет фона", &C::GetBackColor, &C::SetBackColor);
        m.Property(8, "Transparent", "Фон цвета страницы", &C::GetTransparent, &C::SetTransparent);
        m.Property(9, "Alignment", "Выравнивание: Align left, Middle или Right edge", &C::GetAlignment,
                   &C::SetAlignment);
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

    QString GetText() const { return text_; }
    void SetText(QString v) { Change(text_, std::move(v)); }
    QString GetTextPosition() const { return QString::fromUtf8(kPositions[position_]); }
    // The match is exact, including case and the degree sign. Any text other than the first two,
    // an empty one included, selects the turn by -90 degrees.
    void SetTextPosition(QString v) {
        Change(position_, v == QString::fromUtf8(kPositions[kHorizontal])  ? kHorizontal
                          : v == QString::fromUtf8(kPositions[kRotated90]) ? kRotated90
                                                                           : kRotatedMinus90);
    }
    std::int16_t GetTextSize() const { return textSize_; }
    void SetTextSize(std::int16_t v) { Change(textSize_, v); }
    QString GetTextStyle() const { return textStyle_; }
    void SetTextStyle(QString v) { Change(textStyle_, std::move(v)); }
    std::int32_t GetTextColor() const { return textColor_; }
    void SetTextColor(std::int32_t v) { Change(textColor_, v); }
    std::int32_t GetFrameColor() const { return frameColor_; }
    void SetFrameColor(std::int32_t v) { Change(frameColor_, v); }
    std::int32_t GetBackColor() const { return backColor_; }
    void SetBackColor(std::int32_t v) { Change(backColor_, v); }
    tv::VBool GetTransparent() const { return tv::VBool(transparent_); }
    void SetTransparent(tv::VBool v) { Change(transparent_, static_cast<bool>(v)); }
    QString GetAlignment() const { return QString::fromUtf8(kAlignments[alignment_]); }
    // Stores the index into kAlignments; whatever is neither of the two named texts becomes 2, the
    // right edge.
    void SetAlignment(QString v) { Change(alignment_, v == u"Align left" ? 0 : v == u"Middle" ? 1 : 2); }

    bool HasAppearance() const override { return IsOperatorInstance(); }

    void OnDraw(QPainter& painter, const tv::Rect& b) override {
        // Outside an operator instance nothing is painted, not even the background, in step with
        // HasAppearance.
        if (!IsOperatorInstance()) return;
        // A transparent block is still filled, with the base back colour, so it covers what was
        // painted beneath it.
        const auto fill = transparent_ ? BaseBackColor() : static_cast<std::uint32_t>(backColor_);
        // The fill reaches one pixel past the bounds on every side, so no unpainted edge is left.
        painter.fillRect(QRect(b.left - 1, b.top - 1, b.Width() + 2, b.Height() + 2),
                         QColor::fromRgba(ArgbFromColorRef(fill)));
        painter.save();
        // Without antialiasing the one-pixel frame stays on whole pixels instead of blurring over
        // two.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(
            QPen(QColor::fromRgba(ArgbFromColorRef(static_cast<std::uint32_t>(frameColor_), kFrameAlpha)), 1));
        painter.setBrush(Qt::NoBrush);
        // With a one-pixel pen drawRect paints its right and bottom lines at left + width and top
        // + height. Taking one off keeps them inside: a block 110 wide at 0 has its lines in
        // columns 0 and 109.
        painter.drawRect(QRect(b.left, b.top, b.Width() - 1, b.Height() - 1));
        painter.restore();

        const int right = b.right, bottom = b.bottom;
        // The caption keeps two pixels clear of the edges. Right and bottom serve as width and
        // height here, which holds for bounds that start at 0,0: a block of 110 by 200 gives 106
        // by 196 at 2,2.
        QRectF layout(2, 2, right - 4, bottom - 4);
        painter.save();
        // The painter turns about the origin, so the layout is given in turned coordinates with
        // width and height swapped. Turning by 90 takes (x, y) to (-y, x): for 110 by 200 the
        // layout spans x 2 to 198 and y -108 to -2, which lands on columns 2 to 108 and rows 2 to
        // 198.
        if (position_ == kRotated90) {
            painter.rotate(90);
            layout = QRectF(2, 2 - right, bottom - 4, right - 4);
        } else if (position_ == kRotatedMinus90) {
            // Here (x, y) goes to (y, -x), so the negative offset moves to x: -198 to -2 lands on
            // rows 2 to 198, and the caption reads upwards.
            painter.rotate(-90);
            layout = QRectF(2 - bottom, 2, bottom - 4, right - 4);
        }
        // The alignment index is cast straight to HAlign, so the order of kAlignments is tied to
        // that enum. The alignment works along the caption's own direction, since the layout is
        // already turned.
        jov::texts::DrawPlainText(painter, layout, text_, ArgbFromColorRef(static_cast<std::uint32_t>(textColor_)),
                                  textSize_, jov::indicators::FontStyleFromName(textStyle_),
                                  static_cast<jov::texts::HAlign>(alignment_));
        painter.restore();
    }

private:
    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Групповой выбор"));
        ApplyStandardSize(0, 0, 110, 200, true);
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, kVersion);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    // The common path of the property setters. The value is not compared with the old one, so
    // setting the same value again still asks for a redraw and marks the control modified. Two
    // type parameters let an int or an enumerator go into a narrower or wider field and let a
    // QString be moved in.
    template <class V, class N>
    void Change(V& field, N&& value) {
        field = std::forward<N>(value);
        Invalidate();
        SetModifiedFlag();
    }

    QString text_;
    std::int32_t position_ = kHorizontal;
    std::int16_t textSize_ = 12;
    QString textStyle_ = QStringLiteral("FontStyleRegular");
    std::int32_t textColor_ = 0;
    std::int32_t frameColor_ = 0;
    std::int32_t backColor_ = 0;
    // While this is true backColor_ is kept but not drawn.
    bool transparent_ = true;
    // Index into kAlignments, 0 to 2; SetAlignment can produce no other value, so GetAlignment
    // reads the array without a check.
    std::int32_t alignment_ = 0;
};

JOV_COMPONENT(CJovBlockCtrl, {.progId = "JOV.BlockCtrl.1",
                              .name = "Групповой выбор",
                              .group = jov::Group::Text,
                              .icon = "▭",
                              .inDesign = false,
                              .inOperate = true,
                              .help = "Рамка с надписью вокруг группы компонентов на экране оператора",
                              .classId = "{9E5ED801-911C-4710-B557-9A088A950DA2}"})
