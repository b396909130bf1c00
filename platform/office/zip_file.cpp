// Loading, recompressing and writing a ZIP package held in memory.
#include "platform/office/zip_file.h"

#include "platform/files/safe_write.h"
#include "platform/office/little_endian.h"

#include <QFile>
#include <QSet>

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

namespace jov::report {
namespace {

constexpr qsizetype kLocalHeaderSize = 30;
constexpr qsizetype kCentralHeaderSize = 46;
constexpr qsizetype kEndRecordSize = 22;
constexpr qsizetype kDescriptorSize = 16;
constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kFlagDescriptor = 0x0008;
constexpr uint16_t kFlagPatched = 0x0020;
constexpr uint16_t kFlagStrongEncryption = 0x0040;
constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflated = 8;
// A part stored or deflated, without ZIP64, needs a reader of version 2.0; a higher version that the template
// claimed would only make readers refuse a package that they can read.
constexpr uint16_t kVersionNeeded = 20;
// Deflate never shrinks data by more than about 1032 to 1; a size beyond that is damage, not data.
constexpr uint64_t kMaxInflateRatio = 1032;

bool Fits(qsizetype at, uint64_t count, qsizetype size) {
    return at >= 0 && at <= size && count <= uint64_t(size - at);
}

uint32_t Crc(const QByteArray& data) {
    return uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
}

// The length of the raw deflate stream that starts at `at`, or -1 when it does not end within the bytes.
qsizetype DeflatedLength(const QByteArray& raw, qsizetype at) {
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return -1;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData() + at));
    z.avail_in = uInt(std::min<qsizetype>(raw.size() - at, std::numeric_limits<uInt>::max()));
    char scratch[65536];
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(scratch);
        z.avail_out = sizeof scratch;
        status = inflate(&z, Z_NO_FLUSH);
        if (status == Z_BUF_ERROR && z.avail_in == 0) break;
        if (status == Z_BUF_ERROR) status = Z_OK;
    }
    const qsizetype length = status == Z_STREAM_END ? qsizetype(z.total_in) : -1;
    inflateEnd(&z);
    return length;
}

// An extra field is a run of blocks, each an id, a length and that many bytes; one that is not is damage, and as
// it only carries optional facts about its part it is dropped rather than passed on to confuse a reader.
QByteArray WellFormedExtra(const QByteArray& extra) {
    qsizetype p = 0;
    while (extra.size() - p >= 4)
        p += 4 + U16(extra, p + 2);
    return p == extra.size() ? extra : QByteArray();
}

constexpr uint16_t kZip64Block = 0x0001;
constexpr uint32_t kZip64Marker = 0xFFFFFFFF;
constexpr qsizetype kZip64DescriptorSize = 24;

uint64_t U64(const QByteArray& b, qsizetype at) {
    return uint64_t(U32(b, at)) | uint64_t(U32(b, at + 4)) << 32;
}

// The data of the extra field's first block of that id, or nothing; the field is well formed.
std::optional<QByteArray> ExtraBlock(const QByteArray& extra, uint16_t id) {
    for (qsizetype p = 0; extra.size() - p >= 4; p += 4 + U16(extra, p + 2))
        if (U16(extra, p) == id) return extra.mid(p + 4, U16(extra, p + 2));
    return std::nullopt;
}

QByteArray WithoutBlock(const QByteArray& extra, uint16_t id) {
    QByteArray out;
    for (qsizetype p = 0; extra.size() - p >= 4; p += 4 + U16(extra, p + 2))
        if (U16(extra, p) != id) out += extra.mid(p, 4 + U16(extra, p + 2));
    return out;
}

// The 64-bit values that a ZIP64 block carries in place of the fields marked as too small, in the order of the
// fields: each `wanted` one that is marked takes the next value. False when the block is missing or too short.
bool ReadZip64(const QByteArray& extra, std::initializer_list<std::pair<bool, uint64_t*>> fields) {
    const auto block = ExtraBlock(extra, kZip64Block);
    qsizetype at = 0;
    for (const auto& [marked, value] : fields) {
        if (!marked) continue;
        if (!block || block->size() - at < 8) return false;
        *value = U64(*block, at);
        at += 8;
    }
    return true;
}

}  // namespace

