// The schema text language: tokens, the parser's structures and messages, and the printer that writes them back.
#include "components/structures/common/binary_schema.h"
#include "components/structures/common/schema_text_parser.h"
#include "components/structures/common/schema_text_printer.h"
#include "tests/components/structures/structure_bytes.h"

#include <gtest/gtest.h>

namespace {

using namespace jov::configuration::schema;

// Returns the tokens up to and including the end token. When the tokenizer fails, the list holds
// just the tokens before the failure, without an end token, and error receives the message; on
// success error is left untouched.
std::vector<Token> Tokens(std::string_view text, std::string* error = nullptr) {
    SchemaTextParser parser;
    parser.Start(text);
    std::vector<Token> tokens;
    while (parser.NextToken()) {
        tokens.push_back(parser.Current());
        if (parser.Current().code == kEndToken) return tokens;
    }
    if (error != nullptr) *error = parser.Error();
    return tokens;
}

TEST(Tokenizer, TokensAndTheirTexts) {
    // A leading plus is dropped from the token's text while a minus is kept. Keywords are resolved
    // here already: end_group carries the same id as group, and float the id of f32.
    const auto tokens = Tokens("struct +12 -12 0x1F 1.5e3 2e5 1'000 end_group float é_x");
    ASSERT_EQ(tokens.size(), 9u);  // the last word fails on its first letter
    EXPECT_EQ(tokens[0].code, kStructToken);
    EXPECT_EQ(tokens[1].code, kIntegerToken);
    EXPECT_EQ(tokens[1].text, "12");
    EXPECT_EQ(tokens[2].text, "-12");
    EXPECT_EQ(tokens[3].code, kIntegerToken);
    EXPECT_EQ(tokens[4].code, kFloatToken);
    EXPECT_EQ(tokens[5].code, kFloatToken);
    EXPECT_EQ(tokens[6].text, "1'000");
    EXPECT_EQ(tokens[7].code, kPropertyNameToken);
    EXPECT_EQ(tokens[7].id, kGroup);
    EXPECT_EQ(tokens[8].code, kTypeNameToken);
    EXPECT_EQ(tokens[8].id, kF32);
    EXPECT_EQ(Tokens("")[0].code, kEndToken);
    EXPECT_EQ(Tokens("const")[0].code, kConstToken) << "const is never a property name";
}

TEST(Tokenizer, CommentsAndStrings) {
    // Only the colon and the end token remain. The run of stars before the slash must still close
    // the block comment, and a block comment left open swallows the rest of the text without an
    // error.
    auto t = Tokens("# to the end\n// also\n/* block **/ : /* open to the end");
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].code, U':');
    t = Tokens(R"("a\"b\\c\n\r\tд")");
    EXPECT_EQ(t[0].code, kStringToken);
    EXPECT_EQ(t[0].text, "a\"b\\c\n\r\tд");
    EXPECT_EQ(Tokens("<0a0B>")[0].text, "0a0B");
}

TEST(Tokenizer, MessagesCarryTheTokenReadSoFar) {
    // The quoted part is what the token had gathered when reading stopped: "<0g>" stops after the
    // 0. With nothing gathered the quotes are left out, as for "+", whose sign is not kept, and
    // for "<>". The last case is a lone first byte of a two-byte UTF-8 letter.
    const std::pair<const char*, const char*> cases[] = {
        {R"("ab\q")", "invalid escape sequence"},
        {R"("unclosed)", "expected double quotes \"unclosed\""},
        {"1e", "invalid number \"1e\""},
        {"-.5", "invalid number \"-.5\""},
        {"0x", "invalid number \"0x\""},
        {"+", "invalid number"},
        {"<abc>", "invalid binary string \"abc\""},
        {"<>", "invalid binary string"},
        {"<0g>", "invalid binary string \"0\""},
        {"<0a", "expected '>' \"0a\""},
        {"/x", "unknown token \"/\""},
        {"@", "unknown token \"@\""},
        {"ж", "invalid character \"ж\""},
        {"\xD0", "unknown character"},
    };
    for (const auto& [text, message] : cases) {
        std::string error;
        Tokens(text, &error);
        EXPECT_EQ(error, message) << text;
    }
}

