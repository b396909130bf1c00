// Absolute value of each element of an array.
#include "components/array/common/array_to_array.h"
#include "components/array/common/shaping_math.h"

namespace {

// Takes the absolute value of every element of a float array. The base class owns the pins, the
// buffer and the arrival handling; this class supplies the captions here and the arithmetic in
// ComputeFrom.
constexpr jov::array::ArrayToArraySpec kSpec{
    .caption = "Взятие модуля", .outputName = "Модуль{ Y }", .forgetOnRunMode = false};

}  // namespace

class CJovArrayAnalyzerAbsCtrl final : public jov::array::CArrayToArrayCtrl {
public:
    CJovArrayAnalyzerAbsCtrl() : CArrayToArrayCtrl(kSpec) {}
    static void Describe(tv::Members<CJovArrayAnalyzerAbsCtrl>& m) { DescribeAbout(m); }

private:
    // The input span is read-only and the results go into the span from Out(), so the received
    // array keeps its signs.
    void ComputeFrom(std::span<const float> x) override { SendOut(jov::array::Absolute(x, Out())); }
};

JOV_COMPONENT(CJovArrayAnalyzerAbsCtrl, {.progId = "JOV.ArrayAnalyzerCtrlAbs.1",
                                         .name = "Взятие модуля",
                                         .group = jov::Group::Array,
                                         .icon = "|y|",
                                         .help = "Модули элементов входного массива"})