int CZipFile::Load() {
    Clear();
    if (fileName_.isEmpty()) return kNoFileName;
    std::FILE* file = std::fopen(QFile::encodeName(fileName_).constData(), "rb");
    if (!file) return errno;
    QByteArray raw;
    char chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        raw.append(chunk, qsizetype(got));
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return EIO;
    return LoadBytes(raw);
}

int CZipFile::LoadBytes(const QByteArray& bytes) {
    Clear();
    int result = Parse(bytes);
    if (result == kOk) result = CheckDescribedParts();
    if (result == kOk) result = CheckNamesAndSizes();
    if (result == kOk) {
        AgreeMethods();
        DescribeOrphans();
        result = InflateAll();
    }
    if (result != kOk) Clear();
    return result;
}

int CZipFile::CheckDescribedParts() {
    // A part that the directory names and no local entry could be read for would be missing from every package
    // written: the package is refused rather than written without it.
    for (const ZipCentralEntry& c : central_) {
        const bool read = std::any_of(local_.begin(), local_.end(), [&](const ZipLocalEntry& e) {
            return e.loadedOffset == c.localOffset || e.name == c.name;
        });
        if (read) continue;
        lastError_ = QString::fromUtf8("part %1 cannot be read").arg(QString::fromUtf8(c.name));
        return kBadLocalEntry;
    }
    return kOk;
}

int CZipFile::CheckNamesAndSizes() {
    // Readers find a part by its name: of two parts of one name one is filled and the other shown, whichever each
    // reader takes, so such a package is refused rather than written with both.
    QSet<QByteArray> names;
    uint64_t total = 0;
    for (const ZipLocalEntry& e : local_) {
        const QString name = QString::fromUtf8(e.name);
        if (names.contains(e.name)) {
            lastError_ = QString::fromUtf8("part %1 is in the package twice").arg(name);
            twinPart_ = e.name;
            return kDuplicatePart;
        }
        names.insert(e.name);
        // The sizes are claims, held to by the inflation; they are weighed before anything is inflated.
        if (e.uncompressedSize > kMaxInflatedSize) {
            lastError_ = QString::fromUtf8("part %1 inflates to more than 256 MiB").arg(name);
            return kTooLarge;
        }
        total += e.uncompressedSize;
    }
    if (total > kMaxInflatedSize) {
        lastError_ = QStringLiteral("the parts inflate to more than 256 MiB together");
        return kTooLarge;
    }
    return kOk;
}

void CZipFile::AgreeMethods() {
    // A part is written stored or deflated, by the method it was read with, in both of its headers. Any method but
    // stored is read as deflate; where the local header names another one and the directory, which readers follow,
    // says stored, the directory's stands. So no report tells a reader of a method its data does not have.
    for (ZipLocalEntry& e : local_) {
        if (e.method == kStored || e.method == kDeflated) continue;
        const auto central = std::find_if(central_.begin(), central_.end(),
                                          [&](const ZipCentralEntry& c) { return c.localOffset == e.loadedOffset; });
        e.method = central != central_.end() && central->method == kStored ? kStored : kDeflated;
    }
}

void CZipFile::DescribeOrphans() {
    // A part whose central entry was lost is still a part of the package: it gets an entry of its own, so that the
    // package written names it and every reader finds it.
    for (const ZipLocalEntry& e : local_) {
        const bool described = std::any_of(central_.begin(), central_.end(),
                                           [&](const ZipCentralEntry& c) { return c.localOffset == e.loadedOffset; });
        if (described) continue;
        ZipCentralEntry central;
        central.versionMadeBy = 20;
        central.versionNeeded = e.versionNeeded;
        central.time = e.time;
        central.date = e.date;
        central.localOffset = e.loadedOffset;
        central.name = e.name;
        central_.push_back(std::move(central));
    }
}

int CZipFile::Parse(const QByteArray& raw) {
    bool ended = false;
    qsizetype p = 0;
    const qsizetype n = raw.size();
    while (p + 4 <= n) {
        const uint32_t signature = U32(raw, p);
        int result = -1;
        if (signature == ZipLocalEntry::kSignature)
            result = ParseLocalEntry(raw, p);
        else if (signature == ZipCentralEntry::kSignature)
            result = ParseCentralEntry(raw, p);
        else if (signature == ZipEndRecord::kSignature && (result = ParseEndRecord(raw, p)) == kOk)
            ended = true;
        if (result != kOk) ++p;
    }
    // A package without its end record is cut short or no package at all.
    if (!ended) {
        lastError_ = QStringLiteral("the package has no end record");
        return kBadEndRecord;
    }
    return kOk;
}

