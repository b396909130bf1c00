// The scenario's texts, the arguments its steps make, the editors' type names and the variable list's text, alone.
#include "components/scripts/common/install_folder.h"
#include "components/scripts/common/scenario_members.h"
#include "components/scripts/common/scenario_steps.h"
#include "components/scripts/common/var_type_name.h"
#include "components/scripts/common/variable_text.h"
#include "platform/files/text_files.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

namespace scripts = jov::scripts;
using scripts::ScenarioStep;

TEST(ScenarioText, TheScriptTextHoldsOneStepPerEndedLine) {
    // Six filled fields and an empty comment. The tab before the line feed belongs to the format,
    // and the round trip below needs it.
    const QString line = QStringLiteral("A\tThis\tWait\tmethod\tlong\t3000\t\n");
    const std::vector<ScenarioStep> steps = scripts::ParseScriptText(line);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].caption, u"A");
    EXPECT_EQ(steps[0].scriptName, u"This");
    EXPECT_EQ(steps[0].member, u"Wait");
    EXPECT_EQ(steps[0].kind, u"method");
    EXPECT_EQ(steps[0].argTypes, u"long");
    EXPECT_EQ(steps[0].params, u"3000");
    EXPECT_EQ(steps[0].comment, u"");
    // The window is not part of the text; a step that was just read has 0 there.
    EXPECT_EQ(steps[0].window, 0u);
    EXPECT_EQ(scripts::FormatScriptText(steps), line);
    // Without its line feed the line is no step; an empty line is a step with nothing in it.
    EXPECT_TRUE(scripts::ParseScriptText(line.chopped(1)).empty());
    // A lone line feed is an ended line and so gives a step, while the empty text below gives
    // none.
    const std::vector<ScenarioStep> blank = scripts::ParseScriptText(u"\n");
    ASSERT_EQ(blank.size(), 1u);
    EXPECT_TRUE(blank[0].caption.isEmpty() && blank[0].member.isEmpty());
    EXPECT_TRUE(scripts::ParseScriptText(u"").empty());
    EXPECT_EQ(scripts::FormatScriptText({}), u"");
}

TEST(ScenarioText, AScenarioFileKeepsItsFieldsAndStopsAtAShortLine) {
    // This format has six fields and no script name, and it puts the kind before the member,
    // whereas the script text has the member first. A line of one cannot be read as the other.
    ScenarioStep a;
    a.caption = QStringLiteral("Константа_1");
    a.kind = QStringLiteral("property");
    a.member = QStringLiteral("Value");
    a.argTypes = QStringLiteral("float");
    a.params = QStringLiteral("2.5");
    a.comment = QStringLiteral("первый");
    // A step marked as deleted stays in the list in memory but is left out of the file, so two
    // steps go in and one line comes out.
    ScenarioStep gone = a;
    gone.deleted = true;
    const QString text = scripts::FormatScenarioFile(std::vector{a, gone});
    EXPECT_EQ(text, QStringLiteral("Константа_1\tproperty\tValue\tfloat\t2.5\tпервый\n"));
    const scripts::ScenarioFileSteps read = scripts::ParseScenarioFile(text);
    ASSERT_EQ(read.steps.size(), 1u);
    const ScenarioStep& s = read.steps[0];
    EXPECT_EQ(std::tuple(s.caption, s.kind, s.member, s.argTypes, s.params, s.comment),
              std::tuple(a.caption, a.kind, a.member, a.argTypes, a.params, a.comment));
    // Not stored in the file: the reader sets it for a step it has loaded, although the step that
    // was written did not have it set here.
    EXPECT_TRUE(s.objectChosen);
    EXPECT_FALSE(read.malformed);

    // Five fields load without a comment; four stop the reading, the steps before them kept.
    const scripts::ScenarioFileSteps five =
        scripts::ParseScenarioFile(u"X\tmethod\tGo\tvoid\t\n\nY\tmethod\tGo\tvoid\nZ\ta\tb\tc\td\te\n");
    // X has five fields, the last one empty, and is kept. Y has four and ends the reading, so Z is
    // not loaded although it has all six. The result carries both the steps read so far and the
    // malformed mark, and a caller has to look at the mark.
    ASSERT_EQ(five.steps.size(), 1u);
    EXPECT_EQ(five.steps[0].caption, u"X");
    EXPECT_EQ(five.steps[0].comment, u"");
    EXPECT_TRUE(five.malformed);
}

