// What the synchronisers share of their inputs: the channel and the band before the on/off pin, and that pin's
// rule: a synchroniser whose switch loses its last link is on again.
#pragma once

#include "base/records.h"

#include <algorithm>
#include <array>
#include <span>

namespace jov::network {

// The channel's name, the band's centre and its width, on pins 1 to 3 of the left edge.
inline std::array<jov::PinSpec, 3> BandInputs(std::int32_t channel, std::int32_t centre, std::int32_t width) {
    using jov::Input, jov::PinType;
    namespace kind = jov::kind;
    return {Input(channel, PinType::IN_POLYSIGNAL, "Канал", "Имя канала")
                .At(0, 0.2f)
                .Kind(kind::kInteger)
                .Flags(false, false),
            Input(centre, PinType::IN_SIGNAL, "Ц.полосы", "Центральное значение полосы")
                .At(0, 0.4f)
                .Kind(kind::kFloat)
                .Flags(false, false),
            Input(width, PinType::IN_SIGNAL, "Ш.полосы", "Ширина полосы")
                .At(0, 0.6f)
                .Kind(kind::kFloat)
                .Flags(false, false)};
}

inline bool PinLinked(std::span<const jov::LinkRecord> links, std::int32_t pin) {
    return std::any_of(links.begin(), links.end(),
                       [pin](const jov::LinkRecord& l) { return !l.IsBlank() && l.ownPin == pin; });
}

}  // namespace jov::network