int CZipFile::ParseLocalEntry(const QByteArray& raw, qsizetype& p) {
    const qsizetype n = raw.size();
    if (!Fits(p, kLocalHeaderSize, n)) return kBadLocalEntry;
    ZipLocalEntry e;
    uint16_t nameLength = 0, extraLength = 0;
    ReadFieldsAt(raw, p + 4, e.versionNeeded, e.flags, e.method, e.time, e.date, e.headerCrc, e.headerCompressedSize,
                 e.headerUncompressedSize, nameLength, extraLength);
    if (!Fits(p + kLocalHeaderSize, uint64_t(nameLength) + extraLength, n)) return kBadLocalEntry;
    // A name is kept as it stands, "../" and a leading "/" too: the package is written whole as one file and never
    // extracted, so no name ever becomes a path.
    e.name = raw.mid(p + kLocalHeaderSize, nameLength);
    e.extra = WellFormedExtra(raw.mid(p + kLocalHeaderSize + nameLength, extraLength));
    const qsizetype d = p + kLocalHeaderSize + nameLength + extraLength;

    // A ZIP64 entry carries its sizes in a block of its extra field, both of them, and gives them there when it marks
    // the header's as too small (as a large part does, or every part of a package written so); its descriptor gives
    // them in 64 bits. In memory it becomes an ordinary entry: a part of 4 GiB or more has no place in a template.
    const auto zip64Block = ExtraBlock(e.extra, kZip64Block);
    const bool zip64 = zip64Block.has_value();
    if (e.headerCompressedSize == kZip64Marker || e.headerUncompressedSize == kZip64Marker) {
        if (!zip64Block || zip64Block->size() < 16) return kBadLocalEntry;
        const uint64_t uncompressed = U64(*zip64Block, 0), compressed = U64(*zip64Block, 8);
        if (compressed >= kZip64Marker || uncompressed >= kZip64Marker) return kBadLocalEntry;
        if (e.headerUncompressedSize == kZip64Marker) e.headerUncompressedSize = uint32_t(uncompressed);
        if (e.headerCompressedSize == kZip64Marker) e.headerCompressedSize = uint32_t(compressed);
    }
    if (zip64) {
        e.extra = WithoutBlock(e.extra, kZip64Block);
        if (e.versionNeeded == 45) e.versionNeeded = 20;
    }

    // A descriptor belongs to this entry only where its compressed size reaches back exactly to the data's start,
    // so a later entry's descriptor is never taken; a ZIP64 entry's gives its sizes in 64 bits.
    auto descriptorAt = [&](qsizetype q) {
        if (zip64)
            return Fits(q, kZip64DescriptorSize, n) && U32(raw, q) == ZipLocalEntry::kDescriptorSignature &&
                   U64(raw, q + 8) == uint64_t(q - d) && U32(raw, q + 20) == 0;
        return Fits(q, kDescriptorSize, n) && U32(raw, q) == ZipLocalEntry::kDescriptorSignature &&
               U32(raw, q + 8) == uint64_t(q - d);
    };
    qsizetype descriptor = -1;
    qsizetype descriptorSize = zip64 ? kZip64DescriptorSize : kDescriptorSize;
    const uint32_t c = e.headerCompressedSize;
    if (c != 0 && Fits(d, c, n) && descriptorAt(d + c)) {
        descriptor = d + c;
    } else if (c == 0 && (e.flags & kFlagDescriptor)) {
        const QByteArray signature("PK\x07\x08", 4);
        for (qsizetype q = raw.indexOf(signature, d); q >= 0; q = raw.indexOf(signature, q + 1)) {
            if (descriptorAt(q)) {
                descriptor = q;
                break;
            }
        }
        // The descriptor's signature is optional: without it, a deflated part ends where its stream does, and the
        // descriptor that follows must give that length.
        if (descriptor < 0 && e.method == 8) {
            const qsizetype length = DeflatedLength(raw, d);
            if (length >= 0 && Fits(d + length, descriptorSize - 4, n) &&
                (zip64 ? U64(raw, d + length + 4) : U32(raw, d + length + 4)) == uint64_t(length)) {
                descriptor = d + length - 4;  // where its signature would have begun
                descriptorSize -= 4;
            }
        }
        if (descriptor < 0) return kBadLocalEntry;
    }
    if (descriptor >= 0) {
        e.hasDescriptor = true;
        if (zip64) {
            e.crc = U32(raw, descriptor + 4);
            const uint64_t compressed = U64(raw, descriptor + 8), uncompressed = U64(raw, descriptor + 16);
            if (compressed >= kZip64Marker || uncompressed >= kZip64Marker) return kBadLocalEntry;
            e.compressedSize = uint32_t(compressed);
            e.uncompressedSize = uint32_t(uncompressed);
            // Written again as an ordinary descriptor, after a header of zero sizes.
            e.headerCompressedSize = e.headerUncompressedSize = 0;
        } else {
            ReadFieldsAt(raw, descriptor + 4, e.crc, e.compressedSize, e.uncompressedSize);
        }
    } else {
        if (!Fits(d, c, n)) return kBadLocalEntry;
        e.crc = e.headerCrc;
        e.compressedSize = c;
        e.uncompressedSize = e.headerUncompressedSize;
    }
    e.compressed = raw.mid(d, e.compressedSize);
    e.loadedOffset = uint32_t(p);
    local_.push_back(std::move(e));
    p = d + qsizetype(local_.back().compressedSize) + (descriptor >= 0 ? descriptorSize : 0);
    return kOk;
}

