// Damaged schema texts, opened by the parser that the structure components and the station detector use. The parser
// may refuse a text, but a refusal says why and where and leaves no structure behind; what it takes lays every field
// inside its structure, prints back to a text that parses the same, and compiles to a binary schema that reads back.
#include "tests/files/mutation.h"

#include "components/detectors/common/seismo/detector_schemas.h"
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

// Gives the first broken rule of a layout as a text, or nullopt when the layout holds. The round
// calls it for structures straight from the parser and for the one ReadSchemaFile loads, so both
// answer to the same rules.
std::optional<std::string> CheckDescription(const StructureDescription& d) {
    // The size must be a multiple of 8 and within the limit: 48 passes, 44 is reported. A size of
    // 0 passes too, so an empty structure is not an error here.
    if (d.size % 8 != 0 || d.size > kMaxStructureSize) return "a size no structure can have: " + std::to_string(d.size);
    for (const FieldDescription& e : d.elements) {
        // An open array such as `u8 tail[]` has no fixed end to compare, and an element that is
        // not placed takes no part in the bounds check.
        if (!IsPlaced(e) || e.IsOpenArray()) continue;
        // The end is exclusive, so a field may finish exactly at the structure's end: offset 40
        // with 8 bytes fits a size of 48, offset 44 with 8 bytes does not.
        if (e.offset + e.byteSize > d.size) return "the field \"" + e.name + "\" lies past the structure";
    }
    return std::nullopt;
}

// GoogleTest makes a new fixture for each test, so each test has a temporary directory of its own,
// removed with the fixture.
class SchemaRounds : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QTemporaryDir dir;
};

TEST_F(SchemaRounds, DamagedSchemaTexts) {
    // Copies the text into the sample's own bytes. No layout is named here, unlike the samples of
    // binary files.
    const auto sample = [](const char* name, std::string_view text) {
        return Sample{name, QByteArray(text.data(), static_cast<qsizetype>(text.size()))};
    };
    const std::vector<Sample> samples{sample("features", kFeatures), sample("station detector", DetectorSchemaText()),
                                      sample("click check", ClickCheckSchemaText())};
    // The undamaged texts have to parse first. Otherwise the round could pass on refusals alone
    // and never reach the checks on accepted structures.
    for (const Sample& s : samples) {
        std::vector<StructureDescription> list;
        SchemaTextParser parser;
        ASSERT_TRUE(parser.Parse(std::string_view(s.bytes.constData(), std::size_t(s.bytes.size())), list))
            << s.name << ": " << parser.Error();
    }
    const QString path = dir.filePath(QStringLiteral("case.schema"));

    // The callback answers nullopt for a case that behaved and a sentence for one that did not; a
    // refusal in good order counts as behaving.
    ExpectNoFailures(
        RunRound("schema text", samples,
                 [&](const Sample&, const QByteArray& bytes, std::mt19937_64& rng) -> std::optional<std::string> {
                     // The view borrows the case's bytes and carries their length, so a zero byte
                     // put in by the damage does not end the text early.
                     const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
                     SchemaTextParser parser;
                     std::vector<StructureDescription> list;
                     if (!parser.Parse(text, list)) {
                         if (parser.Error().empty()) return "refused without a message";
                         if (!list.empty()) return "refused but kept structures";
                         // An offset equal to the text's size is allowed, since a text cut short
                         // is only found wrong at its end.
                         if (parser.Position().tokenOffset > text.size()) return "an error past the end of the text";
                         // CompileSchemas takes the same text and has to agree with the parser:
                         // nothing for a refused text, and below, one binary schema for each
                         // structure parsed.
                         if (!CompileSchemas(text).empty()) return "compiled a text that does not parse";
                         return std::nullopt;
                     }
                     if (CompileSchemas(text).size() != list.size())
                         return "compiled another count of schemas than the text holds";
                     for (const StructureDescription& d : list) {
                         if (auto wrong = CheckDescription(d)) return wrong;
                         std::string printed;
                         SchemaTextPrinter printer;
                         // A structure the printer declines skips only the comparison of texts;
                         // its binary schema is still checked below.
                         if (printer.PrintSchema(d, printed)) {
                             std::vector<StructureDescription> again;
                             SchemaTextParser reparser;
                             if (!reparser.Parse(printed, again))
                                 return "the printed text does not parse: " + reparser.Error();
                             // Printing one structure must give exactly one back. Size and element
                             // count are compared, not names or offsets.
                             if (again.size() != 1 || again.front().size != d.size ||
                                 again.front().elements.size() != d.elements.size())
                                 return "the printed text parses to another layout";
                         }
                         const std::vector<std::uint8_t> binary = WriteBinarySchema(d);
                         // An empty result means no binary schema was written for this structure,
                         // so there is nothing to read back and the loop goes on to the next.
                         if (binary.empty()) continue;
                         StructureDescription read;
                         std::string error;
                         if (!ReadBinarySchema(binary, read, error))
                             return "its binary schema does not read back: " + error;
                         if (read.size != d.size) return "its binary schema has another size";
                     }
                     // Now and then through the file reader that the components call.
                     if (rng() % 4 == 0) {
                         // About one accepted text in four takes this way; refused texts have
                         // already returned above. The case file is opened for writing alone,
                         // which cuts it to nothing first, so no bytes of a longer earlier case
                         // stay behind.
                         QFile file(path);
                         if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                             return "the case could not be written";
                         // Closing writes out what QFile still buffers; without it the reader
                         // could meet a shorter file.
                         file.close();
                         StructureDescription d;
                         // The file was just written, so failing to read it is an error. A loaded
                         // structure must keep the layout rules, and other results pass.
                         const SchemaFileResult result = ReadSchemaFile(path, d);
                         if (result == SchemaFileResult::kNotRead) return "a written file was not read";
                         if (result == SchemaFileResult::kLoaded) return CheckDescription(d);
                     }
                     return std::nullopt;
                 }));
}

}  // namespace
}  // namespace files
