// Selector 1: a value picked on the suite's digit dial between a lower and an upper limit. The dial lives only in the
// operator instance and fills it; the value the operator picks is kept as the pin's last value and sent.
#include "base/component.h"
#include "components/controls/common/hosted_selector.h"

namespace {

using namespace jov::controls;

constexpr const char* kDialClassId = "{AC57B299-749C-4D02-81B3-1A8D1BB9C0E9}";
// The dial's dispatch ids.
enum Dial : tv::DispId {
    // These ids belong to the hosted dial and differ from the selector's own numbers in Describe:
    // the value is 12 here and 5 there.
    kDialText = 5,
    kDialBack = 6,
    kDialMax = 10,
    kDialMin = 11,
    kDialValue = 12,
    kDialDigits = 14,
    kDialDecimals = 15
};
// The colours of an inactive selector.
constexpr std::uint32_t kInactiveBack = 0xD2D2D2, kInactiveText = 0x646464;

}  // namespace

// Every run-time change of the value ends in Take, whether it comes from a put, from Increment or
// from a pick on the dial. Take keeps the value, stores it on the pin, sends it if asked and shows
// it on the dial. The other setters write their field and push it to the dial, while PushAll
// refills the dial after creation and after loading. Status and Activate are two faces of one
// field, status_, which governs the dial's input and colours.
class CJovSelectorCtrl final : public CHostedSelector {
public:
    static void Describe(tv::Members<CJovSelectorCtrl>& m) {
        using C = CJovSelectorCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Min", "Нижний предел", &C::GetMin, &C::SetMin);
        m.Property(2, "Max", "Верхний предел", &C::GetMax, &C::SetMax);
        m.Property(3, "NumCount", "Количество знаков до запятой", &C::GetNumCount, &C::SetNumCount);
        m.Property(4, "NumDivCount", "Количество знаков после запятой", &C::GetNumDivCount, &C::SetNumDivCount);
        m.Property(5, "Value", "Текущее значение", &C::GetValue, &C::SetValue);
        m.Method(6, "Increment", "Прибавить к значению и послать его", &C::Increment);
        m.Property(7, "Color", "Цвет текста", &C::GetColor, &C::SetColor);
        m.Property(8, "FonColor", "Цвет фона", &C::GetFonColor, &C::SetFonColor);
        m.Property(9, "Status", "Активность селектора", &C::GetStatus, &C::SetStatus);
        m.Property(10, "Activate", "Активность селектора", &C::GetActivate, &C::SetActivate);
    }

