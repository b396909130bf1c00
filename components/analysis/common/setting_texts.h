// What the analysis components' text and flag properties share: a text chosen from a fixed list by exact comparison,
// and flags that keep the 16-bit boolean as it came (true arrives as -1) but read back as 1.
#pragma once

#include "platform/automation/variant.h"

#include <QString>

#include <array>
#include <cstdint>

namespace jov::analysis {

// The position of the text among the first `known` entries, or `fallback`.
template <std::size_t N>
std::int32_t CodeOf(const std::array<QString, N>& texts, const QString& text, std::size_t known,
                    std::int32_t fallback) {
    for (std::size_t i = 0; i < known && i < N; ++i)
        if (texts[i] == text) return static_cast<std::int32_t>(i);
    return fallback;
}

// The text of a code, codes outside 0 .. N - 2 reading as the last text.
template <std::size_t N>
const QString& TextOf(const std::array<QString, N>& texts, std::int32_t code) {
    return texts[code >= 0 && code < static_cast<std::int32_t>(N) - 1 ? static_cast<std::size_t>(code) : N - 1];
}

inline std::int32_t RawFlag(tv::VBool v) {
    return v.raw;
}
inline tv::VBool ReadFlag(std::int32_t stored) {
    return tv::VBool::FromRaw(stored != 0 ? 1 : 0);
}

}  // namespace jov::analysis
