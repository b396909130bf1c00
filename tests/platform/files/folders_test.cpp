// Making the folders for a file about to be written.
#include "platform/files/folders.h"

#include "tests/platform/files/scratch.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace tv {
namespace {

using Folders = testing::InScratchFolder;

TEST_F(Folders, CreateFolderTreeMakesEveryMissingLevel) {
    // A backslash parts folders just as a slash does, even when both stand in one path.
    EXPECT_TRUE(CreateFolderTree(At("one\\two/three")));
    EXPECT_TRUE(QFileInfo(At("one/two/three")).isDir());
    // A folder that is already there counts as success, so callers need not look first.
    EXPECT_TRUE(CreateFolderTree(At("one/two")));
    // A relative path starts at the current folder, which the fixture has set to the scratch
    // folder.
    EXPECT_TRUE(CreateFolderTree("rel/sub"));
    EXPECT_TRUE(QFileInfo(At("rel/sub")).isDir());
}

TEST_F(Folders, CreateFolderTreeFailsOnEmptyPathsAndFilesInTheWay) {
    testing::WriteBytes(At("file"), "x");
    EXPECT_FALSE(CreateFolderTree(""));
    // The path exists here, but as a file, so existence alone is not enough for success.
    EXPECT_FALSE(CreateFolderTree(At("file")));
    EXPECT_FALSE(CreateFolderTree(At("file/below")));
}

TEST_F(Folders, EnsureFileFolderMakesTheFolderButNotTheFile) {
    testing::WriteBytes(At("old.dtu"), "x");
    EXPECT_TRUE(EnsureFileFolder(At("old.dtu")));
    // The last part is taken as the file's name; two levels, a and b, are made inside new.
    EXPECT_TRUE(EnsureFileFolder(At("new\\a/b/run1.dtu")));
    EXPECT_TRUE(QFileInfo(At("new/a/b")).isDir());
    EXPECT_FALSE(QFileInfo::exists(At("new/a/b/run1.dtu")));
    EXPECT_TRUE(EnsureFileFolder("bare.dtu"));
    // The folder of this name is the root itself, which exists, so nothing has to be made.
    EXPECT_TRUE(EnsureFileFolder("/bare.dtu"));
    EXPECT_FALSE(EnsureFileFolder(""));
    // old.dtu was written as a file above and cannot serve as a folder.
    EXPECT_FALSE(EnsureFileFolder(At("old.dtu/run1.dtu")));
}

}  // namespace
}  // namespace tv