int CZipFile::ParseCentralEntry(const QByteArray& raw, qsizetype& p) {
    const qsizetype n = raw.size();
    if (!Fits(p, kCentralHeaderSize, n)) return kBadCentralEntry;
    ZipCentralEntry e;
    uint16_t nameLength = 0, extraLength = 0, commentLength = 0;
    ReadFieldsAt(raw, p + 4, e.versionMadeBy, e.versionNeeded, e.flags, e.method, e.time, e.date, e.crc,
                 e.compressedSize, e.uncompressedSize, nameLength, extraLength, commentLength, e.diskNumberStart,
                 e.internalAttributes, e.externalAttributes, e.localOffset);
    const qsizetype s = p + kCentralHeaderSize;
    if (!Fits(s, uint64_t(nameLength) + extraLength + commentLength, n)) return kBadCentralEntry;
    e.name = raw.mid(s, nameLength);
    e.extra = WellFormedExtra(raw.mid(s + nameLength, extraLength));
    e.comment = raw.mid(s + nameLength + extraLength, commentLength);
    // A ZIP64 entry may give its local header's offset in its extra field; the sizes are the local entry's.
    if (e.compressedSize == kZip64Marker || e.uncompressedSize == kZip64Marker || e.localOffset == kZip64Marker) {
        uint64_t compressed = 0, uncompressed = 0, offset = e.localOffset;
        if (ReadZip64(e.extra, {{e.uncompressedSize == kZip64Marker, &uncompressed},
                                {e.compressedSize == kZip64Marker, &compressed},
                                {e.localOffset == kZip64Marker, &offset}}) &&
            offset < kZip64Marker)
            e.localOffset = uint32_t(offset);
        e.extra = WithoutBlock(e.extra, kZip64Block);
        if (e.versionNeeded == 45) e.versionNeeded = 20;
    }
    central_.push_back(std::move(e));
    p = s + nameLength + extraLength + commentLength;
    return kOk;
}

int CZipFile::ParseEndRecord(const QByteArray& raw, qsizetype& p) {
    const qsizetype n = raw.size();
    if (!Fits(p, kEndRecordSize, n)) return kBadEndRecord;
    const uint16_t commentLength = U16(raw, p + 20);
    if (!Fits(p + kEndRecordSize, commentLength, n)) return kBadEndRecord;
    ReadFieldsAt(raw, p + 4, end_.diskNumber, end_.centralDisk, end_.entriesOnDisk, end_.totalEntries, end_.centralSize,
                 end_.centralOffset);
    end_.comment = raw.mid(p + kEndRecordSize, commentLength);
    // The comment's bytes are scanned like any others.
    p += kEndRecordSize;
    return kOk;
}

