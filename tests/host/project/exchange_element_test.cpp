// A component's property exchange in its Component element: every kind of value back exactly, positions kept where a
// value cannot be written or read, and files with or without the element read as before.
#include "host/project/exchange_element.h"
#include "host/project/project_reader.h"

#include "platform/automation/array.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tv {
namespace {

// The stream as a reader of the saved bytes finds it again.
std::optional<PropertyStream> ThroughText(const PropertyStream& stream) {
    // The stream goes through saved bytes and a second document, so escaping and encoding are
    // tested along with the element itself. The checks here are EXPECT because gtest's ASSERT
    // macros need a function returning void.
    CXmlDoc doc;
    EXPECT_TRUE(doc.Create(QStringLiteral("Project")));
    WriteExchangeElement(doc.AddElement(doc.GetRootElement(), QStringLiteral("Component")), stream);
    CXmlDoc read;
    EXPECT_TRUE(read.LoadFromBytes(doc.SaveToBytes()));
    return ReadExchangeElement(read.GetRootElement().child("Component"));
}

TEST(ExchangeElement, EveryKindOfValueComesBackExactly) {
    // Zero, line breaks and bytes above 127 could not stand in an XML attribute as they are, so
    // the block has to come back from an encoded form.
    const std::vector<std::uint8_t> bytes = {0, 255, 1, 128, 10, 13};
    PropertyStream stream;
    // Names may be empty or repeated, as with the two "Число" entries of different types, so
    // entries are compared by position and a lookup by name would not do. Order matters further
    // down: indexes 6 and 7 are the two flags, and the block must stay last.
    stream.entries = {
        {"_Version", Variant(std::uint32_t{0x10003})},
        {"", Variant(std::int32_t{-7})},
        {"Число", Variant(std::int16_t{-300})},
        {"Число", Variant(0.1f)},  // needs nine digits to come back to the same bits
        {"Треть", Variant(1.0 / 3.0)},
        {"Предел", Variant(-std::numeric_limits<float>::infinity())},
        {"Флаг", Variant(VBool::FromRaw(1))},  // a BOOL keeps its 16 bits
        {"Флаг", Variant(true)},
        {"Текст", Variant(QStringLiteral("a \"b\" <c> & d\tЮ\r\n"))},
        {"Пусто", Variant(QString())},
        {"Всего", Variant(std::int64_t{5000000000})},
        {"Больше", Variant(std::numeric_limits<std::uint64_t>::max())},
        {"Байт", Variant(std::uint8_t{200})},
        {"Слово", Variant(std::uint16_t{65535})},
        {"Целое", Variant::Int(-2147483647 - 1)},
        {"Без знака", Variant::UInt(4000000000u)},
        {"Ничего", Variant()},
        {"Блок", Variant(Block(bytes))},
    };
    const std::optional<PropertyStream> read = ThroughText(stream);
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->entries.size(), stream.entries.size());
    // The bound leaves out the last entry: with 18 entries, indexes 0 to 16 are compared as
    // variants, and the block at 17 is compared byte by byte below.
    for (std::size_t i = 0; i + 1 < stream.entries.size(); ++i) {
        EXPECT_EQ(read->entries[i].name, stream.entries[i].name) << i;
        EXPECT_EQ(read->entries[i].value, stream.entries[i].value) << i;
    }
    const Block* block = read->entries.back().value.Get<Block>();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::vector<std::uint8_t>(block->Bytes().begin(), block->Bytes().end()), bytes);
    // Both flags count as true, so the raw numbers are checked too: 1 stays 1, while a value made
    // from true comes back as -1.
    EXPECT_EQ(read->entries[6].value.Get<VBool>()->raw, 1);
    EXPECT_EQ(read->entries[7].value.Get<VBool>()->raw, -1);
}

TEST(ExchangeElement, ValuesWithoutATextFormKeepTheirPlaces) {
    // The array stands between two plain values on purpose. If it were dropped on writing, "b"
    // would move from index 2 to 1.
    PropertyStream stream;
    stream.entries = {{"a", Variant(std::int32_t{1})},
                      {"array", Variant(ArrayView::FromFloats(std::vector<float>{1, 2}))},
                      {"b", Variant(std::int32_t{3})}};
    const std::optional<PropertyStream> read = ThroughText(stream);
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->entries.size(), 3u);
    EXPECT_EQ(read->entries[1].name, "array");
    EXPECT_TRUE(read->entries[1].value.IsEmpty());
    EXPECT_EQ(read->entries[2].value, Variant(std::int32_t{3}));
}

TEST(ExchangeElement, DamagedEntriesReadEmptyInTheirPlaces) {
    CXmlDoc doc;
    // Entries a to e are each damaged, for instance by letters after the digits or by a missing
    // Type, and f is sound. Reading f as 2.5 at index 5 shows that a bad entry neither stops the
    // reading nor shifts those after it.
    ASSERT_TRUE(
        doc.LoadFromBytes("<Component><PropExchange>"
                          "<Entry Name=\"a\" Type=\"3\" Value=\"12abc\"/>"
                          "<Entry Name=\"b\" Type=\"2\" Value=\"70000\"/>"
                          "<Entry Name=\"c\" Type=\"999\" Value=\"1\"/>"
                          "<Entry Name=\"d\" Value=\"1\"/>"
                          "<Entry Name=\"e\" Type=\"258\" Value=\"**\"/>"
                          "<Entry Name=\"f\" Type=\"4\" Value=\"2.5\"/>"
                          "</PropExchange></Component>"));
    const std::optional<PropertyStream> read = ReadExchangeElement(doc.GetRootElement());
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->entries.size(), 6u);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_TRUE(read->entries[i].value.IsEmpty()) << read->entries[i].name.toStdString();
    EXPECT_EQ(read->entries[5].value, Variant(2.5f));
}

// The element is a child of the component's own element: the component's attributes, and what the page holds, read
// the same with it or without it.
TEST(ExchangeElement, IsAdditiveToTheComponentElement) {
    const QByteArray plain =
        "<Project ProjectXMLVersion=\"1.2\"><Page name=\"P\"><Component IsOperatorView=\"False\" "
        "ProgID=\"JOV.Sum.1\" First=\"2\"/></Page></Project>";
    QByteArray carrying = plain;
    // The inserted element holds two decoys: an entry named like the attribute First, with 5
    // against its 2, and a nested Component. A reader that searched all descendants would find a
    // second component, and one that mixed entries with attributes would change First.
    carrying.replace("First=\"2\"/>",
                     "First=\"2\"><PropExchange><Entry Name=\"First\" Type=\"4\" Value=\"5\"/>"
                     "<Component IsOperatorView=\"False\" ProgID=\"Other\"/></PropExchange>"
                     "</Component>");
    // Both results stay in named variables because the references below point into them. A missing
    // item or one that is not a page throws, which gtest reports as a failure.
    const ReadResult before = ReadProjectBytes(plain), after = ReadProjectBytes(carrying);
    const auto& a = std::get<PageElement>(before.content.items.at(0)).components;
    const auto& b = std::get<PageElement>(after.content.items.at(0)).components;
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(a[0].attributes, b[0].attributes);
    EXPECT_FALSE(a[0].exchange.has_value());
    ASSERT_TRUE(b[0].exchange.has_value());
    ASSERT_EQ(b[0].exchange->entries.size(), 1u);
    EXPECT_EQ(b[0].exchange->entries[0].value, Variant(5.0f));
}

}  // namespace
}  // namespace tv
