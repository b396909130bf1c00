// The picture map on the rig: objects from pin 1 and from the static list drawn at their places, the tooltips of
// both kinds, what a pulse on pin 2 clears, and the corners' bounds.
#include "tests/support/rig.h"

#include <gtest/gtest.h>

namespace {

constexpr std::int32_t kObject = 1, kClear = 2;

class PictureMap : public ::testing::Test {
protected:
    void SetUp() override {
        map = rig.Create(u"JOV.Map.1", true);
        ASSERT_NE(map, nullptr);
        // Latitudes 60 (top) to 50, longitudes 30 (left) to 40 over 180 x 180.
        map->Set(u"LeftTopLat", 60.0f);
        map->Set(u"LeftTopLong", 30.0f);
        map->Set(u"RightBottomLat", 50.0f);
        map->Set(u"RightBottomLong", 40.0f);
    }
    // The ring's fill at alpha 0x4B over white, in the object's colour.
    static bool Tinted(QRgb c, int r, int g, int b) {
        auto near = [](int got, int channel) { return std::abs(got - (255 + (channel - 255) * 0x4B / 255)) <= 3; };
        return near(qRed(c), r) && near(qGreen(c), g) && near(qBlue(c), b);
    }
    QString TipAt(int x, int y) {
        map->Move(x, y);
        return map->Operator()->ToolTip();
    }
    rig::Rig rig;
    rig::Instance* map = nullptr;
};

TEST_F(PictureMap, PinsSizeAndCornerBounds) {
    ASSERT_EQ(map->Pins().size(), 3u);
    EXPECT_EQ(map->Pins()[0].shortName, QStringLiteral("Объект"));
    EXPECT_EQ(map->Pins()[1].shortName, QStringLiteral("Очистить"));
    EXPECT_EQ(map->Operator()->WindowRect(), tv::Rect::FromSize(0, 0, 180, 180));
    map->Set(u"LeftTopLat", -10.0f);
    EXPECT_EQ(map->Get(u"LeftTopLat"), tv::Variant(0.0f)) << "the property reads 0";
    map->Set(u"fKmPerDegree", -3.0f);
    EXPECT_EQ(map->Get(u"fKmPerDegree"), tv::Variant(111.0f));
    rig.Run(true);
    // The map kept its corner 60: an object at 55, 35 still lies in the middle.
    map->SendText(kObject, QStringLiteral("55,35,400,0,255,A1"));
    EXPECT_TRUE(Tinted(map->Shot().pixel(90 + 30, 90), 255, 0, 0)) << std::hex << map->Shot().pixel(120, 90);
}

TEST_F(PictureMap, ObjectsLieAtTheirPlacesWithTheirRingSizes) {
    rig.Run(true);
    // 10 and 20 km: diameters 180 x 10 / 888 and 180 x 20 / 888 pixels, about 2 and 4; larger rings show better.
    map->SendText(kObject, QStringLiteral("57.5,32.5,888,1776,65280,B2"));
    const QImage shot = map->Shot();
    // Centre (45, 45); the ring lies between radius 90 and 180 x 1776 / 888 / 2 = 180 ... beyond the window.
    EXPECT_TRUE(Tinted(shot.pixel(45 + 120, 45), 0, 255, 0)) << std::hex << shot.pixel(165, 45);
    EXPECT_EQ(shot.pixel(45 + 60, 45), qRgb(255, 255, 255)) << "inside the inner circle the ring is open";
}

TEST_F(PictureMap, PlacesBeyondAnEdgeStayBeyondIt) {
    rig.Run(true);
    // Latitude 62 lies above the top edge: its disc must not show mirrored inside the picture.
    map->SendText(kObject, QStringLiteral("62,35,200,0,255,Up"));
    const QImage shot = map->Shot();
    EXPECT_EQ(shot.pixel(90, 36), qRgb(255, 255, 255)) << std::hex << shot.pixel(90, 36);
}

TEST_F(PictureMap, EqualCornersPlaceNothing) {
    map->Set(u"RightBottomLat", 60.0f);
    rig.Run(true);
    const QImage blank = map->Shot();
    map->SendText(kObject, QStringLiteral("55,35,400,0,255,A1,tip"));
    EXPECT_EQ(map->Shot(), blank);
}

TEST_F(PictureMap, PulseClearsDynamicObjectsButKeepsStaticTooltips) {
    map->Set(u"StaticObjects", QStringLiteral("55,35,10,20,255,S1;58,32,10,20,255,S2;"));
    map->Set(u"ToolTip", QStringLiteral("first;second;"));
    rig.Run(true);
    EXPECT_EQ(TipAt(90, 90), QStringLiteral("first"));
    EXPECT_EQ(TipAt(36, 36), QStringLiteral("second"));
    map->SendText(kObject, QStringLiteral("52,38,10,20,255,D1,dynamic"));
    EXPECT_EQ(TipAt(144, 144), QStringLiteral("dynamic"));
    map->SendInt(kClear, 0);
    EXPECT_EQ(TipAt(144, 144), QStringLiteral("dynamic")) << "a pulse of 0 does nothing";
    map->SendInt(kClear, 1);
    EXPECT_TRUE(TipAt(144, 144).isEmpty());
    EXPECT_EQ(TipAt(90, 90), QStringLiteral("first")) << "static tooltips stay";
    // Setting the tooltips again, and again, keeps them on the same objects.
    map->Set(u"ToolTip", QStringLiteral("one;two;"));
    map->Set(u"ToolTip", QStringLiteral("uno;"));
    EXPECT_EQ(TipAt(90, 90), QStringLiteral("uno"));
    EXPECT_TRUE(TipAt(36, 36).isEmpty());
}

TEST_F(PictureMap, FieldsAreReadAsTheNumbersTheyBeginWith) {
    rig.Run(true);
    const QImage blank = map->Shot();
    map->SendText(kObject, QStringLiteral("55,35,400,0,255,A1"));
    const QImage plain = map->Shot();
    map->SendInt(kClear, 1);
    map->SendText(kObject, QStringLiteral(" 55N,35.0E,400 km,0,255 (red),A1"));
    EXPECT_NE(plain, blank);
    EXPECT_EQ(map->Shot(), plain);
}

TEST_F(PictureMap, BadObjectTextsAreDropped) {
    rig.Run(true);
    const QImage blank = map->Shot();
    for (const char* t : {"55,35,10,20,255", "a,35,10,20,255,X", "55,35,10,20,red,X", "", ",,,,,,,,"})
        map->SendText(kObject, QString::fromLatin1(t));
    EXPECT_EQ(map->Shot(), blank);
}

}  // namespace
