// Serial numbers of the network's devices as properties show them: lower-case hexadecimal without leading zeros.
// Reading is "%I64x" scanning (tv::ScanHex): leading blanks, an optional sign and "0x" or "0X", then the hexadecimal
// digits of either case; a text without digits gives 0.
#pragma once

#include "platform/files/numbers.h"

#include <QString>

#include <cstdint>

namespace jov::sensors {

inline std::uint64_t ParseSerialText(const QString& text) {
    const auto scanned = tv::ScanHex(text);
    return scanned ? scanned->value : 0;
}

inline QString SerialText(std::uint64_t serial) {
    return QString::number(serial, 16);
}

}  // namespace jov::sensors
