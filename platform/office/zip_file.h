// One ZIP package (a .docx or .xlsx template) held wholly in memory, so that its parts can be edited and the
// package written out again under another name.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace jov::report {

// A local file header with its name, extra field, data and optional data descriptor.
struct ZipLocalEntry {
    static constexpr uint32_t kSignature = 0x04034B50;
    static constexpr uint32_t kDescriptorSignature = 0x08074B50;

    uint16_t versionNeeded = 0;
    uint16_t flags = 0;
    uint16_t method = 0;  // 0 stored, 8 deflate once loaded (see AgreeMethods)
    uint16_t time = 0;
    uint16_t date = 0;
    // The header's copies; rewritten on save only for an entry without a descriptor.
    uint32_t headerCrc = 0;
    uint32_t headerCompressedSize = 0;
    uint32_t headerUncompressedSize = 0;
    bool hasDescriptor = false;
    // The authoritative values, from the descriptor or the header.
    uint32_t crc = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    QByteArray name;
    QByteArray extra;
    QByteArray compressed;
    QByteArray data;            // the uncompressed bytes that callers edit
    uint32_t loadedOffset = 0;  // where the header lay in the loaded file; pairs it with its central entry
};

// A central directory header.
struct ZipCentralEntry {
    static constexpr uint32_t kSignature = 0x02014B50;

    uint16_t versionMadeBy = 0;
    uint16_t versionNeeded = 0;
    uint16_t flags = 0;
    uint16_t method = 0;
    uint16_t time = 0;
    uint16_t date = 0;
    uint32_t crc = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    uint16_t diskNumberStart = 0;
    uint16_t internalAttributes = 0;
    uint32_t externalAttributes = 0;
    uint32_t localOffset = 0;
    QByteArray name;
    QByteArray extra;
    QByteArray comment;
};

// The end of central directory record.
struct ZipEndRecord {
    static constexpr uint32_t kSignature = 0x06054B50;

    uint16_t diskNumber = 0;
    uint16_t centralDisk = 0;
    uint16_t entriesOnDisk = 0;
    uint16_t totalEntries = 0;
    uint32_t centralSize = 0;
    uint32_t centralOffset = 0;
    QByteArray comment;
};

class CZipFile {
public:
    // Answers of Load and Save besides 0 and the error numbers of opening the file.
    enum Result : int {
        kOk = 0,
        kNoFileName = -1,
        kBadLocalEntry = -101,
        kBadCentralEntry = -102,
        kBadEndRecord = -103,
        kInflateFailed = -104,
        kDeflateFailed = -105,
        kWriteFailed = -106,
        kTooLarge = -107,
        kDuplicatePart = -108,
    };

    // What a package's parts may inflate to, each and all together: a template is far smaller, and a few kilobytes
    // of deflated zeros claiming gigabytes would otherwise be inflated in full before anything could refuse them.
    static constexpr uint64_t kMaxInflatedSize = uint64_t(256) << 20;

    void SetFileName(const QString& name) { fileName_ = name; }
    const QString& FileName() const { return fileName_; }

    // Reads the named file and fills the model: 0, kNoFileName, an error number of opening it, kBadLocalEntry when
    // a part that the directory names cannot be read, kDuplicatePart when two parts have one name, kTooLarge when
    // the parts claim more than kMaxInflatedSize, or kInflateFailed when an entry's data does not inflate to its size
    // (the model is then empty). ZIP64 entries are read, and held as ordinary ones.
    int Load();
    // Recompresses every entry and replaces the named file as a whole: 0, kNoFileName (laid out, nothing written),
    // kDeflateFailed, kTooLarge or kWriteFailed (nothing written; the older file stays).
    [[nodiscard]] int Save();
    // Parses a package already in memory, as Load does with the file's bytes.
    int LoadBytes(const QByteArray& bytes);
    // Recompresses and lays out the package as Save would write it; empty on a zlib failure.
    QByteArray SaveBytes(int* result = nullptr);

    void Clear();
    void Close();

    const QString& LastError() const { return lastError_; }
    // The name of the part that the last Load found twice (kDuplicatePart).
    const QByteArray& TwinPart() const { return twinPart_; }

    std::vector<ZipLocalEntry>& LocalEntries() { return local_; }
    const std::vector<ZipLocalEntry>& LocalEntries() const { return local_; }
    const std::vector<ZipCentralEntry>& CentralEntries() const { return central_; }
    const ZipEndRecord& EndRecord() const { return end_; }

    // The local entry of a part by its exact name, or nullptr.
    ZipLocalEntry* Find(const QByteArray& name);
    // Replaces a part's bytes; false when no such part.
    bool SetData(const QByteArray& name, const QByteArray& data);
    // Renames a part; false when no such part.
    bool Rename(const QByteArray& from, const QByteArray& to);
    // Adds a deflated part at the end of the package; false when one of that name is there already.
    bool AddPart(const QByteArray& name, const QByteArray& data);

private:
    int Parse(const QByteArray& raw);
    int ParseLocalEntry(const QByteArray& raw, qsizetype& p);
    int ParseCentralEntry(const QByteArray& raw, qsizetype& p);
    int ParseEndRecord(const QByteArray& raw, qsizetype& p);
    int CheckDescribedParts();
    int CheckNamesAndSizes();
    void AgreeMethods();
    int InflateAll();
    void DescribeOrphans();
    int DeflateAll();
    QByteArray Serialize() const;

    QString fileName_;
    QString lastError_;
    QByteArray twinPart_;
    std::vector<ZipLocalEntry> local_;
    std::vector<ZipCentralEntry> central_;
    ZipEndRecord end_;
};

}  // namespace jov::report