TEST(Tokenizer, TheErrorPositionIsTheTokens) {
    SchemaTextParser parser;
    std::vector<StructureDescription> list;
    // Positions count from zero. The first two lines take 15 and 8 characters with their line
    // ends, so the third starts at 23, and the second "a", at column 6, lies at 29.
    ASSERT_FALSE(parser.Parse("struct A : 1 {\n  u32 a\n  u32 a }", list));
    EXPECT_EQ(parser.Error(), "duplicate field \"a\"");
    EXPECT_EQ(parser.Position().line, 2u);
    EXPECT_EQ(parser.Position().column, 6u);
    EXPECT_EQ(parser.Position().lineOffset, 23u);
    EXPECT_EQ(parser.Position().tokenOffset, 29u);
}

// Shared by the parsing, printing and round-trip tests. The printing test repeats these texts
// letter by letter, so a word changed here has to be changed there too.
const char* const kResult = R"(# comment to the end of the line
struct Ssm_res_Algr_Custom : 0x10045 {
  title "Result"
  description "ULMAR. The structure of the result algorithm"
  f32 value { description "The current value of the algorithm" }
  u32 result { description "Code: 0 - seismic event, != 1 - false event" }
  f32 valueMin { description "The minimum value of the algorithm" }
  f32 valueThreshold { description "The threshold value of the algorithm" }
  char name[64] { description "The mame of algorithm" }
}
)";

// Uses EXPECT because the ASSERT macros can only return from void functions. That is why an empty
// list is handled by returning a default description: front() on it would be undefined.
StructureDescription ParseOne(std::string_view text) {
    SchemaTextParser parser;
    std::vector<StructureDescription> list;
    EXPECT_TRUE(parser.Parse(text, list)) << parser.Error() << "\n" << text;
    EXPECT_EQ(list.size(), 1u);
    return list.empty() ? StructureDescription() : list.front();
}

TEST(SchemaText, TheResultStructureParses) {
    const auto d = ParseOne(kResult);
    EXPECT_EQ(d.name, "Ssm_res_Algr_Custom");
    // The id from the text is stored with the top bit set: 0x10045 becomes 0x80010045. No binary
    // schema stands behind a parsed text, so header.size is 48 whatever the fields, and the source
    // bytes are all 0xFF.
    EXPECT_EQ(d.header.type, 0x80010045u);
    EXPECT_EQ(d.header.size, 48u);
    EXPECT_EQ(d.properties.at(kTitle).value.ElementText(0), "Result");
    ASSERT_EQ(d.elements.size(), 5u);
    EXPECT_EQ(d.elements[4].name, "name");
    EXPECT_EQ(d.elements[4].offset, 56u);
    EXPECT_EQ(d.elements[1].properties.at(kDescription).value.ElementText(0),
              "Code: 0 - seismic event, != 1 - false event");
    // Four fields of 4 bytes fill 40 to 56, the 64 chars end at 120, and 8 more give 128.
    EXPECT_EQ(d.size, 128u);
    for (auto b : d.header.source)
        EXPECT_EQ(b, 0xFF);
}

TEST(SchemaText, FeaturesBuildTheirElementsAndProperties) {
    const auto d = ParseOne(R"(struct B : 7 {
      u32 flags[4] { control checkbox }
      u32 code { control 12 type timestamp }
      f64 upper { default 1.5 list 1.5, 2.5 minimum 0 hidden true }
      u32 big { default 1'000 }
      f32 tail[]
      group "Limits"
      end_group
      const u32 MODES = 1, 2, 4
      s8 t[1] { property 300 <0a0b> }
    })");
    ASSERT_EQ(d.elements.size(), 9u);
    // Array sizes are kept as logarithms: [4] gives 2 and [1] gives 0, the same as a field without
    // brackets.
    EXPECT_EQ(d.elements[0].log2Count, 2);
    // A keyword and a number end up in the same integer property: checkbox is stored as 2, and 12,
    // given as a number, is kept as it is.
    EXPECT_EQ(d.elements[0].properties.at(kControl).value.FirstAsInteger(), 2);
    EXPECT_EQ(d.elements[1].properties.at(kControl).value.FirstAsInteger(), 12);
    EXPECT_EQ(d.elements[1].properties.at(kUserType).value.FirstAsInteger(), 2);
    EXPECT_EQ(*d.elements[2].properties.at(kList).value.As<double>(), (std::vector<double>{1.5, 2.5}));
    EXPECT_EQ(d.elements[2].properties.at(kHidden).value.FirstAsInteger(), 1);
    EXPECT_EQ(d.elements[3].properties.at(kDefault).value.FirstAsInteger(), 1000) << "apostrophes separate digits";
    EXPECT_TRUE(d.elements[4].IsOpenArray());
    EXPECT_EQ(d.elements[5].properties.at(kGroup).value.ElementText(0), "Limits");
    // end_group makes an element of its own with the same kGroup property as group, told apart by
    // having no value.
    EXPECT_EQ(d.elements[6].properties.at(kGroup).value.Count(), 0u);
    // A constant becomes one element with three properties: its type under kConst, its name under
    // kName and its values, typed accordingly, under kList.
    EXPECT_EQ(d.elements[7].properties.at(kConst).value.FirstAsInteger(), kU32);
    EXPECT_EQ(d.elements[7].properties.at(kName).value.ElementText(0), "MODES");
    EXPECT_EQ(*d.elements[7].properties.at(kList).value.As<std::uint32_t>(), (std::vector<std::uint32_t>{1, 2, 4}));
    EXPECT_EQ(d.elements[8].log2Count, 0);
    EXPECT_EQ(*d.elements[8].properties.at(300).value.As<std::uint8_t>(), (std::vector<std::uint8_t>{10, 11}));
    EXPECT_FALSE(IsPlaced(d.elements[8])) << "a fixed field after an open array";
}

