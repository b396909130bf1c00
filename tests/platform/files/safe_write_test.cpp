// Replacing files without ever leaving them half written.
#include "platform/files/safe_write.h"

#include "tests/platform/files/scratch.h"

#include <QDir>

#include <gtest/gtest.h>

namespace tv {
namespace {

using SafeWriting = testing::InScratchFolder;

// Lists the current folder, which the fixture makes the scratch folder. Hidden entries are
// included so that a leftover temporary file with a dot name would be seen too.
QStringList Entries() {
    return QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

TEST_F(SafeWriting, ReplacesTheFileAndLeavesNothingBeside) {
    // The old content is longer than the new, so writing over it without cutting the file would
    // leave a tail.
    testing::WriteBytes(At("r.dtu"), "old content that is longer");
    ASSERT_TRUE(WriteFileSafely(At("r.dtu"), QByteArray("new\r\n")));
    EXPECT_EQ(testing::ReadBytes(At("r.dtu")), "new\r\n");
    EXPECT_EQ(Entries(), QStringList{"r.dtu"});
}

TEST_F(SafeWriting, AnAbandonedWriteKeepsTheOldFile) {
    testing::WriteBytes(At("r.dtu"), "old");
    QString error;
    const bool written = WriteFileSafely(
        At("r.dtu"),
        [](QIODevice& device) {
            // These bytes are already written when the callback returns false, yet none of them
            // may reach r.dtu.
            device.write("partial");
            return false;
        },
        &error);
    EXPECT_FALSE(written);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(testing::ReadBytes(At("r.dtu")), "old");
    EXPECT_EQ(Entries(), QStringList{"r.dtu"});
}

TEST_F(SafeWriting, ReportsWhatCannotBeWritten) {
    ASSERT_TRUE(QDir().mkdir("folder"));
    // A missing parent folder is an error and is not created on the way; a folder in the file's
    // place and an empty path fail too, each with a message.
    for (const QString& path : {At("missing/r.dtu"), At("folder"), QString()}) {
        QString error;
        EXPECT_FALSE(WriteFileSafely(path, QByteArray("x"), &error)) << path.toStdString();
        EXPECT_FALSE(error.isEmpty()) << path.toStdString();
    }
    // The failed write must not have removed or replaced the folder.
    EXPECT_TRUE(QFileInfo(At("folder")).isDir());
}

}  // namespace
}  // namespace tv
