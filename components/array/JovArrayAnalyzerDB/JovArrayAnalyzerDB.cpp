// Level of each element of an array in decibels against a reference.
#include "components/array/common/array_to_array.h"
#include "components/array/common/shaping_math.h"

namespace {

// Converts each element of an array to a level in decibels. The two properties set the reference,
// which is the 0 dB point, and the multiplier of the logarithm; ComputeFrom hands both to Decibels
// along with the output buffer.
constexpr jov::array::ArrayToArraySpec kSpec{.caption = "Расчет уровня в дБ"};

}  // namespace

class CJovArrayAnalyzerDBCtrl final : public jov::array::CArrayToArrayCtrl {
public:
    CJovArrayAnalyzerDBCtrl() : CArrayToArrayCtrl(kSpec) {}

    static void Describe(tv::Members<CJovArrayAnalyzerDBCtrl>& m) {
        using C = CJovArrayAnalyzerDBCtrl;
        DescribeAbout(m);
        // The property names are the ones that clients use, so their spelling must stay as it is.
        m.Property(1, "Referense", "Опорное значение (0 дБ)", &C::GetReferense, &C::SetReferense);
        m.Property(2, "factor", "Множитель логарифма (20 для амплитуд, 10 для мощностей)", &C::Getfactor,
                   &C::Setfactor);
    }

    float GetReferense() const { return reference_; }
    void SetReferense(float reference) {
        reference_ = reference;
        Changed(true);
    }
    float Getfactor() const { return factor_; }
    void Setfactor(float factor) {
        factor_ = factor;
        Changed(true);
    }

private:
    void ComputeFrom(std::span<const float> x) override {
        SendOut(jov::array::Decibels(x, Out(), reference_, factor_));
    }

    // The defaults given here repeat the member initialisers below; change them together, or a new
    // component and one loaded without these values would differ.
    void ExchangeOwn(tv::PropExchange& px) override {
        px.Exchange(QStringLiteral("Значение для расчета уровня в дБ"), reference_, 0.001f);
        px.Exchange(QStringLiteral("Множитель для расчета в дБ"), factor_, 20.0f);
    }

    // With these defaults an element of 1.0 is 1000 times the reference, and 20 · log10(1000)
    // gives 60 dB.
    float reference_ = 0.001f;
    float factor_ = 20.0f;
};

JOV_COMPONENT(CJovArrayAnalyzerDBCtrl, {.progId = "JOV.ArrayAnalyzerDB.1",
                                        .name = "Расчет уровня в дБ",
                                        .group = jov::Group::Array,
                                        .icon = "dB",
                                        .help = "Уровни элементов массива в децибелах относительно опорного значения"})
