// The bars and vessels leave their settings to the host's saving by member names: they come back with the project.
#include "tests/host/file/file_fixture.h"

namespace tv {
namespace {

// Each setting is put on the scheme instance, the project goes through a file, and the reopened
// components are asked for the same names. The thermometer's and flask's values differ from their
// defaults, for example 120 against 10 for DigitTo, so a setting that was lost would not pass as
// restored.
TEST_F(FileTest, BarAndVesselSettingsSavedByTheHostComeBack) {
    pages->CreatePageFrame(QStringLiteral("Схема"));
    const Dropped bar = Drop("JOV.ProcessIndCtrl.1", 0, true);
    Set(bar.scheme, u"maxValue", 50.0f);
    Set(bar.scheme, u"Style", QStringLiteral("Surround"));
    Set(bar.scheme, u"fillColorUp", std::int32_t{0x112233});
    Set(bar.scheme, u"ProcentVisible", VBool(true));
    const Dropped thermometer = Drop("JOV.TermometrCtrl.1", 0, true, 200, 20);
    Set(thermometer.scheme, u"DigitTo", 120.0f);
    Set(thermometer.scheme, u"Measuring", QStringLiteral("K"));
    Set(thermometer.scheme, u"Accuracy", QStringLiteral("0.01"));
    Set(thermometer.scheme, u"LinearOrientation", QStringLiteral("right"));
    const Dropped flask = Drop("JOV.ColbaCtrl.1", 0, true, 400, 20);
    Set(flask.scheme, u"AnimationEnabled", VBool(false));
    Set(flask.scheme, u"TextSize", std::int16_t{11});
    ASSERT_TRUE(Save(PathOf(QStringLiteral("vessels.tpx"))));
    const LoadOutcome outcome = Open(PathOf(QStringLiteral("vessels.tpx")));
    // Without a loaded project the lookups below mean nothing, so the test stops here and prints
    // the status.
    ASSERT_TRUE(outcome.loaded) << int(outcome.status);

    // The Guid ties a component in the saved model to its counterpart in the opened one; the three
    // results then serve as indexes for Get.
    const auto loaded = [&](const Dropped& d) { return Loaded(model.Component(d.scheme).Guid(), false); };
    const int b = loaded(bar), t = loaded(thermometer), f = loaded(flask);
    // A negative index means that the component was not found, so these checks must come before
    // the reads.
    ASSERT_GE(b, 0);
    ASSERT_GE(t, 0);
    ASSERT_GE(f, 0);
    // The qualifier is needed because the lambda above hides the fixture's member of the same
    // name. The float is compared exactly, which holds because 50 has an exact binary form.
    EXPECT_EQ(Get(this->loaded, b, u"maxValue").ToFloat(), 50.0f);
    EXPECT_EQ(Get(this->loaded, b, u"Style"), Variant(QStringLiteral("Surround")));
    EXPECT_EQ(Get(this->loaded, b, u"fillColorUp").ToInt32(), 0x112233);
    EXPECT_EQ(Get(this->loaded, b, u"ProcentVisible").ToBool(), true);
    EXPECT_EQ(Get(this->loaded, t, u"DigitTo").ToFloat(), 120.0f);
    EXPECT_EQ(Get(this->loaded, t, u"Measuring"), Variant(QStringLiteral("K")));
    EXPECT_EQ(Get(this->loaded, t, u"Accuracy"), Variant(QStringLiteral("0.01")));
    EXPECT_EQ(Get(this->loaded, t, u"LinearOrientation"), Variant(QStringLiteral("right")));
    EXPECT_EQ(Get(this->loaded, f, u"AnimationEnabled").ToBool(), false);
    EXPECT_EQ(Get(this->loaded, f, u"TextSize").ToInt32(), 11);
}

}  // namespace
}  // namespace tv
