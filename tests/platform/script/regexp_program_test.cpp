// Regular expressions made by the program itself with New RegExp: the object, its matches and their default members
// as a user's program reaches them.
#include "platform/script/engine.h"

#include <gtest/gtest.h>

namespace {

using tv::script::Engine;
using tv::script::ScriptError;

// Pastes the body between Main's first and last lines, so a body may close Main itself and open
// another function: in ReplaceInAFunction the End Function added here closes Swap. Each call has
// an engine of its own, so no variable outlives its case.
QString RunMain(const QString& body) {
    Engine e;
    e.AddCode(QStringLiteral("Function Main()\n") + body + QStringLiteral("\nEnd Function\n"));
    return e.Run(QStringLiteral("Main")).ToString();
}

struct Case {
    const char* name;
    const char* body;
    const char* expected;
};

class NewRegExpPrograms : public testing::TestWithParam<Case> {};

TEST_P(NewRegExpPrograms, GiveTheLanguagesResult) {
    const Case& c = GetParam();
    EXPECT_EQ(RunMain(QString::fromUtf8(c.body)), QString::fromUtf8(c.expected)) << c.body;
}

// In EachMatchWithWith, "a*" over "baaac" is empty before the b (0), takes aaa (1), and is empty
// again before the c (4) and at the end (5). In MatchesCountAndDefaultItem, "313" is the count 3
// followed by items 0 and 2, as items count from zero.
const Case kCases[] = {
    {"TypeAndDefaults",
     "Set re = New RegExp\nMain = TypeName(re) & \"[\" & re.Pattern & \"]\" & re.Global & re.IgnoreCase & re.Multiline",
     "IRegExp2[]FalseFalseFalse"},
    {"EachMatchWithWith",
     "Set re = New RegExp\nWith re\n.Pattern = \"a*\"\n.Global = True\nEnd With\nFor Each m In re.Execute(\"baaac\")\n"
     "r = r & m.FirstIndex & \":\" & m & \"|\"\nNext\nMain = r",
     "0:|1:aaa|4:|5:|"},
    {"ReplaceInAFunction",
     "Main = Swap(\"hello world\")\nEnd Function\nFunction Swap(s)\nDim re\nSet re = New RegExp\n"
     "re.Pattern = \"(\\w+) (\\w+)\"\nSwap = re.Replace(s, \"$2 $1\")",
     "world hello"},
    {"SubMatchesOfEachMatch",
     "Set re = New RegExp\nre.Pattern = \"(\\w+)=(\\d+)\"\nre.Global = True\nFor Each m In re.Execute(\"a=1;b=22\")\n"
     "r = r & m.SubMatches(0) & m.SubMatches.Item(1)\nNext\nMain = r",
     "a1b22"},
    {"TwoObjectsAreIndependent",
     "Set a = New RegExp\nSet b = New RegExp\na.Pattern = \"x\"\nb.Pattern = \"y\"\nMain = a.Test(\"x\") & "
     "b.Test(\"x\")",
     "TrueFalse"},
    {"MatchesCountAndDefaultItem",
     "Set re = New RegExp\nre.Pattern = \"\\d\"\nre.Global = True\nSet ms = re.Execute(\"1a2b3\")\n"
     "Main = ms.Count & ms(0) & ms.Item(2)",
     "313"},
};

INSTANTIATE_TEST_SUITE_P(Language, NewRegExpPrograms, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(NewRegExpPrograms, ABrokenPatternFailsWhereItIsUsed) {
    Engine e;
    // Adding the code stands outside the try, so an error raised here would escape and fail the
    // test: the bad pattern has to go unreported until Main runs.
    e.AddCode(
        QStringLiteral("Function Main()\nSet re = New RegExp\nre.Pattern = \"(\"\nMain = re.Test(\"a\")\n"
                       "End Function"));
    try {
        e.Run(QStringLiteral("Main"));
        FAIL();
    } catch (const ScriptError& error) {
        EXPECT_EQ(error.number, 5017);
        EXPECT_EQ(error.line, 4);
    }
}

}  // namespace
