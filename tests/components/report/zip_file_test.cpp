// The ZIP package's answers where no reader is needed to judge them: names, missing files and bytes that are no
// package.
#include "platform/office/zip_file.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

#include <zlib.h>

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

// A package of one stored part whose headers carry the given flags.
QByteArray StoredPackage(quint16 flags) {
    const QByteArray name("word/document.xml"), data("<w:document/>");
    const quint32 crc = quint32(crc32(0L, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
    const quint32 size = quint32(data.size());
    const quint16 nameSize = quint16(name.size());
    QByteArray local, central, end;
    QDataStream l(&local, QIODevice::WriteOnly), c(&central, QIODevice::WriteOnly), e(&end, QIODevice::WriteOnly);
    for (QDataStream* s : {&l, &c, &e})
        s->setByteOrder(QDataStream::LittleEndian);
    l << quint32(0x04034B50) << quint16(20) << flags << quint16(0) << quint16(0) << quint16(0x21) << crc << size << size
      << nameSize << quint16(0);
    local += name + data;
    c << quint32(0x02014B50) << quint16(20) << quint16(20) << flags << quint16(0) << quint16(0) << quint16(0x21) << crc
      << size << size << nameSize << quint16(0) << quint16(0) << quint16(0) << quint16(0) << quint32(0) << quint32(0);
    central += name;
    e << quint32(0x06054B50) << quint16(0) << quint16(0) << quint16(1) << quint16(1) << quint32(central.size())
      << quint32(local.size()) << quint16(0);
    return local + central + end;
}

// No reader of ours can take an encrypted or patched part as it is, so such a package is refused, not carried on.
TEST(ZipFile, EncryptedOrPatchedPartsAreRefused) {
    CZipFile zip;
    ASSERT_EQ(zip.LoadBytes(StoredPackage(0)), CZipFile::kOk);
    ASSERT_NE(zip.Find("word/document.xml"), nullptr);
    for (const quint16 flags : {0x0001, 0x0020, 0x0040, 0x0041}) {
        EXPECT_EQ(zip.LoadBytes(StoredPackage(flags)), CZipFile::kInflateFailed) << flags;
        EXPECT_EQ(zip.Find("word/document.xml"), nullptr) << flags;
    }
}

}  // namespace
}  // namespace jov::report
