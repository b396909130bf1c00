// Needle gauge: one number on a round dial with a bezel, a scale with colour zones and a multiplier legend, a needle
// and a glass highlight. A new value only marks the gauge for painting; the next paint moves the needle.
#include "base/component.h"
#include "components/indicators/JovGauge/gauge.h"
#include "components/indicators/common/look.h"
#include "platform/files/numbers.h"

#include <QPainter>

#include <array>
#include <cmath>
#include <utility>

namespace {

using namespace jov::indicators;
using jov::indicators::gauge::Gauge;

// A choice property's texts and the numbers they stand for.
template <std::size_t N>
using Names = std::array<std::pair<const char*, int>, N>;

// The texts are what the properties take and return, and they are matched exactly, so changing a
// letter here changes which values callers can set. The numbers are what the gauge works with.
constexpr Names<2> kStyles{{{"Объемный", 1}, {"Плоский", 0}}};
constexpr Names<2> kDigitsPositions{{{"Числа над рисками", 1}, {"Числа под рисками", 0}}};
// Types 1 to 3 draw the zones apart from the ticks, 4 and 5 on the ticks themselves; the property
// hands over the number and the gauge does the drawing.
constexpr Names<6> kZoneTypes{{{"Отсутствует", 0},
                               {"Отдельно градиентная", 1},
                               {"Отдельно четкие границы", 2},
                               {"Отдельно только красная", 3},
                               {"На рисках", 4},
                               {"На рисках только красная", 5}}};
constexpr Names<7> kNeedleStyles{
    {{"Стиль_1", 0}, {"Стиль_2", 1}, {"Стиль_3", 2}, {"Стиль_4", 3}, {"Стиль_5", 4}, {"Стиль_6", 5}, {"Стиль_7", 6}}};
// Here the numbers come from the shared font style constants, so GetFontStyle can name a style
// only if it is one of these six; other combinations of bits have no text.
constexpr Names<6> kFontStyles{{{"FontStyleRegular", font_style::kRegular},
                                {"FontStyleBold", font_style::kBold},
                                {"FontStyleItalic", font_style::kItalic},
                                {"FontStyleBoldItalic", font_style::kBoldItalic},
                                {"FontStyleUnderline", font_style::kUnderline},
                                {"FontStyleStrikeout", font_style::kStrikeout}}};

// The number of an exactly matching text; none for any other.
template <std::size_t N>
std::optional<int> NumberOf(const Names<N>& names, const QString& text) {
    // A linear search in table order, so the first match would win if a text were listed twice.
    for (const auto& [name, number] : names)
        if (text == QString::fromUtf8(name)) return number;
    return std::nullopt;
}
// The reverse of NumberOf. A number that is not in the table gives an empty text, so a getter
// returns nothing readable rather than a wrong name.
template <std::size_t N>
QString NameOf(const Names<N>& names, int number) {
    for (const auto& [name, n] : names)
        if (n == number) return QString::fromUtf8(name);
    return {};
}

}  // namespace

