// The triangle model of a 3D Studio file (.3ds): mesh objects with their vertices, faces, texture coordinates and a
// material reference, the materials, and the reader that fills them from the file's chunk tree.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace jov::model3d {

using Vec3 = std::array<float, 3>;
using Vec2 = std::array<float, 2>;

struct FaceRecord {
    std::array<std::int32_t, 3> vertex{};
    std::array<std::int32_t, 3> texture{};  // always 0
};

struct MeshObject {
    std::int32_t materialIndex = 0;  // -1 once a face group named a material without a texture file
    bool hasTexture = false;
    std::string name;
    std::vector<Vec3> vertices;  // (x, z, -y) of the file's (x, y, z)
    std::vector<Vec3> normals;   // one per vertex, filled after the whole file is read
    std::vector<Vec2> textureCoords;
    std::vector<FaceRecord> faces;
};

struct MaterialRecord {
    std::string name;
    std::string textureFile;
    std::array<std::uint8_t, 3> diffuse{};  // R, G, B
    std::int32_t textureId = 0;
};

struct ModelData {
    std::vector<MaterialRecord> materials;
    std::vector<MeshObject> objects;

    std::size_t FaceCount() const;
    void Clear() {
        materials.clear();
        objects.clear();
    }
};

// Names and file names keep at most this many bytes, as the file format's fixed fields do.
inline constexpr std::size_t kNameRoom = 254;

class C3dsReader {
public:
    // Reads the whole chunk tree of the file into `model`, which the caller passes empty, then computes the vertex
    // normals. False when the file cannot be opened or does not start with the main chunk; the model is then left as
    // it was. A truncated file keeps what was read before the end; faces naming a vertex the object lacks are dropped.
    bool Read(ModelData& model, const QString& path);
    // The same over bytes already in memory.
    static bool Parse(ModelData& model, const std::string& bytes);
};

// The vertex normals of one object: per vertex, the negated mean of the (unnormalised) face vectors of the faces that
// use it, scaled to unit length. A vertex no face uses, or whose faces cancel out, gets (0, 1, 0).
void ComputeNormals(MeshObject& object);

}  // namespace jov::model3d
