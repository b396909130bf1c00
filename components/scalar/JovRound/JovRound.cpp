// Rounding to a number of decimal places by one of four methods.
#include "components/scalar/common/one_input.h"

#include <array>

namespace {

const jov::scalar::OneInputSpec kSpec{
    .caption = "Округление",
    .input = jov::Input(1, jov::PinType::IN_SIGNAL, "Вход", "На вход подается операнд"),
    .output = jov::Output(2, jov::PinType::OUT_SIGNAL, "Выход", "На выходе округленное число"),
};

// In the order of the method's index. Rounding stays in double, so NaN, infinities and huge values pass unchanged.
struct Method {
    const char* name;
    double (*apply)(double);
};
const std::array<Method, 4> kMethods{{
    {"округление", [](double y) { return std::round(y); }},  // to the nearest, halves away from zero
    {"в большую сторону", [](double y) { return std::ceil(y); }},
    {"в меньшую сторону", [](double y) { return std::floor(y); }},
    {"отсечение дробной части", [](double y) { return std::trunc(y); }},
}};

}  // namespace

class CJovRoundCtrl final : public jov::scalar::COneInputCtrl {
public:
    CJovRoundCtrl() : COneInputCtrl(kSpec) {}

    static void Describe(tv::Members<CJovRoundCtrl>& m) {
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Precision", "Количество знаков после запятой", &CJovRoundCtrl::GetPrecision,
                   &CJovRoundCtrl::SetPrecision);
        m.Property(2, "Method", "Способ округления", &CJovRoundCtrl::GetMethod, &CJovRoundCtrl::SetMethod);
    }

    std::int32_t GetPrecision() const { return precision_; }
    void SetPrecision(std::int32_t v) {
        precision_ = std::clamp(v, 0, 6);
        SetModifiedFlag();
    }
    QString GetMethod() const {
        return Known(method_) ? QString::fromUtf8(kMethods[static_cast<std::size_t>(method_)].name) : QString();
    }
    // Only an exact name changes the method.
    void SetMethod(const QString& name) {
        for (std::size_t i = 0; i < kMethods.size(); ++i)
            if (name == QString::fromUtf8(kMethods[i].name)) method_ = static_cast<std::int32_t>(i);
        SetModifiedFlag();
    }

private:
    static bool Known(std::int32_t method) {
        return method >= 0 && method < static_cast<std::int32_t>(kMethods.size());
    }

    // A persisted precision is taken as it stands.
    void ExchangeOwn(tv::PropExchange& px) override {
        if (LoadedVersion() >= 0x10000) px.Exchange(QStringLiteral("Количество знаков после запятой"), precision_, 0);
    }

    // A negative precision (only from a stored project) sends the previous result again.
    void OnInput(const tv::Arrival& in) override {
        input_ = double{in.AsFloat()};
        if (precision_ >= 0) {
            const double scale = std::pow(10.0, precision_);
            double y = input_ * scale;
            if (Known(method_)) y = kMethods[static_cast<std::size_t>(method_)].apply(y);
            result_ = y / scale;
        }
        SendResult(static_cast<float>(result_));
    }

    double result_ = 0;
    double input_ = 0;
    std::int32_t precision_ = 0;
    std::int32_t method_ = 0;
};

JOV_COMPONENT(CJovRoundCtrl, {.progId = "JOV.Round.1",
                              .name = "Округление",
                              .group = jov::Group::Scalar,
                              .icon = "≈",
                              .help = "Округляет число до заданного количества знаков после запятой"})