int CZipFile::InflateAll() {
    for (ZipLocalEntry& e : local_) {
        // Encrypted and patched parts are beyond this package, and no reader would take them as they are.
        if (e.flags & (kFlagEncrypted | kFlagPatched | kFlagStrongEncryption)) {
            lastError_ = QString::fromUtf8("part %1 is encrypted or patched").arg(QString::fromUtf8(e.name));
            return kInflateFailed;
        }
        if (e.method == kStored) {
            if (e.uncompressedSize != e.compressedSize) {
                lastError_ = QString::fromUtf8("stored part %1 has inconsistent sizes").arg(QString::fromUtf8(e.name));
                return kInflateFailed;
            }
            e.data = e.compressed;
        } else {
            if (uint64_t(e.uncompressedSize) > kMaxInflateRatio * e.compressedSize + 64) {
                lastError_ = QString::fromUtf8("part %1 claims an impossible size").arg(QString::fromUtf8(e.name));
                return kInflateFailed;
            }
            e.data = QByteArray(qsizetype(e.uncompressedSize), Qt::Uninitialized);
            z_stream z{};
            if (inflateInit2(&z, -15) != Z_OK) return kInflateFailed;
            z.next_in = reinterpret_cast<Bytef*>(e.compressed.data());
            z.avail_in = uInt(e.compressed.size());
            // One spare byte shows a stream that is longer than the size it claims.
            QByteArray out(e.data.size() + 1, Qt::Uninitialized);
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = uInt(out.size());
            const int status = inflate(&z, Z_FINISH);
            const uLong produced = z.total_out;
            inflateEnd(&z);
            if (status != Z_STREAM_END || produced != e.uncompressedSize) {
                lastError_ = QString::fromUtf8("part %1 does not inflate").arg(QString::fromUtf8(e.name));
                return kInflateFailed;
            }
            e.data = out.left(qsizetype(produced));
        }
        if (Crc(e.data) != e.crc) {
            lastError_ = QString::fromUtf8("part %1 fails its CRC").arg(QString::fromUtf8(e.name));
            return kInflateFailed;
        }
    }
    return kOk;
}

int CZipFile::DeflateAll() {
    for (ZipLocalEntry& e : local_) {
        if (uint64_t(e.data.size()) > std::numeric_limits<uint32_t>::max()) return kTooLarge;
        if (e.method == kStored) {
            e.compressed = e.data;
        } else {
            z_stream z{};
            if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
                return kDeflateFailed;
            QByteArray out(qsizetype(deflateBound(&z, uLong(e.data.size()))), Qt::Uninitialized);
            z.next_in = reinterpret_cast<Bytef*>(e.data.data());
            z.avail_in = uInt(e.data.size());
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = uInt(out.size());
            const int status = deflate(&z, Z_FINISH);
            const uLong produced = z.total_out;
            deflateEnd(&z);
            if (status != Z_STREAM_END) {
                lastError_ = QString::fromUtf8("part %1 does not deflate").arg(QString::fromUtf8(e.name));
                return kDeflateFailed;
            }
            out.truncate(qsizetype(produced));
            e.compressed = std::move(out);
        }
        e.crc = Crc(e.data);
        e.compressedSize = uint32_t(e.compressed.size());
        e.uncompressedSize = uint32_t(e.data.size());
        if (!e.hasDescriptor) {
            e.headerCrc = e.crc;
            e.headerCompressedSize = e.compressedSize;
            e.headerUncompressedSize = e.uncompressedSize;
        }
    }
    return kOk;
}

