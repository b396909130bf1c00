// Queueing, writing and reading recorded structures. The queue is two growing byte vectors that are swapped with the
// batches at each write, so that recording allocates nothing once they have grown.
#include "components/structures/common/structure_file.h"

#include "components/structures/common/frame.h"
#include "platform/files/paths.h"
#include "platform/files/safe_write.h"
#include "platform/files/text_files.h"

#include <QFile>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace jov {
namespace {

std::filesystem::path FilePath(const QString& name) {
    return std::filesystem::path(QFile::encodeName(tv::NativePath(name)).toStdString());
}

// The failure of a file stream, from what the system said last; a stream that failed without a word failed on I/O.
QString NotWritten(const QString& name, int error) {
    const std::string reason = std::error_code(error != 0 ? error : EIO, std::generic_category()).message();
    return tv::FileNotWrittenText(tv::NativePath(name), QString::fromStdString(reason));
}

// Writes all of `bytes` at the end of the file; the count that went, with the system's reason when not all did.
std::size_t WriteAll(int fd, std::span<const std::uint8_t> bytes, int& error) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            error = n < 0 ? errno : EIO;
            break;
        }
    }
    return done;
}

// The bytes of the first `count` structures of queued bytes, each as long as its size word says.
std::size_t BytesOfStructures(std::span<const std::uint8_t> queued, std::size_t count) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < count; ++i)
        at += ReadU32(queued.subspan(at), kSizeOffset);
    return at;
}

// The count of structures wholly within the first `bytes` of queued bytes.
std::size_t WholeStructures(std::span<const std::uint8_t> queued, std::size_t bytes) {
    std::size_t count = 0;
    for (std::size_t at = 0; at + 4 <= queued.size();) {
        at += ReadU32(queued.subspan(at), kSizeOffset);
        if (at > bytes) break;
        ++count;
    }
    return count;
}

}  // namespace

StructureIndexRecord StructureIndexRecord::Read(std::span<const std::uint8_t, kIndexRecordSize> bytes) {
    StructureIndexRecord record;
    record.type = ReadU32(bytes, 0);
    record.offset = ReadU32(bytes, 4);
    std::memcpy(&record.replayTime, &bytes[8], 8);
    return record;
}

void StructureIndexRecord::Write(std::span<std::uint8_t, kIndexRecordSize> bytes) const {
    WriteU32(bytes, 0, type);
    WriteU32(bytes, 4, offset);
    std::memcpy(&bytes[8], &replayTime, 8);
}

const QString& CStructureFile::MakeIndexName(const QString& dataName) {
    indexName_ = dataName + QStringLiteral(".idx");
    return indexName_;
}

CStructureFile::~CStructureFile() {
    dataOut_.Close();
    indexOut_.Close();
}