TEST(ScenarioText, TheIgnoreListTakesTheThirdFieldOfEntriesMarkedOne) {
    // Of the four entries, the one marked 2 is left out, and ROOT is left out although it is
    // marked 1. The last entry has one field more than the others, which does not shift the third
    // one.
    const QString text = QStringLiteral(
        "<begin><1><x><JOV.Timer.1><end>\n<begin><2><x><JOV.Const.1><end>\n<begin><1><x><ROOT><end>\n"
        "<begin><1><y><JOV.Sum.1><z><end>\n");
    EXPECT_EQ(scripts::ParseExcludedList(text), (QStringList{"JOV.Timer.1", "JOV.Sum.1"}));
    EXPECT_TRUE(scripts::ParseExcludedList(u"").isEmpty());
}

// The suite's folder lies under the install folder, with one separator whatever the root ends in; the ignore list
// is shipped there, and as shipped it excludes nothing.
TEST(ScenarioText, TheScadaFolderLiesUnderTheInstallFolderAndHoldsTheIgnoreList) {
    // The variable belongs to the whole process, so it is put back below for the tests that run
    // after this one.
    const QByteArray saved = qgetenv("TALVANE_ROOT");
    // The root "/" already ends in a separator and must give "/scada/", not "//scada/".
    for (const auto& [root, folder] : {std::pair{"/opt/talvane", "/opt/talvane/scada/"}, std::pair{"/", "/scada/"}}) {
        qputenv("TALVANE_ROOT", root);
        EXPECT_EQ(scripts::ScadaFolder(), QString::fromLatin1(folder)) << root;
    }
    // qgetenv gives an empty array for a variable that is unset as well as for one that is empty;
    // both are put back as unset.
    if (saved.isEmpty())
        qunsetenv("TALVANE_ROOT");
    else
        qputenv("TALVANE_ROOT", saved);
    // Read only after the variable is restored, so the list is looked for in the real install
    // folder and not under the last root of the loop.
    const std::optional<QString> list = tv::ReadTextFileUtf8(scripts::ScadaFolder() + QStringLiteral("_IDlist.inf"));
    // Ends the test when the file cannot be read, because the next line takes the value out of the
    // optional.
    ASSERT_TRUE(list.has_value()) << scripts::ScadaFolder().toStdString();
    EXPECT_TRUE(scripts::ParseExcludedList(*list).isEmpty());
}

TEST(ScenarioText, VariablesComeFromTabbedLinesAndTheLongestNameIsPutIn) {
    // The empty line between the two is passed over without being malformed, and a third field is
    // ignored.
    const scripts::ParsedVariables parsed = scripts::ParseVariableList(u"a\t1\n\nb\t2\textra\n");
    ASSERT_EQ(parsed.variables.size(), 2u);
    EXPECT_EQ(parsed.variables[1].name, u"b");
    EXPECT_EQ(parsed.variables[1].value, u"2");
    // A line with text but no tab stops the reading: a is kept, c is not reached, and the mark
    // tells the caller that the list is incomplete.
    const scripts::ParsedVariables broken = scripts::ParseVariableList(u"a\t1\nnotab\nc\t3\n");
    EXPECT_EQ(broken.variables.size(), 1u);
    EXPECT_TRUE(broken.malformed);

    // &v_1 is listed first and is also the beginning of &v_10. Taking the first match would turn
    // &v_10 into "one0", so the longest name that fits has to win.
    const std::vector<scripts::Variable> vars{{"&v_1", "one"}, {"&v_10", "ten"}, {"&delay", "2000"}};
    EXPECT_EQ(scripts::SubstituteVariable(u"&v_10"_s, vars), u"ten");
    EXPECT_EQ(scripts::SubstituteVariable(u"&v_1,&v_1"_s, vars), u"one,&v_1");  // one, once
    EXPECT_EQ(scripts::SubstituteVariable(u"x&delay"_s, vars), u"x2000");
    EXPECT_EQ(scripts::SubstituteVariable(u"plain"_s, vars), u"plain");
}

// The expected variant carries the type as well as the number, so int 7 and long 7 are different
// results.
struct NumberCase {
    const char* type;
    const char* text;
    tv::Variant expected;
};

class ConvertNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ConvertNumberTest, GivesTheTypedValue) {
    const NumberCase& c = GetParam();
    const tv::Variant v = scripts::ConvertNumber(QString::fromUtf8(c.type), QString::fromUtf8(c.text));
    // The type is compared by itself first, so a right number in the wrong type is reported as
    // such.
    EXPECT_EQ(v.Type(), c.expected.Type()) << c.type << " " << c.text;
    EXPECT_EQ(v, c.expected) << c.type << " " << c.text;
}

