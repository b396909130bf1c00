// The GIS map on the rig: commands on pin 1 draw, rename and remove objects that the run screen shows; the right
// click tells the place; without a chosen projection the map keeps the source's coordinates, and with an unusable one
// commands and clicks do nothing; bad commands do no harm.
#include "platform/window/clock.h"
#include "suite/clients/windowslog.h"
#include "suite/log/log_store.h"
#include "tests/support/catalogue.h"
#include "tests/support/rig.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <shapefil.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr std::int32_t kCommand = 1;

// Red, green and blue as they fill a disc over white at the circles' half transparency.
bool Reddish(QRgb c) {
    return qRed(c) > 200 && qGreen(c) < 160 && qBlue(c) < 160;
}
bool Greenish(QRgb c) {
    return qGreen(c) > 150 && qRed(c) < 160 && qBlue(c) < 160;
}
bool Bluish(QRgb c) {
    return qBlue(c) > 200 && qRed(c) < 160 && qGreen(c) < 160;
}

class GisMap : public ::testing::Test {
protected:
    void Start(const QString& dst = QStringLiteral("+proj=longlat +datum=WGS84 +no_defs")) {
        map = rig.Create(u"JOV.GIS.1", true);
        ASSERT_NE(map, nullptr);
        if (!dst.isEmpty()) map->Set(u"dstProjection", dst);
        rig.Run(true);
        // Longitudes 37 to 38 and latitudes 55 to 56 over the window.
        Command(QStringLiteral("goto;56;37;55;38"));
    }
    void Command(const QString& text) { map->SendText(kCommand, text); }
    // The pixel at a place, the view showing 37..38 by 55..56 fitted into 640 x 480.
    QRgb At(double lat, double lon) {
        const QImage shot = map->Shot();
        const double scale = 1.0 / 480;  // degrees per pixel: the taller side decides
        const int x = static_cast<int>(320 + (lon - 37.5) / scale), y = static_cast<int>(240 - (lat - 55.5) / scale);
        return shot.pixel(x, y);
    }
    rig::Rig rig;
    rig::Instance* map = nullptr;
};

TEST_F(GisMap, PinsSizeAndDefaults) {
    Start();
    ASSERT_EQ(map->Pins().size(), 1u) << "no property-manager pin";
    EXPECT_EQ(map->Pins()[0].shortName, QStringLiteral("Команда"));
    EXPECT_EQ(map->Pins()[0].type, jov::PinType::IN_STRING);
    EXPECT_EQ(map->Operator()->WindowRect(), tv::Rect::FromSize(0, 0, 640, 480));
    EXPECT_EQ(*map->Get(u"srcProjection")->ToText(),
              QStringLiteral("+proj=longlat +ellps=WGS84 +datum=WGS84 +no_defs"));
    map->Set(u"srcProjection", QString());
    map->Set(u"pointMarkerFile", QString());
    EXPECT_FALSE(map->Get(u"srcProjection")->ToText()->isEmpty()) << "an empty projection is ignored";
    EXPECT_EQ(map->Get(u"BackgroundColor"), tv::Variant(std::int32_t{0xFFFFFF}));
    // The map draws on the run screen only, so the catalogue offers it there too.
    const auto& catalogue = rig::Catalogue();
    const auto entry = std::find_if(catalogue.begin(), catalogue.end(),
                                    [](const rig::CatalogueEntry& e) { return e.progId == u"JOV.GIS.1"; });
    ASSERT_NE(entry, catalogue.end());
    EXPECT_TRUE(entry->inDesign);
    EXPECT_TRUE(entry->inOperate);
}