TEST(SchemaText, EmptyTextsAndStructures) {
    SchemaTextParser parser;
    // Starts with three entries to show that Parse empties the caller's list even when the text
    // holds no structure.
    std::vector<StructureDescription> list(3);
    EXPECT_TRUE(parser.Parse("", list));
    EXPECT_TRUE(list.empty());
    const auto d = ParseOne("struct A : 1 {}");
    EXPECT_EQ(d.header.type, 0x80000001u);
    EXPECT_TRUE(d.elements.empty());
    EXPECT_EQ(d.size, 48u);
}

TEST(SchemaText, AClosingBraceAfterAConstantEndsTheStructureOrWaitsForASecondOne) {
    // The first text closes the structure with one brace after the constant, the second with two.
    // Both must give two structures, the first holding just the constant, so the extra brace may
    // neither end the parse nor be lost on the next struct.
    for (const char* text :
         {"struct A : 1 { const u32 M = 1 } struct B : 2 {}", "struct A : 1 { const u32 M = 1 } } struct B : 2 {}"}) {
        SchemaTextParser parser;
        std::vector<StructureDescription> list;
        ASSERT_TRUE(parser.Parse(text, list)) << parser.Error() << ": " << text;
        ASSERT_EQ(list.size(), 2u) << text;
        EXPECT_EQ(list[0].elements.size(), 1u);
    }
    EXPECT_EQ(ParseOne("struct A : 1 { const u32 M = 1 }").elements.size(), 1u);
}

