// The path control through its client: user folders made on demand below the XDG folders that the test runner sets,
// the install tree found from the program root, proposed file paths, and the empty answers without a control.
#include "suite/clients/jov_path.h"

#include "platform/automation/registry.h"
#include "platform/files/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Cleaning drops a trailing slash and doubled separators, so that the expected paths can be built
// by plain joining and compared as text.
QString EnvFolder(const char* name) {
    return QDir::cleanPath(QString::fromLocal8Bit(qgetenv(name)));
}

// Points TALVANE_ROOT elsewhere for one test and puts it back.
class ProgramRootAt {
public:
    // The old value is saved in the initializer list, before the body changes the variable.
    explicit ProgramRootAt(const QByteArray& value) : previous_(qgetenv("TALVANE_ROOT")) {
        // A null array, as from QByteArray{}, removes the variable; an empty but non-null one
        // would set it to an empty text.
        if (value.isNull())
            qunsetenv("TALVANE_ROOT");
        else
            qputenv("TALVANE_ROOT", value);
    }
    ~ProgramRootAt() { qputenv("TALVANE_ROOT", previous_); }

private:
    QByteArray previous_;
};

// Gives each test a freshly created control. The checks on both variables come before Create, so a
// run without the test folders stops before the control is asked for anything.
class PathControl : public testing::Test {
protected:
    void SetUp() override {
        // The test runner keeps the user's folders inside the build tree; never run against the real ones.
        ASSERT_FALSE(qgetenv("XDG_DATA_HOME").isEmpty());
        ASSERT_FALSE(qgetenv("XDG_CONFIG_HOME").isEmpty());
        QString error;
        ASSERT_TRUE(paths_.Create(nullptr, nullptr, 0, {}, false, &error)) << qPrintable(error);
    }

    tv::CDJovPath paths_;
};

// One row ties a key to its folder: DirSignal is expected at JOV/Talvane/Signals/ below
// XDG_DATA_HOME.
struct UserFolder {
    const char* key;
    const char* xdgVariable;
    const char* below;
};

// The parameter comes on top of the fixture, so SetUp still creates the control for each row.
class UserFolders : public PathControl, public testing::WithParamInterface<UserFolder> {};

