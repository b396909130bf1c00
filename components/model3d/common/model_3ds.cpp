// The 3D Studio chunk reader. Every chunk starts with a 16-bit id and a 32-bit length that includes its 6-byte
// header; a parent reads its children until its length is used up. Every count and length from the file is checked
// against the bytes that are really there, so a truncated or damaged file ends the read instead of overrunning.
#include "components/model3d/common/model_3ds.h"

#include "platform/files/paths.h"

#include <QFile>

#include <cmath>
#include <cstring>

namespace jov::model3d {
namespace {

namespace chunk {
constexpr std::uint16_t kMain = 0x4D4D, kEditor = 0x3D3D, kObject = 0x4000, kMesh = 0x4100;
constexpr std::uint16_t kVertices = 0x4110, kFaces = 0x4120, kFaceMaterial = 0x4130, kTextureCoords = 0x4140;
constexpr std::uint16_t kMaterial = 0xAFFF, kMaterialName = 0xA000, kDiffuse = 0xA020, kTextureMap = 0xA200;
constexpr std::uint16_t kTextureFile = 0xA300;
}  // namespace chunk

constexpr std::size_t kHeader = 6;

struct Chunk {
    std::uint16_t id = 0;
    std::size_t begin = 0;  // of the header
    std::size_t end = 0;    // one past the last byte the chunk claims
};

class Parser {
public:
    Parser(const std::string& bytes, ModelData& model) : bytes_(bytes), model_(model) {}

    bool Run() {
        Chunk main;
        if (!ReadHeader(main) || main.id != chunk::kMain) return false;
        ReadChildren(main, [this](const Chunk& c) {
            if (c.id == chunk::kEditor) ReadEditor(c);
        });
        return true;
    }

private:
    std::size_t Size() const { return bytes_.size(); }
    bool Stopped() const { return stopped_ || pos_ >= Size(); }

    // The next chunk header; a chunk shorter than its own header, or one cut off before its header ends, stops the
    // whole read.
    bool ReadHeader(Chunk& c) {
        if (stopped_ || Size() - pos_ < kHeader) {
            stopped_ = true;
            return false;
        }
        c.begin = pos_;
        c.id = U16(pos_);
        const std::uint32_t length = U32(pos_ + 2);
        if (length < kHeader) {
            stopped_ = true;
            return false;
        }
        c.end = c.begin + length;
        pos_ += kHeader;
        return true;
    }

