// Puts a shared string table of our layout into a BIFF8 stream, for checks by an independent reader:
//   biff_sst_tool IN OUT STRINGS
// STRINGS holds one UTF-8 string a line. Every other record is written as read; the sheets' stream positions in
// the BOUNDSHEET records follow the new table's length. Exits 0 when the stream was read and written.
#include "platform/office/biff_records.h"

#include <QFile>

using namespace jov::report::biff;

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    QFile in(QString::fromLocal8Bit(argv[1])), list(QString::fromLocal8Bit(argv[3]));
    if (!in.open(QIODevice::ReadOnly) || !list.open(QIODevice::ReadOnly)) return 2;
    const QByteArray stream = in.readAll();
    std::vector<Record> records;
    std::vector<qsizetype> starts;
    for (qsizetype p = 0; p < stream.size();) {
        starts.push_back(p);
        Record r;
        if (!ReadRecord(stream, p, r)) return 1;
        records.push_back(std::move(r));
    }
    SharedStringTable table;
    for (const QByteArray& line : list.readAll().split('\n'))
        if (!line.isEmpty()) table.strings.push_back({QString::fromUtf8(line), false});
    table.totalReferences = uint32_t(table.strings.size());
    const Record sst = table.Write();
    qsizetype sstAt = -1, delta = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].code == kSst) {
            sstAt = starts[i];
            delta = RecordLength(sst) - RecordLength(records[i]);
            records[i] = sst;
        }
    }
    if (sstAt < 0) return 1;
    QByteArray out;
    for (Record& r : records) {
        if (r.code == 0x0085 && r.data.size() >= 4) {
            uint32_t at = uint32_t(uint8_t(r.data[0])) | uint32_t(uint8_t(r.data[1])) << 8 |
                          uint32_t(uint8_t(r.data[2])) << 16 | uint32_t(uint8_t(r.data[3])) << 24;
            if (qsizetype(at) > sstAt) at = uint32_t(qsizetype(at) + delta);
            for (int k = 0; k < 4; ++k)
                r.data[k] = char((at >> (8 * k)) & 0xFF);
        }
        WriteRecord(r, out);
    }
    QFile target(QString::fromLocal8Bit(argv[2]));
    if (!target.open(QIODevice::WriteOnly) || target.write(out) != out.size()) return 1;
    return 0;
}
