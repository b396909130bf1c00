// The view's scene without drawing: corners and camera distance, the arcball, the axes, the zoom; the sensor colours,
// the spot rounds and the model-info file.
#include "components/model3d/common/spots.h"
#include "tests/components/model3d/model_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace jov::model3d;
using namespace model_files;

ModelData Parsed(const std::string& bytes) {
    ModelData model;
    EXPECT_TRUE(C3dsReader::Parse(model, bytes));
    return model;
}

TEST(ModelScene, CornersFollowTheFacesAndTheCameraStandsAtFiveTimesTheLargestZ) {
    // File z 10 is stored as y; the file's y -10 becomes z 10.
    ModelData model = Parsed(Model(Object("o", Vertices({{0, 0, 0}, {4, 0, 0}, {0, -10, 6}}) + Faces({{0, 1, 2}})) +
                                   Chunk(0xAFFF, Chunk(0xA000, Name("m")))));
    Scene scene;
    BuildScene(model, scene);
    ASSERT_EQ(scene.CornerCount(), 3u);
    EXPECT_EQ(scene.positions[2], (Vec3{0, 6, 10}));
    EXPECT_EQ(scene.bounds.max, (Vec3{4, 6, 10}));
    EXPECT_EQ(scene.bounds.min, (Vec3{0, 0, 0})) << "the box holds the origin";
    EXPECT_FLOAT_EQ(scene.baseDistance, 50);
    EXPECT_FLOAT_EQ(scene.baseDistance * kDefaultDepthPercent / 100, 25) << "the eye's z";
    EXPECT_EQ(scene.colours, std::vector<Vec3>(3, Vec3{1, 1, 1}));
    EXPECT_EQ(model.materials[0].textureId, 0);
}

TEST(ModelScene, AModelWithNoPositiveZIsSeenFromItsLargestExtent) {
    ModelData model = Parsed(Model(Square(3)));
    Scene scene;
    BuildScene(model, scene);
    EXPECT_EQ(scene.CornerCount(), 6u);
    EXPECT_FLOAT_EQ(scene.bounds.max[2], 0);
    EXPECT_FLOAT_EQ(scene.baseDistance, 5 * 6);
}

