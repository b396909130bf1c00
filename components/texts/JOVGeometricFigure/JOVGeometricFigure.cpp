// Geometric figure: a filled circle, rectangle or triangle on the run screen, in a colour that arrives on the input
// or is put as a property.
#include "base/component.h"
#include "components/indicators/common/look.h"
#include "platform/files/numbers.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>

namespace {

using jov::indicators::ArgbFromColorRef;

constexpr std::uint32_t kVersion = 0x10000;
// Until a colour arrives the figure is red, whatever the colour word holds.
constexpr QRgb kFirstBrush = 0xFFFF0000;

// OnDraw and GetFigureType treat whatever is neither circle nor rectangle as the triangle.
enum Figure { kCircle, kRectangle, kTriangle };

}  // namespace

// A colour comes in through the Color property or the input pin, and both paths meet in
// SetFigureColour. That keeps the word for GetColor and its converted form for OnDraw. Drawing and
// repainting on a new colour happen on the operator's instance only.
class CJOVGeometricFigureCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVGeometricFigureCtrl>& m) {
        using C = CJOVGeometricFigureCtrl;
        m.Property(1, "Color", "Цвет фигуры", &C::GetColor, &C::SetColor);
        m.Property(2, "FigureType", "Фигура: Круг, Прямоугольник или Треугольник", &C::GetFigureType,
                   &C::SetFigureType);
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

    std::int32_t GetColor() const { return color_; }
    // Only this path sets the modified flag; a colour from the pin goes to SetFigureColour
    // directly.
    void SetColor(std::int32_t v) {
        SetFigureColour(v);
        SetModifiedFlag();
    }
    QString GetFigureType() const {
        return figure_ == kCircle      ? QStringLiteral("Круг")
               : figure_ == kRectangle ? QStringLiteral("Прямоугольник")
                                       : QStringLiteral("Треугольник");
    }
    void SetFigureType(QString v) {
        // The comparison is exact. Any other text, an empty one included, selects the triangle and
        // reads back as "Треугольник".
        figure_ = v == u"Круг" ? kCircle : v == u"Прямоугольник" ? kRectangle : kTriangle;
        Invalidate();
        SetModifiedFlag();
    }

    bool HasAppearance() const override { return IsOperatorInstance(); }

    void OnDraw(QPainter& painter, const tv::Rect& b) override {
        if (!IsOperatorInstance()) return;
        const int right = b.right, bottom = b.bottom;
        // The rectangle reaches one pixel past the area on each side, so no edge pixel keeps old
        // content. For 100 by 100 it covers -1 to 100.
        painter.fillRect(QRect(-1, -1, right + 2, bottom + 2), QColor::fromRgba(ArgbFromColorRef(BaseBackColor())));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(brush_));
        switch (figure_) {
            case kCircle: {
                // The circle takes the shorter side less one and sits in the top left corner, not
                // the centre: an area of 100 by 60 gives a diameter of 59.
                const int d = std::min(right, bottom) - 1;
                painter.drawEllipse(QRectF(0, 0, d, d));
                break;
            }
            case kRectangle:
                painter.drawRect(QRect(-1, -1, right + 2, bottom + 2));
                break;
            default:
                // The base lies on the bottom edge and the apex at the top middle. For 100 by 100
                // the corners are (0,100), (100,100) and (50,0); an odd width rounds the apex
                // down.
                painter.drawPolygon(QPolygon({QPoint(0, bottom), QPoint(right, bottom), QPoint(right / 2, 0)}),
                                    Qt::OddEvenFill);
                break;
        }
    }

private:
    enum Pin { kColor = 1 };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Геометрическая фигура"));
        ApplyStandardSize(115, 45, 100, 100, true);
        AddPin(
            jov::Input(kColor, jov::PinType::IN_SIGNAL, "Цвет", "Цвет геометрической фигуры").Kind(jov::kind::kFloat));
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, kVersion);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    // Any kind: the 32 bits are read as a float.
    void RefreshData(const tv::Arrival& in) override {
        // The fraction is dropped before the value is taken as a colour word, so 255.7 becomes
        // 255, which is pure red in a COLORREF.
        if (in.pin == kColor) SetFigureColour(tv::TruncateToInt32(in.AsFloat()));
        CJovBasicOle::RefreshData(in);
    }

    // Both fields change together here. They differ only at the start, when the word is 0 and the
    // brush red; setting 0 explicitly therefore turns the figure black.
    void SetFigureColour(std::int32_t colorWord) {
        color_ = colorWord;
        brush_ = ArgbFromColorRef(static_cast<std::uint32_t>(colorWord));
        if (IsOperatorInstance()) Invalidate();
    }

    std::int32_t color_ = 0;
    QRgb brush_ = kFirstBrush;
    std::int32_t figure_ = kCircle;
};

JOV_COMPONENT(CJOVGeometricFigureCtrl, {.progId = "JOV.GeometricFigure.1",
                                        .name = "Геометрическая фигура",
                                        .group = jov::Group::Text,
                                        .icon = "◆",
                                        .inOperate = true,
                                        .help = "Круг, прямоугольник или треугольник цвета, пришедшего на вход",
                                        .classId = "{3CC7D322-3256-4614-B82E-2C75CA9CEE3F}"})
