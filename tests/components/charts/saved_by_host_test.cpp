// The charts' exchanged settings come back with the project; the colours of the array chart's slots too.
#include "tests/host/file/file_fixture.h"

namespace tv {
namespace {

// Drops an array chart and a polar chart on one page, changes their settings, saves the project
// and opens it again, then compares what the loaded components return. Settings are put through
// the dropped schemes and read through the loaded project, so a value that never reached the file
// fails the comparison.
TEST_F(FileTest, ChartSettingsComeBackWithTheProject) {
    pages->CreatePageFrame(QStringLiteral("Графики"));
    const Dropped grid = Drop("JOV.ChartGrid.1", 0);
    Set(grid.scheme, u"XString", QStringLiteral("с"));
    Set(grid.scheme, u"YPrecision", QStringLiteral("0.001"));
    Set(grid.scheme, u"BackColor", std::int32_t{0x102030});
    Set(grid.scheme, u"GridColor", std::int32_t{0x405060});
    Set(grid.scheme, u"TypeLine", QStringLiteral("Broken"));
    Set(grid.scheme, u"GraphColors", QStringLiteral("255;65280;"));
    Set(grid.scheme, u"FileName", QStringLiteral("run7"));
    const Dropped polar = Drop("JOV.PolarGrid.1", 0, true, 400, 20);
    Set(polar.scheme, u"Autoscale", VBool(false));
    Set(polar.scheme, u"Yfinish", 42.0f);
    Set(polar.scheme, u"GridColor", std::int32_t{0x0000FF});
    ASSERT_TRUE(Save(PathOf(QStringLiteral("charts.tpx"))));
    ASSERT_TRUE(Open(PathOf(QStringLiteral("charts.tpx"))).loaded);

    // The Guid ties each loaded component to the one dropped; a negative result means not found,
    // so both are checked before they serve in the reads below.
    const int g = Loaded(model.Component(grid.scheme).Guid(), false);
    const int p = Loaded(model.Component(polar.scheme).Guid(), false);
    ASSERT_GE(g, 0);
    ASSERT_GE(p, 0);
    EXPECT_EQ(Get(loaded, g, u"XString").ToText(), QStringLiteral("с"));
    EXPECT_EQ(Get(loaded, g, u"YPrecision").ToText(), QStringLiteral("0.001"));
    EXPECT_EQ(Get(loaded, g, u"BackColor").ToInt32(), 0x102030);
    EXPECT_EQ(Get(loaded, g, u"GridColor").ToInt32(), 0x405060);
    EXPECT_EQ(Get(loaded, g, u"TypeLine").ToText(), QStringLiteral("Broken"));
    // Only two slots were given colours, so the beginning is compared: 255 and 65280 as put, then
    // 8388608 (0x800000) for the third slot, which the short list left out.
    EXPECT_TRUE(Get(loaded, g, u"GraphColors").ToText()->startsWith(QStringLiteral("255;65280;8388608;")));
    EXPECT_EQ(Get(loaded, g, u"FileName").ToText(), QStringLiteral("run7"));
    EXPECT_EQ(Get(loaded, p, u"Autoscale").ToBool(), false);
    EXPECT_EQ(Get(loaded, p, u"Yfinish").ToFloat(), 42.0f);
    EXPECT_EQ(Get(loaded, p, u"GridColor").ToInt32(), 0x0000FF);
}

}  // namespace
}  // namespace tv