TEST(SchemaText, EveryFaultHasItsMessage) {
    // An empty message marks a text that must parse: a property keyword such as title is a valid
    // field name after a type. Ids end at 0x7FFFFFFF, since the bit above marks a schema. A
    // constant's bad value is reported for property list, because that is where its values are
    // stored.
    const std::pair<const char*, const char*> cases[] = {
        {"u32 a", "expected struct"},
        {"struct A : -1 {}", "invalid struct id \"-1\""},
        {"struct A : 0x80000000 {}", "invalid struct id \"0x80000000\""},
        {"struct A : 1 { u32 a[3] }", "field elements count is not a power of 2 \"3\""},
        {"struct A : 1 { u32 a[0x100000000] }", "invalid field array size \"0x100000000\""},
        {"struct A : 1 { u32 a u32 a }", "duplicate field \"a\""},
        {"struct A : 1 { u32 _ok u32 title }", ""},
        {"struct A : 1 { u32 a minimum 1 }", "property minimum cannot be placed inside struct"},
        {"struct A : 1 { u32 a { const 1 } }", "unexpected token \"const\""},
        {"struct A : 1 { u32 a { group \"g\" } }", "property group cannot be placed inside field"},
        {"struct A : 1 { u32 a { minimum 1 minimum 2 } }", "duplicate property \"minimum\""},
        {"struct A : 1 { u32 a { minimum 1, 2 } }", "property minimum got too many values"},
        {"struct A : 1 { title \"a\" title \"b\" }", "duplicate global property \"title\""},
        {"struct A : 1 { u8 a { default 300 } }", "property default got invalid value \"300\""},
        {"struct A : 1 { u32 a { control Checkbox } }", "property control got invalid value \"Checkbox\""},
        {"struct A : 1 { u32 a { hidden yes } }", "property hidden got invalid value \"yes\""},
        {"struct A : 1 { u32 a { description 5 } }", "property description got invalid value \"5\""},
        {"struct A : 1 { u32 a { name b } }", "property name cannot be defined explicitly"},
        {"struct A : 1 { u32 a { string_list , } }", "expected property value"},
        {"struct A : 1 { u32 a { string_list } }", "property string_list requires at least one value"},
        {"struct A : 1 { u32 a { minimum } }", "property minimum requires single value"},
        {"struct A : 1 { u32 a { list 1, } }", "expected next property value"},
        {"struct A : 1 { const char C = 1 }", "invalid const type \"char\""},
        {"struct A : 1 { const 5 }", "expected const type"},
        {"struct A : 1 { const u32 = }", "expected const name"},
        {"struct A : 1 { const u32 C = x }", "expected const value"},
        {"struct A : 1 { const u32 C = 1, }", "expected next const value"},
        {"struct A : 1 { const u8 C = 300 }", "property list got invalid value \"300\""},
        {"struct A : 1 { speed }", "unknown option \"speed\""},
        {"struct A : 5", "unexpected token"},  // a one-digit number that ends the text is still a number
        {"struct A : 1 {", "expected field type or property name"},
        {"struct A : 1 { u32 a", "unexpected token"},
        {"struct A : 1 { u32 a { property 70000 <00> } }", "invalid property id \"70000\""},
        {"struct A : 1 { u32 a { property 300 00 } }", "unexpected token \"00\""},
        {"struct A { }", "unexpected token \"{\""},
        {"struct A : 1 { u32 \"x\" }", "unexpected token \"x\""},
        {"struct A : 1 { f64 a[0x40000000] }", "structure size is too large"},
        {"struct A : 1 { u32 a { check \"\\q\" } }", "invalid escape sequence"},
    };
    for (const auto& [text, message] : cases) {
        SchemaTextParser parser;
        // The list starts with one entry, so the check for an empty list below shows that a failed
        // parse clears it.
        std::vector<StructureDescription> list(1);
        EXPECT_EQ(parser.Parse(text, list), *message == 0) << text;
        EXPECT_EQ(parser.Error(), message) << text;
        if (*message != 0) {
            EXPECT_TRUE(list.empty()) << text;
        }
    }
}

TEST(SchemaPrinter, TheResultStructurePrintsAsTheLanguageWritesIt) {
    std::string text;
    ASSERT_TRUE(SchemaTextPrinter().PrintSchema(ParseOne(kResult), text));
    // The id is printed without the schema bit, and a blank line parts the structure's own
    // properties from its fields. The comment at the head of the source text is not part of the
    // description and so does not come back.
    EXPECT_EQ(text,
              "struct Ssm_res_Algr_Custom: 0x10045 {\n"
              "\ttitle \"Result\"\n"
              "\tdescription \"ULMAR. The structure of the result algorithm\"\n"
              "\n"
              "\tf32 value {\n\t\tdescription \"The current value of the algorithm\"\n\t}\n"
              "\tu32 result {\n\t\tdescription \"Code: 0 - seismic event, != 1 - false event\"\n\t}\n"
              "\tf32 valueMin {\n\t\tdescription \"The minimum value of the algorithm\"\n\t}\n"
              "\tf32 valueThreshold {\n\t\tdescription \"The threshold value of the algorithm\"\n\t}\n"
              "\tchar name[64] {\n\t\tdescription \"The mame of algorithm\"\n\t}\n"
              "}\n\n");
}

TEST(SchemaPrinter, LinesOfTheOtherElements) {
    std::string text;
    SchemaTextPrinter().PrintSchema(ParseOne(R"(struct B : 7 {
      u32 plain
      f32 tail[]
      group
      const u32 MODES = 1, 2, 4
      u8 raw { property 300 <0a0b> }
    })"),
                                    text);
    // A field without properties gets no braces, and without structure properties the blank line
    // is left out too. A constant is folded back from its three properties into a single line.
    EXPECT_EQ(text,
              "struct B: 0x7 {\n"
              "\tu32 plain\n"
              "\tf32 tail[]\n"
              "\tgroup\n"
              "\tconst u32 MODES = 1, 2, 4\n"
              "\tu8 raw {\n\t\tproperty 300 <0a0b>\n\t}\n"
              "}\n\n");
    // A structure without a name gets one made from its whole type, schema bit included, while the
    // id after the colon drops that bit. Printing into the same string also shows that the old
    // text is replaced, not added to.
    StructureDescription unnamed;
    unnamed.header.type = 0x80010045;
    SchemaTextPrinter().PrintSchema(unnamed, text);
    EXPECT_EQ(text, "struct _structure80010045: 0x10045 {\n}\n\n");
}

