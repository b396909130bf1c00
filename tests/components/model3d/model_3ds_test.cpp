// The 3D Studio reader over files the tests make: what each chunk gives, what is checked, and damaged files.
#include "components/model3d/common/model_3ds.h"
#include "tests/components/model3d/model_files.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace jov::model3d;
using namespace model_files;

// Returns the model even when the parse fails; pass ok to tell a refused file from an empty model.
ModelData Parsed(const std::string& bytes, bool* ok = nullptr) {
    ModelData model;
    const bool read = C3dsReader::Parse(model, bytes);
    if (ok != nullptr) *ok = read;
    return model;
}

TEST(ModelReader, AMainAndVersionChunkAloneIsAnEmptyModel) {
    bool ok = false;
    const ModelData model = Parsed(Chunk(0x4D4D, {Chunk(0x0002, U32(3))}), &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(model.objects.empty());
    EXPECT_TRUE(model.materials.empty());
}

TEST(ModelReader, AFileThatDoesNotStartWithTheMainChunkIsNoModelAndLeavesTheModelAsItWas) {
    ModelData model;
    model.objects.emplace_back().name = "kept";
    // 0x3D3D normally sits inside the main chunk 0x4D4D. With it outermost the file is refused,
    // although the square in it is well formed, and the object already in the model must survive.
    EXPECT_FALSE(C3dsReader::Parse(model, Chunk(0x3D3D, {Chunk(0x3D3E, U32(3)), Square(1)})));
    // The explicit length keeps the zero bytes, at which a plain string literal would end.
    EXPECT_FALSE(C3dsReader::Parse(model, std::string("BM6\0\0\0", 6)));
    EXPECT_FALSE(C3dsReader::Parse(model, ""));
    ASSERT_EQ(model.objects.size(), 1u);
    EXPECT_EQ(model.objects[0].name, "kept");
    EXPECT_FALSE(C3dsReader().Read(model, QStringLiteral("/nonexistent/model.3ds")));
}

TEST(ModelReader, VerticesSwapTheirAxesAndFacesDropTheirFlags) {
    const ModelData model =
        Parsed(Model(Object("box", Vertices({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}) + Faces({{0, 1, 2}}, {}, 0x0007) +
                                       Chunk(0x4140, {U16(2), F32(0.25f), F32(0.5f), F32(0.75f), F32(1)}))));
    ASSERT_EQ(model.objects.size(), 1u);
    const MeshObject& box = model.objects[0];
    EXPECT_EQ(box.name, "box");
    ASSERT_EQ(box.vertices.size(), 3u);
    // The file's (x, y, z) is read as (x, z, -y), so (1, 2, 3) becomes (1, 3, -2).
    EXPECT_EQ(box.vertices[0], (Vec3{1, 3, -2}));
    EXPECT_EQ(box.vertices[2], (Vec3{7, 9, -8}));
    ASSERT_EQ(box.faces.size(), 1u);
    EXPECT_EQ(box.faces[0].vertex, (std::array<std::int32_t, 3>{0, 1, 2}));
    // The texture indices stay zero even though the object carries texture coordinates.
    EXPECT_EQ(box.faces[0].texture, (std::array<std::int32_t, 3>{0, 0, 0}));
    ASSERT_EQ(box.textureCoords.size(), 2u);
    EXPECT_EQ(box.textureCoords[1], (Vec2{0.75f, 1}));
}

TEST(ModelReader, NormalsAreTheNegatedMeanFaceVectorOfUnitLength) {
    // A triangle in the stored plane z = 0, corners counter-clockwise seen from +z: a = (0,0,0), b = (1,0,0),
    // c = (0,1,0). (a - c) x (c - b) = (0,-1,0) x (-1,1,0) = (0,0,-1), so every normal is (0,0,1).
    // Vertex 3 is used by no face.
    const ModelData model =
        Parsed(Model(Object("t", Vertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {5, 5, 5}}) + Faces({{0, 1, 2}}))));
    // The corners above are in file order: the axis swap turns the third, (0, 0, 1), into the c =
    // (0, 1, 0) of the calculation.
    const MeshObject& t = model.objects.at(0);
    ASSERT_EQ(t.normals.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(t.normals[i][0], 0, 1e-6);
        EXPECT_NEAR(t.normals[i][1], 0, 1e-6);
        EXPECT_NEAR(t.normals[i][2], 1, 1e-6);
    }
    EXPECT_EQ(t.normals[3], (Vec3{0, 1, 0})) << "the fixed normal of an unused vertex";
}

