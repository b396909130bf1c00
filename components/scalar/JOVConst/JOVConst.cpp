// Constant: a source that sends its stored number when linked, at every start and stop, and when it changes.
#include "base/component.h"

class CJOVConstCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVConstCtrl>& m) {
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Value", "Значение константы", &CJOVConstCtrl::GetValue, &CJOVConstCtrl::SetValue);
    }

    float GetValue() const { return value_; }
    void SetValue(float v) {
        value_ = v;
        Send();
        SetModifiedFlag();
    }

    // Both ends of every new link hear of it, so each peer of the output gets the value as soon as it is linked.
    std::int32_t connectionInfo(std::int32_t ownWindow, std::int32_t ownPin, std::int32_t peerWindow,
                                std::int32_t peerPin) override {
        CJovBasicOle::connectionInfo(ownWindow, ownPin, peerWindow, peerPin);
        Send();
        return 0;
    }

private:
    enum Pin { kOutput = 1 };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Константа"));
        AddPin(jov::Output(kOutput, jov::PinType::OUT_SIGNAL, "Конст. {Yn}", "Выход"));
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        if (LoadedVersion() >= 0x10000) px.Exchange(QStringLiteral("Значение константы"), value_, 0.0f);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        Send();
    }

    void Send() { SendValue(kOutput, HelpString(), value_); }

    float value_ = 0;
};

JOV_COMPONENT(CJOVConstCtrl, {.progId = "JOV.Const.1",
                              .name = "Константа",
                              .group = jov::Group::Scalar,
                              .icon = "C",
                              .help = "Посылает заданное число"})