// Bad input gives a value, not an error: "10/0" and "abc" give 0, and "12abc" gives its leading
// 12. A short wraps, 70000 - 65536 = 4464, while a DWORD stops at its largest value, whose 32 bits
// read as -1 in the signed result. The minus in "2e-3" belongs to the exponent and is no
// subtraction, so "2e-3+1" is 1.002. A type name that is not known, here BYTE, gives an empty
// variant.
INSTANTIATE_TEST_SUITE_P(
    Table, ConvertNumberTest,
    ::testing::Values(NumberCase{"long", "0x1F", std::int32_t{31}}, NumberCase{"long", "&H1F", std::int32_t{31}},
                      NumberCase{"long", "10/0", std::int32_t{0}}, NumberCase{"long", "-5", std::int32_t{-5}},
                      NumberCase{"DWORD", "&HFFFFFFFF", std::int32_t{-1}},
                      NumberCase{"DWORD", "0x123456789", std::int32_t{-1}},  // saturates at 32 bits
                      NumberCase{"long", "0x 1F", std::int32_t{0}}, NumberCase{"long", "&H0x1F", std::int32_t{0}},
                      NumberCase{"int", "3+4", tv::Variant::Int(7)}, NumberCase{"short", "3*4", std::int16_t{12}},
                      NumberCase{"short", "70000", std::int16_t{4464}}, NumberCase{"double", "7/2", 3.5},
                      NumberCase{"double", "2e-3", 0.002}, NumberCase{"double", "2e-3+1", 1.002},
                      NumberCase{"float", " 1.5E+1 ", 15.0f},
                      NumberCase{"LONGLONG", "5000000000*2", std::int64_t{10000000000}},
                      NumberCase{" long ", "12abc", std::int32_t{12}}, NumberCase{"long", "abc", std::int32_t{0}},
                      NumberCase{"BYTE", "1", tv::Variant()}));

TEST(ScenarioArguments, TextsLoseTheirQuotesAndEveryTypeNameIsTrimmed) {
    // The number of arguments is taken from the type list and not from the parameters, as the
    // cases with too few or too many values below depend on.
    const auto args = [](const char* types, const char* params) {
        const QString t = QString::fromUtf8(types);
        return scripts::ConvertArguments(t, QString::fromUtf8(params), scripts::ArgumentCount(t));
    };
    EXPECT_EQ(args("LPCOLESTR", "\"abc\""), std::vector<tv::Variant>{QStringLiteral("abc")});
    EXPECT_EQ(args("LPCOLESTR", "abc"), std::vector<tv::Variant>{QStringLiteral("abc")});
    // A comma cuts a quoted text too.
    EXPECT_EQ(args("LPCOLESTR, LPCOLESTR", "\"a,b\""),
              (std::vector<tv::Variant>{QStringLiteral("\"a"), QStringLiteral("b\"")}));
    // As the editor writes the types, with ", ": the text after the first still arrives.
    EXPECT_EQ(args("long, LPCOLESTR", "3,x"), (std::vector<tv::Variant>{std::int32_t{3}, QStringLiteral("x")}));
    // The word is matched exactly: "true" gives 1 but "True" gives 0. A true value has the raw
    // value 1, not the -1 of VARIANT_TRUE, so comparing it with that constant would fail.
    EXPECT_EQ(args("bool, VARIANT_BOOL, bool", "True,1,true"),
              (std::vector<tv::Variant>{tv::VBool::FromRaw(0), tv::VBool::FromRaw(1), tv::VBool::FromRaw(1)}));
    // A void member still gets one argument, a null, and the parameter text is not looked at.
    EXPECT_EQ(args("void", "anything"), std::vector<tv::Variant>{tv::Variant::Null()});
    // A value that is missing for a listed type is filled in, here with 0, so the argument count
    // still matches the types.
    EXPECT_EQ(args("long,long", "1"), (std::vector<tv::Variant>{std::int32_t{1}, std::int32_t{0}}));
    // The empty name before the comma does not add an argument.
    EXPECT_EQ(scripts::ArgumentCount(QStringLiteral(",x")), 1);
}

