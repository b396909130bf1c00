// The double-precision rules' instantiations.
#include "components/detectors/common/iir_designs.h"

#include "components/array/common/iir_filters_impl.h"

namespace jov::array {

// The header declares these four instantiations extern, so files including it link to the members
// compiled here from the template bodies in the included implementation header.
template class CCustomIirFiltrT<double, detectors::DoublePrecisionIirRules>;
template class CIirFiltrInternalT<double, detectors::DoublePrecisionIirRules>;
template class CIirFiltrSimpleT<double, detectors::DoublePrecisionIirRules>;
template class CIirFiltrBandT<double, detectors::DoublePrecisionIirRules>;

}  // namespace jov::array
