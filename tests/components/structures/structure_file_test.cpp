// The data file and its index: appending runs, overwriting, a full disk, and reading back what is whole.
#include "components/structures/common/structure_file.h"
#include "components/structures/common/frame.h"
#include "components/structures/common/structure_tools.h"
#include "tests/components/structures/structure_bytes.h"
#include "tests/support/file_size_limit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace structures_test;
using jov::CStructureFile;
using Stream = CStructureFile::Stream;

Bytes Structure(std::uint32_t type, std::size_t payload, std::uint8_t fill) {
    return Frame(type, Bytes(payload, fill));
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

Bytes FileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray all = file.readAll();
    return Bytes(all.begin(), all.end());
}

std::vector<jov::StructureIndexRecord> IndexOf(const QString& path) {
    const Bytes bytes = FileBytes(path);
    std::vector<jov::StructureIndexRecord> records;
    for (std::size_t at = 0; at + 16 <= bytes.size(); at += 16)
        records.push_back(jov::StructureIndexRecord::Read(std::span<const std::uint8_t, 16>(&bytes[at], 16)));
    return records;
}

class StructureFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

TEST_F(StructureFile, QueuedStructuresGoOutAsOneBatchWithTheirRecords) {
    CStructureFile file;
    const QString data = Path("run.dat");
    EXPECT_EQ(file.OpenForAppend(QString()), -1);
    ASSERT_EQ(file.OpenForAppend(data), 0);
    EXPECT_EQ(file.IndexName(), data + ".idx");
    const Bytes a = Structure(0x10001, 0, 1), b = Structure(0x10002, 16, 2), c = Structure(0x10003, 0, 3);
    ASSERT_EQ(a.size() + b.size() + c.size(), 160u);
    EXPECT_FALSE(file.FlushAppend().queued) << "nothing queued";
    for (const auto* s : {&a, &b, &c})
        ASSERT_TRUE(file.Enqueue(*s));
    EXPECT_EQ(file.QueueLength(), 3u);
    EXPECT_EQ(FileBytes(data).size(), 0u);
    const CStructureFile::WriteResult written = file.FlushAppend();
    EXPECT_TRUE(written.queued);
    EXPECT_EQ(written.failure, QString());
    EXPECT_EQ(file.QueueLength(), 0u);

    Bytes expected = a;
    expected.insert(expected.end(), b.begin(), b.end());
    expected.insert(expected.end(), c.begin(), c.end());
    EXPECT_EQ(FileBytes(data), expected);
    EXPECT_EQ(IndexOf(data + ".idx"),
              (std::vector<jov::StructureIndexRecord>{{0x10001, 0, 0.0}, {0x10002, 48, 0.0}, {0x10003, 112, 0.0}}));
    EXPECT_FALSE(file.Enqueue(std::span(a).first(40))) << "a size word beyond the bytes given";
}

TEST_F(StructureFile, ASecondRunAppendsAndItsOffsetsStartAgain) {
    const QString data = Path("two.dat");
    CStructureFile file;
    for (int run = 0; run < 2; ++run) {
        file.OpenForAppend(data);
        file.Enqueue(Structure(0x10001, 8, 1));
        file.Enqueue(Structure(0x10001, 8, 2));
        ASSERT_EQ(file.FlushAppend().failure, QString());
        file.ResetOffset();
        file.Close(Stream::kData);
        file.Close(Stream::kIndex);
    }
    EXPECT_EQ(FileBytes(data).size(), 4 * 56u);
    const auto index = IndexOf(data + ".idx");
    ASSERT_EQ(index.size(), 4u);
    EXPECT_EQ(index[2].offset, 0u);
    EXPECT_EQ(index[3].offset, 56u);
}

// A stream that was never opened, or was closed on purpose, drops its batch without a word. One whose file could not
// be opened says which file and keeps the batch for the next flush, which opens it again (rather than dropping it at
// once: a folder that comes back, or a file made writable, then loses nothing).
TEST_F(StructureFile, UnopenedStreamsDropTheirBatchesAndFilesThatCannotOpenKeepThem) {
    CStructureFile file;
    file.Enqueue(Structure(1, 0, 0));
    const CStructureFile::WriteResult unnamed = file.FlushAppend();
    EXPECT_TRUE(unnamed.queued);
    EXPECT_EQ(unnamed.failure, QString());
    EXPECT_EQ(file.QueueLength(), 0u);

    const QString unreachable = Path("no folder/run.dat");
    file.OpenForAppend(unreachable);
    file.Enqueue(Structure(1, 0, 1));
    EXPECT_TRUE(file.FlushAppend().failure.startsWith(QStringLiteral("Файл не записан: %1 (").arg(unreachable)));
    EXPECT_EQ(file.QueueLength(), 1u);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("no folder")));
    file.Enqueue(Structure(2, 0, 2));
    EXPECT_EQ(file.FlushAppend().failure, QString());
    EXPECT_EQ(FileBytes(unreachable), Join({Structure(1, 0, 1), Structure(2, 0, 2)}));
    EXPECT_EQ(IndexOf(unreachable + ".idx").size(), 2u);

    file.Close(Stream::kData);
    file.Close(Stream::kIndex);
    file.Enqueue(Structure(1, 0, 0));
    EXPECT_EQ(file.FlushAppend().failure, QString()) << "closed on purpose";
    EXPECT_EQ(file.QueueLength(), 0u);
}

