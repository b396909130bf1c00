// The three libraries answer to the class ids that stored projects name them by.
#include "tests/support/rig.h"

#include <gtest/gtest.h>

namespace services_test {
namespace {

TEST(MediaRegistrationTest, EachLibraryIsMadeByItsClassId) {
    const struct {
        const char16_t* classId;
        const char16_t* progId;
    } libraries[] = {{u"{4EA98A37-0F6F-4407-9060-0812C0891063}", u"JOV.TextToSpeech.1"},
                     {u"{DD7CF219-AB0D-40BC-B563-A423DCA56651}", u"JOV.Sound.1"},
                     {u"{EFAD9598-0A21-40A0-B283-69F27AA82728}", u"JOV.BinaryArray.1"}};
    rig::Rig rig;
    for (const auto& library : libraries) {
        QString error;
        rig::Instance* made = rig.Create(QString::fromUtf16(library.classId), false, &error);
        ASSERT_NE(made, nullptr) << error.toStdString();
        EXPECT_EQ(made->ProgId(), QString::fromUtf16(library.progId));
    }
}

}  // namespace
}  // namespace services_test
