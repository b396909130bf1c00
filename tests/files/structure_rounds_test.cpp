// Damaged schema texts, opened by the parser that the structure components and the station detector use, and damaged
// structure logs. The parser may refuse a text, but a refusal says why and where and leaves no structure behind; what
// it takes lays every field inside its structure, prints back to a text that parses the same, and compiles to a binary
// schema that reads back. A log that cannot be read fails with the structures' exception and nothing else.
#include "tests/files/mutation.h"

#include "components/detectors/common/seismo/detector_schemas.h"
#include "components/detectors/common/seismo/detector_structures.h"
#include "components/detectors/common/seismo/false_event.h"
#include "components/detectors/common/seismo/structure_log.h"
#include "components/structures/common/binary_schema.h"
#include "components/structures/common/schema_file.h"
#include "components/structures/common/schema_text_parser.h"
#include "components/structures/common/schema_text_printer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace files {
namespace {

using namespace jov::configuration::schema;
using jov::detectors::seismo::ClickCheckSchemaText;
using jov::detectors::seismo::CompileSchemas;
using jov::detectors::seismo::DetectorSchemaText;

// Constants, lists, limits, a fixed array, a text and an open tail: the features that decide a layout.
constexpr std::string_view kFeatures = R"(# a test bench's record
struct Bench_Record : 0x10077 {
  title "Запись стенда"
  description "Напряжение, ток и отметки"
  const u16 MODES = 1, 2, 4
  u32 mode { description "Режим" default 1'000 control 12 type timestamp }
  f32 voltage { default 1.5 list 1.5, 2.5 minimum 0 hidden true }
  group "Limits"
  f64 samples[8] { description "Отсчёты" }
  end_group
  s16 offset { property 300 <0a0b> }
  char name[32] { description "Имя" }
  u8 tail[]
  s32 late
}
struct Second : 0x10078 {
  u32 flags[4] { control checkbox }
  f32 value
}
)";

// Returns the first layout rule that a structure breaks, or nullopt. Structures from the parser
// and from the file reader both pass through it.
std::optional<std::string> CheckDescription(const StructureDescription& d) {
    // Sizes come in steps of 8 up to the limit, so 64 is accepted and 60 is not; 0 is accepted as
    // well.
    if (d.size % 8 != 0 || d.size > kMaxStructureSize) return "a size no structure can have: " + std::to_string(d.size);
    for (const FieldDescription& e : d.elements) {
        // Open arrays have no fixed length and unplaced elements are not held to the bounds, so
        // neither has an end to check.
        if (!IsPlaced(e) || e.IsOpenArray()) continue;
        // A field may end where the structure ends: offset 56 and 8 bytes fit a size of 64, while
        // offset 60 and 8 bytes reach 68 and are reported.
        if (e.offset + e.byteSize > d.size) return "the field \"" + e.name + "\" lies past the structure";
    }
    return std::nullopt;
}

// Gives each test a temporary directory of its own; when it cannot be made, the test's body does
// not run.
class StructureRounds : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QTemporaryDir dir;
};