// The structures of a data file, split by their size words, with their types.
std::vector<std::uint32_t> TypesIn(const Bytes& data) {
    std::vector<std::uint32_t> types;
    for (std::size_t at = 0; at + 8 <= data.size(); at += jov::ReadU32(std::span(data).subspan(at), 0))
        types.push_back(jov::ReadU32(std::span(data).subspan(at), 4));
    return types;
}

// 200 structures of 1000 bytes, each flushed as it comes, onto a "disk" that holds 102,400 bytes: the data file
// keeps the 102 whole ones and never a part of the 103rd; the index has a record for each of those and no more; what
// fails stays queued, at most 20,000 bytes of it, the oldest given up and counted; once there is room again, the next
// flush opens the files anew and writes what was kept, each record with its structure's place in the data file.
TEST_F(StructureFile, AFullDiskKeepsWhatFailedQueuedAndDataAndIndexAgree) {
    const QString data = Path("full.dat");
    CStructureFile file(20000);
    using rig::FileSizeLimit;
    ASSERT_EQ(file.OpenForAppend(data), 0);
    std::size_t dropped = 0;
    {
        FileSizeLimit disk(102400);
        for (std::uint32_t n = 1; n <= 200; ++n) {
            ASSERT_TRUE(file.Enqueue(Structure(n, 952, static_cast<std::uint8_t>(n))));
            const CStructureFile::WriteResult written = file.FlushAppend();
            dropped += written.dropped;
            if (n <= 102) {
                ASSERT_EQ(written.failure, QString()) << n;
                continue;
            }
            ASSERT_TRUE(written.failure.startsWith(QStringLiteral("Файл не записан: %1 (").arg(data))) << n;
            ASSERT_EQ(QFileInfo(data).size(), 102000) << n;
            ASSERT_EQ(QFileInfo(data + ".idx").size(), 102 * 16) << n;
            ASSERT_EQ(file.QueueLength(), std::min<std::size_t>(n - 102, 20)) << n;
        }
        EXPECT_EQ(dropped, 78u);
        disk.Lift();
        ASSERT_EQ(file.FlushAppend().failure, QString());
    }
    EXPECT_EQ(file.QueueLength(), 0u);
    std::vector<std::uint32_t> expected;
    for (std::uint32_t n = 1; n <= 200; ++n)
        if (n <= 102 || n > 180) expected.push_back(n);
    const Bytes written = FileBytes(data);
    EXPECT_EQ(written.size(), expected.size() * 1000);
    EXPECT_EQ(TypesIn(written), expected);
    const auto index = IndexOf(data + ".idx");
    ASSERT_EQ(index.size(), expected.size());
    for (std::size_t i = 0; i < index.size(); ++i) {
        EXPECT_EQ(index[i].type, expected[i]) << i;
        EXPECT_EQ(index[i].offset, i * 1000) << "its place in the data file, past the structures given up";
    }
}

// An index that cannot be written holds the data file back too, so that the data file never gets ahead of it.
TEST_F(StructureFile, AnIndexThatCannotBeWrittenHoldsTheDataBack) {
    const QString data = Path("held.dat");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("held.dat.idx")));  // a folder where the index should be
    CStructureFile file;
    file.OpenForAppend(data);
    file.Enqueue(Structure(1, 8, 1));
    EXPECT_TRUE(file.FlushAppend().failure.startsWith(QStringLiteral("Файл не записан: %1.idx (").arg(data)));
    EXPECT_EQ(FileBytes(data).size(), 0u);
    ASSERT_TRUE(QDir(dir.path()).rmdir(QStringLiteral("held.dat.idx")));
    file.Enqueue(Structure(2, 8, 2));
    EXPECT_EQ(file.FlushAppend().failure, QString());
    EXPECT_EQ(TypesIn(FileBytes(data)), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(IndexOf(data + ".idx").size(), 2u);
}

TEST_F(StructureFile, OverwriteKeepsOnlyTheNewestAndNoIndex) {
    const QString data = Path("latest.dat");
    CStructureFile file;
    EXPECT_FALSE(file.WriteLatest(data).queued);
    for (std::uint8_t i = 1; i <= 5; ++i)
        file.Enqueue(Structure(0x10001, 8, i));
    const CStructureFile::WriteResult written = file.WriteLatest(data);
    EXPECT_TRUE(written.queued);
    EXPECT_EQ(written.failure, QString());
    EXPECT_EQ(FileBytes(data), Structure(0x10001, 8, 5));
    EXPECT_EQ(file.QueueLength(), 0u);
    file.Enqueue(Structure(0x10002, 0, 0));
    ASSERT_EQ(file.WriteLatest(data).failure, QString());
    EXPECT_EQ(FileBytes(data), Structure(0x10002, 0, 0));
    EXPECT_FALSE(QFile::exists(data + ".idx"));

    const QString unreachable = Path("no folder/latest.dat");
    file.Enqueue(Structure(0x10002, 0, 0));
    EXPECT_TRUE(
        file.WriteLatest(unreachable).failure.startsWith(QStringLiteral("Файл не записан: %1 (").arg(unreachable)));
    EXPECT_EQ(file.QueueLength(), 0u);
}