    std::uint16_t U16(std::size_t at) const { return static_cast<std::uint16_t>(Byte(at) | Byte(at + 1) << 8); }
    std::uint32_t U32(std::size_t at) const {
        return static_cast<std::uint32_t>(Byte(at)) | static_cast<std::uint32_t>(Byte(at + 1)) << 8 |
               static_cast<std::uint32_t>(Byte(at + 2)) << 16 | static_cast<std::uint32_t>(Byte(at + 3)) << 24;
    }
    float F32(std::size_t at) const {
        const std::uint32_t bits = U32(at);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    unsigned Byte(std::size_t at) const { return at < Size() ? static_cast<unsigned char>(bytes_[at]) : 0u; }

    // The bytes of the chunk's body still there from the current position.
    std::size_t Available(const Chunk& c) const {
        const std::size_t end = std::min(c.end, Size());
        return pos_ < end ? end - pos_ : 0;
    }

    // Children are read while the parent's length is not used up; a child that claims more than its parent simply
    // ends the parent after it.
    template <class Handle>
    void ReadChildren(const Chunk& parent, Handle&& handle) {
        while (!Stopped() && pos_ < parent.end) {
            Chunk c;
            if (!ReadHeader(c)) return;
            handle(c);
            if (stopped_) return;
            if (!continuesInside_) pos_ = std::max(pos_, c.end);
            continuesInside_ = false;
        }
    }

    // A zero-terminated string inside the chunk, cut to the field's room; the rest of it is still consumed.
    std::string ReadString(const Chunk& c) {
        std::string text;
        const std::size_t end = std::min(c.end, Size());
        while (pos_ < end) {
            const char ch = bytes_[pos_++];
            if (ch == '\0') break;
            if (text.size() < kNameRoom) text.push_back(ch);
        }
        return text;
    }

    // The whole remaining body as a name, up to its first zero and cut to the field's room.
    std::string BodyText(const Chunk& c) {
        const std::size_t n = Available(c);
        std::string text = bytes_.substr(pos_, n);
        if (const auto zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
        if (text.size() > kNameRoom) text.resize(kNameRoom);
        return text;
    }

    void ReadEditor(const Chunk& editor) {
        // The first sub-chunk is the mesh version, passed over whole.
        Chunk version;
        if (!ReadHeader(version)) return;
        pos_ = std::max(pos_, version.end);
        ReadChildren(editor, [this](const Chunk& c) {
            if (c.id == chunk::kObject) ReadObject(c);
            if (c.id == chunk::kMaterial) ReadMaterial(c);
        });
    }

    void ReadObject(const Chunk& object) {
        MeshObject& mesh = model_.objects.emplace_back();
        mesh.name = ReadString(object);
        const std::size_t index = model_.objects.size() - 1;
        ReadChildren(object, [this, index](const Chunk& c) {
            if (c.id == chunk::kMesh) ReadMesh(c, model_.objects[index]);
        });
    }

    void ReadMesh(const Chunk& meshChunk, MeshObject& mesh) {
        ReadChildren(meshChunk, [this, &mesh](const Chunk& c) {
            switch (c.id) {
                case chunk::kVertices: {
                    const std::size_t n = std::min<std::size_t>(CountOf(c), Available(c) / 12);
                    mesh.vertices.resize(n);
                    for (std::size_t i = 0; i < n; ++i, pos_ += 12)
                        mesh.vertices[i] = {F32(pos_), F32(pos_ + 8), -F32(pos_ + 4)};
                    break;
                }
                case chunk::kFaces: {
                    const std::size_t n = std::min<std::size_t>(CountOf(c), Available(c) / 8);
                    mesh.faces.resize(n);
                    for (std::size_t i = 0; i < n; ++i, pos_ += 8)
                        mesh.faces[i].vertex = {U16(pos_), U16(pos_ + 2), U16(pos_ + 4)};
                    // The face list's own sub-chunks (its material groups) follow and are read as further children of
                    // the mesh.
                    continuesInside_ = true;
                    break;
                }
                case chunk::kFaceMaterial:
                    ReadFaceMaterial(c, mesh);
                    break;
                case chunk::kTextureCoords: {
                    const std::size_t n = std::min<std::size_t>(CountOf(c), Available(c) / 8);
                    mesh.textureCoords.resize(n);
                    for (std::size_t i = 0; i < n; ++i, pos_ += 8)
                        mesh.textureCoords[i] = {F32(pos_), F32(pos_ + 4)};
                    break;
                }
                default:
                    break;
            }
        });
    }

    // A 16-bit count at the start of a list body; nothing when the body is too short for it.
    std::size_t CountOf(const Chunk& c) {
        if (Available(c) < 2) return 0;
        const std::size_t n = U16(pos_);
        pos_ += 2;
        return n;
    }

    void ReadFaceMaterial(const Chunk& c, MeshObject& mesh) {
        const std::string name = ReadString(c);
        // Only a textured material counts as found.
        for (std::size_t i = 0; i < model_.materials.size(); ++i) {
            if (model_.materials[i].name == name && !model_.materials[i].textureFile.empty()) {
                mesh.materialIndex = static_cast<std::int32_t>(i);
                mesh.hasTexture = true;
                return;
            }
        }
        if (!mesh.hasTexture) mesh.materialIndex = -1;
    }

    void ReadMaterial(const Chunk& materialChunk) {
        model_.materials.emplace_back();
        const std::size_t index = model_.materials.size() - 1;
        ReadChildren(materialChunk, [this, index](const Chunk& c) {
            MaterialRecord& material = model_.materials[index];
            if (c.id == chunk::kMaterialName) material.name = BodyText(c);
            if (c.id == chunk::kDiffuse) {
                Chunk colour;
                if (Available(c) < kHeader || !ReadHeader(colour)) return;
                for (std::size_t i = 0; i < 3 && pos_ + i < std::min({colour.end, c.end, Size()}); ++i)
                    material.diffuse[i] = static_cast<std::uint8_t>(Byte(pos_ + i));
            }
            if (c.id == chunk::kTextureMap) {
                ReadChildren(c, [this, index](const Chunk& map) {
                    if (map.id == chunk::kTextureFile) model_.materials[index].textureFile = BodyText(map);
                });
            }
        });
    }

    const std::string& bytes_;
    ModelData& model_;
    std::size_t pos_ = 0;
    bool stopped_ = false;
    bool continuesInside_ = false;  // the chunk just handled goes on with children of its parent
};

Vec3 Sub(const Vec3& a, const Vec3& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

void DropFacesOutsideVertices(MeshObject& object) {
    const auto count = static_cast<std::int32_t>(object.vertices.size());
    std::erase_if(object.faces, [count](const FaceRecord& face) {
        for (std::int32_t v : face.vertex)
            if (v < 0 || v >= count) return true;
        return false;
    });
}

}  // namespace

std::size_t ModelData::FaceCount() const {
    std::size_t n = 0;
    for (const MeshObject& object : objects)
        n += object.faces.size();
    return n;
}

void ComputeNormals(MeshObject& object) {
    std::vector<Vec3> sums(object.vertices.size(), Vec3{});
    for (const FaceRecord& face : object.faces) {
        const Vec3& a = object.vertices[static_cast<std::size_t>(face.vertex[0])];
        const Vec3& b = object.vertices[static_cast<std::size_t>(face.vertex[1])];
        const Vec3& c = object.vertices[static_cast<std::size_t>(face.vertex[2])];
        const Vec3 n = Cross(Sub(a, c), Sub(c, b));
        // A face counts once for each distinct vertex it uses.
        for (int k = 0; k < 3; ++k) {
            const std::int32_t v = face.vertex[static_cast<std::size_t>(k)];
            if ((k > 0 && v == face.vertex[0]) || (k > 1 && v == face.vertex[1])) continue;
            Vec3& s = sums[static_cast<std::size_t>(v)];
            for (int i = 0; i < 3; ++i)
                s[static_cast<std::size_t>(i)] += n[static_cast<std::size_t>(i)];
        }
    }
    object.normals.resize(object.vertices.size());
    for (std::size_t j = 0; j < sums.size(); ++j) {
        const Vec3& s = sums[j];
        const double length = std::sqrt(double(s[0]) * s[0] + double(s[1]) * s[1] + double(s[2]) * s[2]);
        if (!(length > 0) || !std::isfinite(length)) {
            object.normals[j] = {0, 1, 0};
            continue;
        }
        // The sum divided by minus the face count, then scaled to unit length: the count only changes the length.
        object.normals[j] = {static_cast<float>(-s[0] / length), static_cast<float>(-s[1] / length),
                             static_cast<float>(-s[2] / length)};
    }
}

bool C3dsReader::Parse(ModelData& model, const std::string& bytes) {
    ModelData read;
    if (!Parser(bytes, read).Run()) return false;
    for (MeshObject& object : read.objects) {
        DropFacesOutsideVertices(object);
        ComputeNormals(object);
    }
    for (MaterialRecord& material : read.materials)
        model.materials.push_back(std::move(material));
    for (MeshObject& object : read.objects)
        model.objects.push_back(std::move(object));
    return true;
}

bool C3dsReader::Read(ModelData& model, const QString& path) {
    QFile file(tv::NativePath(path));
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    file.close();
    return Parse(model, bytes.toStdString());
}

}  // namespace jov::model3d
