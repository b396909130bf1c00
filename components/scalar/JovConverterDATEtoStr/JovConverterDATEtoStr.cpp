// Date converter: an OLE date-time value (days since 1899-12-30) as text, its seconds rounded to a precision.
#include "base/component.h"
#include "components/scalar/common/date_text.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

// Turns each double that arrives on the date pin into text and sends it at once, keeping no copy
// of the value. The two properties shape the text: one sets the step for the seconds, the other
// puts the date before the time. A property change therefore shows from the next arriving value
// on.
class CJovConverterDATEtoStrCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovConverterDATEtoStrCtrl>& m) {
        using C = CJovConverterDATEtoStrCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Precision", "Точность секунд: 0.000001...1", &C::GetPrecision, &C::SetPrecision);
        m.Property(2, "NeedData", "Выводить дату перед временем", &C::GetNeedData, &C::SetNeedData);
    }

    float GetPrecision() const { return static_cast<float>(precision_); }
    // Out-of-range steps are pulled to the nearest limit: 5 becomes 1, and 0 or a negative becomes
    // 0.000001, so the formatter never gets a zero step from here.
    void SetPrecision(float v) {
        // A NaN falls to the finest step rather than through the clamp.
        precision_ = std::isnan(v) ? kFinest : std::clamp(static_cast<double>(v), kFinest, 1.0);
        SetModifiedFlag();
    }
    tv::VBool GetNeedData() const { return tv::VBool(needDate_); }
    // The property is published as NeedData, while the flag behind it decides whether the date is
    // written.
    void SetNeedData(tv::VBool v) {
        needDate_ = static_cast<bool>(v);
        SetModifiedFlag();
    }

    bool HasAppearance() const override { return true; }
    void OnDraw(QPainter& painter, const tv::Rect& bounds) override {
        const QRectF r(bounds.left, bounds.top, bounds.Width(), bounds.Height());
        painter.fillRect(r, Qt::white);
        painter.setPen(QPen(Qt::black, 1));
        // The half-pixel inset keeps the one-pixel outline inside the bounds instead of letting it
        // straddle the edge.
        painter.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    enum Pin { kDate = 1, kText };
    static constexpr double kFinest = 1e-6;

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Конвертор (DATE - строка)"));
        AddPin(jov::Input(kDate, jov::PinType::IN_DOUBLE, "DATE", "Дата и время в формате DATE")
                   .Kind(jov::kind::kDouble)
                   .Flags(false, false));
        AddPin(jov::Output(kText, jov::PinType::OUT_STRING, "Строка", "Дата и время с заданной точностью"));
        AddPropertyManagerPin();
    }

    void RefreshData5(const tv::DoubleArrival& in) override {
        // Both tests are needed: a value of another kind on the date pin is not formatted and goes
        // just to the base class.
        if (in.pin == kDate && in.kind == jov::kind::kDouble) {
            const tv::TypedValue out =
                tv::TypedValue::FromText(jov::dates::FormatDate(in.value, needDate_, precision_), jov::kind::kText);
            // The call takes a pointer to a local, so the value has to live until the call
            // returns.
            SendTypedValue(kText, HelpString(), &out);
        }
        CJovBasicOle::RefreshData5(in);
    }

    double precision_ = 0.01;
    bool needDate_ = true;
};

JOV_COMPONENT(CJovConverterDATEtoStrCtrl,
              {.progId = "JOV.ConverterDATEtoStr.1",
               .name = "Конвертор (DATE - строка)",
               .group = jov::Group::Scalar,
               .icon = "D→T",
               .help = "Записывает дату и время в формате DATE строкой с заданной точностью секунд"})
