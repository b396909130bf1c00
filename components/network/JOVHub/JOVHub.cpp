// Hub: passes everything that arrives on its input to its output unchanged, and lets the user put each pin on
// either side of the block, to tidy a page's wiring.
#include "base/component.h"

namespace jov::network {

class CJOVHubCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVHubCtrl>& m) {
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Input", "Сторона входа: Слева; Справа;", &CJOVHubCtrl::GetInput, &CJOVHubCtrl::SetInput);
        m.Property(2, "Output", "Сторона выхода: Слева; Справа;", &CJOVHubCtrl::GetOutput, &CJOVHubCtrl::SetOutput);
    }

    QString GetInput() const { return input_; }
    void SetInput(QString side) {
        input_ = std::move(side);
        Place(kInputName, kOutputName, input_, output_);
    }
    QString GetOutput() const { return output_; }
    void SetOutput(QString side) {
        output_ = std::move(side);
        Place(kOutputName, kInputName, output_, input_);
    }

private:
    enum Pin { kInput = 1, kOutput };
    static constexpr const char16_t* kInputName = u"Вход";
    static constexpr const char16_t* kOutputName = u"Выход";
    static constexpr const char16_t* kLeftText = u"Слева";
    static constexpr const char16_t* kRightText = u"Справа";

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Концентратор"));
        AddPin(Input(kInput, PinType::IN_ALL, "Вход", "Данные на входе").Kind(kind::kInteger));
        AddPin(Output(kOutput, PinType::OUT_ALL, "Выход", "Данные на выходе").Kind(kind::kInteger));
        AddPropertyManagerPin();
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kInput) SendValue(kOutput, in.label, static_cast<std::int32_t>(in.bits), in.kind);
        CJovBasicOle::RefreshData(in);
    }
    // The base reports a float array to the host in report mode, bounded by the host buffer.
    void RefreshData2(const tv::ArrayArrival& in) override {
        if (in.pin == kInput) {
            SendArray(kOutput, in.label, in.array, in.count, in.kind);
            CJovBasicOle::RefreshData2(in);
        }
    }
    void RefreshData5(const tv::DoubleArrival& in) override {
        if (in.pin == kInput) SendDouble(kOutput, in.label, in.kind, in.value);
        CJovBasicOle::RefreshData5(in);
    }
    void RefreshDataU(const tv::TypedArrival& in) override {
        if (in.pin == kInput && in.value != nullptr) SendTypedValue(kOutput, in.label, in.value);
        CJovBasicOle::RefreshDataU(in);
    }

    jov::PinRecord* PinNamed(const QString& name) {
        for (std::size_t i = 0; jov::PinRecord* pin = PinAt(i); ++i)
            if (pin->shortName == name) return pin;
        return nullptr;
    }

    // Puts the pin named `moved` on the side its text names (compared exactly; another text moves nothing). Two
    // pins on one side stack with the one placed last below.
    void Place(const char16_t* moved, const char16_t* other, const QString& movedSide, const QString& otherSide) {
        jov::PinRecord* pin = PinNamed(QString::fromUtf16(moved));
        jov::PinRecord* peer = PinNamed(QString::fromUtf16(other));
        bool placed = false;
        if (pin != nullptr && movedSide == QStringView(kLeftText)) {
            pin->side = PinSide::Left;
            pin->x = 0;
            placed = true;
        } else if (pin != nullptr && movedSide == QStringView(kRightText)) {
            pin->side = PinSide::Right;
            pin->x = 1;
            placed = true;
        }
        if (placed && movedSide != otherSide) {
            pin->y = 0.5f;
            const bool opposite = (movedSide == QStringView(kLeftText) && otherSide == QStringView(kRightText)) ||
                                  (movedSide == QStringView(kRightText) && otherSide == QStringView(kLeftText));
            if (peer != nullptr && opposite) peer->y = 0.5f;
        } else if (placed && movedSide == otherSide) {
            pin->y = 2.0f / 3;
            if (peer != nullptr) peer->y = 1.0f / 3;
        }
        if (Handle() == 0) return;  // an exchange before creation: the pins are made afterwards
        PublishPins();
        FireComponentGeometry(UniqueIdent(), left_, top_, width_, height_);
        SetModifiedFlag();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        px.Exchange(QStringLiteral("Вход"), input_, QString::fromUtf16(kLeftText));
        px.Exchange(QStringLiteral("Выход"), output_, QString::fromUtf16(kRightText));
        // The first exchange of an instance only supplies the texts; later ones (a load into a live instance, the
        // copies between twins) place the pins by them as well.
        if (!firstExchange_) {
            Place(kInputName, kOutputName, input_, output_);
            Place(kOutputName, kInputName, output_, input_);
        }
        firstExchange_ = false;
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    QString input_ = QString::fromUtf16(kLeftText);
    QString output_ = QString::fromUtf16(kRightText);
    bool firstExchange_ = true;
};

}  // namespace jov::network

JOV_COMPONENT(jov::network::CJOVHubCtrl, {.progId = "JOV.Hub.1",
                                          .name = "Концентратор",
                                          .group = jov::Group::Network,
                                          .icon = "⊶",
                                          .help = "Передаёт входные данные на выход без изменений"})
