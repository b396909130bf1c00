// The decade exponent of a decimation factor text.
#include "components/channels/common/decimation.h"

#include "platform/files/numbers.h"

#include <cmath>

namespace jov::channels {

std::optional<std::int32_t> DecimationExponent(QStringView text) {
    const auto scanned = tv::ScanNumber(text);
    if (!scanned || !std::isfinite(scanned->value) || !(scanned->value > 0)) return std::nullopt;
    // Finite and positive, so the sum lies within about ±324 and its truncation fits.
    const double k = std::trunc(std::log10(scanned->value) + 0.5);
    if (std::fabs(k) > kMostDecimationExponent) return std::nullopt;
    return static_cast<std::int32_t>(k);
}

}  // namespace jov::channels
