// Level indicator: a level from 0 to 1 as a coloured column on a logarithmic scale of four decades, with an overload
// mark that latches until the operator clicks it away. Doubtful and invalid values grey the indicator out.
#include "base/component.h"
#include "components/indicators/JovColScale/level_face.h"
#include "components/indicators/common/look.h"
#include "platform/files/numbers.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace {

using namespace jov::indicators;

// Above this the overload mark latches.
constexpr double kOverload = 0.93;
// A floor that keeps the logarithm finite. It lies below the four decades of the scale, so raising
// a level of 0 to it does not change the column.
constexpr double kLeast = 1e-6;

}  // namespace

// stored_ is the level as received and exchanged, level_ the same limited to 0 to 1 for drawing.
// peak_ is the state of the overload mark; OnDraw moves it on and a click resets it.
class CJovColScaleCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovColScaleCtrl>& m) {
        using C = CJovColScaleCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Enable", "Активность индикатора", &C::GetEnable, &C::SetEnable);
        m.Property(2, "InactiveColor", "Цвет в неактивном состоянии", &C::GetInactiveColor, &C::SetInactiveColor);
    }

    tv::VBool GetEnable() const { return tv::VBool(active_); }
    void SetEnable(tv::VBool v) {
        // This switch is not lasting while data flows: an arrival of kind kFloat turns the
        // indicator on again, and one of kind kFloat7 or kFloat8 turns it off.
        active_ = v.raw != 0;
        Changed();
    }
    std::int32_t GetInactiveColor() const { return inactiveColor_; }
    void SetInactiveColor(std::int32_t v) {
        inactiveColor_ = v;
        Changed();
    }

    bool HasAppearance() const override { return IsOperatorInstance(); }

    // The latch is advanced while painting, so it sees the level of each paint and not each
    // arrival: a peak that comes and goes between two paints leaves no mark.
    void OnDraw(QPainter& painter, const tv::Rect& bounds) override {
        if (!IsOperatorInstance()) return;
        // The mark follows the level until it crosses the threshold, then holds until acknowledged.
        if (peak_ < kOverload) peak_ = level_;
        // With a level of 0.95, peak_ goes from 0.5 to 0.95 and here to 1. Later paints find it
        // above the threshold and leave it, even when the level has dropped to 0.2.
        if (peak_ > kOverload) peak_ = 1;
        if (peak_ < kLeast) peak_ = kLeast;
        level_ = std::max(level_, kLeast);
        face_.Paint(painter, bounds,
                    {.active = active_,
                     .frame = frameColor_,
                     .inactive = ArgbFromColorRef(static_cast<std::uint32_t>(inactiveColor_))},
                    level_, tv::WithinTolerance<double>(peak_, 1));
    }

    bool OnMouse(const tv::MouseInput& in) override {
        if (in.type == tv::MouseInput::Type::Press && (in.button & tv::button::kLeft) != 0) {
            // The next paint takes peak_ from the level again, so the mark comes straight back if
            // the level is still above the threshold.
            peak_ = 0;
            Invalidate();
        }
        return false;
    }

private:
    enum Pin { kInput = 1 };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Индикатор уровня"));
        ApplyStandardSize(115, 40, 100, 20, true);
        AddPin(jov::Input(kInput, jov::PinType::IN_SIGNAL, "Уровень", "Текущий уровень").Kind(jov::kind::kFloat));
        AddPropertyManagerPin();
        // level_ is derived from stored_ and has to be refreshed whenever stored_ may have
        // changed, as here, after the exchange and on an arrival.
        ApplyLevel();
        peak_ = 0.5;
        SetModifiedFlag();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        if (LoadedVersion() > 0xFFFF && DefaultVersion() > 0xFFFF) {
            px.Exchange(QStringLiteral("Текущий уровень"), stored_, 0.1f);
            px.Exchange(QStringLiteral("Активность"), active_, true);
            px.Exchange(QStringLiteral("Цвет текста в неактивном состоянии"), inactiveColor_, 0xC0C0C0);
        }
        ClearExchangeBaseFlag();
        ApplyLevel();
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kInput) {
            // These two kinds only grey the indicator; their number is still taken below, so the
            // column goes on moving. Other kinds leave the activity as it is.
            if (in.kind == jov::kind::kFloat7 || in.kind == jov::kind::kFloat8) {
                active_ = false;
                Changed();
            } else if (in.kind == jov::kind::kFloat) {
                SetEnable(tv::VBool(true));
            }
            // A NaN is no level: the column stays where it was.
            if (!std::isnan(in.AsFloat())) {
                stored_ = in.AsFloat();
                ApplyLevel();
                Changed();
            }
        }
        CJovBasicOle::RefreshData(in);
    }

    // stored_ keeps the number as it came; only the drawn level is limited, so 1.7 draws as 1 and
    // -0.2 as 0.
    void ApplyLevel() { level_ = std::clamp(static_cast<double>(stored_), 0.0, 1.0); }

    void Changed() {
        Invalidate();
        SetModifiedFlag();
    }

    static QRgb MenuColor() {
        // The palette belongs to the GUI application object; when none exists, a fixed light grey
        // stands in for it.
        if (QGuiApplication::instance() == nullptr) return 0xFFF0F0F0;
        return QGuiApplication::palette().color(QPalette::Window).rgba() | 0xFF000000;
    }

    LevelFace face_;
    float stored_ = 0.1f;
    double level_ = 0.1;
    double peak_ = 0.5;
    bool active_ = true;
    std::int32_t inactiveColor_ = 0xC0C0C0;
    QRgb frameColor_ = MenuColor();  // read once, as the system had it when the indicator was made
};

JOV_COMPONENT(CJovColScaleCtrl, {.progId = "JOV.ColScaleCtrl.1",
                                 .name = "Индикатор уровня",
                                 .group = jov::Group::Indicator,
                                 .icon = "▥",
                                 .inOperate = true,
                                 .help = "Показывает уровень от 0 до 1 цветным столбиком в логарифмическом масштабе",
                                 .classId = "{09D05E10-0B44-4483-8822-21511A556D4B}"})
