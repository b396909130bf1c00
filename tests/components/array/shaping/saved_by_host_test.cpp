// Settings that the components leave to the host's saving by member names: they come back with the project.
#include "tests/host/file/file_fixture.h"

namespace tv {
namespace {

TEST_F(FileTest, ArraySettingsSavedByTheHostComeBack) {
    pages->CreatePageFrame(QStringLiteral("Схема"));
    const Dropped integ = Drop("JOV.ArrayAnalyzerInteg.1", 0);
    Set(integ.scheme, u"dTime", 0.125f);
    Set(integ.scheme, u"MeanSubstruction", VBool(true));
    const Dropped maker = Drop("JOV.ArrayMakerByElement.1", 0, false, 200, 20);
    Set(maker.scheme, u"Size", std::int32_t{12});
    ASSERT_TRUE(Save(PathOf(QStringLiteral("arrays.tpx"))));
    ASSERT_TRUE(Open(PathOf(QStringLiteral("arrays.tpx"))).loaded);

    const int loadedInteg = Loaded(model.Component(integ.scheme).Guid(), false);
    const int loadedMaker = Loaded(model.Component(maker.scheme).Guid(), false);
    ASSERT_GE(loadedInteg, 0);
    ASSERT_GE(loadedMaker, 0);
    EXPECT_EQ(Get(loaded, loadedInteg, u"dTime").ToFloat(), 0.125f);
    EXPECT_EQ(Get(loaded, loadedInteg, u"MeanSubstruction").ToBool(), true);
    EXPECT_EQ(Get(loaded, loadedMaker, u"Size").ToInt32(), 12);
}

}  // namespace
}  // namespace tv
