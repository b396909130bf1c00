// Small 3D Studio files made by the tests: chunks are nested byte strings with their ids and lengths.
#pragma once

#include <QFile>
#include <QString>

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace model_files {

inline std::string U16(std::uint16_t v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

inline std::string U32(std::uint32_t v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF), static_cast<char>(v >> 16 & 0xFF),
            static_cast<char>(v >> 24)};
}

inline std::string F32(float f) {
    std::uint32_t bits;
    static_assert(sizeof bits == sizeof f);
    std::memcpy(&bits, &f, sizeof f);
    return U32(bits);
}

// A chunk of the given body, its length counting the header.
inline std::string Chunk(std::uint16_t id, const std::string& body) {
    return U16(id) + U32(static_cast<std::uint32_t>(body.size() + 6)) + body;
}

inline std::string Chunk(std::uint16_t id, std::initializer_list<std::string> parts) {
    std::string body;
    for (const std::string& p : parts)
        body += p;
    return Chunk(id, body);
}

inline std::string Name(const std::string& text) {
    return text + std::string(1, '\0');
}

inline std::string Vertices(const std::vector<std::array<float, 3>>& points) {
    std::string body = U16(static_cast<std::uint16_t>(points.size()));
    for (const auto& p : points)
        body += F32(p[0]) + F32(p[1]) + F32(p[2]);
    return Chunk(0x4110, body);
}

// Faces with their flag words; `inside` follows in the face list (its material groups).
inline std::string Faces(const std::vector<std::array<std::uint16_t, 3>>& faces, const std::string& inside = {},
                         std::uint16_t flags = 0) {
    std::string body = U16(static_cast<std::uint16_t>(faces.size()));
    for (const auto& f : faces)
        body += U16(f[0]) + U16(f[1]) + U16(f[2]) + U16(flags);
    return Chunk(0x4120, body + inside);
}

inline std::string Object(const std::string& name, const std::string& mesh) {
    return Chunk(0x4000, {Name(name), Chunk(0x4100, mesh)});
}

// The main chunk with its version chunk, then an editor chunk (its first child the mesh version) holding `editor`,
// then whatever follows at the top.
inline std::string Model(const std::string& editor, const std::string& after = {}) {
    return Chunk(0x4D4D, {Chunk(0x0002, U32(3)), Chunk(0x3D3D, {Chunk(0x3D3E, U32(3)), editor}), after});
}

// A square of two triangles in the plane y = 0 of the file (z = 0 once read), from (-s, -s) to (s, s) in x and the
// file's z, so that it faces the camera after the reader's axis swap.
inline std::string Square(float s, const std::string& name = "square") {
    return Object(name, Vertices({{-s, 0, -s}, {s, 0, -s}, {s, 0, s}, {-s, 0, s}}) + Faces({{0, 1, 2}, {0, 2, 3}}));
}

inline bool Write(const QString& path, const std::string& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    return file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
}

}  // namespace model_files
