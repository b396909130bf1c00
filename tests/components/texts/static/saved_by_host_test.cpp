// Most of these components leave their settings to the host's saving by member names: they come back with the
// project.
#include "tests/host/file/file_fixture.h"

namespace tv {
namespace {

// Five components get non-trivial settings through their scheme instances, the project is saved
// and opened as a second model, and each component is found there again by its GUID and read back
// by member name.
TEST_F(FileTest, StaticTextAndFrameSettingsSavedByTheHostComeBack) {
    pages->CreatePageFrame(QStringLiteral("Схема"));
    const Dropped label = Drop("JOV.LabelText.1", 0, true);
    Set(label.scheme, u"Text", QStringLiteral("Давление"));
    const Dropped block = Drop("JOV.BlockCtrl.1", 0, false, 200, 20);
    Set(block.scheme, u"Text", QStringLiteral("Насосная"));
    Set(block.scheme, u"TextPosition", QStringLiteral("Rotation by 90°"));
    Set(block.scheme, u"FrameColor", std::int32_t{0x0000FF});
    Set(block.scheme, u"Transparent", VBool(false));
    const Dropped figure = Drop("JOV.GeometricFigure.1", 0, true, 400, 20);
    Set(figure.scheme, u"Color", std::int32_t{0x00FF00});
    Set(figure.scheme, u"FigureType", QStringLiteral("Прямоугольник"));
    const Dropped picture = Drop("JOV.Picture.1", 0, true, 600, 20);
    Set(picture.scheme, u"Pic3_FileName", QStringLiteral("pictures/valve.png"));
    Set(picture.scheme, u"CurrentPicture", std::int32_t{2});
    const Dropped matrix = Drop("JOV.Matrix.1", 0, false, 800, 20);
    Set(matrix.scheme, u"VariableList", QStringLiteral("1\t2\n3\t4\n"));
    ASSERT_TRUE(Save(PathOf(QStringLiteral("texts.tpx"))));
    // Both asserts end the test at once, since the reads below mean nothing without a loaded
    // project; a failed load prints its status.
    const LoadOutcome outcome = Open(PathOf(QStringLiteral("texts.tpx")));
    ASSERT_TRUE(outcome.loaded) << int(outcome.status);

    // The handles in `Dropped` belong to the model that was saved, so the GUID is what links a
    // component to its loaded counterpart.
    const auto loadedOf = [&](const Dropped& d) { return Loaded(model.Component(d.scheme).Guid(), false); };
    const int l = loadedOf(label), b = loadedOf(block), f = loadedOf(figure), p = loadedOf(picture),
              m = loadedOf(matrix);
    // A negative result means no counterpart was found, and must not reach `Get` as an index.
    ASSERT_TRUE(l >= 0 && b >= 0 && f >= 0 && p >= 0 && m >= 0);
    // Put as `Text`, read as `String`: both names must reach the same stored text.
    EXPECT_EQ(Get(loaded, l, u"String"), Variant(QStringLiteral("Давление")));
    EXPECT_EQ(Get(loaded, b, u"Text"), Variant(QStringLiteral("Насосная")));
    EXPECT_EQ(Get(loaded, b, u"TextPosition"), Variant(QStringLiteral("Rotation by 90°")));
    EXPECT_EQ(Get(loaded, b, u"FrameColor").ToInt32(), 0x0000FF);
    // `ToBool()` gives an optional, so a value that is no boolean fails here instead of passing
    // for false.
    EXPECT_EQ(Get(loaded, b, u"Transparent").ToBool(), false);
    EXPECT_EQ(Get(loaded, f, u"Color").ToInt32(), 0x00FF00);
    EXPECT_EQ(Get(loaded, f, u"FigureType"), Variant(QStringLiteral("Прямоугольник")));
    // The name is put as `Pic3_FileName` and read with a small p, so this also needs lookup to
    // ignore case.
    EXPECT_EQ(Get(loaded, p, u"pic3_FileName"), Variant(QStringLiteral("pictures/valve.png")));
    EXPECT_EQ(Get(loaded, p, u"CurrentPicture").ToInt32(), 2);
    EXPECT_EQ(Get(loaded, m, u"VariableList"), Variant(QStringLiteral("1\t2\n3\t4\n")));
}

}  // namespace
}  // namespace tv
