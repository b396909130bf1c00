// The class registry: in-process classes, registration files and creation by class id.
#include "platform/automation/registry.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tv {
namespace {

// Creates controls by class id, first from a factory inside the process and then from a
// registration file whose library does not exist. The fixture reloads the registry around each
// test, so that it follows the folder named by the environment variable.
class Plain final : public Control {};

class PlainFactory final : public ClassFactory {
public:
    // The class id is computed from the ProgId, so both must come from the same string; a changed
    // name is a different class.
    ClassIdentity Identity() const override { return {ClassIdForProgId(u"Test.Plain.1"), "Test.Plain.1"}; }
    std::unique_ptr<Control> CreateInstance() override {
        auto object = std::make_unique<Plain>();
        // The null table leaves the object without members of its own to dispatch, but it still
        // gets its identity, which ProgId() reports later.
        object->Bind(nullptr, Identity(), object.get());
        return object;
    }
};

// Points the program's tree at a scratch folder for the duration of a test.
class Registry : public ::testing::Test {
protected:
    void SetUp() override {
        // The old value has to be read before the next line overwrites it.
        saved_ = qgetenv("TALVANE_ROOT");
        qputenv("TALVANE_ROOT", root_.path().toLocal8Bit());
        classes::Reload();
    }
    void TearDown() override {
        qputenv("TALVANE_ROOT", saved_);
        classes::Reload();
    }

private:
    // Deleted with the fixture, which happens after TearDown, so the folder still exists while the
    // registry reloads.
    QTemporaryDir root_;
    QByteArray saved_;
};

TEST_F(Registry, ClassIdsAreVersionFiveUuidsOfTheProgId) {
    const QUuid id = ClassIdForProgId(u"JOV.Sum.1");
    EXPECT_EQ(id.version(), QUuid::Sha1);
    EXPECT_EQ(id, ClassIdForProgId(u"JOV.Sum.1"));
    EXPECT_NE(id, ClassIdForProgId(u"JOV.Sum.2"));
}

TEST_F(Registry, InProcessFactoriesCreateAndResolveTheirProgId) {
    PlainFactory factory;
    const QUuid id = factory.Identity().classId;
    QString why;
    EXPECT_EQ(classes::Create(id, &why), nullptr);
    EXPECT_FALSE(why.isEmpty());
    classes::RegisterFactory(&factory);
    auto object = classes::Create(id);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->ProgId(), QStringLiteral("Test.Plain.1"));
    // The lookup ignores case, and the reverse lookup gives the spelling the factory declared.
    EXPECT_EQ(classes::ClassIdFromProgId(u"test.plain.1"), id);
    EXPECT_EQ(classes::ProgIdFromClassId(id), QStringLiteral("Test.Plain.1"));
    // Takes the address of the local factory out of the registry before the factory is destroyed;
    // after that the id creates nothing again.
    classes::UnregisterFactory(&factory);
    EXPECT_EQ(classes::Create(id), nullptr);
}

TEST_F(Registry, RegistrationFilesAreFoundAndRemoved) {
    const QUuid id = ClassIdForProgId(u"JOV.Missing.1");
    const Registration r{id, "JOV.Missing.1", "JovMissing Control", "/nowhere/JovMissing.so"};
    ASSERT_TRUE(classes::WriteRegistration("JovMissing", {r}));
    // Find only reads the registration, so it succeeds although the library is absent. Create has
    // to load the library, so it is the call that fails.
    const auto found = classes::Find(id);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->library, QStringLiteral("/nowhere/JovMissing.so"));
    EXPECT_EQ(classes::ClassIdFromProgId(u"jov.missing.1"), id);
    QString why;
    EXPECT_EQ(classes::Create(id, &why), nullptr);  // the library cannot be loaded
    EXPECT_TRUE(why.contains(QStringLiteral("JovMissing.so")));

    // Removal goes by the name the registration was written under, not by the class id.
    ASSERT_TRUE(classes::RemoveRegistration("JovMissing"));
    EXPECT_FALSE(classes::Find(id));
    EXPECT_FALSE(classes::ClassIdFromProgId(u"JOV.Missing.1"));
}

}  // namespace
}  // namespace tv