TEST(ModelReader, MaterialsGiveNameTextureAndColourAndFaceGroupsPickTexturedOnes) {
    // The colour chunk carries four bytes, of which the first three become the diffuse colour. The
    // second material has its file name one level deeper, in 0xA300 inside 0xA200.
    const std::string materials =
        Chunk(0xAFFF,
              {Chunk(0xA000, Name("plain")), Chunk(0xA020, Chunk(0x0011, std::string("\x10\x20\x30\x40", 4)))}) +
        Chunk(0xAFFF, {Chunk(0xA000, Name("wood")), Chunk(0xA200, Chunk(0xA300, Name("wood.png")))});
    // The group chunk is nested in the face list, after the faces. It holds a material name, a
    // count of one and the face index 0.
    auto object = [](const std::string& name, const std::string& group) {
        return Object(name, Vertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}) +
                                Faces({{0, 1, 2}}, Chunk(0x4130, {Name(group), U16(1), U16(0)})));
    };
    const ModelData model = Parsed(Model(materials + object("a", "plain") + object("b", "wood") + object("c", "none")));
    ASSERT_EQ(model.materials.size(), 2u);
    EXPECT_EQ(model.materials[0].name, "plain");
    EXPECT_EQ(model.materials[0].diffuse, (std::array<std::uint8_t, 3>{0x10, 0x20, 0x30}));
    EXPECT_EQ(model.materials[1].textureFile, "wood.png");
    ASSERT_EQ(model.objects.size(), 3u);
    EXPECT_FALSE(model.objects[0].hasTexture);
    EXPECT_EQ(model.objects[0].materialIndex, -1) << "a material without a texture file";
    EXPECT_TRUE(model.objects[1].hasTexture);
    EXPECT_EQ(model.objects[1].materialIndex, 1);
    // A name that matches no material ends in the same -1 as an untextured one.
    EXPECT_EQ(model.objects[2].materialIndex, -1);
    EXPECT_EQ(model.objects[0].faces.size(), 1u) << "the group inside the face list is no face";
}

TEST(ModelReader, UnknownChunksAreSkippedAndLongNamesCut) {
    const std::string longName(300, 'n');
    // The unknown chunk is filled with 0x7F, so a reader that went into it instead of skipping it
    // would take 0x7F7F7F7F for a length.
    const ModelData model = Parsed(Model(Square(1, "first") + Chunk(0xB000, std::string(40, '\x7F')) +
                                         Square(2, longName) + Chunk(0xAFFF, Chunk(0xA000, longName))));
    ASSERT_EQ(model.objects.size(), 2u);
    EXPECT_EQ(model.objects[0].name, "first");
    EXPECT_EQ(model.objects[1].name, std::string(kNameRoom, 'n'));
    // The name is cut when stored but must be read to its end; otherwise the leftover letters
    // would be taken for the header of the next chunk.
    EXPECT_EQ(model.objects[1].faces.size(), 2u) << "the rest of the long name is consumed";
    EXPECT_EQ(model.materials.at(0).name.size(), kNameRoom);
}

