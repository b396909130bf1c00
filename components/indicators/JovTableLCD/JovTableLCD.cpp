// LCD indicator: one number as a row of segment digits on a liquid-crystal panel, with a fixed count of integer and
// fraction digits, a separate minus bar, unlit segments as ghosts and the digits that changed in a colour of their
// own.
#include "base/component.h"
#include "components/indicators/JovTableLCD/lcd_face.h"
#include "components/indicators/JovTableLCD/lcd_glyphs.h"
#include "components/indicators/common/look.h"

#include <QPainter>

#include <algorithm>
#include <array>

namespace {

using namespace jov::indicators;

// The index is the number of fraction digits, "0.001" being at 3. GetDigits and SetDigits use the
// table in both directions, so its order must stay.
const std::array<QString, 7> kAfterTexts{QStringLiteral("1"),       QStringLiteral("0.1"),    QStringLiteral("0.01"),
                                         QStringLiteral("0.001"),   QStringLiteral("0.0001"), QStringLiteral("0.00001"),
                                         QStringLiteral("0.000001")};

}  // namespace

// A number from the pin or from IndValue is stored in value_, Format turns it into the characters
// and change marks of glyphs_, and OnDraw hands these to face_ with the current look. Setters that
// alter the digit layout reset glyphs_, so the row stays reset until the next Format. A doubtful
// or invalid input changes the panel's colour and not the digits.
class CJovTableLCDCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovTableLCDCtrl>& m) {
        using C = CJovTableLCDCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Method(1, "ResetValue", "Сбросить показание в ноль", &C::ResetValue);
        m.Method(2, "ResetState", "Показать прочерки во всех разрядах", &C::ResetState);
        m.Property(3, "IndValue", "Отображаемое значение", &C::GetIndValue, &C::SetIndValue);
        m.Property(4, "BackColor", "Цвет панели", &C::GetBackColor, &C::SetBackColor);
        m.Property(5, "TextColor", "Цвет сегментов и тени по краям панели", &C::GetTextColor, &C::SetTextColor);
        m.Property(6, "TextSize", "Размер цифр в пунктах", &C::GetTextSize, &C::SetTextSize);
        m.Property(7, "TextStyle", "Начертание шрифта, задающего размер цифр", &C::GetTextStyle, &C::SetTextStyle);
        m.Property(8, "Digits", "Цифр после запятой: 1, 0.1 ... 0.000001", &C::GetDigits, &C::SetDigits);
        m.Property(9, "Enable", "Активность индикатора", &C::GetEnable, &C::SetEnable);
        m.Property(10, "InactiveColor", "Цвет панели в неактивном состоянии", &C::GetInactiveColor,
                   &C::SetInactiveColor);
        m.Property(11, "Digits_", "Цифр до запятой: от 1 до 6", &C::GetDigitsBefore, &C::SetDigitsBefore);
        m.Property(12, "BoldFont", "Толстые сегменты", &C::GetBoldFont, &C::SetBoldFont);
        m.Property(13, "TextChangeColor", "Цвет изменившегося разряда", &C::GetTextChangeColor, &C::SetTextChangeColor);
    }

    void ResetValue() {
        value_ = 0;
        Format();
    }
    // Only the glyphs are reset. The number stays in value_, so IndValue still returns it.
    void ResetState() {
        glyphs_.Reset();
        Invalidate();
        SetModifiedFlag();
    }
    float GetIndValue() const { return value_; }
    void SetIndValue(float v) {
        value_ = v;
        Format();
        SetModifiedFlag();
    }
    // Colours are held as COLORREF integers, just as the properties pass them, and are converted
    // to QRgb only in OnDraw.
    std::int32_t GetBackColor() const { return panel_; }
    void SetBackColor(std::int32_t v) { Changed(panel_, v); }
    std::int32_t GetTextColor() const { return text_; }
    void SetTextColor(std::int32_t v) { Changed(text_, v); }
    std::int16_t GetTextSize() const { return textSize_; }
    void SetTextSize(std::int16_t v) { Changed(textSize_, v); }
    QString GetTextStyle() const { return textStyle_; }
    void SetTextStyle(QString v) { Changed(textStyle_, std::move(v)); }
    tv::VBool GetEnable() const { return tv::VBool(enabled_); }
    void SetEnable(tv::VBool v) { Changed(enabled_, static_cast<bool>(v)); }
    std::int32_t GetInactiveColor() const { return inactive_; }
    void SetInactiveColor(std::int32_t v) { Changed(inactive_, v); }
    std::int32_t GetTextChangeColor() const { return changedColor_; }
    void SetTextChangeColor(std::int32_t v) {
        changedColor_ = v;
        Invalidate();
    }

    // A count outside 1 to 6, which can come from saved properties, reads as "1", the text for no
    // fraction digits.
    QString GetDigits() const { return after_ >= 1 && after_ <= 6 ? kAfterTexts[after_] : kAfterTexts[0]; }
    void SetDigits(QString v) {
        const auto* found = std::find(kAfterTexts.begin(), kAfterTexts.end(), v);
        // A text that is not in the table changes neither count: "0.01" gives 2, while "0.010" is
        // ignored.
        if (found != kAfterTexts.end()) {
            const auto n = static_cast<std::int32_t>(found - kAfterTexts.begin());
            // The drawing asks of this field only whether it is zero, which decides if the point
            // and the fraction cells appear; after_ gives the number of cells.
            decimals_ = n;
            // The glyphs were laid out for the old count. This comparison has to come before
            // after_ is overwritten.
            if (n != after_) glyphs_.Reset();
            after_ = n;
        }
        Invalidate();
        SetModifiedFlag();
    }
    // Anything outside 2 to 6 reads as "1", in line with the setter's fallback.
    QString GetDigitsBefore() const { return QString::number(before_ >= 2 && before_ <= 6 ? before_ : 1); }
    void SetDigitsBefore(QString v) {
        bool ok = false;
        // Only a single character is converted. "4" gives 4, while "12", "7" and an empty text all
        // end up as 1.
        std::int32_t n = v.size() == 1 ? v.toInt(&ok) : 0;
        if (!ok || n < 1 || n > 6) n = 1;
        if (n != before_) glyphs_.Reset();
        before_ = n;
        Invalidate();
        SetModifiedFlag();
    }
    tv::VBool GetBoldFont() const { return tv::VBool(bold_); }
    void SetBoldFont(tv::VBool v) {
        // Only a real change resets the glyphs; setting the same value again leaves the number on
        // the panel.
        if (static_cast<bool>(v) != bold_) glyphs_.Reset();
        bold_ = static_cast<bool>(v);
        Invalidate();
        SetModifiedFlag();
    }

    bool HasAppearance() const override { return IsOperatorInstance(); }

    void OnDraw(QPainter& painter, const tv::Rect& bounds) override {
        if (!IsOperatorInstance()) return;
        // The inactive colour replaces the panel's and not the segments', which keep the text
        // colour. Either a switched-off indicator or a doubtful or invalid input is enough.
        const std::int32_t panel = enabled_ && valid_ ? panel_ : inactive_;
        // The counts are clamped because they can be loaded from saved properties and LcdFace uses
        // them to index the glyph arrays. At least one integer digit is drawn, while the fraction
        // may have none. The sign is taken from value_ itself, as the minus bar is separate from
        // the digits.
        face_.Paint(painter, bounds,
                    {.panel = ArgbFromColorRef(static_cast<std::uint32_t>(panel)),
                     .text = ArgbFromColorRef(static_cast<std::uint32_t>(text_)),
                     .changed = ArgbFromColorRef(static_cast<std::uint32_t>(changedColor_)),
                     .points = static_cast<double>(textSize_),
                     .style = FontStyleFromName(textStyle_),
                     .bold = bold_,
                     .before = std::clamp(before_, 1, kLcdMaxDigits),
                     .after = std::clamp(after_, 0, kLcdMaxDigits),
                     .decimals = decimals_ != 0,
                     .negative = value_ < 0},
                    glyphs_);
    }