// The control keeps hardly any state of its own: the settings live in the bezel, dial and needle
// of gauge_. A setter reaches them through one of the Put helpers, which store the value in the
// element and then call Changed. Colours are COLORREF numbers outside and ARGB inside.
class CJovGaugeCtrl final : public CJovBasicOle {
public:
    // The names are more than labels: the settings are saved under them, so a renamed property
    // would no longer find its value in an existing project file. That holds for the odd spellings
    // as well.
    static void Describe(tv::Members<CJovGaugeCtrl>& m) {
        using C = CJovGaugeCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "CurrentValue", "Показание", &C::GetCurrentValue, &C::SetCurrentValue);
        m.Property(2, "Style", "Вид: Объемный или Плоский", &C::GetStyle, &C::SetStyle);
        m.Property(3, "DrawBorder", "Рисовать кайму", &C::GetDrawBorder, &C::SetDrawBorder);
        m.Property(4, "BorderColor", "Цвет каймы", &C::GetBorderColor, &C::SetBorderColor);
        m.Property(5, "GaugeColor", "Цвет корпуса", &C::GetGaugeColor, &C::SetGaugeColor);
        m.Property(6, "DialBackColor", "Цвет циферблата", &C::GetDialBackColor, &C::SetDialBackColor);
        m.Property(7, "DigitsColor", "Цвет чисел", &C::GetDigitsColor, &C::SetDigitsColor);
        m.Property(8, "BigLinesColor", "Цвет больших рисок", &C::GetBigLinesColor, &C::SetBigLinesColor);
        m.Property(9, "LittleLinesColor", "Цвет малых рисок", &C::GetLittleLinesColor, &C::SetLittleLinesColor);
        m.Property(10, "NeedleColor", "Цвет стрелки", &C::GetNeedleColor, &C::SetNeedleColor);
        m.Property(11, "UnderlineColor", "Цвет подчёркивания шкалы", &C::GetUnderlineColor, &C::SetUnderlineColor);
        m.Property(12, "UnderlineVisible", "Подчёркивать шкалу", &C::GetUnderlineVisible, &C::SetUnderlineVisible);
        m.Property(13, "DigitsVisible", "Показывать числа", &C::GetDigitsVisible, &C::SetDigitsVisible);
        m.Property(14, "BigLinesLength", "Длина больших рисок", &C::GetBigLinesLength, &C::SetBigLinesLength);
        m.Property(15, "LittleLinesLength", "Длина малых рисок", &C::GetLittleLinesLength, &C::SetLittleLinesLength);
        m.Property(16, "BiglinesWidth", "Толщина больших рисок", &C::GetBiglinesWidth, &C::SetBiglinesWidth);
        m.Property(17, "LittleLinesWidth", "Толщина малых рисок", &C::GetLittleLinesWidth, &C::SetLittleLinesWidth);
        m.Property(18, "UnderlineWidth", "Толщина подчёркивания", &C::GetUnderlineWidth, &C::SetUnderlineWidth);
        m.Property(19, "NeedleLength", "Длина стрелки", &C::GetNeedleLength, &C::SetNeedleLength);
        m.Property(20, "NeedleWidth", "Делитель ширины стрелки у оси", &C::GetNeedleWidth, &C::SetNeedleWidth);
        m.Property(21, "NeedleArrowWidth", "Полуширина острия стрелки", &C::GetNeedleArrowWidth,
                   &C::SetNeedleArrowWidth);
        m.Property(22, "AngleFrom", "Угол начала шкалы, градусы", &C::GetAngleFrom, &C::SetAngleFrom);
        m.Property(23, "AngleTo", "Угол конца шкалы, градусы", &C::GetAngleTo, &C::SetAngleTo);
        m.Property(24, "ValueFrom", "Начало шкалы", &C::GetValueFrom, &C::SetValueFrom);
        m.Property(25, "ValueTo", "Конец шкалы", &C::GetValueTo, &C::SetValueTo);
        m.Property(26, "Multiplexor", "Множитель шкалы", &C::GetMultiplexor, &C::SetMultiplexor);
        m.Property(27, "FontStyle", "Начертание чисел", &C::GetFontStyle, &C::SetFontStyle);
        m.Property(28, "FontSize", "Размер чисел в пунктах", &C::GetFontSize, &C::SetFontSize);
        m.Property(29, "WidthZoneLine", "Толщина линии зон", &C::GetWidthZoneLine, &C::SetWidthZoneLine);
        m.Property(30, "RedZonePercent", "Красная зона, % шкалы", &C::GetRedZonePercent, &C::SetRedZonePercent);
        m.Property(31, "YellowZonePercent", "Жёлтая зона, % шкалы", &C::GetYellowZonePercent, &C::SetYellowZonePercent);
        m.Property(32, "GreenZonePercent", "Зелёная зона, % шкалы", &C::GetGreenZonePercent, &C::SetGreenZonePercent);
        m.Property(33, "GradientZoneColorTone", "Тон градиентной зоны", &C::GetGradientZoneColorTone,
                   &C::SetGradientZoneColorTone);
        m.Property(34, "DigitsPos", "Положение чисел относительно рисок", &C::GetDigitsPos, &C::SetDigitsPos);
        m.Property(35, "LLVS", "Число малых делений в большом", &C::GetLLVS, &C::SetLLVS);
        m.Property(36, "ZoneDialType", "Вид зон шкалы", &C::GetZoneDialType, &C::SetZoneDialType);
        m.Property(37, "NeedleStyle", "Вид стрелки: Стиль_1 ... Стиль_7", &C::GetNeedleStyle, &C::SetNeedleStyle);
    }

    float GetCurrentValue() const { return gauge_.value; }
    void SetCurrentValue(float v) {
        // Taken without the tolerance test and the running test that RefreshData applies, and
        // marked as a modification, which an arriving reading is not.
        gauge_.value = v;
        Changed();
    }
    QString GetStyle() const { return NameOf(kStyles, gauge_.Style()); }
    void SetStyle(QString v) {
        // The style is set on the gauge as a whole, not on one element, so this goes past the Put
        // helpers. An unknown text leaves the style alone but still repaints.
        if (auto style = NumberOf(kStyles, v)) gauge_.SetStyle(*style);
        Changed();
    }
    tv::VBool GetDrawBorder() const { return tv::VBool(gauge_.bezel->flag); }
    // Any nonzero raw value counts as true. The comparison also yields the bool that Put needs to
    // match the type of the field.
    void SetDrawBorder(tv::VBool v) { Put(*gauge_.bezel, gauge_.bezel->flag, v.raw != 0); }
    std::int32_t GetBorderColor() const { return Ref(gauge_.bezel->lineColor); }
    // The bezel has two colours: lineColor is the border here, fillColor the gauge's body below.
    void SetBorderColor(std::int32_t v) { PutColor(*gauge_.bezel, gauge_.bezel->lineColor, v); }
    std::int32_t GetGaugeColor() const { return Ref(gauge_.bezel->fillColor); }
    void SetGaugeColor(std::int32_t v) { PutColor(*gauge_.bezel, gauge_.bezel->fillColor, v); }
    std::int32_t GetDialBackColor() const { return Ref(Dial().fillColor); }
    // fillColor exists on the bezel and on the dial; this one is the dial's, GaugeColor sets the
    // bezel's.
    void SetDialBackColor(std::int32_t v) { PutColor(Dial(), Dial().fillColor, v); }
    std::int32_t GetDigitsColor() const { return Ref(Dial().digitColor); }
    void SetDigitsColor(std::int32_t v) { PutColor(Dial(), Dial().digitColor, v); }
    std::int32_t GetBigLinesColor() const { return Ref(Dial().bigTickColor); }
    void SetBigLinesColor(std::int32_t v) { PutColor(Dial(), Dial().bigTickColor, v); }
    std::int32_t GetLittleLinesColor() const { return Ref(Dial().littleTickColor); }
    void SetLittleLinesColor(std::int32_t v) { PutColor(Dial(), Dial().littleTickColor, v); }
    std::int32_t GetNeedleColor() const { return Ref(Needle().needleColor); }
    void SetNeedleColor(std::int32_t v) { PutColor(Needle(), Needle().needleColor, v); }
    std::int32_t GetUnderlineColor() const { return Ref(Dial().underlineColor); }
    void SetUnderlineColor(std::int32_t v) { PutColor(Dial(), Dial().underlineColor, v); }
    tv::VBool GetUnderlineVisible() const { return tv::VBool(Dial().underlineVisible); }
    void SetUnderlineVisible(tv::VBool v) { Put(Dial(), Dial().underlineVisible, v.raw != 0); }
    tv::VBool GetDigitsVisible() const { return tv::VBool(Dial().digitsVisible); }
    void SetDigitsVisible(tv::VBool v) { Put(Dial(), Dial().digitsVisible, v.raw != 0); }
    std::int32_t GetBigLinesLength() const { return Dial().bigTickLength; }
    void SetBigLinesLength(std::int32_t v) { Put(Dial(), Dial().bigTickLength, v); }
    std::int32_t GetLittleLinesLength() const { return Dial().littleTickLength; }
    void SetLittleLinesLength(std::int32_t v) { Put(Dial(), Dial().littleTickLength, v); }
    std::int32_t GetBiglinesWidth() const { return Dial().bigTickWidth; }
    void SetBiglinesWidth(std::int32_t v) { Put(Dial(), Dial().bigTickWidth, v); }
    std::int32_t GetLittleLinesWidth() const { return Dial().littleTickWidth; }
    void SetLittleLinesWidth(std::int32_t v) { Put(Dial(), Dial().littleTickWidth, v); }
    std::int32_t GetUnderlineWidth() const { return Dial().underlineWidth; }
    void SetUnderlineWidth(std::int32_t v) { Put(Dial(), Dial().underlineWidth, v); }
    std::int32_t GetNeedleLength() const { return Needle().length; }
    void SetNeedleLength(std::int32_t v) { Put(Needle(), Needle().length, v); }
    QString GetNeedleWidth() const { return QString::number(Needle().widthDivisor); }
    // The property is a text but the field an integer, so a text with more in it than a number
    // does not read back as it was written.
    void SetNeedleWidth(QString v) { Put(Needle(), Needle().widthDivisor, tv::LeadingInteger(v)); }
    std::int32_t GetNeedleArrowWidth() const { return Needle().arrowWidth; }
    void SetNeedleArrowWidth(std::int32_t v) { Put(Needle(), Needle().arrowWidth, v); }
    std::int32_t GetAngleFrom() const { return Dial().angleFrom; }
    // The zone sizes are kept in degrees, so moving either end of the scale leaves the zones'
    // angles alone and changes the percentages that their getters return.
    void SetAngleFrom(std::int32_t v) { Put(Dial(), Dial().angleFrom, v); }
    std::int32_t GetAngleTo() const { return Dial().angleTo; }
    void SetAngleTo(std::int32_t v) { Put(Dial(), Dial().angleTo, v); }
    float GetValueFrom() const { return Dial().valueFrom; }
    // The scale's ends are floats and go through PutFloat, which compares bits; the integer
    // settings use Put.
    void SetValueFrom(float v) { PutFloat(Dial().valueFrom, v); }
    float GetValueTo() const { return Dial().valueTo; }
    void SetValueTo(float v) { PutFloat(Dial().valueTo, v); }
    std::int32_t GetMultiplexor() const { return Dial().multiplier; }
    void SetMultiplexor(std::int32_t v) { Put(Dial(), Dial().multiplier, v); }
    QString GetFontStyle() const { return NameOf(kFontStyles, Dial().fontStyle); }
    // The table gives the number to store, so only the listed styles can be set this way; another
    // text keeps the current one.
    void SetFontStyle(QString v) { PutChoice(kFontStyles, v, Dial(), Dial().fontStyle); }
    std::int32_t GetFontSize() const { return Dial().fontSize; }
    void SetFontSize(std::int32_t v) { Put(Dial(), Dial().fontSize, v); }
    std::int32_t GetWidthZoneLine() const { return Dial().zoneLineWidth; }
    void SetWidthZoneLine(std::int32_t v) { Put(Dial(), Dial().zoneLineWidth, v); }
    float GetRedZonePercent() const { return Percent(Dial().redZone); }
    // The percentage is turned into degrees with the angles in force now. Whoever sets both should
    // set AngleFrom and AngleTo first, because a later change of the angles does not recompute the
    // zones.
    void SetRedZonePercent(float v) { PutFloat(Dial().redZone, Degrees(v)); }
    float GetYellowZonePercent() const { return Percent(Dial().yellowZone); }
    void SetYellowZonePercent(float v) { PutFloat(Dial().yellowZone, Degrees(v)); }
    float GetGreenZonePercent() const { return Percent(Dial().greenZone); }
    void SetGreenZonePercent(float v) { PutFloat(Dial().greenZone, Degrees(v)); }
    std::int32_t GetGradientZoneColorTone() const { return Ref(Dial().zoneTone); }
    void SetGradientZoneColorTone(std::int32_t v) { PutColor(Dial(), Dial().zoneTone, v); }
    QString GetDigitsPos() const { return NameOf(kDigitsPositions, Dial().digitsPosition); }
    void SetDigitsPos(QString v) { PutChoice(kDigitsPositions, v, Dial(), Dial().digitsPosition); }
    QString GetLLVS() const { return QString::number(Dial().littlePerBig); }
    // Text outside and integer inside, as with NeedleWidth; the getter formats the stored number
    // and not the text that was passed in.
    void SetLLVS(QString v) { Put(Dial(), Dial().littlePerBig, tv::LeadingInteger(v)); }
    QString GetZoneDialType() const { return NameOf(kZoneTypes, Dial().zoneType); }
    void SetZoneDialType(QString v) { PutChoice(kZoneTypes, v, Dial(), Dial().zoneType); }
    QString GetNeedleStyle() const { return NameOf(kNeedleStyles, Needle().needleStyle); }
    void SetNeedleStyle(QString v) { PutChoice(kNeedleStyles, v, Needle(), Needle().needleStyle); }

    bool HasAppearance() const override { return IsOperatorInstance(); }

    void OnDraw(QPainter& painter, const tv::Rect& bounds) override {
        if (!IsOperatorInstance()) return;
        // background_ is empty before the first paint, so the colour is handed over then, and
        // afterwards only when the base's colour has changed.
        if (!background_ || *background_ != BaseBackColor()) {
            background_ = BaseBackColor();
            // The comparison is made on the COLORREF as the base gives it; the gauge receives the
            // converted ARGB.
            gauge_.SetBackground(ArgbFromColorRef(*background_));
        }
        // While running the layout stays as it was, until the next paint after a stop; a gauge first seen while
        // running is laid out once.
        if (!RunFlag() || !gauge_.HasLayout()) gauge_.Layout(0, 0, bounds.Width(), bounds.Height());
        // Comes after the background and the layout, since the gauge draws with both.
        gauge_.Draw(painter);
    }

