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

int CStructureFile::OpenForAppend(const QString& dataName) {
    if (dataName.isEmpty()) return -1;
    const std::lock_guard lock(streamLock_);
    const auto open = [](std::fstream& stream, const QString& name, QString& openError) {
        if (stream.is_open()) return;
        errno = 0;
        stream.open(FilePath(name), std::ios::binary | std::ios::out | std::ios::app);
        openError = stream.is_open() ? QString() : NotWritten(name, errno);
    };
    dataName_ = dataName;
    open(data_, dataName, dataOpenError_);
    open(index_, MakeIndexName(dataName), indexOpenError_);
    return 0;
}

bool CStructureFile::Enqueue(std::span<const std::uint8_t> structure) {
    if (structure.size() < 8) return false;
    const std::uint32_t size = ReadU32(structure, kSizeOffset);
    if (size < 8 || size > structure.size()) return false;
    const std::lock_guard lock(queueLock_);
    std::array<std::uint8_t, kIndexRecordSize> record{};
    StructureIndexRecord{.type = ReadU32(structure, kTypeOffset), .offset = offset_}.Write(record);
    newestStart_ = queuedData_.size();
    queuedData_.insert(queuedData_.end(), structure.begin(), structure.begin() + size);
    queuedIndex_.insert(queuedIndex_.end(), record.begin(), record.end());
    ++queueLength_;
    offset_ += size;
    return true;
}

CStructureFile::WriteResult CStructureFile::FlushAppend() {
    const std::lock_guard streams(streamLock_);
    {
        const std::lock_guard lock(queueLock_);
        if (queueLength_ == 0) return {};
        dataBatch_.swap(queuedData_);
        indexBatch_.swap(queuedIndex_);
        queuedData_.clear();
        queuedIndex_.clear();
        queueLength_ = 0;
        newestStart_ = 0;
    }
    WriteResult result{.queued = true};
    const auto write = [&result](std::fstream& out, const std::vector<std::uint8_t>& batch, const QString& name,
                                 const QString& openError) {
        if (batch.empty()) return;
        QString failure = openError;
        if (out.is_open()) {
            errno = 0;
            out.write(reinterpret_cast<const char*>(batch.data()), static_cast<std::streamsize>(batch.size()));
            out.flush();
            if (!out) failure = NotWritten(name, errno);
        }
        if (result.failure.isEmpty()) result.failure = failure;
    };
    write(data_, dataBatch_, dataName_, dataOpenError_);
    write(index_, indexBatch_, indexName_, indexOpenError_);
    return result;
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
    if (data_.is_open()) {
        errno = 0;
        data_.write(reinterpret_cast<const char*>(dataBatch_.data()), static_cast<std::streamsize>(dataBatch_.size()));
        data_.flush();
        if (!data_) result.failure = NotWritten(dataName_, errno);
        data_.close();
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
    const std::lock_guard lock(queueLock_);
    offset_ = 0;
}

std::uint32_t CStructureFile::Offset() const {
    const std::lock_guard lock(queueLock_);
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
    (stream == Stream::kData ? dataOpenError_ : indexOpenError_).clear();
}

bool CStructureFile::IsOpen(Stream stream) const {
    const std::lock_guard lock(streamLock_);
    return (stream == Stream::kData ? data_ : index_).is_open();
}

}  // namespace jov