TEST(ModelScene, ArcballDragsRotateAndAStillDragChangesNothing) {
    Arcball ball;
    ball.SetBounds(401, 401);  // scale 1/200: pixel 200 is the centre
    EXPECT_EQ(ball.MapToSphere(200, 200), (Vec3{0, 0, 1}));
    const Vec3 outside = ball.MapToSphere(400, 0);  // beyond the sphere: on its rim
    EXPECT_NEAR(outside[0], std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(outside[1], std::sqrt(0.5), 1e-6);
    EXPECT_EQ(outside[2], 0);

    ball.Begin(123, 77);
    ball.Drag(123, 77);
    EXPECT_EQ(ball.Current(), kIdentity3);

    // From the centre to the right rim: start x end = (0, 1, 0), start . end = 0, a half turn about y.
    ball.Begin(200, 200);
    ball.Drag(400, 200);
    const Mat3 half{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(ball.Current()[r][c], half[r][c], 1e-6) << r << c;
    EXPECT_NEAR(ball.Transform()[0], -1, 1e-6);
    EXPECT_NEAR(ball.Transform()[10], -1, 1e-6);
    EXPECT_EQ(ball.Transform()[15], 1);

    // A second drag composes with the first: another half turn about y comes back to the identity.
    ball.Begin(200, 200);
    ball.Drag(400, 200);
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(ball.Current()[r][c], kIdentity3[r][c], 1e-6);
}

TEST(ModelScene, AxesReachFivePercentBeyondTheModelAndTheOrigin) {
    const auto axes = AxesOf({{2, 4, -1}, {10, 1, 3}});
    // x: lo 0, hi 10: a = -0.5, b = 10 + 0.05 * 10.5 = 10.525.
    EXPECT_FLOAT_EQ(axes[0].points[0][0], -0.5f);
    EXPECT_FLOAT_EQ(axes[0].points[1][0], 10.525f);
    const float h = 10.525f - 0.01f * 11.025f, e = 0.005f * 11.025f;
    EXPECT_FLOAT_EQ(axes[0].points[2][0], h);
    EXPECT_FLOAT_EQ(axes[0].points[2][1], -e);
    EXPECT_FLOAT_EQ(axes[0].points[4][1], e);
    // z: lo -1, hi 3; its head strokes lie across x.
    EXPECT_FLOAT_EQ(axes[2].points[0][2], -1.2f);
    EXPECT_FLOAT_EQ(axes[2].points[2][0], -0.005f * (3 + 0.05f * (3 + 1.2f) + 1.2f));
}

TEST(ModelScene, ZoomStepsTowardTheUserMoveTheCameraBackWithinItsBounds) {
    float depth = kDefaultDepthPercent;
    for (int i = 0; i < 50; ++i)
        depth = ZoomStep(depth, -120);
    EXPECT_EQ(depth, 100);
    for (int i = 0; i < 500; ++i)
        depth = ZoomStep(depth, -120);
    EXPECT_EQ(depth, 200);
    for (int i = 0; i < 500; ++i)
        depth = ZoomStep(depth, 120);
    EXPECT_EQ(depth, 1);
}

TEST(SensorSpots, ValuesColourFromBlackThroughBlueCyanGreenAndYellowToRed) {
    const std::pair<float, std::uint32_t> table[] = {
        {0.0f, 0x000000}, {0.1f, 0xB40000}, {0.3f, 0xFFB400}, {0.5f, 0xB4FF00},
        {0.7f, 0x00FFB4}, {0.9f, 0x00B4FF}, {1.0f, 0x0000FF},
    };
    for (const auto& [value, colour] : table) {
        SensorSpot spot;
        SetSpotValue(spot, value, 0, 1);
        EXPECT_EQ(spot.colour, colour) << value;
    }
    SensorSpot high, low, flat;
    SetSpotValue(high, 7, 0, 1);
    EXPECT_EQ(high.value, 1);
    EXPECT_EQ(high.colour, 0x0000FFu);
    SetSpotValue(low, -3, 0, 1);
    EXPECT_EQ(low.value, 0);
    EXPECT_EQ(low.colour, 0u);
    SetSpotValue(flat, 4, 4, 4);
    EXPECT_EQ(flat.colour, 0x0000FFu) << "an empty range shows red";
    EXPECT_EQ(ValueToColour(std::nan("")), 0x0000FFu);
}

Scene Line(int corners, float spacing) {
    Scene scene;
    for (int i = 0; i < corners; ++i)
        scene.positions.push_back({i * spacing, 0, 0});
    scene.colours.assign(scene.positions.size(), Vec3{1, 1, 1});
    scene.previousColours = scene.colours;
    scene.covers.assign(scene.positions.size(), CornerCover{});
    return scene;
}

TEST(SensorSpots, ASensorCoversTheCornersWithinItsShareOfTheDiagonal) {
    Scene scene = Line(11, 5);  // x = 0, 5, ..., 50
    std::vector<SensorSpot> sensors(2);
    sensors[0].position = {0, 0, 0};
    sensors[1].position = {50, 0, 0};
    ASSERT_TRUE(AssignCovers(scene, sensors, 10, 200, false));  // 20 units
    for (int i = 0; i <= 10; ++i) {
        const auto& cover = scene.covers[static_cast<std::size_t>(i)];
        std::vector<std::int32_t> expected;
        if (i * 5 <= 20) expected.push_back(0);
        if (50 - i * 5 <= 20) expected.push_back(1);
        EXPECT_EQ(cover.sensors, expected) << i;
        EXPECT_EQ(cover.covered, !expected.empty()) << i;
    }

    // The colour round: the mean of the covering sensors; black alone shows white; uncovered corners stay.
    SetSpotValue(sensors[0], 1, 0, 1);  // red
    SetSpotValue(sensors[1], 0, 0, 1);  // black
    scene.colours[5] = {0.5f, 0.5f, 0.5f};
    ASSERT_TRUE(ColourCovered(scene, sensors));
    EXPECT_EQ(scene.colours[0], (Vec3{1, 0, 0}));
    EXPECT_EQ(scene.colours[10], (Vec3{1, 1, 1}));
    EXPECT_EQ(scene.colours[5], (Vec3{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(scene.previousColours[0], (Vec3{1, 0, 0}));

    // All corners: every corner has both, and their mean.
    ASSERT_TRUE(AssignCovers(scene, sensors, 10, 200, true));
    ASSERT_TRUE(ColourCovered(scene, sensors));
    for (const Vec3& c : scene.colours)
        EXPECT_EQ(c, (Vec3{0.5f, 0, 0}));

    // Covers naming sensors that have gone since are passed over, and a stop ends a round early.
    sensors.resize(1);
    ASSERT_TRUE(ColourCovered(scene, sensors));
    EXPECT_EQ(scene.colours[10], (Vec3{1, 0, 0}));
    std::stop_source stop;
    stop.request_stop();
    EXPECT_FALSE(AssignCovers(scene, sensors, 10, 200, false, stop.get_token()));
}

class ModelInfoFile : public ::testing::Test {
protected:
    QString Path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    static void WriteText(const QString& path, const QByteArray& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QTemporaryDir dir;
};

TEST_F(ModelInfoFile, WritesAndReadsBackTheLayoutInItsOwnFormat) {
    ModelInfo info;
    info.offset = {1.5f, -2, 3};
    info.depthPercent = 75;
    info.rotateX = 0.25f;
    info.rotation = {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};
    info.sensors = {{1, 2, 3}, {4, 5, 6.125f}};
    info.lights = {{-7, 8, 9}};
    ASSERT_TRUE(WriteModelInfo(Path("info.xml"), info));

    QFile file(Path("info.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    const char* order[] = {"xCoord", "yCoord", "zCoord", "PercentDepth", "gRotateX", "gRotateY", "RotM00", "RotM01",
                           "RotM02", "RotM10", "RotM11", "RotM12",       "RotM20",   "RotM21",   "RotM22"};
    qsizetype at = text.indexOf("<Info");
    for (const char* name : order) {
        const qsizetype next = text.indexOf(QByteArray(" ") + name + "=", at);
        EXPECT_GT(next, at) << name;
        at = next;
    }
    EXPECT_TRUE(text.contains("<Sensor number=\"2\" xCoord=\"4\" yCoord=\"5\" zCoord=\"6.125\""));
    EXPECT_LT(text.indexOf("<Sensor"), text.indexOf("<Light"));

    const auto read = ReadModelInfo(Path("info.xml"), ModelInfo{});
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->offset, info.offset);
    EXPECT_EQ(read->depthPercent, 75);
    EXPECT_EQ(read->rotateX, 0.25f);
    EXPECT_EQ(read->rotation, info.rotation);
    EXPECT_EQ(read->sensors, info.sensors);
    EXPECT_EQ(read->lights, info.lights);
}

TEST_F(ModelInfoFile, MissingAttributesKeepTheirValuesAndForeignFilesReadAsNothing) {
    WriteText(Path("part.xml"),
              "<Model><Info PercentDepth=\"0\" RotM01=\"0.5\"><Sensor number=\"1\" yCoord=\"2\"/><Other/>"
              "<Sensor/><Light xCoord=\"3\"/></Info></Model>");
    ModelInfo current;
    current.offset = {9, 9, 9};
    current.sensors = {{1, 1, 1}};
    const auto read = ReadModelInfo(Path("part.xml"), current);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->depthPercent, 1) << "a depth below 1 reads as 1";
    EXPECT_EQ(read->offset, (Vec3{9, 9, 9}));
    EXPECT_EQ(read->rotation[0][1], 0.5f);
    EXPECT_EQ(read->rotation[0][0], 1);
    EXPECT_EQ(read->sensors, (std::vector<Vec3>{{0, 2, 0}, {0, 0, 0}}));
    EXPECT_EQ(read->lights, (std::vector<Vec3>{{3, 0, 0}}));

    WriteText(Path("foreign.xml"), "<Model><Other/><Info PercentDepth=\"80\"/></Model>");
    WriteText(Path("broken.xml"), "<Model><Info PercentDepth=");
    EXPECT_FALSE(ReadModelInfo(Path("foreign.xml"), current).has_value());
    EXPECT_FALSE(ReadModelInfo(Path("broken.xml"), current).has_value());
    EXPECT_FALSE(ReadModelInfo(Path("missing.xml"), current).has_value());
}

}  // namespace
