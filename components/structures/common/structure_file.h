// The data file of recorded structures and its index: structures back to back as they were received, and one
// 16-byte record per structure (type word, offset, replay time) in the file named after the data file with ".idx".
// The writer's GUI thread queues structures while its worker writes them; both may hold the same CStructureFile.
// A write that fails (a full disk) takes both files back to the last structure that both hold whole, keeps the rest
// queued for the next flush, which opens the files again, and so the index never records what the data file lacks.
#pragma once

#include <QString>

#include <cstdint>
#include <fstream>
#include <mutex>
#include <span>
#include <vector>

namespace jov {

inline constexpr std::size_t kIndexRecordSize = 16;
// The sizes a reader accepts.
inline constexpr std::uint32_t kMinReadableSize = 16;
inline constexpr std::uint32_t kMaxReadableSize = 65536;
// The bytes of structures kept queued while their files cannot take them; beyond it the oldest are dropped.
inline constexpr std::size_t kDefaultKeptBytes = 64u << 20;

struct StructureIndexRecord {
    std::uint32_t type = 0;
    // The bytes that the data file took before the structure since the counter was last reset: its place in the
    // file when the file was empty at the reset.
    std::uint32_t offset = 0;
    double replayTime = 0;  // in days; the writer stores 0

    static StructureIndexRecord Read(std::span<const std::uint8_t, kIndexRecordSize> bytes);
    void Write(std::span<std::uint8_t, kIndexRecordSize> bytes) const;
    bool operator==(const StructureIndexRecord&) const = default;
};

class CStructureFile {
public:
    enum class Stream { kData, kIndex };

    // ReadStructure's answers besides a size.
    static constexpr int kNotOpen = -1;
    static constexpr int kAtEnd = -2;
    static constexpr int kNoStructure = 4;  // only a size word was read: the end, or a size out of range

    explicit CStructureFile(std::size_t keptBytes = kDefaultKeptBytes) : keptBytes_(keptBytes) {}
    ~CStructureFile();
    CStructureFile(const CStructureFile&) = delete;
    CStructureFile& operator=(const CStructureFile&) = delete;

    // The data file's name followed by ".idx", kept as the index name.
    const QString& MakeIndexName(const QString& dataName);
    const QString& IndexName() const { return indexName_; }

    // What a write answers: whether the queue held anything, and, when some of it did not reach the file it was
    // meant for, "Файл не записан: <path> (<reason>)". Nothing is meant for a file that has no name. `dropped`
    // counts the oldest structures given up because the queue kept for a failing file outgrew its bound.
    struct [[nodiscard]] WriteResult {
        bool queued = false;
        QString failure;
        std::size_t dropped = 0;
    };

    // Opens both files for appending, creating missing ones; -1 for an empty name, else 0 (a file that cannot be
    // opened leaves its stream closed, and the next flush tries again and says so).
    int OpenForAppend(const QString& dataName);
    // Queues a copy of the structure (its size word's count of bytes) with its index record. False, with nothing
    // queued, when the span cannot hold a structure of that size.
    bool Enqueue(std::span<const std::uint8_t> structure);
    // Writes everything queued, the structures as one batch to the data file and their records to the index. A batch
    // for a file that was never opened, or was closed, is dropped. When a file named by OpenForAppend cannot be
    // opened or written, both files are cut back to the structures that both hold and what did not go stays queued,
    // at most the bound's bytes of it (the oldest go first), for the next flush.
    WriteResult FlushAppend();
    // Replaces the data file with the newest queued structure, dropping the others.
    WriteResult WriteLatest(const QString& dataName);
    void ClearQueue();
    std::size_t QueueLength() const;

    // The offset counter: the bytes written to the data file since the last reset. Structures that a file could not
    // take and that still wait when it is reset (a new file, a new run) count for the next file from 0.
    void ResetOffset();
    std::uint32_t Offset() const;

    // -1 when the stream is already open; else opens it for reading and answers 0.
    int OpenForRead(Stream stream, const QString& name);
    // The next structure into `bytes`: its size; kNoStructure when only a size word was there (a size out of range,
    // or the end of the file, with zeros for what was missing); kAtEnd once the end has been met; kNotOpen. A
    // structure cut by the end of the file is filled with zeros, which its check then refuses.
    int ReadStructure(Stream stream, std::vector<std::uint8_t>& bytes);
    // The next index record and the next structure; the structure's size when a whole one of a readable size came,
    // else 0. An index record missing at the end reads as zeros.
    int ReadIndexed(StructureIndexRecord& record, std::vector<std::uint8_t>& bytes);
    void Close(Stream stream);
    bool IsOpen(Stream stream) const;

private:
    // A file appended to: its name, whether OpenForAppend asked for it (and no Close since), its descriptor while it
    // is open, and why it is not open when it was asked for.
    struct AppendFile {
        QString name;
        bool wanted = false;
        int fd = -1;
        QString openError;
        void Open();
        void Close();
    };

    std::fstream& StreamOf(Stream stream) { return stream == Stream::kData ? data_ : index_; }
    AppendFile& AppendOf(Stream stream) { return stream == Stream::kData ? dataOut_ : indexOut_; }
    int ReadLocked(std::fstream& in, std::vector<std::uint8_t>& bytes);
    // Puts the batches' structures from `first` on back at the head of the queue and drops the oldest of the queue
    // beyond the bound; the count dropped.
    std::size_t Requeue(std::size_t first);

    // The queue: structures and their records in order, with the start of the newest structure. Its lock is the
    // object's own: each file has its own queue and writes happen outside the lock, so a lock shared by all files of
    // the library would order nothing more and only make every writer wait for the others.
    mutable std::mutex queueLock_;
    std::vector<std::uint8_t> queuedData_;
    std::vector<std::uint8_t> queuedIndex_;
    std::size_t newestStart_ = 0;
    std::size_t queueLength_ = 0;

    // The batches, swapped with the queue so that files are written outside its lock.
    std::vector<std::uint8_t> dataBatch_;
    std::vector<std::uint8_t> indexBatch_;

    std::size_t keptBytes_;

    // The files are opened and closed by one thread and written or read by another. Reading goes through streams;
    // appending through descriptors, so that a failed write can tell how much went and take it back.
    mutable std::mutex streamLock_;
    std::uint32_t offset_ = 0;  // under the stream lock, which a flush holds throughout
    std::fstream data_;
    std::fstream index_;
    AppendFile dataOut_;
    AppendFile indexOut_;
    QString indexName_;
};

}  // namespace jov