TEST_F(StructureRounds, DamagedSchemaTexts) {
    const auto sample = [](const char* name, std::string_view text) {
        return Sample{name, QByteArray(text.data(), static_cast<qsizetype>(text.size()))};
    };
    const std::vector<Sample> samples{sample("features", kFeatures), sample("station detector", DetectorSchemaText()),
                                      sample("click check", ClickCheckSchemaText())};
    // A sample that did not parse undamaged would turn its cases into refusals and leave the later
    // checks without work.
    for (const Sample& s : samples) {
        std::vector<StructureDescription> list;
        SchemaTextParser parser;
        ASSERT_TRUE(parser.Parse(std::string_view(s.bytes.constData(), std::size_t(s.bytes.size())), list))
            << s.name << ": " << parser.Error();
    }
    const QString path = dir.filePath(QStringLiteral("case.schema"));

    ExpectNoFailures(
        RunRound("schema text", samples,
                 [&](const Sample&, const QByteArray& bytes, std::mt19937_64& rng) -> std::optional<std::string> {
                     const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
                     SchemaTextParser parser;
                     std::vector<StructureDescription> list;
                     // On refusal the parser must leave a message, an empty list and a position
                     // within the text. The list starts empty, so what it holds afterwards came
                     // from this call.
                     if (!parser.Parse(text, list)) {
                         if (parser.Error().empty()) return "refused without a message";
                         if (!list.empty()) return "refused but kept structures";
                         // The position may equal the size, as for a text that ends too early, but
                         // may not pass it.
                         if (parser.Position().tokenOffset > text.size()) return "an error past the end of the text";
                         if (!CompileSchemas(text).empty()) return "compiled a text that does not parse";
                         return std::nullopt;
                     }
                     // The compiler reads the text by itself, so comparing the counts shows a
                     // structure that it dropped or doubled.
                     if (CompileSchemas(text).size() != list.size())
                         return "compiled another count of schemas than the text holds";
                     for (const StructureDescription& d : list) {
                         if (auto wrong = CheckDescription(d)) return wrong;
                         std::string printed;
                         SchemaTextPrinter printer;
                         // When the printer declines a structure, only the reparsing is left out.
                         if (printer.PrintSchema(d, printed)) {
                             std::vector<StructureDescription> again;
                             SchemaTextParser reparser;
                             if (!reparser.Parse(printed, again))
                                 return "the printed text does not parse: " + reparser.Error();
                             // Exactly one structure must come back, with the same size and number
                             // of elements; names and offsets are not compared.
                             if (again.size() != 1 || again.front().size != d.size ||
                                 again.front().elements.size() != d.elements.size())
                                 return "the printed text parses to another layout";
                         }
                         const std::vector<std::uint8_t> binary = WriteBinarySchema(d);
                         // No binary schema came out for this structure, so the reading back is
                         // passed over and the next one is taken.
                         if (binary.empty()) continue;
                         StructureDescription read;
                         std::string error;
                         if (!ReadBinarySchema(binary, read, error))
                             return "its binary schema does not read back: " + error;
                         if (read.size != d.size) return "its binary schema has another size";
                     }
                     // Now and then through the file reader that the components call.
                     if (rng() % 4 == 0) {
                         QFile file(path);
                         if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                             return "the case could not be written";
                         // The reader opens the path by itself, so the buffered bytes must be on
                         // the file before the call.
                         file.close();
                         StructureDescription d;
                         const SchemaFileResult result = ReadSchemaFile(path, d);
                         if (result == SchemaFileResult::kNotRead) return "a written file was not read";
                         if (result == SchemaFileResult::kLoaded) return CheckDescription(d);
                     }
                     return std::nullopt;
                 }));
}

// ---- structure logs

// The database's pages as pieces; the header's page size and counts and each page's count of cells as numbers.
Layout DatabaseLayout(const QByteArray& bytes) {
    Layout layout;
    constexpr std::size_t kPage = 4096;
    const auto size = static_cast<std::size_t>(bytes.size());
    // The fixed offsets below all lie in the first 100 bytes. A shorter file gets an empty layout,
    // so no number points outside it.
    if (size < 100) return layout;
    // Each pair is an offset and a width in bytes; the last one ends at byte 60.
    layout.numbers = {{16, 2}, {24, 4}, {28, 4}, {32, 4}, {36, 4}, {40, 4}, {52, 4}, {56, 4}};
    // The last piece is cut at the file's end: 10000 bytes give 0 to 4096, 4096 to 8192 and 8192
    // to 10000.
    for (std::size_t page = 0; page < size; page += kPage) {
        layout.pieces.push_back({page, std::min(page + kPage, size)});
        // The first page starts with the file's 100-byte header, so its own header comes after it.
        // Its cell count is at 103, that of the second page at 4096 + 3 = 4099.
        const std::size_t header = page == 0 ? 100 : page;
        // The count takes two bytes from header + 3, so five bytes must be there; a short last
        // page gives a piece but no number.
        if (header + 5 <= size) layout.numbers.push_back({header + 3, 2});
    }
    return layout;
}

