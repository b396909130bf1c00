// Selector 2: a value picked with a pointer on the suite's line selector, a straight scale with marks. The selector
// mirrors its settings into the scale and sends what the operator picks; the scale takes input only while running.
#include "base/component.h"
#include "components/controls/common/hosted_selector.h"

namespace {

using namespace jov::controls;

constexpr const char* kLineClassId = "{001CEE2A-E7A9-4CB0-AE16-74793C31ACC0}";
// The line selector's dispatch ids.
enum Line : tv::DispId {
    // The ids run on from 1, so kValueId is 3 and kDots is 9. They address the hosted scale and
    // are not the selector's own numbers in Describe, where Value is 1 and Min is 3.
    kStatus = 1,
    kFix,
    kValueId,
    kMin,
    kMax,
    kScaleKind,
    kMarks,
    kMinor,
    kDots,
    // The explicit 11 leaves 10 out, and the names after it count on from there up to kColor at
    // 15. A name inserted in the middle would shift every id below it up to the next explicit
    // value.
    kFontSize = 11,
    kFontName,
    kUnit,
    kBack,
    kColor
};

}  // namespace

// The fields here are the master copy and the hosted scale is a mirror of it. A property put
// writes the field and pushes it to the scale under its Line id; OnCreate pushes the whole set
// once the scale exists. In the other direction a pick arrives in OnPicked, which keeps the value
// and sends it without pushing it back. Loading fills the fields directly, and SetRunMode opens
// the scale to input for the time of the run.
class CJovLineSelectorCtrl final : public CHostedSelector {
public:
    static void Describe(tv::Members<CJovLineSelectorCtrl>& m) {
        using C = CJovLineSelectorCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Value", "Текущее значение; запись посылает его на выход", &C::GetValue, &C::SetValue);
        m.Property(2, "Status", "Активность селектора", &C::GetStatus, &C::SetStatus);
        m.Property(3, "Min", "Минимальное значение", &C::GetMin, &C::SetMin);
        m.Property(4, "Max", "Максимальное значение", &C::GetMax, &C::SetMax);
        m.Property(5, "Fix", "Фиксация указателя на основных делениях", &C::GetFix, &C::SetFix);
        m.Property(6, "FontName", "Шрифт надписей шкалы", &C::GetFontName, &C::SetFontName);
        m.Property(7, "FontSize", "Размер шрифта надписей шкалы", &C::GetFontSize, &C::SetFontSize);
        m.Property(8, "Mark", "Количество основных делений шкалы", &C::GetMark, &C::SetMark);
        m.Property(9, "Line", "Количество промежуточных делений между основными", &C::GetLine, &C::SetLine);
        m.Property(10, "Point", "Малые метки точками", &C::GetPoint, &C::SetPoint);
        m.Property(11, "Unit", "Единица измерения", &C::GetUnit, &C::SetUnit);
        m.Property(12, "FonColor", "Цвет фона", &C::GetFonColor, &C::SetFonColor);
        m.Property(13, "Color", "Цвет шкалы", &C::GetColor, &C::SetColor);
    }

