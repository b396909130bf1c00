// The station detector's schema text: it parses, every field lies where the structures are written, and its compiled
// schemas read back as the text describes them.
#include "components/detectors/common/seismo/detector_schemas.h"
#include "components/detectors/common/seismo/detector_structures.h"

#include "components/structures/common/binary_schema.h"
#include "components/structures/common/schema_text_parser.h"
#include "components/structures/common/structure_tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace jov::detectors::seismo {
namespace {

namespace schema = jov::configuration::schema;

// The offsets are compared as whole lists, so a field added, dropped or moved in the text fails
// here, and so does a changed offset constant on the writing side.
TEST(DetectorSchemas, LayoutsMatchTheWrittenStructures) {
    schema::SchemaTextParser parser;
    std::vector<schema::StructureDescription> list;
    ASSERT_TRUE(parser.Parse(DetectorSchemaText(), list)) << parser.Error() << " line " << parser.Position().line;
    // The loop below pairs structures and rows by index, so another count must stop the test here:
    // a ninth structure would read past the table, and a seventh as the last would leave a row
    // unchecked.
    ASSERT_EQ(list.size(), 8u);
    struct Expected {
        std::uint32_t type, size;
        std::vector<std::uint32_t> offsets;
    };
    // The rows stand in the order of the text. The size is given apart because it does not follow
    // from the offsets: in 0x10049 the last field starts at 72, yet the structure takes 88 bytes.
    const Expected expected[] = {
        {0x10045, 128, {40, 44, 48, 52, 56}},
        {0x10049, 88, {40, 44, 48, 52, 56, 60, 64, 68, 72}},
        {0x1004A, 104, {40, 44, 48, 52, 56, 60, 64, 68, 72, 76, 80, 84, 88}},
        {0x1004B, 80, {40, 44, 48, 52, 56, 60, 64}},
        {0x1004C, kDetectorDiagnosticSize, {detector_diagnostic::kNumZero}},
        {0x10019,
         kEventParamSize,
         {event_param::kSensorId, event_param::kTypeEvent, event_param::kPeakAccel, event_param::kPeakVelocity,
          event_param::kPeakMotion, event_param::kMainPeriod, event_param::kDTps}},
        {0x1001A, kFaultParamSize, {fault_param::kSensorId, fault_param::kTypeFault}},
        {0x1003B,
         kPeakAccelSize,
         {peak_accel::kSensorId, peak_accel::kQuality, peak_accel::kPeakAccel, peak_accel::kIntensity}},
    };
    for (std::size_t s = 0; s < list.size(); ++s) {
        const auto& d = list[s];
        EXPECT_EQ(d.DataType(), expected[s].type) << d.name;
        EXPECT_EQ(d.size, expected[s].size) << d.name;
        std::vector<std::uint32_t> offsets;
        for (const auto& e : d.elements)
            offsets.push_back(e.offset);
        EXPECT_EQ(offsets, expected[s].offsets) << d.name;
    }
    EXPECT_EQ(list[0].name, "Ssm_res_Algr_Custom");
    // Here at() throws when the field has no string list, which fails the test as a wrong count
    // would.
    EXPECT_EQ(list[1].elements[4].properties.at(schema::kStringList).value.Count(), 23u);
}

TEST(DetectorSchemas, TheClickChecksStructuresLieWhereTheCheckWritesThem) {
    schema::SchemaTextParser parser;
    std::vector<schema::StructureDescription> list;
    ASSERT_TRUE(parser.Parse(ClickCheckSchemaText(), list)) << parser.Error();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].DataType(), 0x10051u);
    EXPECT_EQ(list[0].size, 56u);
    ASSERT_EQ(list[0].elements.size(), 1u);
    EXPECT_EQ(list[0].elements[0].offset, 40u);
    EXPECT_EQ(list[1].DataType(), 0x10052u);
    EXPECT_EQ(list[1].size, 112u);
    ASSERT_EQ(list[1].elements.size(), 15u);
    // The fields follow each other in steps of four bytes from 40: valueUpY, at index 7, lies at
    // 40 + 28 = 68, and the last one at 40 + 56 = 96, within the 112 bytes.
    for (std::size_t i = 0; i < 15; ++i)
        EXPECT_EQ(list[1].elements[i].offset, 40 + 4 * i) << list[1].elements[i].name;
    EXPECT_EQ(list[1].elements[7].name, "valueUpY");
    EXPECT_EQ(list[1].elements[7].properties.at(schema::kDescription).value.ElementText(0), "The value of valueUp X");
    EXPECT_EQ(CompileSchemas(ClickCheckSchemaText()).size(), 2u);
}

// Each compiled schema is a valid structure with the schema flag, no identity and no time, and the reader finds in
// it every name, property and offset of the text.
TEST(DetectorSchemas, CompiledSchemasReadBackAsTheText) {
    schema::SchemaTextParser parser;
    std::vector<schema::StructureDescription> list;
    ASSERT_TRUE(parser.Parse(DetectorSchemaText(), list));
    const auto compiled = CompileSchemas(DetectorSchemaText());
    // The compiled schemas are matched to the descriptions by index, so the counts must agree
    // before the loop.
    ASSERT_EQ(compiled.size(), list.size());
    for (std::size_t s = 0; s < list.size(); ++s) {
        const auto& bytes = compiled[s];
        ASSERT_TRUE(schema::IsStructureValid(bytes)) << list[s].name;
        EXPECT_EQ(ReadU32(bytes, kTypeOffset), kSchemaFlag | list[s].DataType());
        // No identity is 0xFF in each byte of the source, while no time is zeros from the time
        // stamp to the header's end, so a header merely zeroed would fail.
        EXPECT_TRUE(std::all_of(bytes.begin() + kSourceOffset, bytes.begin() + kSourceOffset + kSourceSize,
                                [](std::uint8_t b) { return b == 0xFF; }));
        EXPECT_TRUE(std::all_of(bytes.begin() + kTimeStampOffset, bytes.begin() + kHeaderSize,
                                [](std::uint8_t b) { return b == 0; }));
        schema::StructureDescription read;
        std::string error;
        ASSERT_TRUE(schema::ReadBinarySchema(bytes, read, error)) << list[s].name << ": " << error;
        // The header is taken over from the parsed text, so that the comparison judges only the
        // rest of the description.
        read.header = list[s].header;
        EXPECT_EQ(read, list[s]) << list[s].name;
    }
    // A property too long for its 16-bit record cannot be compiled.
    schema::StructureDescription big = list[0];
    // A 16-bit length ends at 65535. Cut to 16 bits, 70000 would become 4464 and the reader would
    // lose its place, so the writer has to return nothing instead.
    big.elements[0].properties[schema::kDescription].value.AssignText(std::string(70000, 'a'));
    EXPECT_TRUE(schema::WriteBinarySchema(big).empty());
}

}  // namespace
}  // namespace jov::detectors::seismo
