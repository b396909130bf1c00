// The text settings that the property pane offers as a list: every choice listed reads back as chosen, so that no
// choice of the list is one that the component ignores.
#include "tests/components/sensors/sensors_fixture.h"

namespace sensors_test {
namespace {

class TextChoicesTest : public SensorsTest {};

TEST_F(TextChoicesTest, EveryListedChoiceReadsBack) {
    const struct {
        const char16_t* progId;
        std::size_t lists;
    } components[] = {
        {u"JOV.JOVEncoder7060ECtrl.1", 5},
        {u"JOV.JOV_440.1", 2},
        {u"JOV.7010.1", 6},
        {u"JOV.7021.1", 3},
        {u"JOV.7020.1", 3},
        {u"JOV.7062.1", 4},
        {u"JOV.7xxxDeviceList.1", 1},
        {u"JOV.Jov7000ChannelValue.1", 1},
    };
    for (const auto& c : components) {
        const QString progId = QString::fromUtf16(c.progId);
        const auto lists = rig::UnkeptChoices(rig_.Make(progId));
        EXPECT_EQ(lists.size(), c.lists) << progId.toStdString();
        for (const auto& [name, unkept] : lists)
            EXPECT_TRUE(unkept.isEmpty())
                << progId.toStdString() << ' ' << name.toStdString() << ": " << unkept.join(u", ").toStdString();
    }
}

}  // namespace
}  // namespace sensors_test
