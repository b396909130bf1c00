// Light indicator: one boolean input as a glowing lamp, round or rectangular, in an on, an off or a disabled colour.
#include "base/component.h"
#include "components/indicators/JovLampInd/lamp_face.h"
#include "components/indicators/common/look.h"

#include <QPainter>

namespace {

using namespace jov::indicators;

// Shows one input as a lamp in an on, an off or a disabled colour. Values arriving on the pin and
// writes through the dispatch properties end in the same setters, which store the value, ask for a
// repaint and mark the component modified. OnDraw then reduces state, enable flag and figure to a
// single LampLook and hands it to the LampFace member. The property exchange covers these same
// fields and gates the later ones by version.
const QString kRound = QStringLiteral("Круг");

}  // namespace

// Both flags are kept as raw integers in which zero means off and any other value on; -1 is the
// form written for true.
class CJovLampIndCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovLampIndCtrl>& m) {
        using C = CJovLampIndCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        // The dispatch interface answers to "Color"; the type information names it DisableColor.
        m.Property(1, "Color", "Цвет в неактивном состоянии", &C::GetDisableColor, &C::SetDisableColor)
            .Alias("DisableColor");
        // Ids 2 and 6 share one getter and setter, so a write through either name is seen through
        // the other.
        m.Property(2, "currentStatus", "Состояние: включено или выключено", &C::GetStatus, &C::SetStatus);
        m.Property(3, "onColor", "Цвет во включенном состоянии", &C::GetOnColor, &C::SetOnColor);
        m.Property(4, "offColor", "Цвет в выключенном состоянии", &C::GetOffColor, &C::SetOffColor);
        m.Property(5, "Enable", "Активность индикатора", &C::GetEnable, &C::SetEnable);
        m.Property(6, "status", "Состояние (то же, что currentStatus)", &C::GetStatus, &C::SetStatus);
        m.Property(7, "Figure", "Фигура: \"Круг\" или прямоугольник", &C::GetFigure, &C::SetFigure);
    }

    std::int32_t GetDisableColor() const { return disabledColor_; }
    void SetDisableColor(std::int32_t v) { Store(disabledColor_, v); }
    std::int32_t GetOnColor() const { return onColor_; }
    void SetOnColor(std::int32_t v) { Store(onColor_, v); }
    std::int32_t GetOffColor() const { return offColor_; }
    void SetOffColor(std::int32_t v) { Store(offColor_, v); }
    tv::VBool GetStatus() const { return tv::VBool::FromRaw(state_); }
    void SetStatus(tv::VBool v) { Store(state_, v.raw); }
    tv::VBool GetEnable() const { return tv::VBool::FromRaw(static_cast<std::int16_t>(enabled_)); }
    // Store deduces one type from both arguments, so the 16-bit raw value has to be widened to
    // match enabled_.
    void SetEnable(tv::VBool v) { Store(enabled_, std::int32_t{v.raw}); }
    QString GetFigure() const { return figure_; }
    // An unchanged text skips the repaint but still marks the component modified. Any text is
    // accepted: OnDraw draws an ellipse only for an exact match with kRound and a rectangle for
    // everything else.
    void SetFigure(QString v) {
        if (v != figure_) {
            figure_ = std::move(v);
            Invalidate();
        }
        SetModifiedFlag();
    }

    bool HasAppearance() const override { return IsOperatorInstance(); }

    void OnDraw(QPainter& painter, const tv::Rect& bounds) override {
        if (!IsOperatorInstance()) return;
        const bool lit = state_ != 0;
        // Disabled outranks the state: with enabled_ 0 and state_ -1 the lamp takes
        // disabledColor_, while lit stays true and only selects the face slot.
        const std::int32_t color = enabled_ == 0 ? disabledColor_ : (lit ? onColor_ : offColor_);
        face_.Paint(painter, bounds,
                    {.color = ArgbFromColorRef(static_cast<std::uint32_t>(color)),
                     .background = ArgbFromColorRef(BaseBackColor()),
                     .round = figure_ == kRound},
                    lit);
    }

private:
    enum Pin { kInput = 1 };

    void OnCreate() override {
        SetQueOnRun(3);
        SetNumberedCaption(QStringLiteral("Световой индикатор"));
        ApplyStandardSize(115, 45, 50, 50, true);
        AddPin(jov::Input(kInput, jov::PinType::IN_BOOL, "Вкл\\Выкл", "\"Выключатель\", состояния истина, ложь")
                   .Kind(jov::kind::kInteger)
                   .Flags(false, false));
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        // A stored version above the current default is treated as the default. With 0x10001, for
        // example, the enable flag and disabled colour are exchanged but the figure is skipped and
        // keeps the value it already has.
        const std::uint32_t version = std::min(LoadedVersion(), DefaultVersion());
        px.Exchange(QStringLiteral("Цвет в включенном состоянии"), onColor_, 65280);
        px.Exchange(QStringLiteral("Цвет в выключенном состоянии"), offColor_, 255);
        ExchangeFlag(px, QStringLiteral("Состояние"), state_);
        if (version >= 0x10001) {
            // ExchangeFlag needs a 16-bit reference and enabled_ has 32 bits, so a local copy goes
            // through it and is written back as 0 or -1.
            std::int16_t enabled = static_cast<std::int16_t>(enabled_);
            ExchangeFlag(px, QStringLiteral("Активность"), enabled);
            enabled_ = enabled;
            px.Exchange(QStringLiteral("Цвет в неактивном состоянии"), disabledColor_, 0xC0C0C0);
        }
        if (version >= 0x10002) px.Exchange(QStringLiteral("Фигура"), figure_, kRound);
        ClearExchangeBaseFlag();
    }

    void RefreshData(const tv::Arrival& in) override {
        // Arrivals of another kind on this pin leave the lamp as it is; the base class receives
        // each arrival either way.
        if (in.pin == kInput && in.kind == jov::kind::kInteger) {
            SetStatus(tv::VBool(in.AsInt() != 0));
            StoreFirstPinInt(in.AsInt(), in.label);
        }
        CJovBasicOle::RefreshData(in);
    }

    // A boolean saved as true or false and kept as the 16-bit form the dispatch interface hands out.
    static void ExchangeFlag(tv::PropExchange& px, const QString& name, std::int16_t& flag) {
        // Passing through bool normalises the flag: a raw 5 comes out as -1, and 0 stays 0.
        bool on = flag != 0;
        px.Exchange(name, on, true);
        flag = on ? -1 : 0;
    }

    // Repaints and marks modified even when the value is the same, unlike SetFigure.
    template <class T>
    void Store(T& field, T value) {
        field = value;
        Invalidate();
        SetModifiedFlag();
    }

    LampFace face_;
    std::int16_t state_ = -1;
    std::int32_t onColor_ = 0x00FF00;
    // Colours are in COLORREF order with red in the lowest byte, so 0x0000FF is red. The defaults
    // here repeat those in DoPropExchange, and the two must change together.
    std::int32_t offColor_ = 0x0000FF;
    std::int32_t disabledColor_ = 0xC0C0C0;
    std::int32_t enabled_ = -1;
    QString figure_ = kRound;
};

JOV_COMPONENT(CJovLampIndCtrl, {.progId = "JOV.LampInd.1",
                                .name = "Световой индикатор",
                                .group = jov::Group::Indicator,
                                .icon = "◉",
                                .inOperate = true,
                                .help = "Показывает логическое состояние светящейся лампой",
                                .classId = "{FFC7E2C0-8AD9-4708-A5A4-19965FB4B4FF}"})
