// The suite's unit programs register themselves when this library is loaded. A unit control calls
// LoadSuitePrograms once, which only makes sure that the library is linked in.
#pragma once

namespace tv::units {

void LoadSuitePrograms();

}  // namespace tv::units
