// The text array converters: splitting, joining, numbers to texts and back, an element and the size.
#include "components/array/common/text_arrays.h"
#include "tests/components/array/text/text_fixture.h"

using namespace array_test;
using namespace text_array_test;

namespace {

// Ids from which Make creates the component under test; the TextArrays tests further down need
// none, as they call the functions directly.
constexpr char kSplitter[] = "JOV.TextSplitter.1";
constexpr char kJoiner[] = "JOV.StrArrToStr.1";
constexpr char kToTexts[] = "JOV.FloatArrToStrArr.1";
constexpr char kToFloats[] = "JOV.StrArrToFloatArr.1";
constexpr char kElement[] = "JOV.ArrayAnalyzerStrValue.1";
constexpr char kSize[] = "JOV.ArrayAnalyzerStrSize.1";

// The length argument is ignored, so the text is read up to its terminating zero. Reading as UTF-8
// lets the Cyrillic literals below compare as letters, not as bytes.
QString operator""_q(const char* text, std::size_t) {
    return QString::fromUtf8(text);
}

TEST(TextArrays, Tokens) {
    using jov::array::SplitTokens;
    // Neighbouring and trailing delimiters yield no empty tokens, so four separated places give
    // two texts.
    EXPECT_EQ(SplitTokens(u"a;;b;", u";", 10), (QStringList{"a", "b"}));
    // The second argument is a set of characters, each of which splits by itself; it is not one
    // long delimiter.
    EXPECT_EQ(SplitTokens(u";a,b c;", u";, ", 10), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(SplitTokens(u"one\r\n\r\ntwo\r\n", u"\r\n", 10), (QStringList{"one", "two"}));
    // The limit drops what is beyond it: "c" is lost, not joined to "b".
    EXPECT_EQ(SplitTokens(u"a;b;c", u";", 2), (QStringList{"a", "b"}));
    // With no delimiters the result is empty, not the whole text as one token.
    EXPECT_TRUE(SplitTokens(u"abc", u"", 10).isEmpty());
    EXPECT_TRUE(SplitTokens(u";;;", u";", 10).isEmpty());
}

TEST(TextArrays, NumbersAndCharacters) {
    using jov::array::CharacterText;
    using jov::array::NumberText;
    // The second argument is the largest number of decimals; trailing zeros are left out.
    EXPECT_EQ(NumberText(0.5f, 2), "0.5"_q);
    EXPECT_EQ(NumberText(-1.25f, 2), "-1.25"_q);
    EXPECT_EQ(NumberText(7.0f, 2), "7"_q);
    EXPECT_EQ(NumberText(2.5f, 3), "2.5"_q);
    // Only zeros after the decimal point may go: 100 must not shrink to 1.
    EXPECT_EQ(NumberText(100.0f, 0), "100"_q);
    EXPECT_EQ(NumberText(0.004f, 2), "0"_q);
    // The fraction is cut, not rounded: 65.9 gives code 65, where rounding would give 66, "B".
    EXPECT_EQ(CharacterText(65.9f), "A"_q);
    EXPECT_EQ(CharacterText(0xC0), "А"_q);  // the Cyrillic letter of code page 1251
    // Only the low byte counts: 322 - 256 = 66.
    EXPECT_EQ(CharacterText(256 + 66), "B"_q);
    EXPECT_EQ(CharacterText(0), QString());
    EXPECT_EQ(CharacterText(NAN), QString());
}

class TextConvertersTest : public ArrayTest {};

TEST_F(TextConvertersTest, SplitterSendsTheTokens) {
    rig::Instance& splitter = Make(kSplitter);
    EXPECT_EQ(splitter.Pins()[1].kind, jov::kind::kStringArray);
    EXPECT_EQ(splitter.Get(u"Delimiter")->ToText(), ";"_q);
    // Three tokens first, so that index 2 has held "z" before the shorter text arrives.
    splitter.SendText(1, "x;y;z"_q);
    splitter.SendText(1, "a;;b;"_q);
    EXPECT_EQ(LastTexts(splitter, 2), (Texts{"a"_q, "b"_q}));
    // The tokens of an earlier text do not linger in the buffer.
    EXPECT_EQ(splitter.Last(2)->array.StringAt(2), QString());

    splitter.Set(u"UseSpecDelimiter", tv::Variant(true));
    splitter.Set(u"SpecDelimiter", tv::Variant("Transfer line"_q));
    EXPECT_EQ(splitter.Get(u"SpecDelimiter")->ToText(), "Transfer line"_q);
    splitter.SendText(1, "line 1\r\n\r\nline 2"_q);
    EXPECT_EQ(LastTexts(splitter, 2), (Texts{"line 1"_q, "line 2"_q}));
    // Only the three names are taken.
    splitter.Set(u"SpecDelimiter", tv::Variant("Comma"_q));
    EXPECT_EQ(splitter.Get(u"SpecDelimiter")->ToText(), "Transfer line"_q);

    // No text, or a value of another kind, sends an empty array.
    splitter.SendText(1, QString());
    EXPECT_EQ(splitter.Last(2)->count, 0);
    // One token, so the count of 0 expected next must come from the number and not from the empty
    // text before.
    splitter.SendText(1, "a b"_q);
    tv::TypedValue number;
    number.kind = jov::kind::kDouble;
    splitter.SendTyped(1, &number);
    EXPECT_EQ(splitter.Last(2)->count, 0);
    splitter.SendTyped(1, nullptr);
    EXPECT_EQ(splitter.Last(2)->count, 0);
}

TEST_F(TextConvertersTest, SplitterStopsAtTheBuffer) {
    rig::Instance& splitter = Make(kSplitter);
    QString text;
    // 500001 tokens, one more than the buffer takes. The odd one out comes last, so finding "t" at
    // index 499999 shows that the excess is dropped and does not overwrite the final slot.
    for (int i = 0; i < 500001; ++i)
        text += i == 500000 ? "last;"_q : "t;"_q;
    splitter.SendText(1, text);
    ASSERT_EQ(splitter.Last(2)->count, 500000);
    EXPECT_EQ(splitter.Last(2)->array.StringAt(499999), "t"_q);
}

TEST_F(TextConvertersTest, JoinerEndsEveryElementWithTheSeparator) {
    rig::Instance& joiner = Make(kJoiner);
    joiner.Set(u"Separator", tv::Variant(", "_q));
    joiner.SendTexts(1, {"x"_q, "y"_q});
    EXPECT_EQ(LastText(joiner, 2), "x, y, "_q);
    const rig::Sent* sent = joiner.Last(2);
    // The lines below read through this pointer, so the test has to stop here if it is null.
    ASSERT_TRUE(sent->typed);
    EXPECT_EQ(sent->typed->kind, jov::kind::kText);
    EXPECT_EQ(sent->typed->Double(), -1.0);
    // The special separator takes precedence while ", " is still set.
    joiner.Set(u"UseSpecSeparator", tv::Variant(true));
    joiner.Set(u"SpecSeparator", tv::Variant("Табуляция"_q));
    joiner.SendTexts(1, {"x"_q, "y"_q});
    EXPECT_EQ(LastText(joiner, 2), "x\ty\t"_q);
    EXPECT_EQ(joiner.Get(u"SpecSeparator")->ToText(), "Табуляция"_q);
    // An empty array still sends a text; otherwise the last one would remain "x\ty\t".
    joiner.SendTexts(1, {});
    EXPECT_EQ(LastText(joiner, 2), QString());
    // A float array is not a text array.
    joiner.ClearSent();
    joiner.SendFloats(1, {1, 2});
    EXPECT_TRUE(joiner.SentOn(2).empty());
}

TEST_F(TextConvertersTest, FloatsToTexts) {
    rig::Instance& converter = Make(kToTexts);
    // Values above the range are stored as its upper end, 6, rather than refused.
    converter.Set(u"Precision", tv::Variant(9));
    EXPECT_EQ(converter.Get(u"Precision")->ToInt32(), 6);
    converter.Set(u"Precision", tv::Variant(2));
    converter.SendFloats(1, {0.5f, -1.25f, 7.0f});
    EXPECT_EQ(LastTexts(converter, 2), (Texts{"0.5"_q, "-1.25"_q, "7"_q}));
    // A count of 0 is raised to one element, read as 0 beyond the sender's.
    converter.SendArray(1, tv::ArrayView::NewFloats(0), 0, jov::kind::kFloatArray);
    EXPECT_EQ(LastTexts(converter, 2), (Texts{"0"_q}));
    // The word is not kept as written: it reads back as "Character", and numbers are then taken as
    // character codes, 72 giving "H".
    converter.Set(u"Type", tv::Variant("Symbols"_q));
    EXPECT_EQ(converter.Get(u"Type")->ToText(), "Character"_q);
    converter.SendFloats(1, {72, 105});
    EXPECT_EQ(LastTexts(converter, 2), (Texts{"H"_q, "i"_q}));
    converter.ClearSent();
    converter.SendTexts(1, {"1"_q});
    EXPECT_TRUE(converter.SentOn(2).empty());
}

TEST_F(TextConvertersTest, TextsToFloats) {
    rig::Instance& converter = Make(kToFloats);
    converter.SetReportMode(true);
    // The leading number of each text counts and the rest is ignored. A text without one gives 0
    // and keeps its place, so three texts stay three numbers, announced in a single report.
    converter.SendTexts(1, {"12abc"_q, "abc"_q, "-0.25"_q});
    EXPECT_EQ(LastFloats(converter, 2), (Floats{12, 0, -0.25f}));
    EXPECT_EQ(ReportedCounts(converter), (std::vector<std::int32_t>{3}));
    converter.ClearSent();
    converter.SendFloats(1, {1, 2});
    EXPECT_TRUE(converter.SentOn(2).empty());
}

TEST_F(TextConvertersTest, ElementValue) {
    rig::Instance& element = Make(kElement);
    ASSERT_EQ(element.Pins().size(), 4u);
    // No index has been sent yet, so the element at 0 goes out as soon as the array arrives.
    element.SendTexts(1, {"a"_q, "b"_q, "c"_q});
    EXPECT_EQ(LastText(element, 3), "a"_q);
    element.Send(2, 1.0f);
    EXPECT_EQ(LastText(element, 3), "b"_q);
    // An index outside the array sends nothing; a new array then sends the element taken before.
    element.ClearSent();
    element.Send(2, 5.0f);
    EXPECT_TRUE(element.SentOn(3).empty());
    // Neither 1 nor 5 is an index of this one-element array, so "b" comes from the stored text and
    // not from the new array.
    element.SendTexts(1, {"x"_q});
    EXPECT_EQ(LastText(element, 3), "b"_q);
    // The index is cut to a whole number, 0.9 to 0. That lies inside {"x"}, so setting the
    // property sends at once.
    element.Set(u"IndexOfValue", tv::Variant(0.9f));
    EXPECT_EQ(element.Get(u"IndexOfValue")->ToFloat(), 0.0f);
    EXPECT_EQ(LastText(element, 3), "x"_q);
    // A float array is not kept.
    element.SendFloats(1, {1, 2, 3});
    // Index 2 exists in the float array but not in the kept {"x"}, so nothing new goes out.
    element.Send(2, 2.0f);
    EXPECT_EQ(LastText(element, 3), "x"_q);

    // An index outside the kept array is still stored, and saved with the component.
    element.Set(u"IndexOfValue", tv::Variant(2.0f));
    rig::Instance& loaded = Reopened(rig_, element);
    EXPECT_EQ(loaded.Get(u"IndexOfValue")->ToFloat(), 2.0f);
}

TEST_F(TextConvertersTest, SizeOfATextArray) {
    rig::Instance& size = Make(kSize);
    size.SendTexts(1, {"a"_q, "b"_q});
    EXPECT_EQ(LastNumber(size, 2), 2.0f);
    // Empty is a valid size: 0 is sent, whereas the float array below sends nothing.
    size.SendTexts(1, {});
    EXPECT_EQ(LastNumber(size, 2), 0.0f);
    size.ClearSent();
    size.SendFloats(1, {1});
    EXPECT_TRUE(size.SentOn(2).empty());
}

TEST_F(TextConvertersTest, SplitterSettingsSurviveSavingAndOpening) {
    rig::Instance& splitter = Make(kSplitter);
    // Differs from the default ";", so a delimiter lost in saving would show.
    splitter.Set(u"Delimiter", tv::Variant(",|"_q));
    splitter.Set(u"UseSpecDelimiter", tv::Variant(true));
    rig::Instance& loaded = Reopened(rig_, splitter);
    EXPECT_EQ(loaded.Get(u"Delimiter")->ToText(), ",|"_q);
    EXPECT_EQ(loaded.Get(u"UseSpecDelimiter")->ToBool(), true);
}

}  // namespace