private:
    enum Pin { kNumber = 1 };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("ЖК индикатор"));
        ApplyStandardSize(115, 45, 320, 110, true);
        AddPin(jov::Input(kNumber, jov::PinType::IN_SIGNAL, "Число", "Данные для отображения")
                   .Kind(jov::kind::kFloat)
                   .Flags(false, false));
        AddPropertyManagerPin();
        // valid_ starts out false, so without this the panel would have the inactive colour until
        // the first valid float arrived.
        valid_ = true;
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        // All the settings are exchanged together, and only when both versions are 0x10000 or
        // later; otherwise the fields keep the values they have.
        if (LoadedVersion() > 0xFFFF && DefaultVersion() > 0xFFFF) {
            px.Exchange(QStringLiteral("Цвет Фона"), panel_, 0x007F7F);
            px.Exchange(QStringLiteral("Цвет текста"), text_, 0);
            // Saved separately from the count of fraction digits below; SetDigits writes both
            // fields with the same number.
            px.Exchange(QStringLiteral("Точность"), decimals_, 2);
            px.Exchange(QStringLiteral("Размер цифр"), textSize_, 40);
            px.Exchange(QStringLiteral("Стиль текста"), textStyle_, QStringLiteral("FontStyleBoldItalic"));
            px.Exchange(QStringLiteral("Активность"), enabled_, true);
            px.Exchange(QStringLiteral("Цвет текста в неактивном состоянии"), inactive_, 0xC0C0C0);
            px.Exchange(QStringLiteral("Цифр до запятой"), before_, 3);
            px.Exchange(QStringLiteral("Цифр после запятой"), after_, 2);
            px.Exchange(QStringLiteral("Жирный шрифт"), bold_, true);
            px.Exchange(QStringLiteral("Цвет измененного разряда"), changedColor_, 0);
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kNumber) {
            // Other kinds leave the mark as it was.
            if (in.kind == jov::kind::kFloat) valid_ = true;
            if (in.kind == jov::kind::kFloat7 || in.kind == jov::kind::kFloat8) valid_ = false;
            // A doubtful or invalid number is stored and shown as well; only the panel's colour
            // tells it from a valid one.
            value_ = in.AsFloat();
            Format();
        }
        CJovBasicOle::RefreshData(in);
    }

    // Only the operator instance shows the value, so only it formats.
    void Format() {
        if (!IsOperatorInstance()) return;
        // The digit counts are passed along because the glyphs are laid out for them, which is why
        // a change of either count resets the glyphs.
        glyphs_.Format(value_, before_, after_);
        Invalidate();
    }

    // Stores a setting of any type, moving a QString where the caller gives one up, then repaints
    // and marks the control modified. The glyphs stay, so it suits only settings that do not alter
    // the digit layout.
    template <class T, class V>
    void Changed(T& field, V&& v) {
        field = std::forward<V>(v);
        Invalidate();
        SetModifiedFlag();
    }

    std::int32_t panel_ = 0x007F7F;
    std::int32_t text_ = 0;
    std::int32_t decimals_ = 2;
    float value_ = 0;
    std::int16_t textSize_ = 40;
    QString textStyle_ = QStringLiteral("FontStyleBoldItalic");
    bool enabled_ = true;
    // Follows the kind of the last float and is not saved.
    bool valid_ = false;
    std::int32_t inactive_ = 0xC0C0C0;
    // Keeps both the characters on the panel and the marks of which digits changed, so it has to
    // last from one number to the next.
    LcdGlyphs glyphs_;
    std::int32_t before_ = 3;
    std::int32_t after_ = 2;
    bool bold_ = true;
    std::int32_t changedColor_ = 0;
    // Holds the panel picture between paints, so it must live as long as the control for the
    // picture to be reused.
    LcdFace face_;
};

JOV_COMPONENT(CJovTableLCDCtrl, {.progId = "JOV.TableLCDCtrl.1",
                                 .name = "ЖК индикатор",
                                 .group = jov::Group::Indicator,
                                 .icon = "8.8",
                                 .inOperate = true,
                                 .help = "Показывает число сегментными цифрами на жидкокристаллической панели"})
