// Loading the suite's unit programs, which register themselves when the library is loaded.
#include "suite/units/programs/programs.h"

namespace tv::units {

void LoadSuitePrograms() {
    // Each program's registration is a static object of its own file, made when the library is loaded.
}

}  // namespace tv::units
