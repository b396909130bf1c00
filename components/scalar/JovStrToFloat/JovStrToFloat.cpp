// Text to number: the number that a text begins with, read in the C locale; 0 when it begins with none.
#include "base/component.h"
#include "platform/files/numbers.h"

// Turns each text arriving on pin 1 into a number and sends it from pin 2 at once. The class has
// no fields, so a result depends only on the latest arrival, which then goes on to the base class.
class CJovStrToFloatCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovStrToFloatCtrl>& m) {
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

private:
    enum Pin { kText = 1, kNumber };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Конвертер (строка - число)"));
        AddPin(jov::Input(kText, jov::PinType::IN_STRING, "Строка", "Текстовая информация").Kind(jov::kind::kInteger));
        AddPin(jov::Output(kNumber, jov::PinType::OUT_SIGNAL, "Число", "Число"));
        AddPropertyManagerPin();
    }

    void RefreshDataU(const tv::TypedArrival& in) override {
        if (in.pin == kText && in.value != nullptr) {
            // This zero is what goes out when the value is not a text or the scan finds no number:
            // "12abc" gives 12 and "abc" gives 0. Only a null value sends nothing.
            float number = 0;
            if (const QString* text = in.value->Text(); in.value->kind == jov::kind::kText && text != nullptr) {
                // Narrowing to float leaves about seven significant digits.
                if (const auto scanned = tv::ScanNumber(*text)) number = static_cast<float>(scanned->value);
            }
            SendValue(kNumber, HelpString(), number);
        }
        CJovBasicOle::RefreshDataU(in);
    }
};

JOV_COMPONENT(CJovStrToFloatCtrl, {.progId = "JOV.StrToFloat.1",
                                   .name = "Конвертер (строка - число)",
                                   .group = jov::Group::Scalar,
                                   .icon = "A→1",
                                   .help = "Читает число в начале строки; без числа посылает 0"})
