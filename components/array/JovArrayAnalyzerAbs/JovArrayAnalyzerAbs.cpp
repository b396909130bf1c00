// Absolute value of each element of an array.
#include "components/array/common/shaping_math.h"
#include "components/array/common/transform.h"

namespace {

constexpr jov::array::TransformSpec kSpec{
    .caption = "Взятие модуля", .outputName = "Модуль{ Y }", .forgetOnRunMode = false};

}  // namespace

class CJovArrayAnalyzerAbsCtrl final : public jov::array::CArrayTransformCtrl {
public:
    CJovArrayAnalyzerAbsCtrl() : CArrayTransformCtrl(kSpec) {}
    static void Describe(tv::Members<CJovArrayAnalyzerAbsCtrl>& m) { DescribeAbout(m); }

private:
    void Transform(std::span<const float> x) override { SendOut(jov::array::Absolute(x, Out())); }
};

JOV_COMPONENT(CJovArrayAnalyzerAbsCtrl, {.progId = "JOV.ArrayAnalyzerCtrlAbs.1",
                                         .name = "Взятие модуля",
                                         .group = jov::Group::Array,
                                         .icon = "|y|",
                                         .help = "Модули элементов входного массива"})