    // A put is held within the limits, pushed and sent.
    float GetValue() const { return value_; }
    void SetValue(float v) {
        // An empty result from WithinBounds means that there is no value to take: value_ stays,
        // nothing is pushed or sent, but the modified flag below is still set.
        if (const auto held = WithinBounds(v, min_, max_)) {
            value_ = *held;
            Push(kValueId, static_cast<double>(value_));
            SendPicked(value_);
        }
        SetModifiedFlag();
    }
    // The raw number of the flag is kept, not reduced to 0 or 1. A put of raw -1 is stored as -1,
    // pushed as -1 and read back as -1 after the cast to 16 bits.
    tv::VBool GetStatus() const { return tv::VBool::FromRaw(static_cast<std::int16_t>(status_)); }
    void SetStatus(tv::VBool v) { Put(status_, std::int32_t{v.raw}, kStatus); }
    float GetMin() const { return min_; }
    // A limit is stored and pushed by itself. value_ is not compared with it here; the limits come
    // into play at the next SetValue.
    void SetMin(float v) { Put(min_, v, kMin); }
    float GetMax() const { return max_; }
    void SetMax(float v) { Put(max_, v, kMax); }
    tv::VBool GetFix() const { return tv::VBool::FromRaw(static_cast<std::int16_t>(fix_)); }
    void SetFix(tv::VBool v) { Put(fix_, std::int32_t{v.raw}, kFix); }
    QString GetFontName() const { return fontName_; }
    // The string is moved twice, into v by the caller or the move here and then into the field
    // inside Put, which pushes the field and not the emptied argument.
    void SetFontName(QString v) { Put(fontName_, std::move(v), kFontName); }
    std::int32_t GetFontSize() const { return fontSize_; }
    void SetFontSize(std::int32_t v) { Put(fontSize_, v, kFontSize); }
    std::int32_t GetMark() const { return marks_; }
    void SetMark(std::int32_t v) { Put(marks_, v, kMarks); }
    std::int32_t GetLine() const { return minor_; }
    void SetLine(std::int32_t v) { Put(minor_, v, kMinor); }
    tv::VBool GetPoint() const { return tv::VBool::FromRaw(static_cast<std::int16_t>(dots_)); }
    void SetPoint(tv::VBool v) { Put(dots_, std::int32_t{v.raw}, kDots); }
    QString GetUnit() const { return unit_; }
    void SetUnit(QString v) { Put(unit_, std::move(v), kUnit); }
    std::int32_t GetFonColor() const { return fonColor_; }
    void SetFonColor(std::int32_t v) { Put(fonColor_, v, kBack); }
    std::int32_t GetColor() const { return color_; }
    void SetColor(std::int32_t v) { Put(color_, v, kColor); }

private:
    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Селектор №2"));
        ApplyStandardSize(115, 45, 110, 110, true);
        AddValuePins("Выходное значение селектора");
        // The scale has to be created before the pushes that follow, as they are what fills it
        // with the settings.
        CreateHostedAsInner(kLineClassId);
        Push(kStatus, status_);
        Push(kFix, fix_);
        // The limits go ahead of the value, so that the scale already has the range when the value
        // reaches it. Floats are widened to double here in the same way as in Put.
        Push(kMax, static_cast<double>(max_));
        Push(kMin, static_cast<double>(min_));
        Push(kValueId, static_cast<double>(value_));
        // The kind of scale has no property: it changes through DoPropExchange alone, and this is
        // the one place that passes it to the scale.
        Push(kScaleKind, scaleKind_);
        Push(kMarks, marks_);
        Push(kMinor, minor_);
        Push(kDots, dots_);
        Push(kUnit, unit_);
        Push(kBack, fonColor_);
        Push(kColor, color_);
        Push(kFontName, fontName_);
        Push(kFontSize, fontSize_);
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        // Both versions must reach 0x10000, otherwise the block is skipped and the fields keep
        // what they hold, which on a new selector is the member initialisers.
        if (LoadedVersion() >= 0x10000 && DefaultVersion() >= 0x10000) {
            // Each value goes under its text name, so a changed name would no longer match what
            // was stored under the old one. The defaults repeat the member initialisers and should
            // be changed together with them.
            px.Exchange(QStringLiteral("Состояние"), status_, 1);
            px.Exchange(QStringLiteral("Фиксация"), fix_, 0);
            px.Exchange(QStringLiteral("Текущее значение"), value_, 1.0f);
            px.Exchange(QStringLiteral("Максимальное значение"), max_, 9.0f);
            px.Exchange(QStringLiteral("Минимальное значение"), min_, 0.0f);
            px.Exchange(QStringLiteral("Вид шкалы"), scaleKind_, 1);
            px.Exchange(QStringLiteral("Количество основных делений шкалы"), marks_, 10);
            px.Exchange(QStringLiteral("Количество промежуточных делений между основными"), minor_, 5);
            px.Exchange(QStringLiteral("Единица измерения"), unit_, QStringLiteral("c"));
            px.Exchange(QStringLiteral("Цвет фона"), fonColor_, kButtonFace);
            px.Exchange(QStringLiteral("Цвет"), color_, 0xCCCCCC);
            px.Exchange(QStringLiteral("Шрифт"), fontName_, QStringLiteral("Arial"));
            px.Exchange(QStringLiteral("Размер шрифта"), fontSize_, 14);
            px.Exchange(QStringLiteral("Малые метки"), dots_, 0);
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        // The run alone decides whether the scale takes input; status_ is not consulted here but
        // goes to the scale as a setting of its own, kStatus.
        EnableHosted(run);
    }

    void OnPicked(const tv::Variant& picked) override {
        // A pick that does not convert to float is dropped, with value_ unchanged and nothing
        // sent. A good one is taken as the scale gives it, without WithinBounds.
        if (const auto v = picked.ToFloat()) {
            value_ = *v;
            SendPicked(value_);
        }
    }

    // T comes from the field and V from the argument, so one template serves numbers and strings,
    // and an rvalue is moved in.
    template <class T, class V>
    void Put(T& field, V&& v, tv::DispId id) {
        field = std::forward<V>(v);
        // A float setting goes to the scale as double, all others in the type of their field.
        // SetMax(9.0f) stores 9 in max_ and pushes the double 9.0 under kMax.
        if constexpr (std::is_same_v<T, float>)
            Push(id, static_cast<double>(field));
        else
            Push(id, field);
        SetModifiedFlag();
    }

    // status_, fix_ and dots_ are flags held as 32-bit numbers, so that the raw value survives
    // being put, pushed and stored.
    std::int32_t status_ = 1, fix_ = 0, marks_ = 10, minor_ = 5, dots_ = 0, scaleKind_ = 1, fontSize_ = 14;
    std::int32_t fonColor_ = kButtonFace, color_ = 0xCCCCCC;
    float value_ = 1, max_ = 9, min_ = 0;
    QString unit_ = QStringLiteral("c"), fontName_ = QStringLiteral("Arial");
};

JOV_COMPONENT(CJovLineSelectorCtrl, {.progId = "JOV.LineSelector.1",
                                     .name = "Селектор №2",
                                     .group = jov::Group::Control,
                                     .icon = "⊢",
                                     .inOperate = true,
                                     .help = "Значение, выбранное оператором указателем на линейной шкале"})
