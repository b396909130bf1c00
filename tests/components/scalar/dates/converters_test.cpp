// The number, text and logic converters and the word search on the rig.
#include "tests/components/scalar/dates/fixture.h"

#include "platform/automation/prop_exchange.h"

namespace scalar_dates_test {
namespace {

using ::testing::ElementsAre;

TEST_F(RigTest, NumberToTextInEachRadix) {
    // Without a type set, the number is written in decimal. 12 in octal is 14. An unknown type
    // text selects hexadecimal, where a negative number is written as 32-bit two's complement: -5
    // gives fffffffb. Infinity has no digits and gives three asterisks.
    rig::Instance& toText = Make("JOV.FloatToStr.1");
    toText.Send(1, 12.5f);
    toText.Send(1, 12.0f);
    toText.Set(u"Type", QStringLiteral("Восьмеричный"));
    toText.Send(1, 12.0f);
    toText.Set(u"Type", QStringLiteral("hex, say"));
    EXPECT_EQ(toText.Get(u"Type")->ToText(), QStringLiteral("Шестнадцатеричный"));
    toText.Send(1, -5.0f);
    toText.Send(1, std::numeric_limits<float>::infinity());
    EXPECT_THAT(Texts(toText, 2), ElementsAre(QStringLiteral("12.5"), QStringLiteral("12"), QStringLiteral("14"),
                                              QStringLiteral("fffffffb"), QStringLiteral("***")));
}

TEST_F(RigTest, NumberToTextDropsRepeatsWholly) {
    rig::Instance& toText = Make("JOV.FloatToStr.1");
    toText.Set(u"RepeatData", tv::VBool(false));
    toText.Send(1, 3.0f);
    // Floats near 3 are about 2.4e-7 apart, so this literal is exactly 3.0f and counts as a
    // repeat.
    toText.Send(1, 3.00000005f);
    toText.Send(1, 3.0f);
    EXPECT_THAT(Texts(toText, 2), ElementsAre(QStringLiteral("3")));
}

TEST_F(RigTest, NumberToTextSettingsAreSaved) {
    rig::Instance& saved = Make("JOV.FloatToStr.1");
    saved.Set(u"Type", QStringLiteral("Восьмеричный"));
    saved.Set(u"RepeatData", tv::VBool(false));
    rig::Instance& loaded = rig_.SaveAndOpen(saved);
    EXPECT_EQ(loaded.Get(u"Type")->ToText(), QStringLiteral("Восьмеричный"));
    EXPECT_EQ(loaded.Get(u"RepeatData")->ToInt32(), 0);
}

TEST_F(RigTest, TextToNumberReadsALeadingNumber) {
    rig::Instance& toNumber = Make("JOV.StrToFloat.1");
    // Reading stops at the first character that does not fit: "12abc" gives 12, and " -2e3x" skips
    // the space, takes the exponent and gives -2000. Text without a leading number, the empty one
    // included, still sends, as 0.
    for (const char* text : {"3.75", "12abc", "abc", "", " -2e3x"})
        toNumber.SendText(1, QString::fromUtf8(text));
    EXPECT_THAT(Floats(toNumber, 2), ElementsAre(3.75f, 12.0f, 0.0f, 0.0f, -2000.0f));
    EXPECT_EQ(toNumber.Last(2)->kind, jov::kind::kFloat);
}

class WordSearchTest : public RigTest {
protected:
    rig::Instance& Running() {
        rig::Instance& search = Make("JOV.FindSubStringCtrl.1");
        // The search sends only while running, so the run starts first. Clearing afterwards lets
        // each test count its own results from nothing.
        rig_.Run(true);
        search.ClearSent();
        return search;
    }
};

TEST_F(WordSearchTest, FindsTheFirstOccurrence) {
    rig::Instance& search = Running();
    // Pin 3 carries the zero-based position or -1, pin 4 carries 1 or 0 for found. Each change of
    // text or word searches again: no word gives -1, "ca" in "abcabc" gives 2, "x" and "C" give
    // -1.
    search.SendText(1, QStringLiteral("abcabc"));  // no word yet
    search.SendText(2, QStringLiteral("ca"));
    search.Set(u"Word", QStringLiteral("x"));
    search.Set(u"Word", QStringLiteral("C"));  // case-sensitive
    EXPECT_THAT(Floats(search, 3), ElementsAre(-1.0f, 2.0f, -1.0f, -1.0f));
    EXPECT_THAT(search.SentOn(4).size(), 4u);
    std::vector<std::int32_t> found;
    for (const rig::Sent& s : search.SentOn(4))
        found.push_back(s.AsInt());
    EXPECT_THAT(found, ElementsAre(0, 1, 0, 0));
    EXPECT_EQ(search.Last(4)->kind, jov::kind::kInteger);
}

TEST_F(WordSearchTest, ReactionTypeSelectsWhatIsSent) {
    rig::Instance& search = Running();
    search.Set(u"String", QStringLiteral("abcabc"));
    search.Set(u"ReactionType", QStringLiteral("Compliance"));
    search.ClearSent();
    // "Compliance" sends only hits, so "x" is silent and "bc" gives 1. "Mismatch" sends only
    // misses, so "ab", found at 0, is silent and "zz" gives -1. Changing the reaction type sends
    // nothing by itself, or more than two values would be listed.
    search.Set(u"Word", QStringLiteral("x"));
    EXPECT_TRUE(search.SentOn(3).empty());
    search.Set(u"Word", QStringLiteral("bc"));
    search.Set(u"ReactionType", QStringLiteral("Mismatch"));
    search.Set(u"Word", QStringLiteral("ab"));
    search.Set(u"Word", QStringLiteral("zz"));
    EXPECT_THAT(Floats(search, 3), ElementsAre(1.0f, -1.0f));
}

TEST_F(WordSearchTest, StoppedOrReactionOffSendsNothing) {
    rig::Instance& search = Make("JOV.FindSubStringCtrl.1");
    search.Set(u"String", QStringLiteral("abc"));
    search.Set(u"Word", QStringLiteral("b"));
    EXPECT_TRUE(search.SentOn(3).empty());
    rig_.Run(true);
    search.ClearSent();
    // With the second reaction off, a new word is stored but starts no send, even while running.
    search.Set(u"SecondReaction", tv::VBool(false));
    search.Set(u"Word", QStringLiteral("c"));
    EXPECT_TRUE(search.SentOn(3).empty());
    EXPECT_EQ(search.Get(u"Word")->ToText(), QStringLiteral("c"));
}

TEST_F(RigTest, BoolToTextRepeatsAndSwitch) {
    rig::Instance& toText = Make("JOV.BoolInterpreter.1");
    // Only exactly 1 counts as true, so 2 gives the text for 0. After repeats are turned off, the
    // first 0 still goes out although its text equals the previous one; the second 0 is dropped.
    toText.SendInt(1, 1);
    toText.SendInt(1, 2);
    toText.Set(u"RepeatData", tv::VBool(false));
    toText.SendInt(1, 0);
    toText.SendInt(1, 0);
    toText.SendInt(3, 0);  // off
    // While switched off, the component sends nothing for its input. Pin 3 takes any non-zero
    // value as on, as the 5 below shows, and announces only a change of state.
    toText.SendInt(1, 1);
    toText.SendInt(3, 0);  // unchanged
    toText.SendInt(3, 5);  // on
    EXPECT_THAT(Texts(toText, 2),
                ElementsAre(QStringLiteral("Логическая 1"), QStringLiteral("Логический 0"),
                            QStringLiteral("Логический 0"), QStringLiteral("Компонент в неактивном состоянии"),
                            QStringLiteral("Компонент в активном состоянии")));
}

TEST_F(RigTest, BoolToTextSettingsAreSaved) {
    rig::Instance& saved = Make("JOV.BoolInterpreter.1");
    saved.Set(u"TrueString", QStringLiteral("да"));
    saved.Set(u"FalseString", QStringLiteral("нет"));
    saved.Set(u"Enable", tv::VBool(false));
    tv::PropertyStream stream;
    saved.Scheme().Save(stream);
    std::vector<QString> names;
    for (const auto& entry : stream.entries)
        names.push_back(entry.name);
    // Gives the position of a named entry in the saved stream. The comparison below fixes the
    // order: the text for 0 is written before the text for 1.
    const auto at = [&](const char* name) {
        return std::find(names.begin(), names.end(), QString::fromUtf8(name)) - names.begin();
    };
    EXPECT_LT(at("Строка, интерпретирующая логический 0"), at("Строка, интерпретирующая логическую 1"));
    rig::Instance& loaded = rig_.SaveAndOpen(saved);
    EXPECT_EQ(loaded.Get(u"TrueString")->ToText(), QStringLiteral("да"));
    EXPECT_EQ(loaded.Get(u"FalseString")->ToText(), QStringLiteral("нет"));
    EXPECT_EQ(loaded.Get(u"Enable")->ToInt32(), 0);
}

TEST_F(RigTest, BoolToNumberWhileRunning) {
    rig::Instance& toNumber = Make("JOV.BoolToFltConv.1");
    // This is the number sent for an input of 1; other inputs, such as 3, send 0 here.
    toNumber.Set(u"TrueConvertion", 7.5f);
    toNumber.SendInt(1, 1);  // stopped
    rig_.Run(true);
    toNumber.Set(u"RepeatData", tv::VBool(false));
    toNumber.SendInt(1, 1);  // the first input always goes
    toNumber.SendInt(1, 1);
    // The list below has three values for four running inputs: 1 gives 7.5, its repeat is dropped,
    // 3 gives 0, and the second 3 gives 0 again, because setting RepeatData, even to the value it
    // already has, makes the next input count as the first.
    toNumber.SendInt(1, 3);
    toNumber.Set(u"RepeatData", tv::VBool(false));  // forgets the last input
    toNumber.SendInt(1, 3);
    EXPECT_THAT(Floats(toNumber, 2), ElementsAre(7.5f, 0.0f, 0.0f));
}

}  // namespace
}  // namespace scalar_dates_test
