// Digital indicator: one number as text in a sunken panel of the run screen, turning to an inactive colour (or to
// "* * *") when the value comes marked doubtful or invalid, or when the indicator is switched inactive.
#include "base/component.h"
#include "components/indicators/JovTable/digital_face.h"
#include "components/indicators/JovTable/digital_text.h"
#include "components/indicators/common/look.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <bit>
#include <optional>

namespace {

using namespace jov::indicators;

// Activity and input state: valid, doubtful, invalid.
constexpr std::int16_t kValid = -1, kDoubtful = 13, kInvalid = 0;

// Kinds beyond the common list that this indicator reads: the doubtful and invalid floats and doubles, and the
// integer and double kinds of typed values.
constexpr std::int32_t kDoubtfulDouble = 15, kInvalidDouble = 16, kTypedInteger = 17, kTypedDouble = 19;
// A structure whose first two fields are one of these types and this signature carries a float at byte 16.
constexpr std::int32_t kStructureTypes[] = {20, 24};
constexpr std::int32_t kStructureSignature = 1911;
// With the float's own 4 bytes, a block must hold at least 20 bytes to be read.
constexpr std::size_t kStructureFloatOffset = 16;

}  // namespace

// Arrivals on the pins and the IndValue property store a number in value_, Format turns it into
// shown_, and OnDraw paints that ready string. A new number therefore reaches the panel only
// through Format. Two marks decide the colour: activity_, which is saved and set through Enable or
// the double input, and input_, which follows the float input. Both must be valid for the normal
// text colour.
class CJovTableCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovTableCtrl>& m) {
        using C = CJovTableCtrl;
        // -552 is the number that OLE reserves for AboutBox; the others are this control's own and
        // identify the members to its callers, so they must stay as they are.
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Method(1, "ResetValue", "Сбросить показание в ноль", &C::ResetValue).Alias("resetValue");
        m.Property(2, "IndValue", "Отображаемое значение", &C::GetIndValue, &C::SetIndValue);
        m.Property(3, "BackColor", "Цвет фона", &C::GetBackColor, &C::SetBackColor);
        m.Property(4, "TextColor", "Цвет цифр", &C::GetTextColor, &C::SetTextColor);
        m.Property(5, "TextSize", "Размер цифр в пунктах", &C::GetTextSize, &C::SetTextSize);
        m.Property(6, "TextStyle", "Начертание цифр", &C::GetTextStyle, &C::SetTextStyle);
        m.Property(7, "Digits", "Точность: 1, 0.1 ... 0.000001", &C::GetDigits, &C::SetDigits);
        m.Property(8, "Enable", "Активность индикатора", &C::GetEnable, &C::SetEnable);
        m.Property(9, "InactiveColor", "Цвет цифр в неактивном состоянии", &C::GetInactiveColor, &C::SetInactiveColor);
        m.Property(10, "ValueType", "Система счисления: Octal, Decimal или Hexadecimal", &C::GetValueType,
                   &C::SetValueType);
    }

    // Neither mark is touched: if the last float came in as invalid, the next paint still replaces
    // the formatted zero with "* * *".
    void ResetValue() {
        value_ = 0.0;
        Format();
    }
    // The value is held as a double and narrowed here, so a number from the double input can read
    // back with fewer digits than the panel shows.
    float GetIndValue() const { return static_cast<float>(value_); }
    void SetIndValue(float v) {
        value_ = v;
        Format();
        SetModifiedFlag();
    }
    // Colours are kept as QRgb for painting, while the properties and the saved form use COLORREF
    // integers, whose red and blue are in the opposite order.
    std::int32_t GetBackColor() const { return static_cast<std::int32_t>(ColorRefFromArgb(background_)); }
    void SetBackColor(std::int32_t v) { SetColor(background_, v); }
    std::int32_t GetTextColor() const { return static_cast<std::int32_t>(ColorRefFromArgb(textColor_)); }
    void SetTextColor(std::int32_t v) { SetColor(textColor_, v); }
    std::int32_t GetInactiveColor() const { return static_cast<std::int32_t>(ColorRefFromArgb(inactiveColor_)); }
    void SetInactiveColor(std::int32_t v) { SetColor(inactiveColor_, v); }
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
    // The count is clamped before it indexes the texts, because DoPropExchange can load a number
    // outside 0 to 6; a stored 9 reads as "0.000001".
    QString GetDigits() const { return DecimalsTexts()[static_cast<std::size_t>(std::clamp(digits_, 0, 6))]; }
    void SetDigits(QString v) {
        // A text that is not recognised leaves the precision as it was.
        if (auto decimals = DecimalsFromText(v)) digits_ = *decimals;
        Format();
        SetModifiedFlag();
    }
    // The raw number is passed through so that the doubtful state, 13, reaches the caller and is
    // not reduced to true or false.
    tv::VBool GetEnable() const { return tv::VBool::FromRaw(activity_); }
    void SetEnable(tv::VBool v) {
        // Only 0 and 13 are kept as they are, and anything else becomes -1. A caller's 1 is thus
        // stored as kValid, which the equality tests in OnDraw rely on.
        activity_ = v.raw == kInvalid || v.raw == kDoubtful ? v.raw : kValid;
        Changed();
    }
    QString GetValueType() const {
        if (radix_ == 0) return QStringLiteral("Octal");
        if (radix_ == 1) return QStringLiteral("Decimal");
        return QStringLiteral("Hexadecimal");
    }
    void SetValueType(QString v) {
        // The match is exact, including case, and any other text selects hexadecimal.
        radix_ = v == u"Octal" ? 0 : (v == u"Decimal" ? 1 : 2);
        SetModifiedFlag();
    }

    bool HasAppearance() const override { return IsOperatorInstance(); }

    void OnDraw(QPainter& painter, const tv::Rect& bounds) override {
        if (!IsOperatorInstance()) return;
        // One doubtful or invalid mark is enough for the inactive colour. Doubtful keeps the
        // number on the panel, while invalid also replaces the text.
        const bool valid = activity_ == kValid && input_ == kValid;
        // The replacement stays until the next value is formatted, also when the indicator turns valid before that.
        if (activity_ == kInvalid || input_ == kInvalid) shown_ = kNoValueText;
        PaintDigitalFace(painter, bounds,
                         {.background = background_,
                          .text = valid ? textColor_ : inactiveColor_,
                          .points = static_cast<double>(textSize_),
                          .style = FontStyleFromName(textStyle_),
                          .shown = shown_});
    }

