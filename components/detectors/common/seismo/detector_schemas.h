// The schema text of the station detector's structures, in the order the structure log registers them: the check
// result, the three settings structures, the detector's diagnostic, the event, the fault and the peak.
#pragma once

#include <string_view>

namespace jov::detectors::seismo {

std::string_view DetectorSchemaText();

}  // namespace jov::detectors::seismo