// Codes without a keyword (control 12, type 9) print as numbers: a placeholder word would not read back as the code.
// Numbers print in their shortest exact text: six significant digits would read 0.3333333 or -3.4028235e38 back
// as other floats.
TEST(SchemaPrinter, PrintedSchemasParseBackToTheSameDescription) {
    // The second text gathers values that are easily lost in printing: escaped characters, the
    // highest id, the lowest s64, floats at both ends of their range and a fixed field after an
    // open array. A new property or value form should get a line here.
    const char* const texts[] = {
        kResult,
        R"(struct B : 0x7fffffff {
          title "Quotes \" and \\ back\nslashes\t"
          hidden false
          u32 flags[4] { control checkbox readonly true }
          u32 code { control 12 type 9 check "x > 0" expression "a\rb" }
          f32 ratio { default 0.1 minimum -3.4028235e38 gt 1e-45 lt 0.3333333 }
          f64 upper { default 1.5 list 1.5, 2.5 exclude 0.1, 0.7 maximum 1e300 }
          s64 wide { default -9223372036854775808 }
          char label[16] { string_list "a", "b \"c\"" description "Текст" }
          u8 tail[]
          group "Limits"
          end_group
          const f64 STEPS = 0.1, 1e-300
          s16 after { minimum -5 }
          const u32 LAST = 1
        })",
    };
    for (const char* text : texts) {
        const auto first = ParseOne(text);
        std::string printed;
        ASSERT_TRUE(SchemaTextPrinter().PrintSchema(first, printed));
        // Compares descriptions, not texts, since spacing, comments and the spelling of numbers
        // may change in printing. What must hold is that reading the printed text gives an equal
        // description.
        EXPECT_EQ(ParseOne(printed), first) << printed;
    }
}

TEST(SchemaPrinter, ABinarySchemaPrintsAsTextThatReadsToItsElements) {
    using namespace structures_test;
    // The values arrive as raw bytes, so the reader has to type them by the field, or by the
    // constant, before they can be printed as numbers. The four bytes of K's list make two u16
    // values.
    const Bytes schema = Schema(
        0x45,
        {Block(kNoStorage, 0, {Record(kName, Text("Bin")), Record(kDescription, Text("From bytes"))}),
         Block(kF32, 3, {Record(kName, Text("samples")), Record(kMaximum, {0, 0, 0x80, 0x3F})}),
         Block(kNoStorage, 0, {Record(kConst, U32s({kU16})), Record(kName, Text("K")), Record(kList, {1, 0, 2, 0})}),
         Block(kU32, 0, {Record(kName, Text("n")), Record(kControl, U32s({5}))})});
    StructureDescription binary;
    std::string error;
    ASSERT_TRUE(ReadBinarySchema(schema, binary, error)) << error;
    std::string printed;
    SchemaTextPrinter().PrintSchema(binary, printed);
    auto text = ParseOne(printed);
    // Has to stop the test on a mismatch, because the loop below indexes both lists with the same
    // i.
    ASSERT_EQ(text.elements.size(), binary.elements.size()) << printed;
    for (std::size_t i = 0; i < text.elements.size(); ++i) {
        const auto &a = text.elements[i], &b = binary.elements[i];
        EXPECT_EQ(a.properties, b.properties) << i;
        EXPECT_EQ(std::tie(a.type, a.log2Count, a.byteSize, a.offset, a.index),
                  std::tie(b.type, b.log2Count, b.byteSize, b.offset, b.index))
            << i;
        // A binary block names its constant as well; in text the name is only the constant's property.
        if (IsDataType(a.type)) {
            EXPECT_EQ(a.name, b.name) << i;
        }
    }
    // The descriptions are compared part by part, as they cannot be equal whole: header.size is
    // the byte length of the binary schema on one side and the constant 48 of a parsed text on the
    // other.
    EXPECT_EQ(text.properties, binary.properties) << printed;
    EXPECT_EQ(text.size, binary.size);
    EXPECT_EQ(text.DataType(), binary.DataType());
}

}  // namespace
