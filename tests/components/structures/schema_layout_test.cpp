// Layout of structure descriptions and the binary schema reader, on schemas built byte by byte.
#include "components/structures/common/binary_schema.h"
#include "components/structures/common/schema_description.h"
#include "tests/components/structures/structure_bytes.h"

#include <gtest/gtest.h>

namespace {

using namespace jov::configuration::schema;
using namespace structures_test;

// One field of a test structure: a type code and the base-2 logarithm of its element count. The
// default 0 means a single element, 6 means 64 of them, and kOpenArray takes the place of a count
// for an array without a fixed length.
struct Field {
    std::uint8_t type;
    std::uint8_t log2Count = 0;
};

// Adds the fields one at a time and asks for the layout after each, so a field that cannot be laid
// out fails at its own step. With no fields ComputeLayout is never called, and the result is a
// default description, whose size is already 48.
StructureDescription Describe(std::initializer_list<Field> fields) {
    StructureDescription d;
    for (const auto& f : fields) {
        FieldDescription e;
        e.type = f.type;
        e.SetLog2Count(f.log2Count);
        d.elements.push_back(e);
        EXPECT_TRUE(ComputeLayout(d));
    }
    return d;
}

std::vector<std::uint32_t> Offsets(const StructureDescription& d) {
    std::vector<std::uint32_t> offsets;
    for (const auto& e : d.elements)
        offsets.push_back(e.offset);
    return offsets;
}

TEST(Layout, FixedFieldsLieInOrderWithNaturalAlignment) {
    // Must stay an aggregate: the arrays behind the brace lists then live as long as the cases do.
    // A constructor taking the list would leave fields pointing at arrays that are gone before the
    // loop runs.
    struct Case {
        std::initializer_list<Field> fields;
        std::vector<std::uint32_t> offsets;
        std::uint32_t size;
    };
    // Fields start at offset 40, and the size is the end of the last field rounded up to 8, plus
    // 8. For a u32 and 64 chars: 44 + 64 = 108, rounded to 112, gives 120. A kNoStorage element
    // takes no room and keeps offset 0.
    const Case cases[] = {
        {{}, {}, 48},
        {{{kU8}, {kU32}}, {40, 44}, 56},
        {{{kU16}, {kF64}}, {40, 48}, 64},
        {{{kU32}, {kChar, 6}}, {40, 44}, 120},
        {{{kF32}}, {40}, 56},
        {{{kF32}, {kU32}, {kF32}, {kF32}, {kChar, 6}}, {40, 44, 48, 52, 56}, 128},
        {{{kU8}, {kNoStorage}, {kS64}}, {40, 0, 48}, 64},
    };
    for (const auto& c : cases) {
        const auto d = Describe(c.fields);
        EXPECT_EQ(Offsets(d), c.offsets);
        EXPECT_EQ(d.size, c.size);
        EXPECT_EQ(d.tailFieldCount, 0u);
    }
}

TEST(Layout, OpenArraysFormOneTailRecord) {
    // The u8 opens the tail at 44 and the f32 is aligned up to 48, so one record runs from 44 to
    // 52, 8 bytes. The size leaves the tail out: the fixed part ends at 44, which rounds to 48 and
    // gives 56.
    const auto d = Describe({{kU32}, {kU8, kOpenArray}, {kF32, kOpenArray}});
    EXPECT_EQ(Offsets(d), (std::vector<std::uint32_t>{40, 44, 48}));
    EXPECT_EQ(d.tailAlignment, 4u);
    EXPECT_EQ(d.tailRecordSize, 8u);
    EXPECT_EQ(d.tailFieldCount, 2u);
    EXPECT_EQ(d.fieldCount, 3u);
    EXPECT_EQ(d.size, 56u);
}

TEST(Layout, AFixedFieldAfterAnOpenArrayHasNoPlace) {
    const auto d = Describe({{kU32}, {kF64, kOpenArray}, {kU32}});
    EXPECT_TRUE(IsPlaced(d.elements[0]));
    EXPECT_TRUE(IsPlaced(d.elements[1]));
    EXPECT_FALSE(IsPlaced(d.elements[2])) << "it would lie on the header's size word";
    EXPECT_EQ(d.size, 56u);
}

TEST(Layout, AStructureThatWouldWrapOrCannotBeAllocatedIsRefused) {
    // The byte counts are 8 << 31, beyond 32 bits; 2^26; twice 2^25, which only the sum brings to
    // 2^26; and 4 << 30, which is 2^32 and would wrap to 0, letting the open array after it look
    // well placed.
    for (const auto fields : {std::initializer_list<Field>{{kF64, 31}},
                              {{kU8, 26}},
                              {{kChar, 25}, {kChar, 25}},
                              {{kU32, 30}, {kU8, kOpenArray}}}) {
        StructureDescription d;
        bool ok = true;
        for (const auto& f : fields) {
            FieldDescription e;
            e.type = f.type;
            e.SetLog2Count(f.log2Count);
            d.elements.push_back(e);
            // Once a step has failed, the && keeps ComputeLayout from being called again on the
            // refused description.
            ok = ok && ComputeLayout(d);
        }
        EXPECT_FALSE(ok);
    }
    EXPECT_TRUE(Describe({{kU8, 20}}).size > (1u << 20));
}

TEST(Layout, DisplayNamesAndPlacement) {
    FieldDescription e;
    e.type = kU32;
    e.name = "speed_2";
    e.index = 3;
    EXPECT_EQ(FieldDisplayName(e), "speed_2");
    // A name that starts with a digit or holds letters outside ASCII is replaced by one built from
    // the field's index, here 3. An element without storage gets no display name at all.
    e.name = "2speed";
    EXPECT_EQ(FieldDisplayName(e), "_field3");
    e.name = "скорость";
    EXPECT_EQ(FieldDisplayName(e), "_field3");
    e.type = kNoStorage;
    EXPECT_EQ(FieldDisplayName(e), "");

    // The same property can belong to the structure or to an element, depending on the block so
    // far. A name in a bare kNoStorage block is the structure's, but once the block holds kConst
    // the name is the constant's.
    FieldDescription none, mark, constant, data;
    mark.type = constant.type = kNoStorage;
    constant.properties[kConst] = Property{kConst, {}};
    data.type = kF32;
    EXPECT_TRUE(IsStructureLevel(none, kMinimum));
    EXPECT_TRUE(IsStructureLevel(mark, kTitle));
    EXPECT_FALSE(IsStructureLevel(mark, kGroup));
    EXPECT_TRUE(IsStructureLevel(mark, kName));
    EXPECT_FALSE(IsStructureLevel(constant, kName));
    EXPECT_FALSE(IsStructureLevel(data, kTitle));
}

// The schema of structure 0x1A: a block with the structure's name, then two u32 fields with name and description, the
// first also with a minimum; 160 bytes in all.
Bytes ExampleSchema() {
    Bytes payload;
    for (const auto& block :
         {Block(kNoStorage, 0, {Record(kName, Text("Sample")), Record(kTitle, Text("Sample title"))}),
          Block(kU32, 0,
                {Record(kName, Text("count")), Record(kDescription, Text("How many")), Record(kMinimum, U32s({5}))}),
          Block(kU32, 0, {Record(kName, Text("flags")), Record(kDescription, Text("What is set"))})})
        payload.insert(payload.end(), block.begin(), block.end());
    // Pads the payload with zeros up to offset 152, leaving 8 bytes to the end of the 160. Texts
    // that took the payload past 112 bytes would be cut here instead of padded.
    payload.resize(152 - 40, 0);
    return Frame(0x8000001A, payload);
}

TEST(BinarySchema, TheExampleGivesTwoFieldsAndTheStructureProperties) {
    const Bytes schema = ExampleSchema();
    ASSERT_EQ(schema.size(), 160u);
    StructureDescription d;
    std::string error;
    ASSERT_TRUE(ReadBinarySchema(schema, d, error)) << error;
    EXPECT_EQ(d.name, "Sample");
    EXPECT_EQ(d.header.type, 0x8000001Au);
    // header.size counts the bytes of the schema itself, while d.size below is that of the
    // structure it describes: two u32 fields end at 48, plus 8.
    EXPECT_EQ(d.header.size, 160u);
    EXPECT_EQ(d.properties.at(kTitle).value.ElementText(0), "Sample title");
    EXPECT_EQ(d.properties.at(kName).value.ElementText(0), "Sample");
    ASSERT_EQ(d.elements.size(), 2u);
    EXPECT_EQ(d.elements[0].name, "count");
    EXPECT_EQ(d.elements[0].offset, 40u);
    EXPECT_EQ(d.elements[1].offset, 44u);
    EXPECT_EQ(d.elements[0].properties.at(kMinimum).value.ElementText(0), "5");
    EXPECT_EQ(d.elements[1].properties.at(kDescription).value.ElementText(0), "What is set");
    EXPECT_EQ(d.size, 56u);
}

TEST(BinarySchema, ConstantsGroupsAndRawProperties) {
    // The list stands before the kConst record that gives its type, so its values must come out as
    // u32 whatever the order of records. Type 12 is no data type, so that block yields no element
    // and its name goes to the structure.
    const Bytes schema = Schema(
        0x45, {Block(kNoStorage, 0,
                     {Record(kList, U32s({1, 2, 4})), Record(kName, Text("MODES")), Record(kConst, U32s({kU32}))}),
               Block(kNoStorage, 0, {Record(kGroup, Text("Limits"))}),
               Block(kNoStorage, 0, {Record(kConst, U32s({12})), Record(kName, Text("Named"))}),
               Block(kF64, 3, {Record(kName, Text("upper")), Record(300, {0x0A, 0x0B})})});
    StructureDescription d;
    std::string error;
    ASSERT_TRUE(ReadBinarySchema(schema, d, error)) << error;
    ASSERT_EQ(d.elements.size(), 3u) << "a constant of no data type is dropped";
    const auto& modes = d.elements[0];
    EXPECT_EQ(modes.type, kNoStorage);
    EXPECT_EQ(modes.properties.at(kName).value.ElementText(0), "MODES");
    EXPECT_EQ(*modes.properties.at(kList).value.As<std::uint32_t>(), (std::vector<std::uint32_t>{1, 2, 4}));
    EXPECT_EQ(d.elements[1].properties.at(kGroup).value.ElementText(0), "Limits");
    EXPECT_EQ(d.elements[2].byteSize, 64u);
    EXPECT_EQ(*d.elements[2].properties.at(300).value.As<std::uint8_t>(), (std::vector<std::uint8_t>{0x0A, 0x0B}));
    EXPECT_EQ(d.name, "Named") << "without its constant type the block names the structure";
}

TEST(BinarySchema, AHeaderAndFooterAloneReadAsAnEmptyDescription) {
    StructureDescription d;
    std::string error;
    ASSERT_TRUE(ReadBinarySchema(Schema(7, {}), d, error)) << error;
    EXPECT_TRUE(d.elements.empty());
    EXPECT_EQ(d.size, 48u);
}

TEST(BinarySchema, EachDamageHasItsMessageAndLeavesANewDescription) {
    const Bytes good = ExampleSchema();
    // Changes a copy and leaves the checksum as it was. The alignment case therefore also shows
    // that the size word is checked before the checksum.
    const auto damaged = [&](auto change) {
        Bytes b = good;
        change(b);
        return b;
    };
    // Writes the checksum of all bytes before the last four, so that a bad block or property is
    // reached and reported instead of a checksum mismatch.
    const auto reframed = [](Bytes b) {
        Put32(b, b.size() - 4, BitwiseCrc32(b.data(), b.size() - 4));
        return b;
    };
    struct Case {
        Bytes bytes;
        const char* message;
    };
    const Case cases[] = {
        {Bytes(good.begin(), good.begin() + 47), "size too small for header and footer"},
        {Bytes(good.begin(), good.begin() + 152), "structure size is too small"},
        {damaged([](Bytes& b) { Put32(b, 0, 156); }), "structure size has invalid alignment"},
        {Frame(0x1A, {}), "structure is not schema"},
        {damaged([](Bytes& b) { b[60] ^= 1; }), "checksum mismatch"},
        {reframed(Schema(1, {Bytes{3, 0, 0, 0}})), "invalid block size"},
        {reframed(Schema(1, {Bytes{0xF0, 0, 6, 0}})), "size too small for block"},
        {reframed(Schema(1, {Block(kU32, 0, {Bytes{9, 0, 1, 0}})})), "invalid property size"},
        {reframed(Schema(1, {Block(kU32, 0, {Bytes{2, 0, 1, 0}})})), "invalid property size"},
        {Schema(1, {Block(12, 0, {})}), "invalid field type"},
        {Schema(1, {Block(kU8, 26, {})}), "structure size is too large"},
    };
    for (const auto& c : cases) {
        StructureDescription d;
        d.name = "left over";
        std::string error;
        EXPECT_FALSE(ReadBinarySchema(c.bytes, d, error)) << c.message;
        EXPECT_EQ(error, c.message);
        // A failed read must also wipe what the caller had in the description, here the name set
        // before the call.
        EXPECT_EQ(d, StructureDescription());
    }
}

}  // namespace