TEST_P(UserFolders, AreMadeWhenAskedFor) {
    const UserFolder& f = GetParam();
    const QString expected = EnvFolder(f.xdgVariable) + QStringLiteral("/JOV/Talvane/") + f.below + u'/';
    // The folder is removed and its absence checked first; otherwise one left by an earlier run
    // would pass for one made by GetPath.
    QDir(expected).removeRecursively();
    ASSERT_FALSE(QFileInfo::exists(expected));

    EXPECT_EQ(paths_.GetPath(QString::fromUtf8(f.key)), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
    // The key is given in lower case here, so the lookup must not depend on case. The folder
    // exists by now, and the answer is the same, with its closing slash.
    EXPECT_EQ(paths_.GetFolder(QString::fromUtf8(f.key).toLower()), expected);
}

INSTANTIATE_TEST_SUITE_P(Keys, UserFolders,
                         testing::Values(UserFolder{"DirConfig", "XDG_CONFIG_HOME", "Config"},
                                         UserFolder{"DirSignal", "XDG_DATA_HOME", "Signals"},
                                         UserFolder{"DirResult", "XDG_DATA_HOME", "Results"},
                                         UserFolder{"DirCorrect", "XDG_DATA_HOME", "Corrections"}));

TEST_F(PathControl, InstallTreeFollowsTheProgramRootAndIsNotMade) {
    QTemporaryDir root;
    {
        // The variable holds for this block and is put back at its end, before the next block sets
        // up its own case.
        ProgramRootAt at(QFile::encodeName(root.path()));
        EXPECT_EQ(paths_.GetPath(QStringLiteral("InstallLocation")), root.path() + u'/');
        EXPECT_EQ(paths_.GetPath(QStringLiteral("Dirscada")), root.path() + QStringLiteral("/scada/"));
        EXPECT_EQ(paths_.GetPath(QStringLiteral("Dirscadahelp")), root.path() + QStringLiteral("/scada/help/"));
        EXPECT_EQ(paths_.GetPath(QStringLiteral("DirHelp")), root.path() + QStringLiteral("/help/"));
        // Checked after all four lookups: the scada and help folders were named in the answers but
        // must not have been created, unlike the user's folders.
        EXPECT_TRUE(QDir(root.path()).isEmpty());
    }
    {
        // Without the variable, the program's place decides: the folder above the running executable.
        ProgramRootAt at(QByteArray{});
        // The link leads to the running executable, and the two steps up strip its name and its
        // folder: /opt/app/bin/prog becomes /opt/app.
        const QString above =
            QDir::cleanPath(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget() + QStringLiteral("/../.."));
        EXPECT_EQ(paths_.GetPath(QStringLiteral("InstallLocation")), above + u'/');
    }
}

TEST_F(PathControl, UnknownKeyGivesAnEmptyText) {
    EXPECT_EQ(paths_.GetPath(QStringLiteral("DirNowhere")), QString());
    EXPECT_EQ(paths_.GetPath(QString()), QString());
}

TEST_F(PathControl, MakeFoldersNamesTheFolderThatCannotBeMade) {
    // An empty text means success. This first call also makes sure that the folders exist before
    // one of them is spoiled.
    EXPECT_EQ(paths_.MakeFolders(), QString());
    const QString results = tv::UserDataFolder() + QStringLiteral("/Results");
    ASSERT_TRUE(QDir(results).removeRecursively());
    {
        // A plain file in the folder's place makes its creation fail. The block closes it before
        // the control tries.
        QFile blocker(results);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(paths_.MakeFolders(), results + u'/');
    // With the file gone the same control succeeds, so an earlier failure does not stick.
    QFile::remove(results);
    EXPECT_EQ(paths_.MakeFolders(), QString());
    EXPECT_TRUE(QFileInfo(results).isDir());
}

struct Composition {
    const char* folder;
    const char* name;
    const char* extension;
    const char* path;  // empty: the user's projects folder
};

class ComposedPaths : public PathControl, public testing::WithParamInterface<Composition> {};

TEST_P(ComposedPaths, JoinFolderNameAndExtension) {
    const Composition& c = GetParam();
    const QString path =
        paths_.ComposePath(QString::fromUtf8(c.folder), QString::fromUtf8(c.name), QString::fromUtf8(c.extension));
    const QString projects = tv::UserDataFolder() + QStringLiteral("/Projects");
    // Without a folder the proposal lies in the user's projects folder, and the row's path is just
    // the part below it. Asking for it also makes that folder.
    if (*c.folder == '\0') {
        EXPECT_EQ(path, projects + u'/' + QString::fromUtf8(c.path));
        EXPECT_TRUE(QFileInfo(projects).isDir());
    } else {
        EXPECT_EQ(path, QString::fromUtf8(c.path));
    }
}

// The first row loses its drive letter and has its backslashes turned round. The next two reach
// the same path from different spellings: a closing slash on the folder is not doubled, the
// extension may come with or without its dot, and it is not added twice. With no name at all a
// default one is used.
INSTANTIATE_TEST_SUITE_P(Table, ComposedPaths,
                         testing::Values(Composition{"C:\\Projects\\Котельная", "Насос", "",
                                                     "/Projects/Котельная/Насос"},
                                         Composition{"/data/", "plant", "tpx", "/data/plant.tpx"},
                                         Composition{"/data", "plant.tpx", ".tpx", "/data/plant.tpx"},
                                         Composition{"", "plant", "", "plant"}, Composition{"", "", "", "Проект"}));

// Needs no fixture, since the client is used before any control exists; each call must then return
// an empty text instead of failing.
TEST(PathClient, AnswersEmptyTextsWithoutAControl) {
    tv::CDJovPath paths;
    EXPECT_FALSE(paths.HasWindow());
    EXPECT_EQ(paths.GetPath(QStringLiteral("InstallLocation")), QString());
    EXPECT_EQ(paths.GetFolder(QStringLiteral("DirConfig")), QString());
    EXPECT_EQ(paths.ComposePath({}, {}, {}), QString());
    EXPECT_EQ(paths.MakeFolders(), QString());

    // Once created and destroyed again, the client is back to its preset answers.
    ASSERT_TRUE(paths.Create(nullptr, nullptr, 1701));
    // A non-empty answer here shows that the empty one after Destroy comes from the missing
    // control and not from the key.
    EXPECT_FALSE(paths.GetPath(QStringLiteral("InstallLocation")).isEmpty());
    paths.Destroy();
    EXPECT_EQ(paths.GetPath(QStringLiteral("InstallLocation")), QString());
}

}  // namespace
