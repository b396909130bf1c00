// Difference: each input minus the one before it; the first after a start or stop passes unchanged.
#include "base/component.h"

// Keeps the last input as its whole state and sends one difference for each arriving number.
// Inputs of 5, 8 and 6 after a start give 5, 3 and -2.
class CJovDeltaMeterCtrl final : public CJovBasicOle {
private:
    enum Pin { kInput = 1, kOutput };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Разность"));
        AddPin(jov::Input(kInput, jov::PinType::IN_SIGNAL, "Вход", "Вход"));
        AddPin(jov::Output(kOutput, jov::PinType::OUT_SIGNAL, "Выход", "Выход"));
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        // Zero is what lets the first value through unchanged; without the reset, a new run would
        // begin with a difference from the previous run's last input.
        previous_ = 0;
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kInput) {
            const float x = in.AsFloat();
            SendValue(kOutput, HelpString(), x - previous_);
            // A NaN input spoils its own difference and the next one; after that the results
            // recover.
            previous_ = x;
        }
        CJovBasicOle::RefreshData(in);
    }

    float previous_ = 0;
};

JOV_COMPONENT(CJovDeltaMeterCtrl, {.progId = "JOV.DeltaMeter.1",
                                   .name = "Разность",
                                   .group = jov::Group::Scalar,
                                   .icon = "Δ",
                                   .help = "Посылает разность текущего и предыдущего входов"})
