// Normalisation of an array by its maximum (the signed maximum, not the largest magnitude).
#include "components/array/common/array_to_array.h"
#include "components/array/common/shaping_math.h"

namespace {

// A thin shell over NormaliseByMaximum: the base class hands over the array, the helper fills the
// output buffer, and the base class sends the result. The class has no settings, so it needs
// neither setters nor ExchangeOwn.
constexpr jov::array::ArrayToArraySpec kSpec{.caption = "Нормализация массива"};

}  // namespace

class CJovArrayAnalyzerNormCtrl final : public jov::array::CArrayToArrayCtrl {
public:
    CJovArrayAnalyzerNormCtrl() : CArrayToArrayCtrl(kSpec) {}
    static void Describe(tv::Members<CJovArrayAnalyzerNormCtrl>& m) { DescribeAbout(m); }

private:
    // What NormaliseByMaximum returns goes straight to SendOut, so the helper decides whether and
    // how much is sent.
    void ComputeFrom(std::span<const float> x) override { SendOut(jov::array::NormaliseByMaximum(x, Out())); }
};

JOV_COMPONENT(CJovArrayAnalyzerNormCtrl, {.progId = "JOV.ArrayAnalyzerNorm.1",
                                          .name = "Нормализация массива",
                                          .group = jov::Group::Array,
                                          .icon = "y/m",
                                          .help = "Элементы массива, делённые на его максимум"})
