// Colour from components: red, green and blue (the low 8 bits of each) composed into 0x00BBGGRR, sent as a float.
#include "base/component.h"
#include "platform/files/numbers.h"

#include <array>
#include <cmath>
#include <limits>

class CJOVColorRGBCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVColorRGBCtrl>& m) {
        using C = CJOVColorRGBCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Red", "Красная составляющая 0...255", &C::Get<kRed>, &C::Set<kRed>);
        m.Property(2, "Green", "Зелёная составляющая 0...255", &C::Get<kGreen>, &C::Set<kGreen>);
        m.Property(3, "Blue", "Синяя составляющая 0...255", &C::Get<kBlue>, &C::Set<kBlue>);
    }

    enum Channel { kRed, kGreen, kBlue };

    template <Channel c>
    std::int32_t Get() const {
        return channels_[c];
    }
    template <Channel c>
    void Set(std::int32_t v) {
        channels_[c] = v;
        if (RunFlag()) SendColour();
        SetModifiedFlag();
    }

private:
    enum Pin { kRedIn = 1, kGreenIn, kBlueIn, kColour };

    void OnCreate() override {
        using jov::PinType;
        SetNumberedCaption(QStringLiteral("Преобразование цвета"));
        AddPin(jov::Input(kRedIn, PinType::IN_SIGNAL, "Red", "Red").At(0.25f));
        AddPin(jov::Input(kGreenIn, PinType::IN_SIGNAL, "Green", "Green").At(0.5f));
        AddPin(jov::Input(kBlueIn, PinType::IN_SIGNAL, "Blue", "Blue").At(0.75f));
        AddPin(jov::Output(kColour, PinType::OUT_SIGNAL, "Цвет", "На выходе число, определяющее цвет в формате RGB")
                   .Kind(jov::kind::kInteger));
        AddPropertyManagerPin();
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin >= kRedIn && in.pin <= kBlueIn) {
            channels_[static_cast<std::size_t>(in.pin - kRedIn)] = tv::TruncateToInt32(in.AsFloat());
            SendColour();
        }
        CJovBasicOle::RefreshData(in);
    }

    void SendColour() {
        const std::uint32_t colour = (static_cast<std::uint32_t>(channels_[kBlue]) & 0xFF) << 16 |
                                     (static_cast<std::uint32_t>(channels_[kGreen]) & 0xFF) << 8 |
                                     (static_cast<std::uint32_t>(channels_[kRed]) & 0xFF);
        SendValue(kColour, HelpString(), static_cast<float>(colour));
    }

    std::array<std::int32_t, 3> channels_{};
};

JOV_COMPONENT(CJOVColorRGBCtrl, {.progId = "JOV.ColorRGB.1",
                                 .name = "Преобразование цвета",
                                 .group = jov::Group::Scalar,
                                 .icon = "RGB",
                                 .help = "Составляет число цвета RGB из красной, зелёной и синей составляющих"})
