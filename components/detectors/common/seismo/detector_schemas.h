// The schema text of the station detector's structures, in the order the structure log registers them: the check
// result, the three settings structures, the detector's diagnostic, the event, the fault and the peak; and that of
// the unipolar-click check's own structures.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace jov::detectors::seismo {

std::string_view DetectorSchemaText();
// The peak record's schema alone, the last of the detector's, which the station registers too.
std::string_view PeakRecordSchemaText();

// The unipolar-click check's configuration and diagnostic, which the components that run the check alone register.
std::string_view ClickCheckSchemaText();

// The schemas of a text compiled into binary schemas, in its order, as the structure log registers them; empty when
// the text does not parse, and an empty entry for a schema that cannot be compiled.
std::vector<std::vector<std::uint8_t>> CompileSchemas(std::string_view text);

}  // namespace jov::detectors::seismo
