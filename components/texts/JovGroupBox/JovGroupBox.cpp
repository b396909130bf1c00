// Group box: an etched frame on the run screen that holds a set of components together visually.
#include "base/component.h"

#include <QPainter>

namespace {

constexpr std::uint32_t kVersion = 0x30000;
constexpr QRgb kShadow = 0xFF808080, kLight = 0xFFFFFFFF;

}  // namespace

class CJovGroupBoxCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovGroupBoxCtrl>& m) {
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

    bool HasAppearance() const override { return true; }

    // The etched edge of a group box: a shadow line with a light line one pixel inside and below it; the inside is
    // left as it is, so the components it holds stay in view.
    void OnDraw(QPainter& painter, const tv::Rect& b) override {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor::fromRgba(kLight), 1));
        painter.drawRect(QRect(b.left + 1, b.top + 1, b.Width() - 2, b.Height() - 2));
        painter.setPen(QPen(QColor::fromRgba(kShadow), 1));
        painter.drawRect(QRect(b.left, b.top, b.Width() - 2, b.Height() - 2));
        painter.restore();
    }

private:
    void OnCreate() override {
        // The size comes before the caption, as stored screens expect of this one.
        ApplyStandardSize(0, 0, 100, 200, true);
        SetNumberedCaption(QStringLiteral("Набор компонентов"));
    }

    // Only the common properties; this one neither clears the base's flag nor marks itself modified.
    void DoPropExchange(tv::PropExchange& px) override { ExchangeBaseProperties(px, kVersion); }
};

JOV_COMPONENT(CJovGroupBoxCtrl, {.progId = "JOV.GroupBoxCtrl.1",
                                 .name = "Панель Windows",
                                 .group = jov::Group::Text,
                                 .icon = "⬚",
                                 .inDesign = false,
                                 .inOperate = true,
                                 .help = "Рамка, объединяющая набор компонентов на экране оператора",
                                 .classId = "{5C15274F-990B-4099-B0A6-C5C8D433A9BC}"})
