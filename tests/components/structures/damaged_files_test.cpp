// Damaged binary schemas, data files and indexes. A reader may refuse what it is given or take part of it, but it
// reads nothing outside its buffer, lays out no field outside the structure and hands on no invalid structure.
#include "components/structures/common/binary_schema.h"
#include "components/structures/common/structure_file.h"
#include "components/structures/common/structure_tools.h"
#include "tests/components/structures/structure_bytes.h"
#include "tests/files/mutation.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace structures_test;
using namespace jov::configuration::schema;
using jov::CStructureFile;

QByteArray ToQt(const Bytes& b) {
    return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}

Bytes FromQt(const QByteArray& b) {
    return Bytes(b.begin(), b.end());
}

// Builds the word from its highest byte down, so the result does not depend on the host's byte
// order: 30 00 00 00 in hex gives 48. The cast to an unsigned byte keeps values from 0x80 up from
// sign-extending into the bits above. The caller makes sure that four bytes are there.
std::uint32_t Le32(const QByteArray& b, qsizetype at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(b[at + i]);
    return v;
}

// Header words, then each block with its header word.
files::Layout SchemaLayout(const QByteArray& b) {
    files::Layout layout;
    // Below 48 bytes there is no room for the 40-byte header and the 8-byte footer, so the layout
    // stays empty. It also keeps the footer arithmetic below from going negative.
    if (b.size() < 48) return layout;
    layout.numbers = {{0, 4}, {4, 4}};
    qsizetype p = 40;
    while (p + 4 <= b.size() - 8) {
        // The low 16 bits of a block's header word are its size, with the word itself counted in.
        const qsizetype size = Le32(b, p) & 0xFFFF;
        // A size below 4 could not even cover the header word, and zero would keep the loop in
        // place for ever. A block that would run into the footer ends the walk, and the blocks
        // found so far stay in the layout.
        if (size < 4 || p + size > b.size() - 8) break;
        layout.numbers.push_back({static_cast<std::size_t>(p), 4});
        layout.pieces.push_back({static_cast<std::size_t>(p), static_cast<std::size_t>(p + size)});
        p += size;
    }
    return layout;
}

// Structures back to back, each with its size word; index records of 16 bytes with their two words.
files::Layout RecordLayout(const QByteArray& b, bool index) {
    files::Layout layout;
    qsizetype p = 0;
    while (p + 8 <= b.size()) {
        const qsizetype size = index ? 16 : Le32(b, p);
        // The same guard as for schema blocks: a size word of zero would never advance `p`, and
        // one past the end would describe a piece that is not there.
        if (size < 8 || p + size > b.size()) break;
        layout.numbers.push_back({static_cast<std::size_t>(p), 4});
        if (index) layout.numbers.push_back({static_cast<std::size_t>(p + 4), 4});
        layout.pieces.push_back({static_cast<std::size_t>(p), static_cast<std::size_t>(p + size)});
        p += size;
    }
    return layout;
}

// One schema that brings many kinds of block together: one without storage that holds name and
// title, a minimum, a float list, a constant with its own list, an open array with a fixed field
// after it, and a record numbered 300 whose three bytes do not fill a word. Damage to the one
// sample can thus reach each of these.
std::vector<files::Sample> SchemaSamples() {
    const Bytes one = Schema(
        0x45,
        {Block(kNoStorage, 0, {Record(kName, Text("Sample")), Record(kTitle, Text("Title"))}),
         Block(kU32, 0, {Record(kName, Text("count")), Record(kMinimum, U32s({5}))}),
         Block(kF32, 6, {Record(kName, Text("samples")), Record(kList, {0, 0, 0x80, 0x3F, 0, 0, 0, 0x40})}),
         Block(kNoStorage, 0, {Record(kConst, U32s({kU16})), Record(kName, Text("K")), Record(kList, {1, 0, 2, 0})}),
         Block(kU8, kOpenArray, {Record(kName, Text("tail"))}), Block(kS16, 0, {Record(kName, Text("late"))}),
         Block(kChar, 4, {Record(300, {1, 2, 3})})});
    return {{"schema", ToQt(one), SchemaLayout}};
}

