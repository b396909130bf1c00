// String addition and the string splitter: joining with dividers, reactions, splitting rules and the outputs' count.
#include "tests/components/scalar/scalar_fixture.h"

#include "base/contract.h"

namespace scalar_test {
namespace {

QString TextOn(rig::Instance& c, std::int32_t pin) {
    const rig::Sent* out = c.Last(pin);
    if (out == nullptr || !out->typed || out->typed->kind != jov::kind::kText || out->typed->Text() == nullptr)
        return u"<none>"_qs;
    return *out->typed->Text();
}

TEST_F(ScalarTest, StringAdditionJoinsWithItsDivider) {
    // Divider counts only while SpecSymbol is off: the second case sets both and gets the space.
    // With SpecSymbol on and no name set the divider is a tab, and an unknown name gives a line
    // break.
    const struct {
        std::vector<std::pair<const char*, tv::Variant>> settings;
        const char* expected;
    } cases[] = {
        {{{"Divider", ", "}}, "a, b"},
        {{{"Divider", ", "}, {"SpecSymbol", true}, {"SpecialDivider", "Пробел"}}, "a b"},
        {{{"SpecSymbol", true}}, "a\tb"},
        {{{"SpecSymbol", true}, {"SpecialDivider", "что-то"}}, "a\r\nb"},
    };
    for (const auto& c : cases) {
        rig::Instance& sum = Make("JOV.StrSum.1");
        for (const auto& [name, value] : c.settings)
            sum.Set(QString::fromUtf8(name), value);
        sum.SendText(1, u"a"_qs);
        sum.SendText(2, u"b"_qs);
        EXPECT_EQ(TextOn(sum, 3), QString::fromUtf8(c.expected));
        EXPECT_EQ(sum.Last(3)->label, HelpString(sum));
        EXPECT_EQ(sum.Get(u"Text")->ToText(), QString::fromUtf8(c.expected));
    }
}

TEST_F(ScalarTest, StringAdditionReactsOnlyWhereItsFlagIsOn) {
    rig::Instance& sum = Make("JOV.StrSum.1");
    sum.Set(u"FirstReaction", false);
    // This value is replaced by the text arriving on pin 2, hence "xz" below and not "xy". The
    // default divider is empty.
    sum.Set(u"SecondString", "y");
    sum.SendText(1, u"x"_qs);
    EXPECT_EQ(Count(sum, 3), 0u);
    EXPECT_EQ(sum.Get(u"FirstString")->ToText(), u"x");
    sum.SendText(2, u"z"_qs);
    EXPECT_EQ(TextOn(sum, 3), u"xz");
    // A flag set from a script is -1 and reacts too.
    sum.Set(u"FirstReaction", tv::VBool::FromRaw(-1));
    sum.SendText(1, u"w"_qs);
    EXPECT_EQ(TextOn(sum, 3), u"wz");
    // Values that are not texts, and property changes, send nothing.
    sum.ClearSent();
    sum.Send(1, 1.0f);
    sum.Set(u"SecondString", "q");
    EXPECT_EQ(Count(sum, 3), 0u);
}

TEST_F(ScalarTest, SplitterSendsOnePiecePerOutput) {
    // Surplus pieces are dropped and outputs without a piece get an empty text: with three outputs
    // "p|q|r|s" loses "s", while "x|y" leaves the third empty.
    const struct {
        std::int32_t outputs;
        const char* text;
        std::vector<const char*> pieces;
    } cases[] = {
        {3, "x|y", {"x", "y", ""}},
        {3, "p|q|r|s", {"p", "q", "r"}},
        {3, "a|b|", {"a", "b", ""}},
        {3, "|a", {"", "a", ""}},
        {3, "a||b", {"a", "", "b"}},
        {2, "", {"", ""}},
        {2, "без разделителя", {"без разделителя", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        rig::Instance& splitter = Make("JOV.TextDemultiplexer.1");
        splitter.Set(u"Outputs", c.outputs);
        splitter.SendText(1, QString::fromUtf8(c.text));
        for (std::size_t i = 0; i < c.pieces.size(); ++i) {
            // Pin 1 is the input, so output 1 is pin 2.
            const auto pin = static_cast<std::int32_t>(i) + 2;
            // Exactly one send is required even where the piece is empty.
            ASSERT_EQ(Count(splitter, pin), 1u) << "output " << i + 1;
            EXPECT_EQ(TextOn(splitter, pin), QString::fromUtf8(c.pieces[i]));
        }
    }
}

TEST_F(ScalarTest, SplitterOutputsAreBoundedAndRebuilt) {
    rig::Instance& splitter = Make("JOV.TextDemultiplexer.1");
    splitter.Set(u"Outputs", 60);
    EXPECT_EQ(GetInt(splitter, u"Outputs"), 49);
    // 16 per pin, the input included: 49 outputs and one input give 800.
    EXPECT_EQ(GetInt(splitter, u"Height"), 16 * 50);

    splitter.Set(u"Outputs", 5);
    // Taken after growing to five, so that only the notices of the shrink are compared.
    const std::size_t mark = splitter.Events().size();
    splitter.Set(u"Outputs", 2);
    std::vector<std::pair<std::int32_t, bool>> notices;
    for (std::size_t i = mark; i < splitter.Events().size(); ++i) {
        const rig::Event& e = splitter.Events()[i];
        // A blank name means the pin is gone. The fallbacks turn an unreadable argument into -1 or
        // a non-blank name, which cannot pass for a withdrawal.
        if (e.id == jov::event::kContactPinInformation)
            notices.emplace_back(e.args[1].ToInt32().value_or(-1), e.args[2].ToText().value_or(u"?"_qs).isEmpty());
    }
    // Five outputs are pins 2 to 6. All of them are withdrawn, even 2 and 3 which remain, before
    // pins 1 to 3 are published; the input is never withdrawn.
    const std::vector<std::pair<std::int32_t, bool>> expected{{2, true}, {3, true},  {4, true},  {5, true},
                                                              {6, true}, {1, false}, {2, false}, {3, false}};
    EXPECT_EQ(notices, expected);
    EXPECT_EQ(GetInt(splitter, u"Height"), 48);

    // With no outputs a text is accepted and goes nowhere.
    splitter.Set(u"Outputs", 0);
    splitter.SendText(1, u"a|b"_qs);
    EXPECT_EQ(Count(splitter, 2), 0u);
}

}  // namespace
}  // namespace scalar_test