TEST(ScenarioEditorTexts, TypeNamesQuotesAndListedValues) {
    // The numbers are VARIANT type codes. One with the by-reference flag, 0x4003, has no name here
    // and gives an empty text, while the array flag alone, 0x2000, has a name of its own.
    EXPECT_EQ(scripts::VarTypeName(3), u"long");
    EXPECT_EQ(scripts::VarTypeName(8), u"LPCOLESTR");
    EXPECT_EQ(scripts::VarTypeName(0x4003), u"");
    EXPECT_EQ(scripts::VarTypeName(0x2000), u"SAFEARRAY*");
    EXPECT_EQ(scripts::VarTypeName(71), u"VT_BLOB_OBJECT");
    EXPECT_EQ(scripts::VarTypeName(0), u"");

    EXPECT_EQ(scripts::QuotedParameter(u"abc"_s), u"\"abc\"");
    EXPECT_EQ(scripts::QuotedParameter(u""_s), u"\"");
    EXPECT_EQ(scripts::QuotedParameter(u"\""_s), u"\"\"");
    // A text that already has both quotes stays as it is, so quoting it again does not pile them
    // up.
    EXPECT_EQ(scripts::QuotedParameter(u"\"abc\""_s), u"\"abc\"");

    // The values follow the colon and each must be ended by a semicolon. In the next case the tail
    // has none and is dropped.
    EXPECT_EQ(scripts::ValuesOfHelp(u"Режим:Авто;Ручной;"_s), (QStringList{"Авто", "Ручной"}));
    EXPECT_EQ(scripts::ValuesOfHelp(u"Режим:Авто;хвост"_s), QStringList{"Авто"});
    // Blanks around a value are cut off, those inside it are kept.
    EXPECT_EQ(scripts::ValuesOfHelp(u"Тип: Первый; Второй вид ;"_s), (QStringList{"Первый", "Второй вид"}));
    EXPECT_TRUE(scripts::ValuesOfHelp(u"Без значений"_s).isEmpty());

    // A picture of 100 by 50 in a box 372 wide is framed from (136, 5) to (236, 55); one as wide is not drawn.
    EXPECT_EQ(scripts::PictureFrame(372, 100, 50), (std::array<int, 4>{136, 5, 236, 55}));
    EXPECT_EQ(scripts::PictureFrame(100, 100, 50), std::nullopt);
}

TEST(VariableText, MergingReplacesOnlyTheLineOfThatName) {
    QString list;
    // The longer name goes in first on purpose: a search for the bare text "&a" would hit the line
    // of &ab and overwrite the wrong value.
    scripts::MergeVariable(list, u"&ab"_s, u"1"_s);
    scripts::MergeVariable(list, u"&a"_s, u"2"_s);
    EXPECT_EQ(list, u"&ab\t1\n&a\t2\n");
    // The line is replaced where it stands, so the order of the list does not change.
    scripts::MergeVariable(list, u"&a"_s, u"3"_s);
    EXPECT_EQ(list, u"&ab\t1\n&a\t3\n");
    // A last line without its line feed has its value replaced to the end of the text.
    QString open = u"x\t1\ny\t2"_s;
    scripts::MergeVariable(open, u"y"_s, u"20"_s);
    EXPECT_EQ(open, u"x\t1\ny\t20");
    // Tabs and line feeds in what arrives become blanks: no line can be forged.
    QString safe;
    scripts::MergeVariable(safe, u"&n\tforged"_s, u"v\nz\t9"_s);
    EXPECT_EQ(safe, u"&n forged\tv z 9\n");
    EXPECT_EQ(scripts::ParseVariableList(safe).variables.size(), 1u);

    // Many at once merge as one at a time would; an open last line is closed before a line is appended.
    for (const QString& start : {u""_s, u"&a\t1\nplain\n&b\t2"_s, u"&b\t0\n&b\t9\n"_s}) {
        // &c comes twice, and the later value must win: starting from the empty text, the result
        // is &b with 5 and &c with 7. The other starts have &b on an open last line, and on two
        // lines at once.
        const std::vector<std::pair<QString, QString>> batch{{u"&b"_s, u"5"_s}, {u"&c"_s, u"6"_s}, {u"&c"_s, u"7"_s}};
        QString one = start, many = start;
        for (const auto& [name, value] : batch)
            scripts::MergeVariable(one, name, value);
        // The whole batch goes through one call and is held against the single merges above, so a
        // change to either way of merging must keep the two alike.
        scripts::MergeVariables(many, batch);
        EXPECT_EQ(many, one) << start.toStdString();
    }
    // Appending has to end the line of x first, or y would run into its value. The new line gets
    // its own line feed.
    QString open2 = u"x\t1"_s;
    scripts::MergeVariable(open2, u"y"_s, u"2"_s);
    EXPECT_EQ(open2, u"x\t1\ny\t2\n");
    // Replacing, unlike appending, adds no line feed: the open line stays open.
    QString kept = u"x\t1"_s;
    scripts::MergeVariables(kept, {{u"x"_s, u"3"_s}});
    EXPECT_EQ(kept, u"x\t3");

    // Names and values are paired by position, and a pair with an empty name or an empty value is
    // left out. Of these three only the first remains.
    EXPECT_EQ(scripts::VariableListOf({u"a"_s, u""_s, u"c"_s}, {u"1"_s, u"2"_s, u""_s}), u"a\t1\n");
}

}  // namespace
