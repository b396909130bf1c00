// The report's store of named values: the store rule, the number texts and each kind of arriving value.
#include "components/report/common/named_values.h"

#include <gtest/gtest.h>

#include <bit>

namespace jov::report {
namespace {

using Entries = std::vector<std::pair<QString, QString>>;

// Flattens the store into pairs in its own order, so that one comparison checks names, values and
// places together.
Entries Of(const NamedValueStore& store) {
    Entries out;
    for (const NamedValue& e : store.Entries())
        out.emplace_back(e.name, e.value);
    return out;
}

// StoreValue takes a number as 32 raw bits and a kind that says how to read them. A float must
// keep its pattern: 2.5f goes in as 0x40200000, and -0.0f as 0x80000000, whose sign a numeric
// conversion would lose.
uint32_t Bits(float f) {
    return std::bit_cast<uint32_t>(f);
}

TEST(NamedValues, ANameIsStoredOnceInItsFirstPlace) {
    NamedValueStore store;
    const NumberFormat format{.precision = 0, .delimiter = ",", .replaceZero = {}};
    store.StoreValue("Temp", 1, 0, format);
    store.StoreValue("Other", 7, 0, format);
    store.StoreValue("Temp", 2, 0, format);
    // Neither an empty name nor the kind 5 on the next line leaves an entry.
    store.StoreValue("", 3, 0, format);
    store.StoreValue("Ignored", 3, 5, format);
    EXPECT_EQ(Of(store), (Entries{{"Temp", "2"}, {"Other", "7"}}));
    // After Clear the name "Other" must start over in the first place; a remembered place from
    // before would point past the end of the emptied list.
    store.Clear();
    store.StoreValue("Other", 8, 0, format);
    EXPECT_EQ(Of(store), (Entries{{"Other", "8"}}));
}

// The zero replacement is expected for plain zero only: -0.0f has its sign bit set and is still
// written as digits, "-0,000".
TEST(NamedValues, NumberTexts) {
    const struct {
        uint32_t bits;
        int kind;
        NumberFormat format;
        const char* text;
    } cases[] = {
        {Bits(2.5f), 1, {3, ",", {}}, "2,500"},
        {Bits(2.5f), 1, {3, ".", {}}, "2.500"},
        {0, 0, {3, ",", "-"}, "-"},
        {Bits(0.0f), 1, {3, ",", "-"}, "-"},
        {Bits(-0.0f), 1, {3, ",", "-"}, "-0,000"},
        {Bits(0.0f), 1, {3, ",", "0.0"}, "0,0"},  // the separator rule applies to floats only
        {0, 0, {3, ",", "0.0"}, "0.0"},
        {uint32_t(-12), 0, {3, ",", {}}, "-12"},
        {Bits(1.25f), 1, {40, ".", {}}, "1.250000"},  // a precision beyond 6 is held at 6
    };
    for (const auto& c : cases) {
        NamedValueStore store;
        store.StoreValue("v", c.bits, c.kind, c.format);
        // Asserted, not just expected, because the next line indexes the first entry.
        ASSERT_EQ(store.Entries().size(), 1u);
        EXPECT_EQ(store.Entries()[0].value, QString::fromUtf8(c.text)) << c.text;
    }
}

// Kind 4 cuts at the first ampersand, value before and name after, so "A&B&C" is the value A named
// "B&C"; without an ampersand the whole text is the name. StoreText takes the name apart from the
// value, and drops the ampersand from the name only.
TEST(NamedValues, TextsCarryTheirNameAfterTheFirstAmpersand) {
    NamedValueStore store;
    store.StoreValue("12,5 kg&Mass", 0, 4, {});
    store.StoreValue("A&B&C", 0, 4, {});
    store.StoreValue("NoValue", 0, 4, {});
    store.StoreText("a&b", "typed & kept");
    EXPECT_EQ(Of(store), (Entries{{"Mass", "12,5 kg"}, {"B&C", "A"}, {"NoValue", ""}, {"ab", "typed & kept"}}));
}

TEST(NamedValues, ArraysReplaceOnlyTheirOwnNumberedEntries) {
    NamedValueStore store;
    const NumberFormat format{.precision = 1, .delimiter = ",", .replaceZero = {}};
    // Both names end in "_T" but have no number before it, so they must survive each replacement
    // of the array T.
    store.Store("A_T", "unrelated");
    store.Store("x_T", "unrelated");
    const float three[] = {1, 2, 3};
    store.StoreFloatArray(three, "T", format);
    EXPECT_EQ(
        Of(store),
        (Entries{
            {"A_T", "unrelated"}, {"x_T", "unrelated"}, {"1_T", "1,0"}, {"2_T", "2,0"}, {"3_T", "3,0"}, {"T", "3,0"}}));
    const float two[] = {5, 6};
    // The old 1_T to 3_T go, T keeps its place and takes the last element, 6, and the new numbered
    // entries are appended behind it.
    store.StoreFloatArray(two, "T", format);
    EXPECT_EQ(Of(store),
              (Entries{{"A_T", "unrelated"}, {"x_T", "unrelated"}, {"T", "6,0"}, {"1_T", "5,0"}, {"2_T", "6,0"}}));
    // An empty array removes the numbered entries but has no last element to store, so T stays at
    // 6,0.
    store.StoreFloatArray({}, "T", format);
    EXPECT_EQ(Of(store), (Entries{{"A_T", "unrelated"}, {"x_T", "unrelated"}, {"T", "6,0"}}));
}

// A value stored after arrays have come and gone lands in its own entry, before and after the store is read.
TEST(NamedValues, NamesKeepTheirPlacesAcrossArrays) {
    NamedValueStore store;
    const NumberFormat format{.precision = 0, .delimiter = ",", .replaceZero = {}};
    store.Store("a", "1");
    const float two[] = {1, 2};
    store.StoreFloatArray(two, "T", format);
    store.Store("b", "2");
    const float one[] = {3};
    store.StoreFloatArray(one, "T", format);
    // Removing 1_T and 2_T moved b from place 4 to place 2 (counted from 0), and the store must
    // find it there.
    store.Store("b", "B");
    EXPECT_EQ(Of(store), (Entries{{"a", "1"}, {"T", "3"}, {"b", "B"}, {"1_T", "3"}}));
    // An entry set by hand under a numbered name still belongs to the array: the empty array below
    // removes it, and c moves up one place.
    store.Store("1_T", "x");
    store.Store("a", "A");
    store.Store("c", "C");
    store.StoreFloatArray({}, "T", format);
    EXPECT_EQ(Of(store), (Entries{{"a", "A"}, {"T", "3"}, {"b", "B"}, {"c", "C"}}));
    EXPECT_FALSE(store.IsEmpty());
}

// Elements are not cut at an ampersand as kind 4 texts are, and N again takes the last one.
TEST(NamedValues, TextArrayElementsAreStoredWhole) {
    NamedValueStore store;
    store.StoreTextArray({"Tom & Jerry", "R&D"}, "N");
    EXPECT_EQ(Of(store), (Entries{{"1_N", "Tom & Jerry"}, {"2_N", "R&D"}, {"N", "R&D"}}));
}

TEST(NamedValues, VariableListsSkipOnlyTheirBadLines) {
    NamedValueStore store;
    // "&V" has no tab and "x" no ampersand, so both lines are skipped. A quoted value is a text
    // kept without its quotes; others are read as numbers from their start, so " 1.5e1xyz" gives
    // 15 and "none" gives 0.
    store.StoreVariableList("&U\t220\n&V\n&Name\t\"Pump & 1\"\nx\t5\n&I\t 1.5e1xyz\t\n&Z\tnone",
                            {.precision = 0, .delimiter = ",", .replaceZero = {}});
    EXPECT_EQ(Of(store), (Entries{{"U", "220"}, {"Name", "Pump & 1"}, {"I", "15"}, {"Z", "0"}}));
    // A text under "&" alone goes under the empty name; a number there is dropped.
    NamedValueStore unnamed;
    unnamed.StoreVariableList("&\t7\n&\t\"x\"", {});
    EXPECT_EQ(Of(unnamed), (Entries{{"", "x"}}));
}

}  // namespace
}  // namespace jov::report
