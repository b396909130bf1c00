// The little-endian integers of the office formats' binary layouts (ZIP headers, BIFF8 records): read at a byte
// position the caller has checked, and appended to a buffer one by one or as a layout's fields.
#pragma once

#include <QByteArray>

#include <cstdint>

namespace jov::report {

inline uint16_t U16(const QByteArray& b, qsizetype at) {
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

inline uint32_t U32(const QByteArray& b, qsizetype at) {
    return uint32_t(U16(b, at)) | uint32_t(U16(b, at + 2)) << 16;
}

inline void Put16(QByteArray& out, uint16_t v) {
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

inline void Put32(QByteArray& out, uint32_t v) {
    Put16(out, uint16_t(v & 0xFFFF));
    Put16(out, uint16_t(v >> 16));
}

inline void PutField(QByteArray& out, uint8_t v) {
    out.append(char(v));
}
inline void PutField(QByteArray& out, uint16_t v) {
    Put16(out, v);
}
inline void PutField(QByteArray& out, uint32_t v) {
    Put32(out, v);
}

// Appends a layout's fields in their order, each by its own width.
template <class... T>
void PutFields(QByteArray& out, const T&... fields) {
    (PutField(out, fields), ...);
}

}  // namespace jov::report
