// The signals taken from elsewhere: another channel and a file that the generator unit plays.
#include "suite/units/programs/generator_signal.h"

namespace tv::units::generator {

std::span<const KindRow> SourceRows() {
    return {};
}

}  // namespace tv::units::generator