TEST_F(GisMap, CirclesDrawRingsAndDiscsInTheirColours) {
    Start();
    // A red disc of radius 10 km: its centre is red; a ring 9 to 11 km leaves the centre white.
    Command(QStringLiteral("circle;55.5;37.5;10;20;#FF0000"));
    EXPECT_TRUE(Reddish(At(55.5, 37.5))) << std::hex << At(55.5, 37.5);
    Command(QStringLiteral("circle;55.8;37.2;10;2;#00FF00"));
    EXPECT_EQ(At(55.8, 37.2), qRgb(255, 255, 255)) << "the ring's hole";
    EXPECT_TRUE(Greenish(At(55.8 + 10.0 / 111.2, 37.2))) << std::hex << At(55.8 + 10.0 / 111.2, 37.2);
    Command(QStringLiteral("circle;55.2;37.8;0;2;255"));
    EXPECT_EQ(At(55.2, 37.8), qRgb(255, 255, 255)) << "a radius of 0 draws nothing";
    Command(QStringLiteral("clear"));
    EXPECT_EQ(At(55.5, 37.5), qRgb(255, 255, 255));
}

TEST_F(GisMap, DeletionsKeepEachRecordOnItsOwnObject) {
    Start();
    Command(QStringLiteral("circle;55.5;37.2;10;20;#FF0000"));
    Command(QStringLiteral("circle;55.5;37.5;10;20;#00FF00"));
    Command(QStringLiteral("circle;55.5;37.8;10;20;#0000FF"));
    Command(QStringLiteral("delete;circle;55.5;37.2;10;20;#FF0000"));
    Command(QStringLiteral("delete;circle;55.5;37.5;10;20;#00FF00"));
    EXPECT_EQ(At(55.5, 37.2), qRgb(255, 255, 255));
    EXPECT_EQ(At(55.5, 37.5), qRgb(255, 255, 255));
    EXPECT_TRUE(Bluish(At(55.5, 37.8))) << "the third circle stays " << std::hex << At(55.5, 37.8);
    Command(QStringLiteral("delete;circle;55.5;37.8;10;20;16711680"));
    EXPECT_EQ(At(55.5, 37.8), qRgb(255, 255, 255)) << "the same colour given as a decimal number";
}

TEST_F(GisMap, LockHoldsTheViewUntilUnlocked) {
    Start();
    Command(QStringLiteral("circle;55.5;37.5;10;20;#FF0000"));
    Command(QStringLiteral("goto;lock"));
    Command(QStringLiteral("goto;60;30;50;40"));
    EXPECT_TRUE(Reddish(At(55.5, 37.5))) << "the view did not move";
    map->Wheel(320, 240, 120);
    EXPECT_TRUE(Reddish(At(55.5, 37.5)));
    EXPECT_EQ(At(55.5 + 12.0 / 111.2, 37.5), qRgb(255, 255, 255)) << "the wheel does not zoom while locked";
    Command(QStringLiteral("goto;unlock"));
    Command(QStringLiteral("goto;60;30;50;40"));
    EXPECT_EQ(At(55.5, 37.5), qRgb(255, 255, 255)) << "now the view shows a wider area";
}

TEST_F(GisMap, RightClickShowsThenHidesThePlace) {
    Start();
    const QImage before = map->Shot();
    map->Click(320, 240, tv::button::kRight);
    const QImage shown = map->Shot();
    EXPECT_NE(shown, before) << "the two-line label appears";
    map->Click(320, 240, tv::button::kRight);
    EXPECT_EQ(map->Shot(), before) << "and goes at the second click";
    map->Click(320, 240, tv::button::kLeft);
    EXPECT_EQ(map->Shot(), before) << "a left click shows nothing";
}

TEST_F(GisMap, WithoutAUsableProjectionCommandsAndClicksDoNothing) {
    rig::Instance* m = rig.Create(u"JOV.GIS.1", true);
    ASSERT_NE(m, nullptr);
    m->Set(u"dstProjection", QStringLiteral("+proj=nonesuch"));
    rig.Run(true);
    const QImage blank = m->Shot();
    for (const char* c : {"circle;0;0;500;20;255", "point;0;0;A", "text;0;0;Hello;255", "goto;1;-1;-1;1"})
        m->SendText(kCommand, QString::fromLatin1(c));
    m->Click(320, 240, tv::button::kRight);
    EXPECT_EQ(m->Shot(), blank);
}