QByteArray CZipFile::Serialize() const {
    QByteArray out;
    std::vector<uint32_t> offsets;
    for (const ZipLocalEntry& e : local_) {
        offsets.push_back(uint32_t(out.size()));
        PutFields(out, ZipLocalEntry::kSignature, std::min(e.versionNeeded, kVersionNeeded), e.flags, e.method, e.time,
                  e.date, e.headerCrc, e.headerCompressedSize, e.headerUncompressedSize, uint16_t(e.name.size()),
                  uint16_t(e.extra.size()));
        out += e.name;
        out += e.extra;
        out += e.compressed;
        if (e.hasDescriptor)
            PutFields(out, ZipLocalEntry::kDescriptorSignature, e.crc, e.compressedSize, e.uncompressedSize);
    }
    const uint32_t centralOffset = uint32_t(out.size());
    uint16_t written = 0;
    std::vector<bool> described(local_.size(), false);
    for (const ZipCentralEntry& c : central_) {
        // A central entry describes the local entry whose header lay at its offset; one that points at nothing, or
        // at an entry already described, would only mislead a reader, so it goes.
        qsizetype i = 0;
        while (i < qsizetype(local_.size()) && local_[size_t(i)].loadedOffset != c.localOffset)
            ++i;
        if (i == qsizetype(local_.size()) || described[size_t(i)]) continue;
        described[size_t(i)] = true;
        const ZipLocalEntry& e = local_[size_t(i)];
        // The method, flags and name are the part's own, so that a reader that follows the directory reads the
        // data as it was written.
        PutFields(out, ZipCentralEntry::kSignature, c.versionMadeBy, std::min(c.versionNeeded, kVersionNeeded), e.flags,
                  e.method, c.time, c.date, e.crc, e.compressedSize, e.uncompressedSize, uint16_t(e.name.size()),
                  uint16_t(c.extra.size()), uint16_t(c.comment.size()), c.diskNumberStart, c.internalAttributes,
                  c.externalAttributes, offsets[size_t(i)]);
        out += e.name;
        out += c.extra;
        out += c.comment;
        ++written;
    }
    const uint32_t centralSize = uint32_t(out.size()) - centralOffset;
    // The counts are those of the directory written, which a reader may trust over the directory's size.
    PutFields(out, ZipEndRecord::kSignature, end_.diskNumber, end_.centralDisk, written, written, centralSize,
              centralOffset, uint16_t(end_.comment.size()));
    out += end_.comment;
    return out;
}

QByteArray CZipFile::SaveBytes(int* result) {
    int status = DeflateAll();
    QByteArray out;
    if (status == kOk) {
        out = Serialize();
        if (uint64_t(out.size()) > std::numeric_limits<uint32_t>::max()) {
            status = kTooLarge;
            out.clear();
        }
    }
    if (result) *result = status;
    return out;
}

int CZipFile::Save() {
    int status = kOk;
    const QByteArray bytes = SaveBytes(&status);
    if (status != kOk) return status;
    if (fileName_.isEmpty()) return kNoFileName;
    QString error;
    if (!tv::WriteFileSafely(fileName_, bytes, &error)) {
        lastError_ = error;
        return kWriteFailed;
    }
    return kOk;
}

void CZipFile::Clear() {
    local_.clear();
    central_.clear();
    end_ = ZipEndRecord{};
}

void CZipFile::Close() {
    Clear();
    fileName_.clear();
    lastError_.clear();
}

ZipLocalEntry* CZipFile::Find(const QByteArray& name) {
    for (ZipLocalEntry& e : local_)
        if (e.name == name) return &e;
    return nullptr;
}

bool CZipFile::SetData(const QByteArray& name, const QByteArray& data) {
    ZipLocalEntry* e = Find(name);
    if (!e) return false;
    e->data = data;
    e->uncompressedSize = uint32_t(data.size());
    if (!e->hasDescriptor) e->headerUncompressedSize = e->uncompressedSize;
    return true;
}

bool CZipFile::AddPart(const QByteArray& name, const QByteArray& data) {
    if (Find(name) != nullptr) return false;
    // The new part pairs with its central entry through an offset that no loaded header had.
    uint32_t offset = 0;
    for (const ZipLocalEntry& e : local_)
        offset = std::max(offset, e.loadedOffset + 1);
    ZipLocalEntry local;
    local.versionNeeded = 20;
    local.method = 8;
    local.date = 0x21;  // 1 January 1980, the format's first day
    local.name = name;
    local.data = data;
    local.loadedOffset = offset;
    local_.push_back(std::move(local));
    ZipCentralEntry central;
    central.versionMadeBy = 20;
    central.versionNeeded = 20;
    central.date = 0x21;
    central.localOffset = offset;
    central.name = name;
    central_.push_back(std::move(central));
    ++end_.entriesOnDisk;
    ++end_.totalEntries;
    return true;
}

bool CZipFile::Rename(const QByteArray& from, const QByteArray& to) {
    ZipLocalEntry* e = Find(from);
    if (!e) return false;
    // The central entry takes the local entry's name when the package is written.
    e->name = to;
    return true;
}

}  // namespace jov::report
