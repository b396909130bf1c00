// The 3D view exchanges no settings of its own: the host saves them by member name, and they come back with the
// project.
#include "tests/host/file/file_fixture.h"

#include <QFile>

namespace tv {
namespace {

TEST_F(FileTest, ModelViewSettingsComeBackWithTheProject) {
    pages->CreatePageFrame(QStringLiteral("Цех"));
    const Dropped view = Drop("JOV.JOVGLModelView.1", 0, true);
    Set(view.scheme, u"ModelFileName", QStringLiteral("модели/насос.3ds"));
    Set(view.scheme, u"InfoFileName", QStringLiteral("модели/насос.xml"));
    Set(view.scheme, u"SensorCount", std::int32_t{4});
    Set(view.scheme, u"SensorSize", 7.5f);
    Set(view.scheme, u"MinSensorVal", -2.0f);
    Set(view.scheme, u"SpotSizeProcent", 25.0f);
    Set(view.scheme, u"LightCount", std::int32_t{3});
    Set(view.scheme, u"LightVisibility", VBool(false));
    Set(view.scheme, u"PointLight", VBool(false));
    Set(view.scheme, u"LightDiffuseColor", std::int32_t{0x00FF80});
    // The picture file is a one-off request, reached by name but never kept with the project.
    Set(view.scheme, u"SavePictureFile", QStringLiteral("снимок.bmp"));
    ASSERT_TRUE(Save(PathOf(QStringLiteral("view.tpx"))));
    QFile saved(PathOf(QStringLiteral("view.tpx")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_FALSE(saved.readAll().contains("SavePictureFile"));
    ASSERT_TRUE(Open(PathOf(QStringLiteral("view.tpx"))).loaded);

    const int loaded = Loaded(model.Component(view.scheme).Guid(), false);
    ASSERT_GE(loaded, 0);
    EXPECT_EQ(Get(this->loaded, loaded, u"ModelFileName").ToText(), QStringLiteral("модели/насос.3ds"));
    EXPECT_EQ(Get(this->loaded, loaded, u"InfoFileName").ToText(), QStringLiteral("модели/насос.xml"));
    EXPECT_EQ(Get(this->loaded, loaded, u"SensorCount").ToInt32(), 4);
    EXPECT_EQ(Get(this->loaded, loaded, u"SensorSize").ToFloat(), 7.5f);
    EXPECT_EQ(Get(this->loaded, loaded, u"MinSensorVal").ToFloat(), -2.0f);
    EXPECT_EQ(Get(this->loaded, loaded, u"SpotSizeProcent").ToFloat(), 25.0f);
    EXPECT_EQ(Get(this->loaded, loaded, u"LightCount").ToInt32(), 3);
    EXPECT_EQ(Get(this->loaded, loaded, u"LightVisibility").ToBool(), false);
    EXPECT_EQ(Get(this->loaded, loaded, u"PointLight").ToBool(), false);
    EXPECT_EQ(Get(this->loaded, loaded, u"LightDiffuseColor").ToInt32(), 0x00FF80);
}

}  // namespace
}  // namespace tv
