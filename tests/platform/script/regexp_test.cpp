// The regular expression object and its matches, as programs use them: the language's pattern syntax where the
// library underneath reads patterns otherwise, Global searches with empty matches, the replacement forms, the
// default members and For Each. The objects come from the factory that New RegExp calls, given to the program as
// `re` and `re2`.
#include "platform/script/regexp.h"
#include "platform/script/engine.h"

#include <gtest/gtest.h>

namespace {

using tv::script::Engine;
using tv::script::ScriptError;

// Runs `Main`, whose body is `body`; with `given`, the program finds two regular expressions as `re` and `re2`.
QString RunWithRegExps(const QString& body, bool given = true) {
    Engine e;
    // Without `given` the names `re` and `re2` are left to the program, which then has to Set an
    // object of its own before it can search.
    if (given) {
        e.AddObject(QStringLiteral("re"), tv::script::MakeRegExp());
        // A second, separate object lets one body hold two patterns at once: ControlAndWordEscapes
        // sets both and tests them in a single expression.
        e.AddObject(QStringLiteral("re2"), tv::script::MakeRegExp());
    }
    e.AddCode(QStringLiteral("Function Main()\n") + body + QStringLiteral("\nEnd Function\n"));
    // The result becomes text whatever its type, so one table can compare Booleans, numbers and
    // strings: a lone Test that succeeds reads "True".
    return e.Run(QStringLiteral("Main")).ToString();
}

struct Case {
    const char* name;
    const char* body;
    // The text of Main's result, often several values run together without a separator. In
    // MatchFields "bbb13bbb" is the value bbb, the index 1, the length 3 and the value again
    // through the default member; in MatchesItemAndDefault "3231" is the count 3, then the items
    // 1, 2 and 0, the last one added to 0 as a number.
    const char* expected;
};

// Holds no state: it only ties the suite to its parameter type. Each case gets its engine and its
// objects from RunWithRegExps, so cases can run in any order.
class RegExps : public testing::TestWithParam<Case> {};

TEST_P(RegExps, MatchAsTheLanguageDocumentsThem) {
    const Case& c = GetParam();
    // Both texts are read as UTF-8 because IgnoreCaseOfCyrillic has letters outside ASCII. The
    // body is printed on failure, so the program can be read beside the two results.
    EXPECT_EQ(RunWithRegExps(QString::fromUtf8(c.body)), QString::fromUtf8(c.expected)) << c.body;
}

// Every match of `re` in the text as "index:value", joined by "|".
#define ALL(setup, text)                                                                                               \
    setup "\ns = " text                                                                                                \
          "\n"                                                                                                         \
          "Set ms = re.Execute(s)\nFor Each m In ms\nIf r <> \"\" Then r = r & \"|\"\nr = r & m.FirstIndex & \":\" & " \
          "m.Value\nNext\nMain = r"

// ReplaceEmptyMatchesUnderGlobal gives "XbXXcX": an X before the b, one for aaa, one for the empty
// match before the c and one at the end. In ReplaceForms the match is b, so "$`" gives a, "$&"
// gives b and "$'" gives c, while "$3" stays as written because there is no third group. With a
// single group "$10" is group 1 followed by a 0, hence "a10". In LinesUnderMultiline the line feed
// is at 3 and the two-character line end at 7 and 8, which puts the words at 0, 4 and 9.
const Case kCases[] = {
    // The defaults: an empty pattern, Global, IgnoreCase and Multiline off.
    {"Defaults", "Main = \"[\" & re.Pattern & \"]\" & re.Global & re.IgnoreCase & re.Multiline", "[]FalseFalseFalse"},
    {"TestWholeText", "re.Pattern = \"^\\d+$\"\nMain = re.Test(\"123\") & re.Test(\"12a\")", "TrueFalse"},
    // Under Global an empty match moves the search on by one character; one after a match is found too.
    {"EmptyMatchesUnderGlobal", ALL("re.Pattern = \"a*\"\nre.Global = True", "\"baaac\""), "0:|1:aaa|4:|5:"},
    {"EmptyPatternMatchesEverywhere", ALL("re.Global = True", "\"ab\""), "0:|1:|2:"},
    {"ReplaceEmptyMatchesUnderGlobal", "re.Pattern = \"a*\"\nre.Global = True\nMain = re.Replace(\"baaac\", \"X\")",
     "XbXXcX"},
    {"ExecuteWithoutGlobalFindsTheFirst",
     "re.Pattern = \"\\d+\"\nSet ms = re.Execute(\"a1 b22\")\nMain = ms.Count & "
     "\":\" & ms(0)",
     "1:1"},
    {"GlobalFindsEvery", ALL("re.Pattern = \"\\d+\"\nre.Global = True", "\"a1 b22 c333\""), "1:1|4:22|8:333"},
    {"NothingFound", "re.Pattern = \"z\"\nSet ms = re.Execute(\"abc\")\nMain = ms.Count & re.Replace(\"abc\", \"y\")",
     "0abc"},
    // The replacement forms.
    {"ReplaceFirstOnly", "re.Pattern = \"a\"\nMain = re.Replace(\"aaa\", \"b\")", "baa"},
    {"ReplaceSwapsGroups", "re.Pattern = \"(\\w+) (\\w+)\"\nMain = re.Replace(\"hello world\", \"$2 $1\")",
     "world hello"},
    {"ReplaceForms", "re.Pattern = \"b\"\nMain = re.Replace(\"abc\", \"[$`|$&|$'|$$|$3]\")", "a[a|b|c|$|$3]c"},
    {"ReplaceGroupsUnderGlobal", "re.Pattern = \"(\\d)\"\nre.Global = True\nMain = re.Replace(\"x1y2\", \"<$1$1>\")",
     "x<11>y<22>"},
    {"ReplaceDateParts", "re.Pattern = \"(\\d+)-(\\d+)-(\\d+)\"\nMain = re.Replace(\"2026-12-29\", \"$3.$2.$1\")",
     "29.12.2026"},
    {"ReplaceGroupThenDigit", "re.Pattern = \"(\\d)\"\nMain = re.Replace(\"a1\", \"$10\")", "a10"},
    {"ReplaceLoneDollar", "re.Pattern = \"\\.\"\nre.Global = True\nMain = re.Replace(\"a.b.c\", \"$\")", "a$b$c"},
    {"ReplaceIgnoringCase",
     "re.Pattern = \"abc\"\nre.Global = True\nre.IgnoreCase = True\nMain = re.Replace(\"Abc "
     "aBC\", \"x\")",
     "x x"},
    {"IgnoreCaseOfCyrillic", "re.Pattern = \"привет\"\nre.IgnoreCase = True\nMain = re.Test(\"ПРИВЕТ\")", "True"},
    // Line ends: "$" without Multiline is the very end, "." stops only at a line feed, "^" and "$" under Multiline
    // meet any of them.
    {"DollarIsTheVeryEnd", "re.Pattern = \"a$\"\nMain = re.Test(\"a\" & vbLf) & re.Test(\"a\")", "FalseTrue"},
    {"CaretWithoutMultiline", "re.Pattern = \"^b\"\nMain = re.Test(\"a\" & vbLf & \"b\")", "False"},
    {"CaretUnderMultiline",
     "re.Pattern = \"^b\"\nre.Multiline = True\nMain = re.Test(\"a\" & vbLf & \"b\") & "
     "re.Test(\"a\" & vbCr & \"b\")",
     "TrueTrue"},
    {"LinesUnderMultiline",
     ALL("re.Pattern = \"^\\w+$\"\nre.Global = True\nre.Multiline = True",
         "\"one\" & vbLf & \"two\" & vbCrLf & \"three\""),
     "0:one|4:two|9:three"},
    {"DotStopsOnlyAtLineFeed",
     "re.Pattern = \"a.b\"\nMain = re.Test(\"a\" & vbCr & \"b\") & re.Test(\"a\" & vbTab & \"b\") & "
     "re.Test(\"a\" & vbLf & \"b\")",
     "TrueTrueFalse"},
    // The language's escapes and classes.
    {"EmptyClassMatchesNothing", "re.Pattern = \"[]\"\nMain = re.Test(\"abc\")", "False"},
    {"NegatedEmptyClassMatchesAnything", "re.Pattern = \"[^]\"\nMain = re.Test(vbLf)", "True"},
    {"UnicodeEscape", "re.Pattern = \"\\u0041\\x42\"\nMain = re.Test(\"AB\")", "True"},
    {"LetterEscapedIsItself", "re.Pattern = \"\\q\"\nMain = re.Test(\"q\")", "True"},
    {"ControlAndWordEscapes",
     "re.Pattern = \"\\bcat\\b\"\nre2.Pattern = \"A\\cJ[\\b]\\v\"\nMain = re.Test(\"a cat.\") "
     "& re2.Test(\"A\" & vbLf & Chr(8) & vbVerticalTab)",
     "TrueTrue"},
    {"BracketInClassIsItself", "re.Pattern = \"[[:]+\"\nSet ms = re.Execute(\"a[:b\")\nMain = ms(0)", "[:"},
    // The match objects and their default members.
    {"VarTypeOfMatchesAndAMatch",
     "re.Pattern = \"b+\"\nSet ms = re.Execute(\"abbbc\")\nMain = VarType(ms) & \",\" & VarType(ms(0)) & \",\" & "
     "VarType(ms(0).SubMatches)",
     "9,8,9"},
    {"MatchFields",
     "re.Pattern = \"b+\"\nSet m = re.Execute(\"abbbc\")(0)\nMain = m.Value & m.FirstIndex & m.Length & m", "bbb13bbb"},
    {"MatchesItemAndDefault",
     "re.Pattern = \"\\d\"\nre.Global = True\nSet ms = re.Execute(\"1a2b3\")\nMain = ms.Count & ms.Item(1).Value & "
     "ms(2) & (ms(0) + 0)",
     "3231"},
    {"SubMatches",
     "re.Pattern = \"(\\d+)-(\\d+)?x\"\nSet sm = re.Execute(\"12-x\")(0).SubMatches\nMain = sm.Count & \":\" & "
     "sm(0) & \":\" & sm.Item(0) & \":\" & IsEmpty(sm(1)) & \":\" & re.Execute(\"7-8x\")(0).SubMatches(1)",
     "2:12:12:True:8"},
    {"ForEachSubMatch",
     "re.Pattern = \"(a)(b)(c)\"\nFor Each s In re.Execute(\"xabc\")(0).SubMatches\nr = r & s & \";\"\nNext\nMain = r",
     "a;b;c;"},
    {"TypeNames",
     "re.Pattern = \"(a)\"\nSet m = re.Execute(\"a\")\nMain = TypeName(re) & \" \" & TypeName(m) & \" \" & "
     "TypeName(m(0)) & \" \" & TypeName(m(0).SubMatches)",
     "IRegExp2 IMatchCollection2 IMatch2 ISubMatches"},
    {"OneObjectForEachMatch",
     "re.Pattern = \"\\d\"\nre.Global = True\nSet ms = re.Execute(\"1 2\")\nMain = (ms(0) Is ms.Item(0)) & (ms(0) Is "
     "ms(1))",
     "TrueFalse"},
    {"PatternChangedBetweenSearches",
     "re.Pattern = \"a\"\nx = re.Test(\"b\")\nre.Pattern = \"b\"\nMain = x & re.Test(\"b\")", "FalseTrue"},
    {"MatchesKeepTheirText",
     "re.Pattern = \"\\w+\"\nSet ms = re.Execute(\"one\")\nre.Pattern = \"z\"\nMain = ms(0) & "
     "re.Execute(\"one\").Count",
     "one0"},
};

// The case's name becomes part of the test's name, so it must be unique within its table and hold
// only letters, digits or underscores; GoogleTest rejects other names.
INSTANTIATE_TEST_SUITE_P(Language, RegExps, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

struct Failure {
    const char* name;
    const char* body;
    // The number the script error must carry. Cases that fail for the same reason share it: both
    // malformed patterns expect 5017, and both indexes past the last item expect 5.
    std::int32_t number;
};

class RegExpFailures : public testing::TestWithParam<Failure> {};

TEST_P(RegExpFailures, FailWithTheLanguagesError) {
    const Failure& f = GetParam();
    try {
        // The result is dropped, since only the exception counts here. An exception of another
        // type is not caught below, and GoogleTest then reports the test as failed.
        RunWithRegExps(QString::fromUtf8(f.body));
        // Reached only if the program ended normally, which would otherwise let the case pass
        // without checking anything.
        FAIL() << "no error from " << f.body;
    } catch (const ScriptError& error) {
        // Only the number is compared. The description is printed to help with a mismatch, so its
        // wording can change without breaking these cases.
        EXPECT_EQ(error.number, f.number) << f.body << ": " << qPrintable(error.description);
    }
}

// Items count from zero, so with one match the index 1 is already beyond the count. An empty
// pattern matches at each position and at the end: Space(2100000) offers 2,100,001 matches.
// ReplacementTooLong has fewer, 1,400,001, but at 100 characters each, plus the spaces kept
// between them, the result would be 141,400,100 characters long; its error is 14, not the 7 of too
// many matches. If the budgets are raised, these sizes must grow with them.
const Failure kFailures[] = {
    {"UnbalancedGroup", "re.Pattern = \"(a\"\nMain = re.Test(\"a\")", 5017},
    {"QuantifierOfNothing", "re.Pattern = \"*a\"\nMain = re.Execute(\"a\").Count", 5017},
    {"MatchBeyondTheCount", "re.Pattern = \"a\"\nMain = re.Execute(\"a\")(1)", 5},
    {"SubMatchBeyondTheCount", "re.Pattern = \"(a)\"\nMain = re.Execute(\"a\")(0).SubMatches(1)", 5},
    {"TestOfNull", "re.Pattern = \"a\"\nMain = re.Test(Null)", 94},
    {"NoSuchMember", "Main = re.Find(\"a\")", 438},
    {"MatchIsReadOnly", "re.Pattern = \"a\"\nSet m = re.Execute(\"a\")(0)\nm.Value = \"b\"", 450},
    // Searches and replacements too large for the budgets fail instead of exhausting the process.
    {"TooManyMatches", "re.Pattern = \"\"\nre.Global = True\nMain = re.Execute(Space(2100000)).Count", 7},
    {"ReplacementTooLong",
     "re.Pattern = \"\"\nre.Global = True\nMain = Len(re.Replace(Space(1400000), String(100, \"x\")))", 14},
    {"ReplaceWantsTwoArguments", "Main = re.Replace(\"a\")", 450},
};

INSTANTIATE_TEST_SUITE_P(Language, RegExpFailures, testing::ValuesIn(kFailures),
                         [](const testing::TestParamInfo<Failure>& info) { return info.param.name; });

// Programs that make their own regular expressions with New RegExp.
class NewRegExpPrograms : public testing::TestWithParam<Case> {};

TEST_P(NewRegExpPrograms, GiveTheLanguagesResult) {
    const Case& c = GetParam();
    // Passing false keeps the ready-made objects out, so a body that forgot its New RegExp could
    // not pass by finding a `re` already there.
    EXPECT_EQ(RunWithRegExps(QString::fromUtf8(c.body), false), QString::fromUtf8(c.expected)) << c.body;
}

// Uses the same Case type as kCases but needs a table of its own, because these bodies create
// their objects themselves and run without the given ones. TwoObjectsAreIndependent would give
// "FalseFalse" if the second pattern, y, replaced the first.
const Case kProgramCases[] = {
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

INSTANTIATE_TEST_SUITE_P(Language, NewRegExpPrograms, testing::ValuesIn(kProgramCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// A plain test beside the table, because it checks the error's line as well as its number, and a
// Case has room only for an expected text.
TEST(NewRegExpPrograms, ABrokenPatternFailsWhereItIsUsed) {
    Engine e;
    // Kept outside the try: loading a program with a bad pattern in a string must succeed, and an
    // error from here would fail the test instead of being taken for the expected one.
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