TEST_F(GisMap, WithoutADestinationTheMapDrawsInTheSourceCoordinates) {
    Start(QString());
    EXPECT_EQ(*map->Get(u"dstProjection")->ToText(), QString()) << "the default";
    Command(QStringLiteral("circle;55.5;37.5;10;20;#FF0000"));
    EXPECT_TRUE(Reddish(At(55.5, 37.5)));
    EXPECT_EQ(At(55.1, 37.1), qRgb(255, 255, 255)) << "and nothing far from it";
    const QImage before = map->Shot();
    map->Click(320, 240, tv::button::kRight);
    EXPECT_NE(map->Shot(), before) << "a right click tells the place";
}

TEST_F(GisMap, SnapshotWritesAPictureInTheFolderOnly) {
    Start();
    QTemporaryDir dir;
    Command(QStringLiteral("circle;55.5;37.5;10;20;#FF0000"));
    Command(QStringLiteral("snapshot;%1;one").arg(dir.path()));
    const QImage saved(dir.filePath(QStringLiteral("one.png")));
    ASSERT_FALSE(saved.isNull());
    EXPECT_TRUE(Reddish(saved.pixel(320, 240)));
    Command(QStringLiteral("snapshot;%1;../escape").arg(dir.path()));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("escape.png")))) << "a name is a file in the folder";
    // Without a name, the clock's date and time in UTC name the file.
    tv::Clock::SetManualWallTime(QDateTime(QDate(2015, 3, 12), QTime(8, 15, 2), Qt::UTC));
    Command(QStringLiteral("snapshot;%1").arg(dir.path()));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("20150312_081502_map.png"))));
}

// A picture that cannot be written (a folder stands where the file would go) is recorded in the event log, once,
// with the map's caption; the next one is written as usual.
TEST_F(GisMap, ASnapshotThatIsNotWrittenIsInTheLog) {
    Start();
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.png")));
    Command(QStringLiteral("snapshot;%1;taken").arg(dir.path()));
    Command(QStringLiteral("snapshot;%1;written").arg(dir.path()));
    ASSERT_TRUE(QFileInfo(dir.filePath(QStringLiteral("written.png"))).isFile());
    const QString path = QDir(dir.path()).absoluteFilePath(QStringLiteral("taken.png"));
    const QString caption = *map->Get(u"Caption")->ToText();
    int found = 0;
    for (const tv::LogRecord& r : tv::LogStore(tv::LogStore::DefaultPath()).Records()) {
        if (!r.text.contains(path)) continue;
        ++found;
        EXPECT_EQ(r.type, tv::logrecord::kFailure);
        EXPECT_TRUE(r.text.startsWith(QStringLiteral("JovGIS: %1: Файл не записан: %2").arg(caption, path)))
            << r.text.toStdString();
    }
    EXPECT_EQ(found, 1);
}

TEST_F(GisMap, MalformedCommandsDoNoHarm) {
    Start();
    Command(QStringLiteral("circle;55.5;37.5;10;20;#FF0000"));
    QRandomGenerator random(7);
    const QStringList words = {"point",  "circle", "text",  "delete", "goto",   "snapshot", "mouse",
                               "clear2", "",       "1e308", "nan",    "-",      "#",        "#ZZ",
                               "lock",   "start",  "55.5",  "37.5",   "1e-320", "x"};
    for (int i = 0; i < 400; ++i) {
        QString c;
        const int n = static_cast<int>(random.bounded(9));
        for (int k = 0; k < n; ++k)
            c += words[static_cast<qsizetype>(random.bounded(words.size()))] + QLatin1Char(';');
        if (c.contains(u"snapshot")) continue;  // pictures are tested on their own, in a folder of the test's
        Command(c);
    }
    Command(QStringLiteral("goto;unlock"));
    map->Shot();
    Command(QStringLiteral("clear"));
    Command(QStringLiteral("goto;56;37;55;38"));
    Command(QStringLiteral("circle;55.5;37.5;10;20;#FF0000"));
    EXPECT_TRUE(Reddish(At(55.5, 37.5))) << "the map still works";
}