private:
    // The values run 1, 2, 3, in the order in which OnCreate adds the pins. An arrival is told
    // apart by these numbers, so inserting a pin in between would shift the double input.
    enum Pin { kFloatInput = 1, kManager, kDoubleInput };

    void OnCreate() override {
        SetQueOnRun(3);
        SetNumberedCaption(QStringLiteral("Цифровой индикатор"));
        ApplyStandardSize(115, 45, 100, 40, true);
        using jov::PinType;
        AddPin(jov::Input(kFloatInput, PinType::IN_SIGNAL, "Число", "Данные для отображения")
                   .At(1.0f / 3)
                   .Kind(jov::kind::kFloat)
                   .Flags(false, false));
        AddPropertyManagerPin();
        AddPin(jov::Input(kDoubleInput, PinType::IN_DOUBLE, "Число", "Данные для отображения")
                   .At(2.0f / 3)
                   .Kind(jov::kind::kDouble)
                   .Flags(false, false));
        // Both marks are initialised to 0, which is kInvalid. Without these two lines a new
        // indicator would be drawn as "* * *" in the inactive colour even after a number was
        // formatted.
        activity_ = kValid;
        input_ = kValid;
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        // The older of the two versions decides which groups are exchanged. At 0x10000 only the
        // first group is, at 0x10002 the second as well, and the number base needs at least
        // 0x10003; fields of a skipped group keep their present values.
        const std::uint32_t version = std::min(LoadedVersion(), DefaultVersion());
        if (version >= 0x10000) {
            // The defaults are COLORREFs: 0x007F7F is red 7F, green 7F and blue 0.
            ExchangeColor(px, QStringLiteral("Цвет Фона"), background_, 0x007F7F);
            ExchangeColor(px, QStringLiteral("Цвет текста"), textColor_, 0);
            px.Exchange(QStringLiteral("Точность"), digits_, 1);
        }
        if (version > 0x10000) {
            px.Exchange(QStringLiteral("Размер цифр"), textSize_, 14);
            px.Exchange(QStringLiteral("Стиль текста"), textStyle_, QStringLiteral("FontStyleBoldItalic"));
            px.Exchange(QStringLiteral("Активность"), activity_, kValid);
            ExchangeColor(px, QStringLiteral("Цвет текста в неактивном состоянии"), inactiveColor_, 0xC0C0C0);
        }
        if (version > 0x10002) px.Exchange(QStringLiteral("Тип отображаемого значения"), radix_, 1);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void RefreshData(const tv::Arrival& in) override {
        CJovBasicOle::RefreshData(in);
        if (in.pin != kFloatInput) return;
        // These three kinds alone change the mark; with another kind the previous one stays.
        if (in.kind == jov::kind::kFloat) input_ = kValid;
        if (in.kind == jov::kind::kFloat7) input_ = kDoubtful;
        if (in.kind == jov::kind::kFloat8) input_ = kInvalid;
        // The number is stored even when it is marked invalid, so IndValue returns it while the
        // panel shows "* * *".
        value_ = in.AsFloat();
        Format();
    }

    void RefreshData5(const tv::DoubleArrival& in) override {
        if (in.pin != kDoubleInput) return;
        // The double input's mark goes to activity_ and not to input_. It is therefore the state
        // that Enable reads and that is saved, and a valid double also switches on an indicator
        // that was switched off.
        if (in.kind == jov::kind::kDouble) SetActivityByKind(kValid);
        if (in.kind == kDoubtfulDouble) SetActivityByKind(kDoubtful);
        if (in.kind == kInvalidDouble) SetActivityByKind(kInvalid);
        value_ = in.value;
        Format();
    }

    void RefreshDataU(const tv::TypedArrival& in) override {
        CJovBasicOle::RefreshDataU(in);
        // Typed values are accepted on both pins, and an arrival without a value is dropped.
        if ((in.pin != kFloatInput && in.pin != kDoubleInput) || in.value == nullptr) return;
        // A kind that TypedNumber does not read keeps the last number. Typed values carry no mark
        // here, so input_ and activity_ stay unchanged.
        if (auto v = TypedNumber(*in.value)) value_ = *v;
        Format();
    }

    // The number a typed value carries, if this indicator reads its kind.
    static std::optional<double> TypedNumber(const tv::TypedValue& v) {
        switch (v.kind) {
            case jov::kind::kInteger:
            case kTypedInteger:
                // Integers beyond 2^53 in size can lose their last digits in the double.
                return static_cast<double>(v.Int64());
            case jov::kind::kFloat:
            case jov::kind::kElementRecord:
                // The float is taken from the payload if it is there; otherwise the low 32 bits of
                // the value field are its bit pattern, so 0x3F800000 gives 1.0.
                if (const float* f = std::get_if<float>(&v.payload)) return *f;
                return std::bit_cast<float>(static_cast<std::uint32_t>(v.value));
            case jov::kind::kDouble:
            case kTypedDouble:
                return v.Double();
            case jov::kind::kStructure: {
                // A structure too short for its float, or none at all, is ignored.
                const tv::Block* block = std::get_if<tv::Block>(&v.payload);
                // The size test must come before the reads at bytes 0, 4 and 16.
                if (block == nullptr || block->Size() < kStructureFloatOffset + sizeof(float)) return std::nullopt;
                const std::int32_t type = block->ReadInt32(0);
                if (std::find(std::begin(kStructureTypes), std::end(kStructureTypes), type) ==
                        std::end(kStructureTypes) ||
                    block->ReadInt32(4) != kStructureSignature)
                    return std::nullopt;
                return block->ReadFloat(kStructureFloatOffset);
            }
            default:
                return std::nullopt;
        }
    }

    void SetActivityByKind(std::int16_t activity) {
        activity_ = activity;
        Changed();
    }

    void Format() {
        // The base is clamped so that a loaded number outside 0 to 2 cannot make an invalid Radix;
        // DigitalText limits the digit count itself.
        shown_ = DigitalText(value_, static_cast<Radix>(std::clamp(radix_, 0, 2)), digits_);
        if (IsOperatorInstance()) Invalidate();
    }

    // For settings that affect only the look: the text stays the same, so a repaint is enough and
    // Format is not called.
    void Changed() {
        Invalidate();
        SetModifiedFlag();
    }

    void SetColor(QRgb& target, std::int32_t colorRef) {
        target = ArgbFromColorRef(static_cast<std::uint32_t>(colorRef));
        Changed();
    }

    // The colour goes through the exchange as a COLORREF and is converted back afterwards. When
    // the exchange leaves ref alone, the conversion back restores the same red, green and blue.
    static void ExchangeColor(tv::PropExchange& px, const QString& name, QRgb& color, std::int32_t defaultRef) {
        auto ref = static_cast<std::int32_t>(ColorRefFromArgb(color));
        px.Exchange(name, ref, defaultRef);
        color = ArgbFromColorRef(static_cast<std::uint32_t>(ref));
    }

    QRgb background_ = 0;
    QRgb textColor_ = 0;
    std::int32_t digits_ = 0;
    // Held as a double so that numbers from the double input keep their precision until they are
    // formatted.
    double value_ = 0.0;
    // OnDraw may overwrite this with the "* * *" text, and only the next Format brings the number
    // back.
    QString shown_ = kNoValueText;
    std::int32_t textSize_ = 0;
    QString textStyle_;
    std::int16_t activity_ = 0;
    // Not exchanged with the saved properties: it describes the last float that arrived, not a
    // setting.
    std::int16_t input_ = 0;
    QRgb inactiveColor_ = 0;
    // 0 octal, 1 decimal, 2 hexadecimal, the same numbers as Radix.
    std::int32_t radix_ = 0;
};

JOV_COMPONENT(CJovTableCtrl, {.progId = "JOV.TableCtrl.1",
                              .name = "Цифровой индикатор",
                              .group = jov::Group::Indicator,
                              .icon = "123",
                              .inOperate = true,
                              .help = "Показывает число в цифровом виде"})
