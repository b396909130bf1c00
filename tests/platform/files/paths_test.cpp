// Typed names read as paths and resolved against the current folder.
#include "platform/files/paths.h"

#include "tests/platform/files/scratch.h"

#include <QDir>

#include <gtest/gtest.h>

namespace tv {
namespace {

struct Case {
    const char* name;
    const char* expected;
};

TEST(NativePath, ReadsBothSeparatorsAndDriveFormsWithoutTouchingCase) {
    // A drive is dropped when a letter, a colon and a separator open the name. "C:run1" has no
    // separator and stays whole; in "1:\x" the 1 is no letter, so just the separator changes. Runs
    // of separators shrink to one, even the leading pair of a server name.
    const Case cases[] = {
        {"", ""},
        {"C:\\Data\\Run1", "/Data/Run1"},
        {"d:/data/run1", "/data/run1"},
        {"sub\\Dir/File.DTU", "sub/Dir/File.DTU"},
        {"a\\\\b//c", "a/b/c"},
        {"\\\\server\\share", "/server/share"},
        {"C:run1", "C:run1"},
        {"1:\\x", "1:/x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NativePath(QString::fromUtf8(c.name)), QString::fromUtf8(c.expected)) << c.name;
}

TEST(IsAbsolutePath, RootAndDriveFormsOnly) {
    for (const char* name : {"/x", "\\x", "C:\\x", "c:/x"})
        EXPECT_TRUE(IsAbsolutePath(QString::fromUtf8(name))) << name;
    // "C:x" names a drive but no root, so it counts as relative.
    for (const char* name : {"", "x", "..\\x", "C:x", "sub/x"})
        EXPECT_FALSE(IsAbsolutePath(QString::fromUtf8(name))) << name;
}

TEST(JoinPath, PutsExactlyOneSeparatorBetween) {
    EXPECT_EQ(JoinPath("/", "x"), "/x");
    EXPECT_EQ(JoinPath("/a/", "b\\c"), "/a/b/c");
    EXPECT_EQ(JoinPath("/a", "b"), "/a/b");
    // A second part that is absolute replaces the first, and its drive is dropped as in
    // NativePath.
    EXPECT_EQ(JoinPath("/a", "D:\\b"), "/b");
    // An empty first part adds no separator; with one, the relative "b" would turn into "/b" at
    // the root.
    EXPECT_EQ(JoinPath("", "b"), "b");
}

class ResolvedInFolder : public testing::InScratchFolder {
protected:
    // The base's SetUp has to run first: it makes the scratch folder current, so that the relative
    // A/B/C is created inside it, and it fixes the folder that At() starts from before the current
    // one moves deeper. The three levels leave room to climb without leaving the scratch folder.
    void SetUp() override {
        InScratchFolder::SetUp();
        ASSERT_TRUE(QDir().mkpath("A/B/C"));
        ASSERT_TRUE(QDir::setCurrent("A/B/C"));
    }
};

TEST_F(ResolvedInFolder, MakeFullPathClimbsOncePerLeadingPrefix) {
    // Forty climbs are far more than the folder is deep, so the path has to stop at the root.
    const QString climbToRoot = QString("..\\").repeated(40) + "x.txt";
    // A single leading backslash means the current folder, while a leading slash means the root.
    // Each ".." at the front takes one level off: from A/B/C, "../..\d\x.txt" climbs to A and
    // gives A/d/x.txt. A ".." further in is left standing. "d\x.txt", with neither prefix nor bare
    // name, stays relative. A server name keeps its double separator, which NativePath would
    // shrink.
    const std::pair<QString, QString> cases[] = {
        {"", ""},
        {"D:\\data\\x.txt", "/data/x.txt"},
        {"/data/x.txt", "/data/x.txt"},
        {"\\x.txt", At("A/B/C/x.txt")},
        {"\\sub\\x.txt", At("A/B/C/sub/x.txt")},
        {"\\\\server\\share\\x.txt", "//server/share/x.txt"},
        {"//server/share/x.txt", "//server/share/x.txt"},
        {"x.txt", At("A/B/C/x.txt")},
        {"..\\x.txt", At("A/B/x.txt")},
        {"../..\\d\\x.txt", At("A/d/x.txt")},
        {"..\\sub\\..\\x.txt", At("A/B/sub/../x.txt")},
        {climbToRoot, "/x.txt"},
        {"d\\x.txt", "d/x.txt"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(MakeFullPath(name), expected) << name.toStdString();
}

TEST(MakeFullPath, AtTheRootNeitherDoublesTheSeparatorNorClimbsAbove) {
    // This test has no fixture to restore the folder, so it does so itself.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent("/"));
    EXPECT_EQ(MakeFullPath("x.txt"), "/x.txt");
    EXPECT_EQ(MakeFullPath("..\\x.txt"), "/x.txt");
    QDir::setCurrent(previous);
}

// A folder that the program names (the open project's) takes the working folder's place, which stays as it was;
// naming none returns to the working folder.
TEST_F(ResolvedInFolder, ANamedFolderTakesTheWorkingFoldersPlace) {
    ASSERT_TRUE(QDir().mkpath(At("P/Q")));
    // The separator at the end is given on purpose: CurrentFolder() must return the folder without
    // it.
    SetCurrentFolder(At("P/Q/"));
    EXPECT_EQ(CurrentFolder(), At("P/Q"));
    EXPECT_EQ(MakeFullPath("x.txt"), At("P/Q/x.txt"));
    EXPECT_EQ(MakeFullPath("\\sub\\x.txt"), At("P/Q/sub/x.txt"));
    EXPECT_EQ(MakeFullPath("..\\x.txt"), At("P/x.txt"));
    // The process's own working folder is not moved, so relative names handed straight to Qt still
    // start there.
    EXPECT_EQ(QDir::currentPath(), At("A/B/C"));
    SetCurrentFolder({});
    EXPECT_EQ(CurrentFolder(), At("A/B/C"));
    EXPECT_EQ(MakeFullPath("x.txt"), At("A/B/C/x.txt"));
    // A folder of any length, beyond the 259 characters of the old drive forms too.
    const QString deep = At("P/" + QStringList(3, QString(100, u'd')).join(u'/'));
    ASSERT_TRUE(QDir().mkpath(deep));
    SetCurrentFolder(deep);
    EXPECT_EQ(MakeFullPath("x.txt"), deep + "/x.txt");
    // The named folder is kept outside the fixture and would outlast this test, so it is cleared
    // for those that follow.
    SetCurrentFolder({});
}

TEST_F(ResolvedInFolder, MakeResultFilePathAddsTheExtensionUnlessTheNameHoldsIt) {
    // The name is resolved as by MakeFullPath, and ".dtu" is added if the result does not hold it
    // yet. In "run1.dtu.bak" it stands in the middle, which is enough. The search minds case, so
    // "RUN1.DTU" gets a second extension. An empty name stays empty and does not become a bare
    // ".dtu".
    const std::pair<QString, QString> cases[] = {
        {"", ""},
        {"C:\\x\\y", "/x/y.dtu"},
        {"C:\\x\\y.dtu", "/x/y.dtu"},
        {"run1", At("A/B/C/run1.dtu")},
        {"\\run1", At("A/B/C/run1.dtu")},
        {"\\sub\\run1", At("A/B/C/sub/run1.dtu")},
        {"..\\run1", At("A/B/run1.dtu")},
        {"sub\\run1", "sub/run1.dtu"},
        {"run1.dtu.bak", At("A/B/C/run1.dtu.bak")},
        {"RUN1.DTU", At("A/B/C/RUN1.DTU.dtu")},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(MakeResultFilePath(name), expected) << name.toStdString();
    EXPECT_EQ(MakeGrammaFilePath("curve"), At("A/B/C/curve.gru"));
    EXPECT_EQ(MakeGrammaFilePath("curve.gru"), At("A/B/C/curve.gru"));
    EXPECT_EQ(MakeTextFilePath("C:\\TextLog.txt"), "/TextLog.txt");
    EXPECT_EQ(MakeTextFilePath("journal.TXT"), At("A/B/C/journal.TXT.txt"));
}

// The extension is sought anywhere in the resolved path, so a folder named with it is enough.
TEST_F(ResolvedInFolder, AnExtensionAnywhereInThePathCounts) {
    ASSERT_TRUE(QDir().mkdir("old.dtu"));
    ASSERT_TRUE(QDir::setCurrent("old.dtu"));
    // The name itself has no extension, but the current folder's name enters the resolved path and
    // brings ".dtu" along, so none is added.
    EXPECT_EQ(MakeResultFilePath("run1"), At("A/B/C/old.dtu/run1"));
    EXPECT_EQ(MakeResultFilePath("C:\\old.dtu\\run1"), "/old.dtu/run1");
}

using InScratch = testing::InScratchFolder;

TEST_F(InScratch, FileExistsForFilesOnly) {
    testing::WriteBytes(At("f.dtu"), "1\t2\n");
    ASSERT_TRUE(QDir().mkdir("folder"));
    EXPECT_TRUE(FileExists(At("f.dtu")));
    // Backslashes are read as separators here too, so a typed name need not be converted first.
    EXPECT_TRUE(FileExists(QString(At("f.dtu")).replace('/', '\\')));
    EXPECT_TRUE(FileExists("f.dtu"));
    // A folder exists under this name, but it is not a file.
    EXPECT_FALSE(FileExists(At("folder")));
    EXPECT_FALSE(FileExists(At("missing")));
    EXPECT_FALSE(FileExists(""));
}

}  // namespace
}  // namespace tv