// A data file with its index, read as the reader does.
struct Recorded {
    std::vector<Bytes> structures;
    std::vector<int> sizes;  // what ReadIndexed answered, 0 ending
};

Recorded ReadAll(CStructureFile& file) {
    Recorded r;
    jov::StructureIndexRecord record;
    Bytes bytes;
    for (int guard = 0; guard < 1000; ++guard) {
        const int size = file.ReadIndexed(record, bytes);
        r.sizes.push_back(size);
        if (size == 0 || !jov::configuration::schema::IsStructureValid(bytes)) break;
        r.structures.push_back(bytes);
    }
    return r;
}

TEST_F(StructureFile, ReadingStopsAtAStructureTooLargeToReadBack) {
    const QString data = Path("sizes.dat");
    const Bytes small = Structure(0x10001, 8, 1), largest = Structure(0x10002, 65536 - 48, 2),
                larger = Structure(0x10003, 65544 - 48, 3);
    ASSERT_EQ(largest.size(), 65536u);
    ASSERT_EQ(larger.size(), 65544u);
    {
        CStructureFile writer;
        writer.OpenForAppend(data);
        for (const auto* s : {&small, &largest, &larger, &small})
            writer.Enqueue(*s);
        ASSERT_EQ(writer.FlushAppend().failure, QString());
    }
    CStructureFile reader;
    ASSERT_EQ(reader.OpenForRead(Stream::kData, data), 0);
    EXPECT_EQ(reader.OpenForRead(Stream::kData, data), -1);
    reader.OpenForRead(Stream::kIndex, reader.MakeIndexName(data));
    const auto r = ReadAll(reader);
    EXPECT_EQ(r.structures, (std::vector<Bytes>{small, largest}));
    EXPECT_EQ(r.sizes.back(), 0);
}

TEST_F(StructureFile, ACutFileGivesWhatIsWhole) {
    const QString data = Path("cut.dat");
    const Bytes a = Structure(0x10001, 8, 1), b = Structure(0x10001, 24, 2);
    {
        CStructureFile writer;
        writer.OpenForAppend(data);
        writer.Enqueue(a);
        writer.Enqueue(b);
        writer.Enqueue(a);
        ASSERT_EQ(writer.FlushAppend().failure, QString());
    }
    QFile::resize(data, static_cast<qint64>(a.size() + b.size() + 20));
    CStructureFile reader;
    reader.OpenForRead(Stream::kData, data);
    reader.OpenForRead(Stream::kIndex, reader.MakeIndexName(data));
    EXPECT_EQ(ReadAll(reader).structures, (std::vector<Bytes>{a, b}));

    // Without the index the data file still reads structure by structure, to the end and past it.
    CStructureFile plain;
    Bytes bytes;
    EXPECT_EQ(plain.ReadStructure(Stream::kData, bytes), CStructureFile::kNotOpen);
    QFile::resize(data, static_cast<qint64>(a.size() + b.size()));
    plain.OpenForRead(Stream::kData, data);
    EXPECT_EQ(plain.ReadStructure(Stream::kData, bytes), static_cast<int>(a.size()));
    EXPECT_EQ(plain.ReadStructure(Stream::kData, bytes), static_cast<int>(b.size()));
    EXPECT_EQ(bytes, b);
    EXPECT_EQ(plain.ReadStructure(Stream::kData, bytes), CStructureFile::kNoStructure);
    EXPECT_EQ(bytes, Bytes(4, 0));
    EXPECT_EQ(plain.ReadStructure(Stream::kData, bytes), CStructureFile::kAtEnd);
}

TEST_F(StructureFile, ARenamedDataFileHasNoIndexToPace) {
    const QString data = Path("a.bin");
    {
        CStructureFile writer;
        writer.OpenForAppend(data);
        writer.Enqueue(Structure(1, 0, 0));
        ASSERT_EQ(writer.FlushAppend().failure, QString());
    }
    ASSERT_TRUE(QFile::rename(data, Path("b.bin")));
    CStructureFile reader;
    reader.OpenForRead(Stream::kData, Path("b.bin"));
    reader.OpenForRead(Stream::kIndex, reader.MakeIndexName(Path("b.bin")));
    jov::StructureIndexRecord record;
    Bytes bytes;
    EXPECT_EQ(reader.ReadIndexed(record, bytes), 0);
}

}  // namespace