private:
    enum Pin { kInput = 1 };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Стрелочный индикатор №2"));
        ApplyStandardSize(115, 45, 260, 260, true);
        using jov::PinType;
        AddPin(jov::Input(kInput, PinType::IN_SIGNAL, "Число (Yn)", "Входное значение")
                   .At(1.0f, 0.5f)
                   .Kind(jov::kind::kFloat)
                   .Flags(true, false));
        AddPropertyManagerPin();
    }

    // The gauge's settings reach the project file by their dispatch names; only the base's are exchanged here.
    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void RefreshData(const tv::Arrival& in) override {
        // Arrivals while the control is stopped do not touch the reading, but the base class still
        // gets them below.
        if (in.pin == kInput && RunFlag()) {
            // A value within 5e-5 of the shown one changes nothing; one that is no number fails the test too.
            const float current = gauge_.value, v = in.AsFloat();
            // The comparison is with the last accepted value, so a slow drift is not lost: steps
            // of 0.00002 add up until they pass the tolerance, and then the needle follows.
            if (tv::BeyondTolerance(current, v)) {
                gauge_.value = v;
                // The value is stored in each instance, so CurrentValue can be read anywhere, but
                // only the operator instance has a picture to renew. The modified flag is left
                // alone, as a reading is not an edit.
                if (IsOperatorInstance()) Invalidate();
            }
        }
        CJovBasicOle::RefreshData(in);
    }

    // These accessors dereference the gauge's pointers without a test, so the dial and the needle
    // must exist as long as the control does. The const pair serves the getters.
    gauge::Dial& Dial() { return *gauge_.dial; }
    const gauge::Dial& Dial() const { return *gauge_.dial; }
    gauge::Needle& Needle() { return *gauge_.needle; }
    const gauge::Needle& Needle() const { return *gauge_.needle; }

    // The inverse of the conversion in PutColor; a COLORREF has no place for the alpha of the ARGB
    // value.
    static std::int32_t Ref(QRgb argb) { return static_cast<std::int32_t>(ColorRefFromArgb(argb)); }

    // The element must be the one that holds the field, because the change is made through its
    // Set. Both arguments deduce T, so the value needs exactly the field's type; an int does not
    // pass for a bool. Changed is called even when the value is the same.
    template <class T>
    void Put(gauge::CircleObject& element, T& field, const T& value) {
        element.Set(field, value);
        Changed();
    }
    void PutColor(gauge::CircleObject& element, QRgb& field, std::int32_t colorRef) {
        Put(element, field, ArgbFromColorRef(static_cast<std::uint32_t>(colorRef)));
    }
    // Floats compared by their bits, so that a value that is no number is stored once and not redrawn for ever.
    void PutFloat(float& field, float value) {
        // An ordinary comparison finds NaN unequal to itself, so setting it again would drop the
        // picture each time. By bits, equal NaNs match, while 0.0 and -0.0 count as different.
        if (std::bit_cast<std::uint32_t>(field) != std::bit_cast<std::uint32_t>(value)) {
            field = value;
            // It is the dial's picture that is dropped, whatever the field, so this helper suits
            // only floats that belong to the dial.
            Dial().picture.reset();
        }
        Changed();
    }
    template <std::size_t N>
    void PutChoice(const Names<N>& names, const QString& text, gauge::CircleObject& element, int& field) {
        // Without a match the field and its element are not touched, yet the control still
        // repaints and is marked modified.
        if (auto number = NumberOf(names, text)) element.Set(field, *number);
        Changed();
    }

    // Zone sizes are kept in degrees of the sweep at the time they were set.
    float Sweep() const { return static_cast<float>(static_cast<double>(Dial().angleTo) - Dial().angleFrom); }
    // With a scale from 135 to 405 degrees the sweep is 270, so 20 percent is kept as 54 degrees.
    // If the scale runs backwards, the sweep and the degrees are both negative and Percent gives
    // the same share back.
    float Degrees(float percent) const { return Sweep() / 100 * percent; }
    // Those 54 degrees read as 20 percent, but as 60 once the sweep has been cut to 90. With equal
    // angles there is nothing to divide by and the share reads as 0.
    float Percent(float degrees) const { return Sweep() != 0 ? degrees / Sweep() * 100 : 0.0f; }

    // Each instance records the modification, but only the operator instance, the one that paints,
    // asks for a repaint.
    void Changed() {
        if (IsOperatorInstance()) Invalidate();
        SetModifiedFlag();
    }

    // Holds the current value along with the elements, so the reading and the settings are drawn
    // from one object.
    Gauge gauge_;
    // The background last given to the gauge, as a COLORREF; empty means none has been given yet,
    // which no colour value could express.
    std::optional<std::uint32_t> background_;
};

JOV_COMPONENT(CJovGaugeCtrl, {.progId = "JOV.JovGaugeCtrl.1",
                              .name = "Стрелочный индикатор №2",
                              .group = jov::Group::Indicator,
                              .icon = "◑",
                              .inOperate = true,
                              .help = "Показывает число стрелкой на круглой шкале с цветными зонами"})