TEST(DamagedFiles, BinarySchemas) {
    const auto round = files::RunRound(
        "binary schema", SchemaSamples(),
        [](const files::Sample&, const QByteArray& damaged, std::mt19937_64&) -> std::optional<std::string> {
            const Bytes bytes = FromQt(damaged);  // exactly the file's bytes, so that a read past them shows
            StructureDescription d;
            std::string error;
            if (!ReadBinarySchema(bytes, d, error)) {
                // A refusal has two duties: it says why, and it leaves the description as a
                // default one, so that a caller never goes on with half a schema.
                if (error.empty()) return "refused without a message";
                if (!(d == StructureDescription())) return "refused but kept a description";
                return std::nullopt;
            }
            for (const auto& e : d.elements) {
                if (!IsPlaced(e)) continue;
                // The last 8 bytes belong to the footer. In a structure of 64 bytes a placed field
                // may therefore end at 56 at the latest. Elements that are not placed have no
                // bytes to check.
                if (e.offset + e.byteSize > d.size - 8) return "a field lies past the footer: " + e.name;
            }
            if (d.size % 8 != 0 || d.size > kMaxStructureSize) return "a size no structure can have";
            return std::nullopt;
        });
    files::ExpectNoFailures(round);
}

struct Written {
    QByteArray data, index;
};

// Writes six structures with payloads of 0, 8, up to 40 bytes, which makes sizes of 48 to 88 and a
// data file of 408 bytes. Both streams are closed before the files are read back, and the contents
// are in memory before the temporary folder goes.
Written Recording() {
    Written w;
    CStructureFile queue;
    QTemporaryDir dir;
    const QString path = dir.filePath("r.dat");
    queue.OpenForAppend(path);
    for (std::uint8_t i = 0; i < 6; ++i)
        queue.Enqueue(Frame(0x10000 + i, Bytes(8 * i, i)));
    EXPECT_EQ(queue.FlushAppend().failure, QString());
    queue.Close(CStructureFile::Stream::kData);
    queue.Close(CStructureFile::Stream::kIndex);
    QFile data(path), index(path + ".idx");
    data.open(QIODevice::ReadOnly);
    index.open(QIODevice::ReadOnly);
    return {data.readAll(), index.readAll()};
}

// Reads a data file and its index as a reader does and checks what it would send.
std::optional<std::string> Replay(const QByteArray& data, const QByteArray& index) {
    QTemporaryDir dir;
    const QString path = dir.filePath("r.dat");
    // Each copy is closed at the end of its turn, so both files are complete on disk before the
    // reader opens them.
    for (const auto& [name, bytes] : {std::pair{path, data}, std::pair{path + ".idx", index}}) {
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return "cannot write the copy";
    }
    CStructureFile reader;
    reader.OpenForRead(CStructureFile::Stream::kData, path);
    reader.OpenForRead(CStructureFile::Stream::kIndex, reader.MakeIndexName(path));
    jov::StructureIndexRecord record;
    Bytes bytes;
    std::size_t taken = 0;
    for (int n = 0;; ++n) {
        // Ends the loop if the reader never reports an end. For the 408 bytes of the good file the
        // bound is 408 / 16 + 1 = 26, well above the six structures it holds.
        if (n > data.size() / 16 + 1) return "more structures than the file can hold";
        const int size = reader.ReadIndexed(record, bytes);
        // An end of data or an invalid structure is an accepted outcome for damaged input, since a
        // reader checks each structure and stops there. Only valid structures go on to the checks
        // below.
        if (size == 0 || !IsStructureValid(bytes)) return std::nullopt;
        if (static_cast<std::size_t>(size) != bytes.size() || size > 65536) return "a structure of the wrong size";
        // Each structure may be valid by itself and still be handed on twice; the running total
        // shows that once it passes the size of the data file.
        taken += bytes.size();
        if (taken > static_cast<std::size_t>(data.size())) return "more bytes than the file holds";
    }
}

TEST(DamagedFiles, DataFilesAndIndexes) {
    const Written good = Recording();
    ASSERT_FALSE(good.data.isEmpty());
    // Six records of 16 bytes. The checks stop the test here, because rounds over an empty or
    // short recording would prove little.
    ASSERT_EQ(good.index.size(), 6 * 16);
    const auto dataRound = files::RunRound(
        "structure data file", {{"data", good.data, [](const QByteArray& b) { return RecordLayout(b, false); }}},
        [&](const files::Sample&, const QByteArray& damaged, std::mt19937_64&) { return Replay(damaged, good.index); });
    files::ExpectNoFailures(dataRound);
    const auto indexRound = files::RunRound(
        "structure index", {{"index", good.index, [](const QByteArray& b) { return RecordLayout(b, true); }}},
        [&](const files::Sample&, const QByteArray& damaged, std::mt19937_64&) { return Replay(good.data, damaged); });
    files::ExpectNoFailures(indexRound);
}

}  // namespace
