// The schema text of the station detector's structures, in the order the structure log registers them: the check
// result, the three settings structures, the detector's diagnostic, the event, the fault and the peak.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace jov::detectors::seismo {

std::string_view DetectorSchemaText();

// The schemas of the text compiled into binary schemas, in its order, as the structure log registers them.
std::vector<std::vector<std::uint8_t>> CompileDetectorSchemas();

}  // namespace jov::detectors::seismo
