// The text settings that the property pane offers as a list: every choice listed reads back as chosen, so that no
// choice of the list is one that the component ignores.
#include "tests/support/rig.h"

#include <gtest/gtest.h>

namespace {

TEST(DetectorTextChoices, EveryListedChoiceReadsBack) {
    const struct {
        const char16_t* progId;
        std::size_t lists;
    } components[] = {
        {u"JOV.DetectorSTA_LTA.1", 1}, {u"JOV.EarthQuakeCtrl.1", 1}, {u"JOV.SeismoDetector.1", 1},
        {u"JOV.SeismoStation.1", 2},   {u"JOV.PipeControl.1", 1},
    };
    rig::Rig rig;
    for (const auto& c : components) {
        const QString progId = QString::fromUtf16(c.progId);
        const auto lists = rig::UnkeptChoices(rig.Make(progId));
        EXPECT_EQ(lists.size(), c.lists) << progId.toStdString();
        for (const auto& [name, unkept] : lists)
            EXPECT_TRUE(unkept.isEmpty())
                << progId.toStdString() << ' ' << name.toStdString() << ": " << unkept.join(u", ").toStdString();
    }
}

}  // namespace
