// Selector 3: a value picked on the suite's knob in whole positions between a 16-bit minimum and maximum, scaled by a
// multiplier. The selector keeps the scaled value as its current value and sends it.
#include "base/component.h"
#include "components/controls/common/hosted_selector.h"

#include <algorithm>
#include <limits>

namespace {

using namespace jov::controls;

constexpr const char* kKnobClassId = "{8352EDFE-28C3-4012-90BC-43B0AF7B7E57}";
// The knob's dispatch ids.
enum Knob : tv::DispId { kMin = 1, kMax, kPosition, kUnit, kMultiplier, kBack };

// A setting cut to 16 bits after it is held within their range at both ends.
std::int16_t Short(std::int32_t v) {
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(v, std::numeric_limits<std::int16_t>::min(),
                                                              std::numeric_limits<std::int16_t>::max()));
}

}  // namespace

class CJovKnobCtrl final : public CHostedSelector {
public:
    static void Describe(tv::Members<CJovKnobCtrl>& m) {
        using C = CJovKnobCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Min", "Минимальное положение (от -32768 до 32767)", &C::GetMin, &C::SetMin);
        m.Property(2, "Max", "Максимальное положение (от -32768 до 32767)", &C::GetMax, &C::SetMax);
        m.Property(3, "Status", "Активность селектора", &C::GetStatus, &C::SetStatus);
        m.Property(4, "Position", "Положение; запись посылает значение, умноженное на множитель", &C::GetPosition,
                   &C::SetPosition);
        m.Property(5, "UnitName", "Единица измерения", &C::GetUnitName, &C::SetUnitName);
        m.Property(6, "Scale", "Множитель положения", &C::GetScale, &C::SetScale);
        m.Property(7, "FonColor", "Цвет фона", &C::GetFonColor, &C::SetFonColor).Alias("BackColor");
    }

    std::int32_t GetMin() const { return min_; }
    void SetMin(std::int32_t v) {
        min_ = Short(v);
        Push(kMin, min_);
        SetModifiedFlag();
    }
    std::int32_t GetMax() const { return max_; }
    void SetMax(std::int32_t v) {
        max_ = Short(v);
        Push(kMax, max_);
        SetModifiedFlag();
    }
    tv::VBool GetStatus() const { return tv::VBool::FromRaw(static_cast<std::int16_t>(status_)); }
    void SetStatus(tv::VBool v) {
        status_ = v.raw;
        EnableHosted(status_ != 0);
        SetModifiedFlag();
    }
    // Reads the scaled value, while a put scales the position again; stored projects rely on both.
    std::int32_t GetPosition() const { return static_cast<std::int32_t>(value_); }
    void SetPosition(std::int32_t v) {
        // The position is held within the knob's range, so no value beyond it is sent.
        const std::int16_t position = std::clamp(Short(v), std::min(min_, max_), std::max(min_, max_));
        Push(kPosition, position);
        Take(position);
        SetModifiedFlag();
    }
    QString GetUnitName() const { return unit_; }
    void SetUnitName(QString v) {
        unit_ = std::move(v);
        Push(kUnit, unit_);
        SetModifiedFlag();
    }
    float GetScale() const { return scale_; }
    void SetScale(float v) {
        scale_ = v;
        Push(kMultiplier, scale_);
        SetModifiedFlag();
    }
    std::int32_t GetFonColor() const { return fonColor_; }
    void SetFonColor(std::int32_t v) {
        fonColor_ = v;
        Push(kBack, static_cast<std::uint32_t>(fonColor_));
        SetModifiedFlag();
    }

private:
    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Селектор №3"));
        ApplyStandardSize(115, 45, 70, 70, true);
        AddValuePins("Выходное значение");
        CreateHostedAsInner(kKnobClassId);
        PushAll();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        if (LoadedVersion() >= 0x10000 && DefaultVersion() >= 0x10000) {
            px.Exchange(QStringLiteral("Цвет фона"), fonColor_, kButtonFace);
            px.Exchange(QStringLiteral("Текущее значение"), value_, 1.0f);
            px.Exchange(QStringLiteral("Максимальное значение"), max_, std::int16_t{10});
            px.Exchange(QStringLiteral("Минимальное значение"), min_, std::int16_t{0});
            px.Exchange(QStringLiteral("Множитель"), scale_, 1.0f);
            px.Exchange(QStringLiteral("Единица измерения"), unit_, QStringLiteral("mV"));
            px.Exchange(QStringLiteral("Состояние"), status_, 1);
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
        if (px.IsLoading()) PushAll();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        EnableHosted(status_ != 0);
    }

    void OnPicked(const tv::Variant& picked) override {
        if (const auto v = picked.ToFloat()) Take(static_cast<std::int16_t>(*v));
    }

    void Take(std::int16_t position) {
        value_ = static_cast<float>(position) * scale_;
        SendPicked(value_);
    }

    // The knob shows the current value truncated to 16 bits as its position; with a multiplier other than 1 that is
    // not the position chosen, as stored projects have it.
    void PushAll() {
        Push(kBack, static_cast<std::uint32_t>(fonColor_));
        Push(kMax, max_);
        Push(kMin, min_);
        Push(kPosition, static_cast<std::int16_t>(value_));
        Push(kMultiplier, scale_);
        Push(kUnit, unit_);
    }

    std::int32_t fonColor_ = kButtonFace;
    float value_ = 1;
    std::int16_t max_ = 10, min_ = 0;
    float scale_ = 1;
    QString unit_ = QStringLiteral("mV");
    std::int32_t status_ = 1;
};

JOV_COMPONENT(CJovKnobCtrl, {.progId = "JOV.Knob.1",
                             .name = "Селектор №3",
                             .group = jov::Group::Control,
                             .icon = "◔",
                             .inOperate = true,
                             .help = "Значение, выставленное оператором ручкой, умноженное на множитель"})
