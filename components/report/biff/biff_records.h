// The frame of BIFF8 records (a code, a length and the data, continued in CONTINUE records) and the shared
// string table with its CONTINUE layout.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace jov::report::biff {

constexpr uint16_t kContinue = 0x003C;
constexpr uint16_t kSst = 0x00FC;
// The most data bytes that one record or CONTINUE part carries.
constexpr qsizetype kMaxRecordData = 8224;

// One record with its CONTINUE parts joined; continues are the offsets in data where a part begins.
struct Record {
    uint16_t code = 0;
    QByteArray data;
    std::vector<uint32_t> continues;
};

// Reads the record at p with its CONTINUE parts and moves p past them; false, with p unchanged, when a header or
// its data runs past the end of the stream.
bool ReadRecord(const QByteArray& stream, qsizetype& p, Record& out);
// Appends the record: split at its continue offsets, or else into parts of at most kMaxRecordData bytes.
void WriteRecord(const Record& record, QByteArray& out);
// The bytes that WriteRecord appends.
qsizetype RecordLength(const Record& record);

// The workbook's shared string table. Strings are held as UTF-16 text; on writing, one whose characters all fit
// in 8 bits goes compressed.
struct SharedStringTable {
    uint32_t totalReferences = 0;
    std::vector<QString> strings;

    // Decodes an SST record; false when a count or a string runs past its data.
    bool Read(const Record& record);
    // Lays the table out, with its continue offsets where CONTINUE parts must begin.
    Record Write() const;
};

}  // namespace jov::report::biff