// Writes a real log through the logger and returns the file's bytes, or no bytes when it cannot be
// opened, which the caller's size check then reports.
QByteArray WrittenLog(const QString& path) {
    using namespace jov::detectors::seismo;
    {
        // The logger lives in a block of its own, so it is destroyed before the file is read
        // below.
        jov::logging::Logger log(path.toStdString(), {}, 1u << 20);
        const std::vector<std::vector<std::uint8_t>> schemas = CompileSchemas(DetectorSchemaText());
        // The spans only point into `schemas`, which therefore has to outlive the call.
        // Registering comes before the first Write.
        log.Register(std::vector<std::span<const std::uint8_t>>(schemas.begin(), schemas.end()));
        // Forty turns write two structures each, 80 in all, with values that vary so the records
        // differ. For i = 39 the fault is opened with 1 + 0 = 1 and written with 39 % 14 = 11 and
        // 46425.25.
        for (std::uint32_t i = 0; i < 40; ++i) {
            // The buffer has the structure's full size from the start; it is opened first, then
            // filled, then logged, and the peak below goes the same way.
            std::vector<std::uint8_t> fault(kFaultParamSize);
            OpenFaultParam(fault, 1 + i % 3);
            WriteFault(fault, i % 14, 46386.25 + i);
            log.Write(fault);
            std::vector<std::uint8_t> peak(kPeakAccelSize);
            OpenPeakAccel(peak, 2);
            WritePeakAccel(peak, {0.1f * i, 0.2f, 0.3f, 1.0f}, 1798000000 + i, 5000 * i);
            log.Write(peak);
        }
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(StructureRounds, DamagedStructureLogs) {
    const QByteArray log = WrittenLog(dir.filePath(QStringLiteral("written.db")));
    // More than one page is needed, so that the layout offers at least two pieces. The check also
    // stops the test when the log could not be read.
    ASSERT_GT(log.size(), 4096);
    const std::vector<Sample> samples{{"station log", log, DatabaseLayout}};
    // Counts on over the whole round, as the callback holds it by reference, so no two cases share
    // a file name.
    int number = 0;

    ExpectNoFailures(RunRound(
        "structure log", samples,
        [&](const Sample&, const QByteArray& bytes, std::mt19937_64& rng) -> std::optional<std::string> {
            // A file of its own for each case, so that no journal of an earlier one is found.
            const QString path = dir.filePath(QStringLiteral("case%1.db").arg(++number));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                return "the case could not be written";
            // Closed before the logger opens the same path, so that it finds all the bytes.
            file.close();
            try {
                // Opening stands inside the try because a damaged file may be refused here
                // already, before anything is read.
                jov::logging::Logger reader(path.toStdString(), {}, 1u << 20);
                // Draws 0 or 0x10045 with about equal chance, so both ways of asking are tried on
                // damaged files.
                const auto all = reader.ReadAll(rng() % 2 ? 0 : 0x10045);
                std::size_t held = 0;
                for (const jov::logging::LoggedStructure& s : all)
                    held += s.bytes.size() + s.producer.size();
                // What is read came out of the file, so its bytes and producer names together may
                // not exceed the file's size. A damaged length that made the reader invent data
                // shows up here.
                if (held > static_cast<std::size_t>(bytes.size()))
                    return "read " + std::to_string(held) + " bytes from a file of " + std::to_string(bytes.size());
                // Asks for a number from 0x10040 to 0x1013F, many of which the log does not hold.
                // The result is dropped; the call has only to return or throw jov::Exception.
                reader.Schema(static_cast<std::uint32_t>(rng() % 0x100) + 0x10040);
            } catch (const jov::Exception&) {
            } catch (...) {
                // Something other than jov::Exception, such as a standard library error, would
                // slip past callers that catch only the structures' own, so it is reported.
                return std::string("failed with another exception");
            }
            return std::nullopt;
        }));
}

}  // namespace
}  // namespace files
