// The cross spectra keep no settings of their own in the property exchange: the host saves them by member names, and
// they come back with the project.
#include "tests/host/file/file_fixture.h"

namespace tv {
namespace {

// Gives a narrow-band and an octave cross spectrum distinct settings, saves the project, opens it
// again and compares. The values are set through the scheme being edited but read back from the
// separately loaded one, so a match has to come through the file.
TEST_F(FileTest, CrossSpectrumSettingsSavedByTheHostComeBack) {
    pages->CreatePageFrame(QStringLiteral("Схема"));
    const Dropped narrow = Drop("JOV.VSpectr.1", 0);
    // Within the 50 to 25000 the property accepts, so it reads back as written; 10 would come back
    // as 50.
    Set(narrow.scheme, u"FreqResolution", std::int32_t{400});
    Set(narrow.scheme, u"AverageTime", 7.0f);
    Set(narrow.scheme, u"AverageType", QStringLiteral("Экспоненциальное"));
    Set(narrow.scheme, u"FunctionType", QStringLiteral("Хэмминга"));
    Set(narrow.scheme, u"CalcType", QStringLiteral("Интегрирование"));
    Set(narrow.scheme, u"CalcKoef", VBool(true));
    Set(narrow.scheme, u"Activate", VBool(true));
    Set(narrow.scheme, u"FileName", QStringLiteral("взаимный"));
    const Dropped octave = Drop("JOV.DVSpectr.1", 0, false, 200, 20);
    // The text must match a known one exactly: "1/6-октавный", for example, reads back as
    // "1/24-октавный".
    Set(octave.scheme, u"Type", QStringLiteral("1/12-октавный"));
    Set(octave.scheme, u"AverageTime", 3.0f);
    Set(octave.scheme, u"SpectrView", QStringLiteral("Логарифмическое (дБ)"));
    Set(octave.scheme, u"CalcIm", VBool(false));
    Set(octave.scheme, u"Activate", VBool(false));
    ASSERT_TRUE(Save(PathOf(QStringLiteral("cross.tpx"))));
    const LoadOutcome outcome = Open(PathOf(QStringLiteral("cross.tpx")));
    ASSERT_TRUE(outcome.loaded) << int(outcome.status);

    // The GUID ties a loaded component to the one saved; a negative index means it was not found,
    // and the asserts below stop the test before it is used.
    const int n = Loaded(model.Component(narrow.scheme).Guid(), false);
    const int o = Loaded(model.Component(octave.scheme).Guid(), false);
    ASSERT_GE(n, 0);
    ASSERT_GE(o, 0);
    EXPECT_EQ(Get(loaded, n, u"FreqResolution").ToInt32(), 400);
    EXPECT_EQ(Get(loaded, n, u"AverageTime").ToFloat(), 7.0f);
    EXPECT_EQ(Get(loaded, n, u"AverageType"), Variant(QStringLiteral("Экспоненциальное")));
    EXPECT_EQ(Get(loaded, n, u"FunctionType"), Variant(QStringLiteral("Хэмминга")));
    EXPECT_EQ(Get(loaded, n, u"CalcType"), Variant(QStringLiteral("Интегрирование")));
    EXPECT_EQ(Get(loaded, n, u"CalcKoef").ToBool(), true);
    // Never set above, so it must stay off although its neighbour CalcKoef was saved as on.
    EXPECT_EQ(Get(loaded, n, u"CalcReal").ToBool(), false);
    EXPECT_EQ(Get(loaded, n, u"Activate").ToBool(), true);
    EXPECT_EQ(Get(loaded, n, u"FileName"), Variant(QStringLiteral("взаимный")));
    EXPECT_EQ(Get(loaded, o, u"Type"), Variant(QStringLiteral("1/12-октавный")));
    EXPECT_EQ(Get(loaded, o, u"AverageTime").ToFloat(), 3.0f);
    EXPECT_EQ(Get(loaded, o, u"SpectrView"), Variant(QStringLiteral("Логарифмическое (дБ)")));
    EXPECT_EQ(Get(loaded, o, u"CalcIm").ToBool(), false);
    // Left alone while CalcIm was switched off, which shows that each flag is restored separately.
    EXPECT_EQ(Get(loaded, o, u"CalcRe").ToBool(), true);
    EXPECT_EQ(Get(loaded, o, u"Activate").ToBool(), false);
}

}  // namespace
}  // namespace tv
