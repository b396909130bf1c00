// Colour choice: on a pulse of 1 the operator picks a colour in the colour dialog, and the colour (0x00BBGGRR) goes
// out as a float.
#include "base/component.h"
#include "platform/window/questions.h"

#include <cmath>

// Holds one colour that two paths can change through the same dialog. A pulse on the input pin
// opens it and then sends the colour, while the settings message opens it and sends nothing, so a
// colour picked there waits for the next pulse.
class CJovColorCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovColorCtrl>& m) {
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

private:
    enum Pin { kPulse = 1, kColour };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Выбор цвета"));
        AddPin(jov::Input(kPulse, jov::PinType::IN_BOOL, "Импульс", "Команда на выбор цвета"));
        AddPin(
            jov::Output(kColour, jov::PinType::OUT_SIGNAL, "Цвет", "На выходе число, определяющее цвет в формате RGB")
                .Kind(jov::kind::kInteger));
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kPulse && RunFlag() && in.bits == 1) {
            ChooseColour();
            // Sent after a cancelled dialog too: the pulse then repeats the colour held before, or
            // 0 if none was ever picked.
            SendValue(kColour, HelpString(), colour_);
        }
        CJovBasicOle::RefreshData(in);
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message == jov::message::kOpenSettings) {
            ChooseColour();
            return 0;
        }
        return CJovBasicOle::WindowProc(message, wParam, lParam);
    }

    // A cancelled dialog keeps the colour.
    void ChooseColour() {
        // Converting a negative, NaN or too large float to an unsigned integer is undefined, so
        // the range is tested before the cast.
        const std::uint32_t initial =
            std::isfinite(colour_) && colour_ >= 0 && colour_ <= 0xFFFFFF ? static_cast<std::uint32_t>(colour_) : 0;
        // The mask keeps 24 bits, which a float holds exactly: 0x00FF8040 goes out as 16744512.
        if (const auto chosen = tv::Questions::Current().ChooseColor(Handle(), initial))
            colour_ = static_cast<float>(*chosen & 0xFFFFFFu);
    }

    float colour_ = 0;
};

JOV_COMPONENT(CJovColorCtrl, {.progId = "JOV.Color.1",
                              .name = "Выбор цвета",
                              .group = jov::Group::Scalar,
                              .icon = "🎨",
                              .help = "По импульсу предлагает выбрать цвет и посылает его числом RGB"})
