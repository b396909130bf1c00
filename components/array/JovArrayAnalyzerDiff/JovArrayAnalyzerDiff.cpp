// First difference of an array: each element less the one before it, without division by a time step.
#include "components/array/common/array_to_array.h"
#include "components/array/common/shaping_math.h"

namespace {

// Sends the differences between neighbouring elements of an array. The minimum is 2 because one
// element has no neighbour to subtract. The base class handles arrivals and calls ComputeFrom for
// the arithmetic.
constexpr jov::array::ArrayToArraySpec kSpec{
    .caption = "Дифференцирование массива", .rule = jov::array::CountRule::AsReceived, .minimum = 2};

}  // namespace

class CJovArrayAnalyzerDiffCtrl final : public jov::array::CArrayToArrayCtrl {
public:
    CJovArrayAnalyzerDiffCtrl() : CArrayToArrayCtrl(kSpec) {}
    static void Describe(tv::Members<CJovArrayAnalyzerDiffCtrl>& m) { DescribeAbout(m); }

private:
    // For 3, 5, 4 the differences are 2 and -1; to get a rate of change, the receiver divides them
    // by its own time step.
    void ComputeFrom(std::span<const float> x) override { SendOut(jov::array::FirstDifference(x, Out())); }
};

JOV_COMPONENT(CJovArrayAnalyzerDiffCtrl, {.progId = "JOV.ArrayAnalyzerDiff.1",
                                          .name = "Дифференцирование массива",
                                          .group = jov::Group::Array,
                                          .icon = "Δ",
                                          .help = "Разности соседних элементов массива"})
