// Least squares fit: a model y = f(x) fitted to the arrays Y and X; sends the fitted Y, the X and the two
// coefficients K and B of the fitted formula. Every arrival on either input fits the latest pair again.
#include "base/component.h"
#include "components/array/common/array_component.h"
#include "components/array/common/least_squares.h"

#include <array>

using namespace jov::array;

namespace {

// The model names by stored index; an index past the named models reads as the last name.
constexpr std::array<const char*, 7> kModelNames{
    "Linear", "Power", "Exponential", "Fractional-linear", "Fractional-rational", "Logarithmic", "Hyperbolic",
};
constexpr std::int32_t kLastModel = static_cast<std::int32_t>(kModelNames.size()) - 1;

}  // namespace

class CJovArrayAnalyzerLSFitCtrl final : public CArrayComponent {
public:
    static void Describe(tv::Members<CJovArrayAnalyzerLSFitCtrl>& m) {
        using C = CJovArrayAnalyzerLSFitCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Type",
                   "Зависимость: Linear, Power, Exponential, Fractional-linear, Fractional-rational, Logarithmic, "
                   "Hyperbolic",
                   &C::GetType, &C::SetType);
    }

    QString GetType() const {
        return QString::fromUtf8(
            kModelNames[static_cast<std::size_t>(model_ >= 0 && model_ < kLastModel ? model_ : kLastModel)]);
    }
    void SetType(QString text) {
        model_ = kLastModel;
        for (std::size_t i = 0; i < kModelNames.size(); ++i)
            if (text == QString::fromUtf8(kModelNames[i])) model_ = static_cast<std::int32_t>(i);
        if (RunFlag()) FitAndSend();
        SetModifiedFlag();
    }

private:
    enum Pin { kY = 1, kX, kFittedY, kXOut, kK, kB };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("МНК"));
        AddPin(jov::Input(kY, jov::PinType::IN_PARRAY, "{ Y }", "Массив Y").At(1.0f / 3).Kind(jov::kind::kFloatArray));
        AddPin(jov::Input(kX, jov::PinType::IN_PARRAY, "{ Х }", "Массив X").At(2.0f / 3).Kind(jov::kind::kFloatArray));
        AddPin(jov::Output(kFittedY, jov::PinType::OUT_PARRAY, "{ Y }", "Выходной массив")
                   .At(0.2f)
                   .Kind(jov::kind::kFloatArray));
        AddPin(jov::Output(kXOut, jov::PinType::OUT_PARRAY, "{ X }", "Размерность массива")
                   .At(0.4f)
                   .Kind(jov::kind::kFloatArray));
        AddPin(jov::Output(kK, jov::PinType::OUT_SIGNAL, "K", "Коэффициент K результирующей формулы")
                   .At(0.6f)
                   .Kind(jov::kind::kFloat));
        AddPin(jov::Output(kB, jov::PinType::OUT_SIGNAL, "B", "Коэффициент B результирующей формулы")
                   .At(0.8f)
                   .Kind(jov::kind::kFloat));
        AddPropertyManagerPin();
        fittedY_ = RequestFloatBuffer();
        x_ = RequestFloatBuffer();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        if (LoadedVersion() >= 0x10000 && DefaultVersion() >= 0x10000)
            px.Exchange(QStringLiteral("Зависимость"), model_, 0);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void SetRunMode(bool run) override {
        CArrayComponent::SetRunMode(run);
        y_.Forget();
        xIn_.Forget();
    }

    void RefreshData2(const tv::ArrayArrival& in) override {
        if (in.pin == kY || in.pin == kX) {
            Keep(in.pin == kY ? y_ : xIn_, in, CountRule::Raised);
            FitAndSend();
        }
        FinishArrival(in, CountRule::Raised);
    }

    void FitAndSend() {
        if (!y_.Holds(1) || !xIn_.Holds(1) || y_.count != xIn_.count) return;
        // Logarithmic, Hyperbolic and unknown indexes have no computation, and send nothing: the output buffers hold
        // an earlier fit (of other arrays, or by another model), which peers would take for a fit of these arrays,
        // and K = B = 0 would read as the fit y = 0.
        if (model_ < 0 || model_ > static_cast<std::int32_t>(FitModel::FractionalRational)) return;
        const std::span<float> fitted = fittedY_.WritableFloats();
        const std::span<float> xOut = x_.WritableFloats();
        const std::size_t n = std::min({static_cast<std::size_t>(y_.count), fitted.size(), xOut.size()});
        if (n == 0) return;
        const std::span<const float> y = FloatsOf(y_.array, static_cast<std::int32_t>(n), yScratch_);
        const std::span<const float> x = FloatsOf(xIn_.array, static_cast<std::int32_t>(n), xScratch_);
        const std::optional<FitCoefficients> fit =
            FitLeastSquares(static_cast<FitModel>(model_), x, y, fitted.first(n));
        if (!fit) return;
        std::copy(x.begin(), x.end(), xOut.begin());
        SendFloats(kFittedY, fittedY_, n);
        SendFloats(kXOut, x_, n);
        SendNumber(kK, fit->k);
        SendNumber(kB, fit->b);
    }

    std::int32_t model_ = 0;
    KeptArray y_, xIn_;
    tv::ArrayView fittedY_, x_;
    std::vector<float> yScratch_, xScratch_;
};

JOV_COMPONENT(CJovArrayAnalyzerLSFitCtrl, {.progId = "JOV.ArrayAnalyzerLSFit.1",
                                           .name = "Метод наименьших квадратов",
                                           .group = jov::Group::Array,
                                           .icon = "МНК",
                                           .help = "Приближает зависимость Y от X методом наименьших квадратов"})
