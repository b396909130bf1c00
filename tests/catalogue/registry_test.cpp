// The registry's answers to bad input: an unknown ProgID or class id, a registered library that is missing or is no
// shared object at all. Each gives no object and a reason, never a crash.
#include "tests/support/rig.h"

#include "platform/automation/registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(Registry, UnknownNamesGiveNoObjectAndAReason) {
    EXPECT_FALSE(tv::classes::ClassIdFromProgId(u"JOV.NoSuchThing.1").has_value());
    QString error;
    EXPECT_EQ(tv::classes::Create(tv::ClassIdForProgId(u"JOV.NoSuchThing.1"), &error), nullptr);
    EXPECT_FALSE(error.isEmpty());

    rig::Rig rig;
    for (const QString& name : {QStringLiteral("JOV.NoSuchThing.1"), QUuid::createUuid().toString()}) {
        error.clear();
        EXPECT_EQ(rig.Create(name, false, &error), nullptr) << qPrintable(name);
        EXPECT_FALSE(error.isEmpty()) << qPrintable(name);
    }
}

// Points the program root at a temporary tree for one test; the registry reads the root at every look-up.
class ScratchRoot {
public:
    ScratchRoot() : previous_(qgetenv("TALVANE_ROOT")) {
        qputenv("TALVANE_ROOT", QFile::encodeName(folder_.path()));
        tv::classes::Reload();
    }
    ~ScratchRoot() {
        qputenv("TALVANE_ROOT", previous_);
        tv::classes::Reload();
    }
    QString Path() const { return folder_.path(); }

private:
    QTemporaryDir folder_;
    QByteArray previous_;
};

struct BadLibrary {
    const char* name;
    std::optional<QByteArray> content;  // none: the file is missing
};

class BrokenRegistration : public testing::TestWithParam<BadLibrary> {};

TEST_P(BrokenRegistration, GivesNoObjectAndAReason) {
    ScratchRoot root;
    const QString path = root.Path() + QStringLiteral("/components/") + QString::fromUtf8(GetParam().name) + ".so";
    if (GetParam().content) {
        ASSERT_TRUE(QDir().mkpath(root.Path() + QStringLiteral("/components")));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(*GetParam().content);
    }
    const QString progId = QStringLiteral("JOV.%1.1").arg(QString::fromUtf8(GetParam().name));
    const QUuid classId = tv::ClassIdForProgId(progId);
    ASSERT_TRUE(tv::classes::WriteRegistration(QString::fromUtf8(GetParam().name),
                                               {{classId, progId, QStringLiteral("Broken Control"), path}}));
    ASSERT_EQ(tv::classes::ClassIdFromProgId(progId), classId);

    QString error;
    EXPECT_EQ(tv::classes::Create(classId, &error), nullptr);
    EXPECT_TRUE(error.contains(path)) << qPrintable(error);

    rig::Rig rig;
    error.clear();
    EXPECT_EQ(rig.Create(progId, false, &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Libraries, BrokenRegistration,
                         testing::Values(BadLibrary{"Missing", std::nullopt},
                                         BadLibrary{"Garbage",
                                                    QByteArray("\x7f"
                                                               "ELF\x02\x01 but no library after the magic")},
                                         BadLibrary{"Noise", QByteArray(4096, '\xA5')}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
