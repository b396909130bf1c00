// Serial numbers of the network's devices as properties show them: lower-case hexadecimal without leading zeros.
// Reading takes leading blanks, an optional "0x" or "0X" and the hexadecimal digits that follow, of either case;
// a text without digits gives 0.
#pragma once

#include <QString>

#include <cstdint>

namespace jov::sensors {

inline std::uint64_t ParseSerialText(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) i += 2;
    std::uint64_t value = 0;
    for (int digits = 0; i < text.size() && digits < 16; ++i, ++digits) {
        const int d = QChar::fromUcs2(text[i].unicode()).isDigit() ? text[i].unicode() - u'0'
                      : text[i] >= u'a' && text[i] <= u'f'         ? text[i].unicode() - u'a' + 10
                      : text[i] >= u'A' && text[i] <= u'F'         ? text[i].unicode() - u'A' + 10
                                                                   : -1;
        if (d < 0 || d > 15) break;
        value = value << 4 | static_cast<std::uint64_t>(d);
    }
    return value;
}

inline QString SerialText(std::uint64_t serial) {
    return QString::number(serial, 16);
}

}  // namespace jov::sensors