    float GetMin() const { return min_; }
    void SetMin(float v) {
        min_ = v;
        Push(kDialMin, min_);
        SetModifiedFlag();
        // Raising the lower limit above the value takes the value along. With a value of 1 and
        // limits of 0 and 1000, SetMin(5) makes the value 5, and it is sent too if the project
        // runs. The dial gets the new limit first, so that the value fits when it arrives.
        if (min_ > value_) SetValue(min_);
    }
    float GetMax() const { return max_; }
    void SetMax(float v) {
        max_ = v;
        Push(kDialMax, max_);
        SetModifiedFlag();
        // The mirror case: with a value of 800, SetMax(500) brings the value down to 500.
        if (max_ < value_) SetValue(max_);
    }
    std::int32_t GetNumCount() const { return numCount_; }
    void SetNumCount(std::int32_t v) {
        numCount_ = v;
        PushDigits();
        SetModifiedFlag();
    }
    std::int32_t GetNumDivCount() const { return numDivCount_; }
    void SetNumDivCount(std::int32_t v) {
        numDivCount_ = v;
        // The dial is told the total number of digits, so a change in the decimals alters that
        // total as well and needs both pushes.
        PushDigits();
        Push(kDialDecimals, static_cast<std::int16_t>(numDivCount_));
        SetModifiedFlag();
    }
    // A put is held within the limits: the selector never sends a value beyond them.
    float GetValue() const { return value_; }
    void SetValue(float v) {
        const auto held = WithinBounds(v, min_, max_);
        // With no value to take, the put ends here, and the modified flag is left alone too.
        if (!held) return;
        // A put made outside a run is kept and shown but not sent.
        Take(*held, RunFlag());
        SetModifiedFlag();
    }
    void Increment(float step) {
        // Unlike a put, this asks for sending without looking at the run, and it does not set the
        // modified flag. A negative step counts down, and the sum passes the same limits as a put.
        if (const auto held = WithinBounds(value_ + step, min_, max_)) Take(*held, true);
    }
    std::int32_t GetColor() const { return color_; }
    void SetColor(std::int32_t v) {
        color_ = v;
        Push(kDialText, static_cast<std::uint32_t>(color_));
        SetModifiedFlag();
    }
    std::int32_t GetFonColor() const { return fonColor_; }
    void SetFonColor(std::int32_t v) {
        fonColor_ = v;
        Push(kDialBack, static_cast<std::uint32_t>(fonColor_));
        SetModifiedFlag();
    }
    tv::VBool GetStatus() const { return tv::VBool::FromRaw(static_cast<std::int16_t>(status_)); }
    void SetStatus(tv::VBool v) { ApplyStatus(v.raw); }
    // This reads as a plain 1 or 0, where Status gives the stored number back. After a put of raw
    // -1, Status reads -1 and Activate reads 1.
    tv::VBool GetActivate() const { return tv::VBool::FromRaw(status_ != 0 ? 1 : 0); }
    void SetActivate(tv::VBool v) { ApplyStatus(v.raw); }

private:
    void OnCreate() override {
        SetQueOnRun(1);
        SetNumberedCaption(QStringLiteral("Селектор №1"));
        ApplyStandardSize(115, 45, 100, 40, true);
        AddValuePins("Выходное значение");
        CreateHostedOwnWindow(kDialClassId);
        // The dial starts without the selector's settings, so they are pushed as soon as it has
        // been created.
        PushAll();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        if (LoadedVersion() >= 0x10000 && DefaultVersion() >= 0x10000) {
            // The defaults from here on are the same as the member initialisers, so a change to
            // one calls for the other.
            px.Exchange(QStringLiteral("Состояние"), status_, 1);
            px.Exchange(QStringLiteral("Цвет Фона"), fonColor_, 0);
            px.Exchange(QStringLiteral("Цвет текста"), color_, 0x8000);
            px.Exchange(QStringLiteral("Точность"), numDivCount_, 2);
            px.Exchange(QStringLiteral("Верхний предел"), max_, 1000.0f);
            px.Exchange(QStringLiteral("Нижний предел"), min_, 0.0f);
            px.Exchange(QStringLiteral("Количество знаков до запятой"), numCount_, 5);
            px.Exchange(QStringLiteral("Текущее значение"), value_, 1.0f);
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
        // Loading writes the fields directly, past the setters and their pushes, so the dial is
        // brought up to date in one go.
        PushAll();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        // Input depends on status_ and not on run, so an inactive selector stays closed to the
        // operator when the project starts.
        EnableHosted(status_ != 0);
        if (IsOperatorInstance() && run) SetComponentSize(width_, height_);
    }

    void OnPicked(const tv::Variant& picked) override {
        // The pick is not passed through WithinBounds here; the dial has been given both limits by
        // the pushes. A pick that does not convert to float changes nothing.
        if (const auto v = picked.ToFloat()) Take(*v, true);
    }

    // The value is in value_ and on the pin before it is sent, so whoever reads either of them in
    // response to the sending finds the new number. Increment(1) at a value of 1 stores 2, sends 2
    // and then shows 2 on the dial.
    void Take(float v, bool send) {
        value_ = v;
        StoreFirstPinFloat(CaptionText(), value_);
        if (send) SendPicked(value_);
        Push(kDialValue, value_);
    }

    void ApplyStatus(std::int32_t status) {
        status_ = status;
        // Outside a run the dial's input is left as it is; SetRunMode applies status_ when the run
        // starts.
        if (RunFlag()) EnableHosted(status_ != 0);
        // An inactive selector just lends the dial the grey pair. fonColor_ and color_ are not
        // touched, so the operator's colours come back with the next activation.
        Push(kDialBack, status_ != 0 ? static_cast<std::uint32_t>(fonColor_) : kInactiveBack);
        Push(kDialText, status_ != 0 ? static_cast<std::uint32_t>(color_) : kInactiveText);
        SetModifiedFlag();
    }

    void PushDigits() {
        // The sum is formed in 64 bits, because two large 32-bit counts could overflow, and is
        // then cut to the 16 bits the dial is given. The default 5 and 2 give 7 digits.
        Push(kDialDigits, static_cast<std::int16_t>(static_cast<std::int64_t>(numCount_) + numDivCount_));
    }

    // The value goes last, when the dial already has the decimals, limits and digit count it is to
    // be shown with.
    void PushAll() {
        Push(kDialBack, static_cast<std::uint32_t>(fonColor_));
        Push(kDialText, static_cast<std::uint32_t>(color_));
        Push(kDialDecimals, static_cast<std::int16_t>(numDivCount_));
        Push(kDialMax, max_);
        Push(kDialMin, min_);
        PushDigits();
        Push(kDialValue, value_);
    }

    // Holds the raw number of the last put; any number other than 0 means active.
    std::int32_t status_ = 1;
    std::int32_t fonColor_ = 0;
    std::int32_t color_ = 0x8000;
    std::int32_t numDivCount_ = 2;
    std::int32_t numCount_ = 5;
    float max_ = 1000, min_ = 0, value_ = 1;
};

JOV_COMPONENT(CJovSelectorCtrl, {.progId = "JOV.Selector.1",
                                 .name = "Селектор №1",
                                 .group = jov::Group::Control,
                                 .icon = "0↕9",
                                 .inOperate = true,
                                 .help = "Значение, набранное оператором по разрядам на цифровом барабане"})
