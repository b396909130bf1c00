// Settings that the endless selector and the page navigator leave to the host's saving by member names, and the
// exchanged settings of the others: they all come back with the project.
#include "tests/host/file/file_fixture.h"

namespace tv {
namespace {

TEST_F(FileTest, SelectorSettingsComeBackWithTheProject) {
    pages->CreatePageFrame(QStringLiteral("Пульт"));
    const Dropped nav = Drop("JOV.PageNavigator.1", 0);
    Set(nav.scheme, u"PageNameToGo", QStringLiteral("Насосная"));
    const Dropped endless = Drop("JOV.InfinitySelectorCtrl.1", 0, true, 200, 20);
    Set(endless.scheme, u"ValueOnLap", 36.0f);
    Set(endless.scheme, u"SelectorForm", QStringLiteral("Сфера"));
    Set(endless.scheme, u"StepMove", VBool(true));
    const Dropped knob = Drop("JOV.Knob.1", 0, true, 400, 20);
    Set(knob.scheme, u"UnitName", QStringLiteral("об/мин"));
    Set(knob.scheme, u"Max", std::int32_t{250});
    ASSERT_TRUE(Save(PathOf(QStringLiteral("selectors.tpx"))));
    ASSERT_TRUE(Open(PathOf(QStringLiteral("selectors.tpx"))).loaded);

    const int loadedNav = Loaded(model.Component(nav.scheme).Guid(), false);
    const int loadedEndless = Loaded(model.Component(endless.scheme).Guid(), false);
    const int loadedKnob = Loaded(model.Component(knob.scheme).Guid(), false);
    ASSERT_GE(loadedNav, 0);
    ASSERT_GE(loadedEndless, 0);
    ASSERT_GE(loadedKnob, 0);
    EXPECT_EQ(Get(loaded, loadedNav, u"PageNameToGo").ToText(), QStringLiteral("Насосная"));
    EXPECT_EQ(Get(loaded, loadedEndless, u"ValueOnLap").ToFloat(), 36.0f);
    EXPECT_EQ(Get(loaded, loadedEndless, u"SelectorForm").ToText(), QStringLiteral("Сфера"));
    EXPECT_EQ(Get(loaded, loadedEndless, u"StepMove").ToBool(), true);
    EXPECT_EQ(Get(loaded, loadedKnob, u"UnitName").ToText(), QStringLiteral("об/мин"));
    EXPECT_EQ(Get(loaded, loadedKnob, u"Max").ToInt32(), 250);
}

}  // namespace
}  // namespace tv