TEST_F(GisMap, OneWheelNotchZoomsOnceAfterManyRuns) {
    Start();
    for (int i = 0; i < 3; ++i) {
        rig.Run(false);
        rig.Run(true);
    }
    Command(QStringLiteral("goto;56;37;55;38"));
    Command(QStringLiteral("circle;55.5;37.5;10;20;#FF0000"));
    const double r = 10.0 / 111.2;  // degrees of latitude
    EXPECT_EQ(At(55.5 + 1.2 * r, 37.5), qRgb(255, 255, 255));
    map->Wheel(320, 240, 120);
    // One notch shows the area 0.7 times as wide: the disc grows by 1 / 0.7, not by its cube.
    EXPECT_TRUE(Reddish(At(55.5 + 1.2 * r, 37.5)));
    EXPECT_EQ(At(55.5 + 2 * r, 37.5), qRgb(255, 255, 255));
}

TEST_F(GisMap, StoppedMapIgnoresCommands) {
    Start();
    rig.Run(false);
    Command(QStringLiteral("circle;55.5;37.5;10;20;#FF0000"));
    EXPECT_EQ(At(55.5, 37.5), qRgb(255, 255, 255));
}

// A dark pixel of a drawn line within two pixels of (x, y).
bool DarkNear(const QImage& shot, int x, int y) {
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy)
            if (qRed(shot.pixel(x + dx, y + dy)) < 100) return true;
    return false;
}

TEST_F(GisMap, MinorRoadsShowOnlyWhenZoomedInAndZoomingOutSnapsBack) {
    // A primary road along latitude 55.5 and a track along longitude 37.45, over 37..38 by 55..56.
    QTemporaryDir dir;
    const QByteArray name = QFile::encodeName(dir.filePath(QStringLiteral("roads")));
    SHPHandle shp = SHPCreate(name.constData(), SHPT_ARC);
    DBFHandle dbf = DBFCreate(name.constData());
    DBFAddField(dbf, "HIGHWAY", FTString, 16, 0);
    const struct {
        double x[2], y[2];
        const char* kind;
    } roads[] = {{{37.0, 38.0}, {55.5, 55.5}, "primary"}, {{37.45, 37.45}, {55.0, 56.0}, "track"}};
    for (const auto& r : roads) {
        SHPObject* o = SHPCreateSimpleObject(SHPT_ARC, 2, r.x, r.y, nullptr);
        DBFWriteStringAttribute(dbf, SHPWriteObject(shp, -1, o), 0, r.kind);
        SHPDestroyObject(o);
    }
    DBFClose(dbf);
    SHPClose(shp);

    map = rig.Create(u"JOV.GIS.1", true);
    ASSERT_NE(map, nullptr);
    map->Set(u"dstProjection", QStringLiteral("+proj=longlat +datum=WGS84 +no_defs"));
    map->Set(u"autoShapeFile", dir.filePath(QStringLiteral("roads.shp")));
    rig.Run(true);
    // The full extent, padded by 2 %, fits its height into 480 pixels.
    const double full = 1.04 / 480;
    const int trackX = static_cast<int>(std::lround(320 - 0.05 / full)), trackY = 240 - 60;
    EXPECT_TRUE(DarkNear(map->Shot(), 400, 240)) << "the primary road";
    EXPECT_FALSE(DarkNear(map->Shot(), trackX, trackY)) << "no track at the full extent";

    for (int i = 0; i < 4; ++i)
        map->Wheel(320, 240, 120);  // 0.7 to the fourth: below 0.3 of the start scale
    const double zoomed = full * 0.7 * 0.7 * 0.7 * 0.7;
    EXPECT_TRUE(DarkNear(map->Shot(), static_cast<int>(std::lround(320 - 0.05 / zoomed)), trackY))
        << "every road once zoomed in";

    for (int i = 0; i < 6; ++i)
        map->Wheel(320, 240, -120);
    EXPECT_FALSE(DarkNear(map->Shot(), trackX, trackY)) << "back at the full extent, filtered again";
    EXPECT_TRUE(DarkNear(map->Shot(), 400, 240));
}

}  // namespace