void CStructureFile::AppendFile::Open() {
    errno = 0;
    fd = ::open(QFile::encodeName(tv::NativePath(name)).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    openError = fd >= 0 ? QString() : NotWritten(name, errno);
}

void CStructureFile::AppendFile::Close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

int CStructureFile::OpenForAppend(const QString& dataName) {
    if (dataName.isEmpty()) return -1;
    const std::lock_guard lock(streamLock_);
    const auto open = [](AppendFile& file, const QString& name) {
        if (file.fd >= 0) return;
        file.name = name;
        file.wanted = true;
        file.Open();
    };
    open(dataOut_, dataName);
    open(indexOut_, MakeIndexName(dataName));
    return 0;
}

bool CStructureFile::Enqueue(std::span<const std::uint8_t> structure) {
    if (structure.size() < 8) return false;
    const std::uint32_t size = ReadU32(structure, kSizeOffset);
    if (size < 8 || size > structure.size()) return false;
    const std::lock_guard lock(queueLock_);
    // The offset is put in when the structure is written, where its place in the file is known.
    std::array<std::uint8_t, kIndexRecordSize> record{};
    StructureIndexRecord{.type = ReadU32(structure, kTypeOffset)}.Write(record);
    newestStart_ = queuedData_.size();
    queuedData_.insert(queuedData_.end(), structure.begin(), structure.begin() + size);
    queuedIndex_.insert(queuedIndex_.end(), record.begin(), record.end());
    ++queueLength_;
    return true;
}

CStructureFile::WriteResult CStructureFile::FlushAppend() {
    const std::lock_guard streams(streamLock_);
    std::size_t count = 0;
    {
        const std::lock_guard lock(queueLock_);
        if (queueLength_ == 0) return {};
        dataBatch_.swap(queuedData_);
        indexBatch_.swap(queuedIndex_);
        queuedData_.clear();
        queuedIndex_.clear();
        count = queueLength_;
        queueLength_ = 0;
        newestStart_ = 0;
    }
    WriteResult result{.queued = true};
    // Each record takes the count of bytes that the data file has taken since the reset, its own structures before
    // it included.
    std::uint32_t at = offset_;
    for (std::size_t i = 0, from = 0; i < count; ++i) {
        WriteU32(std::span(indexBatch_).subspan(i * kIndexRecordSize, kIndexRecordSize), 4, at);
        const std::uint32_t size = ReadU32(std::span<const std::uint8_t>(dataBatch_).subspan(from), kSizeOffset);
        at += size;
        from += size;
    }
    // A file that failed before, or could not be opened, is opened again.
    for (AppendFile* file : {&dataOut_, &indexOut_})
        if (file->wanted && file->fd < 0) file->Open();
    const bool toData = dataOut_.wanted, toIndex = indexOut_.wanted;
    if ((toData && dataOut_.fd < 0) || (toIndex && indexOut_.fd < 0)) {
        result.failure = toData && dataOut_.fd < 0 ? dataOut_.openError : indexOut_.openError;
        dataOut_.Close();
        indexOut_.Close();
        result.dropped = Requeue(0);
        return result;
    }

    // Both files as they were, so that a part written can be taken back; then the structures, and the records of
    // those that went whole.
    const off_t dataStart = toData ? ::lseek(dataOut_.fd, 0, SEEK_END) : 0;
    const off_t indexStart = toIndex ? ::lseek(indexOut_.fd, 0, SEEK_END) : 0;
    std::size_t whole = count;
    QString failure;
    if (toData) {
        int error = 0;
        const std::size_t went = WriteAll(dataOut_.fd, dataBatch_, error);
        if (went < dataBatch_.size()) {
            whole = WholeStructures(dataBatch_, went);
            failure = NotWritten(dataOut_.name, error);
        }
    }
    if (toIndex) {
        int error = 0;
        const std::size_t records = whole * kIndexRecordSize;
        const std::size_t went = WriteAll(indexOut_.fd, std::span(indexBatch_).first(records), error);
        if (went < records) {
            whole = went / kIndexRecordSize;
            if (failure.isEmpty()) failure = NotWritten(indexOut_.name, error);
        }
    }
    if (toData) offset_ += static_cast<std::uint32_t>(BytesOfStructures(dataBatch_, whole));
    if (failure.isEmpty()) return result;

    // Both files end with the last structure that both hold whole; what failed is closed, and opened again by the
    // next flush (the state of a write that failed is not carried on).
    result.failure = failure;
    const auto cut = [](AppendFile& file, bool used, off_t at) {
        // Taking a file back to a shorter length needs no room; should it fail all the same, the reader still stops
        // at the cut structure, which its check refuses.
        if (used && file.fd >= 0) {
            [[maybe_unused]] const int ignored = ::ftruncate(file.fd, at);
        }
        file.Close();
    };
    cut(dataOut_, toData, dataStart + static_cast<off_t>(BytesOfStructures(dataBatch_, whole)));
    cut(indexOut_, toIndex, indexStart + static_cast<off_t>(whole * kIndexRecordSize));
    result.dropped = Requeue(whole);
    return result;
}

std::size_t CStructureFile::Requeue(std::size_t first) {
    const std::size_t from = BytesOfStructures(dataBatch_, first);
    const std::lock_guard lock(queueLock_);
    // The structures that did not go come first, those queued meanwhile after them.
    const std::size_t kept = (indexBatch_.size() / kIndexRecordSize) - first;
    dataBatch_.erase(dataBatch_.begin(), dataBatch_.begin() + static_cast<std::ptrdiff_t>(from));
    indexBatch_.erase(indexBatch_.begin(), indexBatch_.begin() + static_cast<std::ptrdiff_t>(first * kIndexRecordSize));
    dataBatch_.insert(dataBatch_.end(), queuedData_.begin(), queuedData_.end());
    indexBatch_.insert(indexBatch_.end(), queuedIndex_.begin(), queuedIndex_.end());
    dataBatch_.swap(queuedData_);
    indexBatch_.swap(queuedIndex_);
    queueLength_ += kept;

    std::size_t dropped = 0, droppedBytes = 0;
    while (dropped < queueLength_ && queuedData_.size() - droppedBytes > keptBytes_) {
        droppedBytes += ReadU32(std::span<const std::uint8_t>(queuedData_).subspan(droppedBytes), kSizeOffset);
        ++dropped;
    }
    queuedData_.erase(queuedData_.begin(), queuedData_.begin() + static_cast<std::ptrdiff_t>(droppedBytes));
    queuedIndex_.erase(queuedIndex_.begin(),
                       queuedIndex_.begin() + static_cast<std::ptrdiff_t>(dropped * kIndexRecordSize));
    queueLength_ -= dropped;
    newestStart_ = queueLength_ > 0 ? BytesOfStructures(queuedData_, queueLength_ - 1) : 0;
    return dropped;
}

CStructureFile::WriteResult CStructureFile::WriteLatest(const QString& dataName) {
    const std::lock_guard streams(streamLock_);
    {
        const std::lock_guard lock(queueLock_);
        if (queueLength_ == 0) return {};
        dataBatch_.assign(queuedData_.begin() + static_cast<std::ptrdiff_t>(newestStart_), queuedData_.end());
        queuedData_.clear();
        queuedIndex_.clear();
        queueLength_ = 0;
        newestStart_ = 0;
    }
    WriteResult result{.queued = true};
    if (dataOut_.fd >= 0) {
        int error = 0;
        if (WriteAll(dataOut_.fd, dataBatch_, error) < dataBatch_.size())
            result.failure = NotWritten(dataOut_.name, error);
        dataOut_.Close();
        dataOut_.wanted = false;
    } else if (!dataName.isEmpty()) {
        // Written aside and renamed, so that a reader never meets a half-written file.
        const QString path = tv::NativePath(dataName);
        QString error;
        if (!tv::WriteFileSafely(path,
                                 QByteArrayView(reinterpret_cast<const char*>(dataBatch_.data()),
                                                static_cast<qsizetype>(dataBatch_.size())),
                                 &error))
            result.failure = tv::FileNotWrittenText(path, error);
    }
    return result;
}

void CStructureFile::ClearQueue() {
    const std::lock_guard lock(queueLock_);
    queuedData_.clear();
    queuedIndex_.clear();
    queueLength_ = 0;
    newestStart_ = 0;
}

std::size_t CStructureFile::QueueLength() const {
    const std::lock_guard lock(queueLock_);
    return queueLength_;
}

void CStructureFile::ResetOffset() {
    const std::lock_guard lock(streamLock_);
    offset_ = 0;
}

std::uint32_t CStructureFile::Offset() const {
    const std::lock_guard lock(streamLock_);
    return offset_;
}

int CStructureFile::OpenForRead(Stream stream, const QString& name) {
    const std::lock_guard lock(streamLock_);
    auto& in = StreamOf(stream);
    if (in.is_open()) return -1;
    in.open(FilePath(name), std::ios::binary | std::ios::in);
    return 0;
}

int CStructureFile::ReadStructure(Stream stream, std::vector<std::uint8_t>& bytes) {
    const std::lock_guard lock(streamLock_);
    return ReadLocked(StreamOf(stream), bytes);
}

int CStructureFile::ReadLocked(std::fstream& in, std::vector<std::uint8_t>& bytes) {
    if (!in.is_open()) return kNotOpen;
    if (in.eof()) return kAtEnd;
    bytes.assign(4, 0);
    in.read(reinterpret_cast<char*>(bytes.data()), 4);
    if (in.eof()) return kNoStructure;
    const std::uint32_t size = ReadU32(bytes, 0);
    if (size < kMinReadableSize || size > kMaxReadableSize) return kNoStructure;
    bytes.resize(size, 0);
    in.read(reinterpret_cast<char*>(bytes.data() + 4), static_cast<std::streamsize>(size - 4));
    return static_cast<int>(size);
}

int CStructureFile::ReadIndexed(StructureIndexRecord& record, std::vector<std::uint8_t>& bytes) {
    const std::lock_guard lock(streamLock_);
    if (!index_.is_open() || index_.eof()) return 0;
    std::array<std::uint8_t, kIndexRecordSize> raw{};
    index_.read(reinterpret_cast<char*>(raw.data()), kIndexRecordSize);
    record = StructureIndexRecord::Read(raw);
    ReadLocked(data_, bytes);
    if (bytes.size() < 4) return 0;
    const std::uint32_t size = ReadU32(bytes, 0);
    const bool whole = size >= kMinReadableSize && size <= kMaxReadableSize && size == bytes.size();
    return whole ? static_cast<int>(size) : 0;
}

void CStructureFile::Close(Stream stream) {
    const std::lock_guard lock(streamLock_);
    auto& s = StreamOf(stream);
    if (s.is_open()) s.close();
    s.clear();
    AppendFile& out = AppendOf(stream);
    out.Close();
    out.wanted = false;
    out.openError.clear();
}

bool CStructureFile::IsOpen(Stream stream) const {
    const std::lock_guard lock(streamLock_);
    return stream == Stream::kData ? data_.is_open() || dataOut_.fd >= 0 : index_.is_open() || indexOut_.fd >= 0;
}

}  // namespace jov