TEST(ModelReader, FacesNamingMissingVerticesAreDroppedAndCountsBeyondTheChunkAreCut) {
    const ModelData model = Parsed(
        Model(Object("o", Vertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}) + Faces({{0, 1, 2}, {0, 1, 3}, {2, 900, 1}}))));
    const MeshObject& o = model.objects.at(0);
    // Three vertices allow the indices 0 to 2, so 3, just past the end, drops its face as surely
    // as 900 does.
    ASSERT_EQ(o.faces.size(), 1u);
    EXPECT_EQ(o.faces[0].vertex, (std::array<std::int32_t, 3>{0, 1, 2}));

    // A vertex list that claims 1000 vertices but carries two.
    const ModelData cut =
        Parsed(Model(Object("o", Chunk(0x4110, {U16(1000), F32(1), F32(2), F32(3), F32(4), F32(5), F32(6)}))));
    // The chunk's 24 bytes of coordinates hold 24 / 12 = 2 vertices; the bytes present decide, not
    // the count, and the normals follow the vertices kept.
    EXPECT_EQ(cut.objects.at(0).vertices.size(), 2u);
    EXPECT_EQ(cut.objects[0].normals.size(), 2u);
}

TEST(ModelReader, AChunkShorterThanItsHeaderEndsTheReadKeepingWhatCameBefore) {
    // A chunk's length includes its own header of six bytes, so a length of 3 would put the next
    // chunk inside this header. The reader stops there, still reports success, and does not reach
    // the object behind it.
    const std::string broken = U16(0x4000) + U32(3);
    bool ok = false;
    const ModelData model = Parsed(Model(Square(1, "kept") + broken + Square(1, "lost")), &ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(model.objects.size(), 1u);
    EXPECT_EQ(model.objects[0].name, "kept");
}

// Every truncation of a real file, and seeded random damage to it, reads without a fault, stops, and leaves every
// face within its object's vertices.
TEST(ModelReader, TruncatedAndDamagedFilesNeverOverrun) {
    const std::string materials = Chunk(0xAFFF, {Chunk(0xA000, Name("m")), Chunk(0xA200, Chunk(0xA300, Name("t")))});
    const std::string good = Model(materials + Square(1, "a") +
                                   Object("b", Vertices({{0, 0, 0}, {1, 1, 1}, {2, 0, 2}}) +
                                                   Faces({{0, 1, 2}}, Chunk(0x4130, {Name("m"), U16(0)}))));
    // The result of Parse is ignored, since a damaged file may be accepted or refused; what counts
    // is the state of the model. A failed ASSERT leaves just this lambda, and the loops go on with
    // the next input.
    auto check = [](const std::string& bytes) {
        ModelData model;
        C3dsReader::Parse(model, bytes);
        for (const MeshObject& o : model.objects) {
            ASSERT_EQ(o.normals.size(), o.vertices.size());
            // The cast makes a negative index huge, so one comparison checks both ends of the
            // range.
            for (const FaceRecord& f : o.faces)
                for (std::int32_t v : f.vertex)
                    ASSERT_LT(static_cast<std::size_t>(v), o.vertices.size());
        }
    };
    // Runs from the empty file up to and including the whole one.
    for (std::size_t n = 0; n <= good.size(); ++n)
        check(good.substr(0, n));

    // The fixed seed makes the same damage on each run, so a failure can be repeated.
    std::mt19937 random(20261228);
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = good;
        // Overwrites one to eight bytes, and in every third round also cuts the file to a random
        // shorter length.
        const int flips = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < flips; ++i)
            bytes[random() % bytes.size()] = static_cast<char>(random());
        if (round % 3 == 0) bytes.resize(random() % bytes.size());
        check(bytes);
    }
    for (int round = 0; round < 300; ++round) {
        // Random bytes alone would mostly be refused at the first chunk id. The valid main id lets
        // them through to the chunk reading, under a random length and with 0 to 399 bytes behind
        // it.
        std::string bytes = U16(0x4D4D) + U32(static_cast<std::uint32_t>(random()));
        const std::size_t n = random() % 400;
        for (std::size_t i = 0; i < n; ++i)
            bytes.push_back(static_cast<char>(random()));
        check(bytes);
    }
}

}  // namespace
