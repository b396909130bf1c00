// The GIS map's settings, which the host saves by member names, and the picture map's exchanged ones come back with
// the project; the picture map rebuilds its static objects from them.
#include "tests/host/file/file_fixture.h"

namespace tv {
namespace {

TEST_F(FileTest, MapSettingsComeBackWithTheProject) {
    pages->CreatePageFrame(QStringLiteral("Карта"));
    const Dropped gis = Drop("JOV.GIS.1", 0, true, 10, 20);
    Set(gis.scheme, u"dstProjection", QStringLiteral("+proj=merc +datum=WGS84 +no_defs"));
    Set(gis.scheme, u"autoShapeFile", QStringLiteral("дороги.shp"));
    Set(gis.scheme, u"BackgroundColor", std::int32_t{0x203040});
    const Dropped map = Drop("JOV.Map.1", 0, true, 700, 20);
    Set(map.scheme, u"LeftTopLat", 60.0f);
    Set(map.scheme, u"RightBottomLong", 40.0f);
    Set(map.scheme, u"StaticObjects", QStringLiteral("55,35,10,20,255,A1;"));
    ASSERT_TRUE(Save(PathOf(QStringLiteral("maps.tpx"))));
    ASSERT_TRUE(Open(PathOf(QStringLiteral("maps.tpx"))).loaded);

    const int loadedGis = Loaded(model.Component(gis.scheme).Guid(), false);
    const int loadedMap = Loaded(model.Component(map.scheme).Guid(), false);
    ASSERT_GE(loadedGis, 0);
    ASSERT_GE(loadedMap, 0);
    EXPECT_EQ(Get(loaded, loadedGis, u"dstProjection").ToText(), QStringLiteral("+proj=merc +datum=WGS84 +no_defs"));
    EXPECT_EQ(Get(loaded, loadedGis, u"autoShapeFile").ToText(), QStringLiteral("дороги.shp"));
    EXPECT_EQ(Get(loaded, loadedGis, u"BackgroundColor").ToInt32(), 0x203040);
    EXPECT_EQ(Get(loaded, loadedMap, u"LeftTopLat").ToFloat(), 60.0f);
    EXPECT_EQ(Get(loaded, loadedMap, u"RightBottomLong").ToFloat(), 40.0f);
    EXPECT_EQ(Get(loaded, loadedMap, u"StaticObjects").ToText(), QStringLiteral("55,35,10,20,255,A1;"));
}

}  // namespace
}  // namespace tv
