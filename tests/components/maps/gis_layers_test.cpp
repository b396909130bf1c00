// Shape files written here with the shape library, read back as layers; projections and geodesics checked against
// the projection library's own command-line tools; the command words.
#include "components/maps/common/gis_commands.h"
#include "components/maps/common/gis_projection.h"
#include "suite/displays/gis/gis_map_view.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <shapefil.h>

#include <cmath>

namespace {

using namespace tv::gis;
using namespace jov::maps;

// Three roads, each a two-point line with a HIGHWAY and a NAME.
QString WriteRoads(const QTemporaryDir& dir) {
    // The path has no extension because the shape library adds .shp, .shx and .dbf to it itself;
    // only the returned path names the .shp file.
    const QString path = dir.filePath(QStringLiteral("roads"));
    const QByteArray name = QFile::encodeName(path);
    SHPHandle shp = SHPCreate(name.constData(), SHPT_ARC);
    DBFHandle dbf = DBFCreate(name.constData());
    // The order of these two calls fixes the field numbers, 0 for HIGHWAY and 1 for NAME, that the
    // attribute writes below rely on.
    DBFAddField(dbf, "HIGHWAY", FTString, 16, 0);
    DBFAddField(dbf, "NAME", FTString, 16, 0);
    const char* kinds[] = {"primary", "track", "secondary"};
    for (int i = 0; i < 3; ++i) {
        // The roads cover x from 0 to 5, 10 to 15 and 20 to 25, all with y from 0 to 5, so
        // together they span 0 to 25 in x.
        double x[] = {10.0 * i, 10.0 * i + 5}, y[] = {0, 5};
        SHPObject* o = SHPCreateSimpleObject(SHPT_ARC, 2, x, y, nullptr);
        // Passing -1 appends a new shape. The number it returns is used as the attribute record
        // too, which ties record n to shape n.
        const int id = SHPWriteObject(shp, -1, o);
        SHPDestroyObject(o);
        DBFWriteStringAttribute(dbf, id, 0, kinds[i]);
        DBFWriteStringAttribute(dbf, id, 1, QByteArray("R").append(char('1' + i)).constData());
    }
    // Closing writes out the headers with their final counts, so both files must be closed before
    // a caller opens them.
    DBFClose(dbf);
    SHPClose(shp);
    return path + QStringLiteral(".shp");
}

// One layer goes through every step in turn, so each check depends on the state the earlier ones
// left behind.
TEST(GisLayers, ReadsShapesAttributesAndSelectsByExpression) {
    QTemporaryDir dir;
    ShapeFile roads;
    ASSERT_TRUE(roads.Open(WriteRoads(dir)));
    EXPECT_EQ(roads.Type(), ShapeType::Polyline);
    ASSERT_EQ(roads.ShapeCount(), 3);
    EXPECT_EQ(roads.Value(2, QStringLiteral("NAME")), QStringLiteral("R3"));
    const Extents b = roads.Bounds();
    EXPECT_DOUBLE_EQ(b.xMin, 0);
    EXPECT_DOUBLE_EQ(b.xMax, 25);
    // No road is of kind "road", so that alternative matches nothing and must not disturb the
    // others. Only shape 1, the track, is left out.
    roads.SetExpression(QStringLiteral(R"([HIGHWAY] = "primary" or [HIGHWAY] = "road" or [HIGHWAY] = "secondary")"));
    EXPECT_TRUE(roads.Selected(0));
    EXPECT_FALSE(roads.Selected(1));
    EXPECT_TRUE(roads.Selected(2));
    // Three labels are made although the expression selects only two shapes: labelling does not
    // follow the selection.
    EXPECT_EQ(roads.GenerateLabels(QStringLiteral("[NAME]"), 6), 3);
    // Deleting a shape takes its label along and keeps the others on their shapes.
    roads.DeleteShape(0);
    ASSERT_EQ(roads.LabelSet().Count(), 2);
    // With shape 0 gone, the old shapes 1 and 2 become 0 and 1, so the label that belonged to
    // shape 2 must now point to 1.
    EXPECT_EQ(roads.LabelSet().All()[1].shape, 1);
    // A failed opening also clears what the layer held before: the count drops from two to zero.
    EXPECT_FALSE(roads.Open(dir.filePath(QStringLiteral("missing.shp"))));
    EXPECT_EQ(roads.ShapeCount(), 0);
}

// Nothing is expected of the opening or the picture; the test passes when every round gets through
// reading and drawing.
TEST(GisLayers, TruncatedAndRandomFilesNeverCrash) {
    QTemporaryDir dir;
    const QString good = WriteRoads(dir);
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    f.close();
    // The fixed seed repeats the same damage on each run, so a failing round can be reproduced.
    QRandomGenerator random(20261228);
    for (int round = 0; round < 200; ++round) {
        // The upper limit of bounded is exclusive, so the added 1 lets the whole file through as
        // well; a draw of 0 gives an empty file.
        QByteArray bytes = whole.left(static_cast<qsizetype>(random.bounded(whole.size() + 1)));
        // Even rounds are only cut short. Odd rounds also get up to eight bytes overwritten, fewer
        // if a position is drawn twice.
        if (round % 2 == 1)
            for (int k = 0; k < 8 && !bytes.isEmpty(); ++k)
                bytes[static_cast<qsizetype>(random.bounded(bytes.size()))] = static_cast<char>(random.bounded(256));
        const QString path = dir.filePath(QStringLiteral("bad.shp"));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        // The index as written, or spoilt the same way every third round.
        QFile index(dir.filePath(QStringLiteral("roads.shx")));
        ASSERT_TRUE(index.open(QIODevice::ReadOnly));
        QByteArray shx = index.readAll();
        // Rounds 2, 5, 8 and so on get a spoilt index of unchanged length. Round 5 is odd as well,
        // so there both files are overwritten.
        if (round % 3 == 2)
            for (int k = 0; k < 8; ++k)
                shx[static_cast<qsizetype>(random.bounded(shx.size()))] = static_cast<char>(random.bounded(256));
        QFile badIndex(dir.filePath(QStringLiteral("bad.shx")));
        ASSERT_TRUE(badIndex.open(QIODevice::WriteOnly));
        badIndex.write(shx);
        badIndex.close();
        ShapeFile layer;
        // The result is ignored on purpose: whether or not the file opens, the layer is added and
        // drawn, so drawing meets half-read data too.
        layer.Open(path);
        MapView view;
        view.SetSize(64, 64);
        auto shared = std::make_shared<ShapeFile>(std::move(layer));
        view.AddLayer(shared, true);
        QImage image(64, 64, QImage::Format_ARGB32);
        QPainter p(&image);
        view.Render(p);
    }
}

TEST(GisLayers, AnIndexClaimingMoreThanItHoldsIsRefused) {
    QTemporaryDir dir;
    const QString good = WriteRoads(dir);
    QFile index(dir.filePath(QStringLiteral("roads.shx")));
    // ReadWrite keeps the existing contents; WriteOnly alone would empty the file and leave no
    // records behind the altered header.
    ASSERT_TRUE(index.open(QIODevice::ReadWrite));
    // In the shape file format, bytes 24 to 27 of the header hold the file length as a big-endian
    // count of 16-bit words.
    index.seek(24);
    // This is the largest signed 32-bit number, a claim of almost 4 GiB, while the index holds a
    // 100-byte header and three 8-byte records, 124 bytes in all.
    index.write(QByteArray::fromHex("7fffffff"));
    index.close();
    ShapeFile layer;
    EXPECT_FALSE(layer.Open(good));
    EXPECT_EQ(layer.ShapeCount(), 0);
}

TEST(GisLayers, ExpressionsThatCannotBeReadSelectEverything) {
    // In turn: a missing value, an unclosed bracket, a field without brackets and an unknown
    // joining word.
    for (const char* text : {"[A] =", "[A = \"x\"", "A = \"x\"", "[A] = \"x\" xor [B] = \"y\""})
        EXPECT_FALSE(ParseExpression(QString::fromLatin1(text))) << text;
    const auto e = ParseExpression(QStringLiteral(R"([A] = "1" and [B] <> "2" or [C] = "3")"));
    ASSERT_TRUE(e);
    // "and" binds tighter than "or": the first group holds the conditions on A and B, the second
    // the one on C alone.
    ASSERT_EQ(e->anyOf.size(), 2u);
    EXPECT_EQ(e->anyOf[0].size(), 2u);
    // The operator <> is kept as a condition whose equal flag is false.
    EXPECT_FALSE(e->anyOf[0][1].equal);
}

TEST(GisLayers, ViewZoomKeepsThePointUnderThePointer) {
    MapView view;
    view.SetSize(200, 100);
    view.SetExtents({0, 0, 20, 10});
    // The scale is in map units per pixel. 20 units over 200 pixels and 10 over 100 both give 0.1,
    // so the extents fit the view without adjustment.
    EXPECT_DOUBLE_EQ(view.Scale(), 0.1);
    const Point before = view.PixelToMap(50, 30);
    // The factor multiplies the scale, so 0.5 zooms in. Pixel 50 lies at x = 5; at 0.05 units per
    // pixel the left edge has to move from 0 to 2.5 to keep it there.
    view.ZoomAt(50, 30, 0.5);
    const Point after = view.PixelToMap(50, 30);
    EXPECT_NEAR(after.x, before.x, 1e-9);
    EXPECT_NEAR(after.y, before.y, 1e-9);
    EXPECT_DOUBLE_EQ(view.Scale(), 0.05);
}

// Runs a tool of the projection library with `input` on its standard input; empty when it is not installed.
QString RunTool(const QString& tool, const QStringList& args, const QByteArray& input) {
    if (QStandardPaths::findExecutable(tool).isEmpty()) return {};
    QProcess p;
    p.start(tool, args);
    p.write(input);
    // The tool reads until its input ends; without this it would wait for more lines until the
    // time limit below.
    p.closeWriteChannel();
    p.waitForFinished(10000);
    return QString::fromLatin1(p.readAllStandardOutput());
}

TEST(GisProjection, AgreesWithTheCommandLineConverter) {
    const QString utm = QStringLiteral("+proj=utm +zone=37 +datum=WGS84 +units=m +no_defs");
    Projection projection;
    ASSERT_TRUE(projection.Set(QStringLiteral("+proj=longlat +ellps=WGS84 +datum=WGS84 +no_defs"), utm));
    // Longitude comes first, then latitude. Zone 37 runs from 36 to 42 degrees east, so the places
    // lie on both sides of its central meridian, 39, and on its western edge.
    const double places[][2] = {{37.62, 55.75}, {39.7, 47.23}, {36.0, 60.0}};
    for (const auto& place : places) {
        const QString out = RunTool(QStringLiteral("cs2cs"),
                                    {QStringLiteral("+proj=longlat"), QStringLiteral("+datum=WGS84"),
                                     QStringLiteral("+to"), QStringLiteral("+proj=utm"), QStringLiteral("+zone=37"),
                                     QStringLiteral("+datum=WGS84"), QStringLiteral("-f"), QStringLiteral("%.4f")},
                                    QStringLiteral("%1 %2\n").arg(place[0]).arg(place[1]).toLatin1());
        if (out.isEmpty()) GTEST_SKIP() << "cs2cs is not installed";
        // The columns are separated by tabs or spaces; the first two are easting and northing.
        const QStringList v = out.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        ASSERT_GE(v.size(), 2);
        double x = place[0], y = place[1];
        // The point is converted in place, so the inverse below starts from the projected metres
        // and has to return to the original degrees within about a millimetre.
        ASSERT_TRUE(projection.Forward(x, y));
        EXPECT_NEAR(x, v[0].toDouble(), 0.01);
        EXPECT_NEAR(y, v[1].toDouble(), 0.01);
        ASSERT_TRUE(projection.Inverse(x, y));
        EXPECT_NEAR(x, place[0], 1e-8);
        EXPECT_NEAR(y, place[1], 1e-8);
    }
}

// A projected source gives its commands in its own units, metres here: nothing scales them as degrees. The easting
// 500000 of a UTM zone lies on its central meridian, 39 degrees east for zone 37.
TEST(GisProjection, AProjectedSourceTakesItsOwnUnits) {
    Projection projection;
    ASSERT_TRUE(projection.Set(QStringLiteral("+proj=utm +zone=37 +datum=WGS84 +units=m +no_defs"),
                               QStringLiteral("+proj=longlat +datum=WGS84 +no_defs")));
    const QString out = RunTool(
        QStringLiteral("cs2cs"),
        {QStringLiteral("+proj=utm"), QStringLiteral("+zone=37"), QStringLiteral("+datum=WGS84"), QStringLiteral("+to"),
         QStringLiteral("+proj=longlat"), QStringLiteral("+datum=WGS84"), QStringLiteral("-f"), QStringLiteral("%.8f")},
        QByteArrayLiteral("500000 6000000\n"));
    if (out.isEmpty()) GTEST_SKIP() << "cs2cs is not installed";
    const QStringList v = out.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    ASSERT_GE(v.size(), 2);
    double x = 500000, y = 6000000;
    ASSERT_TRUE(projection.Forward(x, y));
    // The longitude follows from the definition of the zone and needs no tool; the latitude
    // depends on the ellipsoid and is compared with the tool's output.
    EXPECT_NEAR(x, 39, 1e-9);
    EXPECT_NEAR(y, v[1].toDouble(), 1e-7);
}

TEST(GisProjection, GeodesicAgreesWithTheCommandLineTool) {
    // 10 km from Moscow at azimuths 0, 45 and 200 degrees.
    for (double azimuth : {0.0, 45.0, 200.0}) {
        // The tool takes latitude, longitude, azimuth and distance, and prints the latitude and
        // longitude of the end point first. The format option makes it print decimal degrees.
        const QString out = RunTool(QStringLiteral("geod"),
                                    {QStringLiteral("+ellps=WGS84"), QStringLiteral("-f"), QStringLiteral("%.8f")},
                                    QStringLiteral("55.75 37.62 %1 10000\n").arg(azimuth).toLatin1());
        if (out.isEmpty()) GTEST_SKIP() << "geod is not installed";
        const QStringList v = out.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        ASSERT_GE(v.size(), 2);
        double lat = 0, lon = 0;
        // Latitude comes before longitude here, the reverse of the x, y order that Projection
        // takes.
        GeodesicPoint(55.75, 37.62, azimuth, 10000, lat, lon);
        EXPECT_NEAR(lat, v[0].toDouble(), 1e-7);
        EXPECT_NEAR(lon, v[1].toDouble(), 1e-7);
    }
}

TEST(GisProjection, AnInvalidDefinitionGivesNoPair) {
    Projection projection;
    const QString wgs = QStringLiteral("+proj=longlat +datum=WGS84 +no_defs");
    for (const QString& dst : {QStringLiteral("+proj=nosuch"), QStringLiteral("garbage ;;; +")}) {
        // The source is valid, so the refusal comes from the destination: first an unknown
        // projection name, then text that is no definition.
        EXPECT_FALSE(projection.Set(wgs, dst)) << dst.toStdString();
        EXPECT_FALSE(projection.Usable());
        double x = 1, y = 2;
        EXPECT_FALSE(projection.Forward(x, y));
    }
}

TEST(GisProjection, NoDestinationKeepsTheSourceCoordinates) {
    Projection projection;
    // A destination of blanks alone counts as none, and setting it still succeeds.
    ASSERT_TRUE(projection.Set(QStringLiteral("+proj=longlat +datum=WGS84 +no_defs"), QStringLiteral("  ")));
    EXPECT_TRUE(projection.Usable());
    double x = 37.5, y = 55.25;
    ASSERT_TRUE(projection.Forward(x, y));
    // The comparison is exact because the values must pass through untouched, without a detour
    // through radians that could round them.
    EXPECT_EQ(x, 37.5);
    EXPECT_EQ(y, 55.25);
    ASSERT_TRUE(projection.Inverse(x, y));
    EXPECT_EQ(x, 37.5);
    double nan = std::nan("");
    EXPECT_FALSE(projection.Forward(nan, y)) << "a point that is no place is still refused";
}

TEST(GisCommands, TokensNumbersAndColours) {
    // Empty pieces are dropped wherever they stand, so doubled separators do not shift the
    // position of later tokens.
    EXPECT_EQ(CommandTokens(QStringLiteral(";;point;;55;37;;A;")),
              (QStringList{QStringLiteral("point"), QStringLiteral("55"), QStringLiteral("37"), QStringLiteral("A")}));
    // Leading blanks and trailing text are tolerated, but a number has to come first and be
    // finite: 1e999 overflows a double and is refused like inf.
    const struct {
        const char* token;
        std::optional<double> value;
    } numbers[] = {{"  55.75", 55.75}, {"37.620abc", 37.62},  {"x", std::nullopt},   {"", std::nullopt},
                   {"-1e2", -100.0},   {"inf", std::nullopt}, {"nan", std::nullopt}, {"1e999", std::nullopt}};
    for (const auto& n : numbers)
        EXPECT_EQ(CommandNumber(QString::fromLatin1(n.token)), n.value) << n.token;
    // Red goes into the lowest byte and blue into the third, the reverse of the written order:
    // #00FF80 has blue 80 and becomes 0x80FF00.
    EXPECT_EQ(CommandColour(QStringLiteral("#FF0000")), 0x0000FFu);
    EXPECT_EQ(CommandColour(QStringLiteral("#00FF80")), 0x80FF00u);
    EXPECT_EQ(CommandColour(QStringLiteral("255")), 255u);
    EXPECT_EQ(CommandColour(QStringLiteral("-1")), 0xFFFFFFFFu);  // signed and unsigned forms read alike
    EXPECT_EQ(CommandColour(QStringLiteral("4294967295")), 0xFFFFFFFFu);
    EXPECT_EQ(CommandColour(QStringLiteral("blue")), std::nullopt);
}

}  // namespace
