// The single-precision rules' instantiations, in float and in double samples.
#include "components/array/common/iir_filters_impl.h"

namespace jov::array {

// Explicitly instantiates six filter class templates with the single-precision rules, once per
// sample type, so their member code is compiled here. The macro keeps both lists identical.
#define JOV_IIR_FAMILY(Sample)                                          \
    template class CCustomIirFiltrT<Sample, SinglePrecisionIirRules>;   \
    template class CIirFiltrInternalT<Sample, SinglePrecisionIirRules>; \
    template class CIirFiltrSimpleT<Sample, SinglePrecisionIirRules>;   \
    template class CIirFiltrNoDCT<Sample, SinglePrecisionIirRules>;     \
    template class CIirFiltrBandT<Sample, SinglePrecisionIirRules>;     \
    template class CIirFiltrSmartIntT<Sample, SinglePrecisionIirRules>;
// The rules stay the same for both; only the sample type differs.
JOV_IIR_FAMILY(float)
JOV_IIR_FAMILY(double)
#undef JOV_IIR_FAMILY

}  // namespace jov::array
