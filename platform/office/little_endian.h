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

inline void ReadField(const QByteArray& b, qsizetype& at, uint16_t& v) {
    v = U16(b, at);
    at += 2;
}
inline void ReadField(const QByteArray& b, qsizetype& at, uint32_t& v) {
    v = U32(b, at);
    at += 4;
}

// Reads a layout's fields from `at` on, in their order, each by its own width, where the caller has checked that
// they all lie inside the bytes.
template <class... T>
void ReadFieldsAt(const QByteArray& b, qsizetype at, T&... fields) {
    (ReadField(b, at, fields), ...);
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
