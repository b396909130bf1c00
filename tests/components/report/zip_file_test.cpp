// The ZIP package's answers where no reader is needed to judge them: names, missing files and bytes that are no
// package.
#include "platform/office/zip_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

namespace jov::report {
namespace {

TEST(ZipFile, NamesAndMissingFiles) {
    QTemporaryDir dir;
    CZipFile zip;
    EXPECT_EQ(zip.Load(), CZipFile::kNoFileName);
    zip.SetFileName(dir.filePath("absent.docx"));
    EXPECT_EQ(zip.Load(), ENOENT);
    zip.SetFileName(QString());
    EXPECT_EQ(zip.Save(), CZipFile::kNoFileName);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// The end record of an empty package: its signature and eighteen bytes of nothing.
QByteArray EndRecord() {
    return QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
}

TEST(ZipFile, BytesThatAreNoPackageLeaveItEmpty) {
    CZipFile zip;
    // Without its end record a package is cut short, and is refused.
    EXPECT_EQ(zip.LoadBytes(QByteArray("PK\x03\x04 short", 10)), CZipFile::kBadEndRecord);
    EXPECT_EQ(zip.LoadBytes(QByteArray("PK\x03\x04 short", 10) + EndRecord()), CZipFile::kOk);
    EXPECT_TRUE(zip.LocalEntries().empty());
    EXPECT_TRUE(zip.CentralEntries().empty());
    EXPECT_EQ(zip.Find("word/document.xml"), nullptr);
}

// A stored local header whose sizes run past the end of the file is no entry.
TEST(ZipFile, SizesBeyondTheFileAreRefused) {
    QByteArray header("PK\x03\x04", 4);
    header += QByteArray(14, '\0');
    header += QByteArray("\xFF\xFF\x00\x00\xFF\xFF\x00\x00", 8);  // 65535 bytes, stored
    header += QByteArray("\x01\x00\x00\x00", 4);                  // a name of one byte
    header += "a" + QByteArray(10, 'x');
    CZipFile zip;
    EXPECT_EQ(zip.LoadBytes(header + EndRecord()), CZipFile::kOk);
    EXPECT_TRUE(zip.LocalEntries().empty());
}

}  // namespace
}  // namespace jov::report
