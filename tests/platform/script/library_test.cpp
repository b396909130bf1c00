// The language's library against its documented behaviour: functions and their results (with their types), the
// Currency type, dates read and made, the constants with their values, the errors of the functions and the Err
// object's fields as the host's runner shows them.
#include "platform/script/engine.h"
#include "platform/window/clock.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

using tv::script::Engine;
using tv::script::ScriptError;
using tv::script::Value;

// "Type:text" of the result of `Main`, whose body is the case's text; "Null" for Null, "Variant():a,b" for arrays.
QString RunMain(const QString& body) {
    // The engine is built anew for each call, so a function or variable that one body defines is
    // not there for the next one.
    Engine e;
    // Show tests for Null and for arrays before it reaches CStr, because CStr fails on both. The
    // body goes in as plain text between the lines of Main. A body can therefore close Main
    // itself, add top-level code and end on an open "Function Unused()", which the "End Function"
    // appended here then closes; the cases ExitSub and PrivateAndPublicVariables depend on that.
    e.AddCode(QStringLiteral("Function Show(v)\nIf IsNull(v) Then\nShow = \"Null\"\nElseIf IsArray(v) Then\n"
                             "Show = \"Variant():\" & Join(v, \",\")\nElse\nShow = TypeName(v) & \":\" & CStr(v)\n"
                             "End If\nEnd Function\nFunction Main()\n") +
              body + QStringLiteral("\nEnd Function\n"));
    // Main runs first and its value goes to Show as an argument, so the type is named by the
    // script's own TypeName and the text made by its CStr or Join. A fault in one of these shows
    // up in cases that are about something else. An error in the body is thrown as a ScriptError
    // and ends the test; it never becomes a text to compare.
    return e.Run(QStringLiteral("Show"), {e.Run(QStringLiteral("Main"))}).RawString();
}

// One row of the table of results. The members are plain UTF-8 literals, so the table needs no
// construction of QStrings, and RunMain's caller converts them.
struct Case {
    // Becomes the last part of the test's name, so it must be unique within the table and hold
    // only what GoogleTest allows there: ASCII letters, digits and underscores.
    const char* name;
    // The lines inside Main, separated by \n. The result is given by assigning to Main; a body
    // that never does so returns Empty.
    const char* body;
    // The type before the colon is that of the whole result. A body that joins several results
    // with & always shows "String", so where the type of one part matters the body has to ask for
    // it with TypeName, as InStrRevFromAStart does for its last part.
    const char* expected;
};

// The fixture only carries the parameter. The single tests further down also use the suite name
// Library, but the table's tests run under the prefix "Language/", so a filter of "Library.*"
// selects the single tests and not the table.
class Library : public testing::TestWithParam<Case> {};

TEST_P(Library, GivesTheLanguagesResult) {
    const Case& c = GetParam();
    // Both sides are decoded from UTF-8 because bodies and expected texts contain Cyrillic letters
    // and signs such as € and ₽. The body is printed on a mismatch, since the test's name alone
    // doesn't show which call gave the wrong text.
    EXPECT_EQ(RunMain(QString::fromUtf8(c.body)), QString::fromUtf8(c.expected)) << c.body;
}

// Some results worked out. DateSerial(2026, 14, 1): month 14 is two past December, so February
// 2027; day 0 of March 2024 is the last of February, the 29th. InStrRev("abcabc", "bc", 5) gives
// 2, since the match at 5 would end at character 6. RGB(1, 2, 3) is 1 + 2*256 + 3*65536 = 197121,
// and RGB(300, 128, 1) counts 300 as 255, giving 98559. Oct(-1) shows the 16 bits of an Integer,
// Oct(CLng(-1)) the 32 of a Long. Halves go to the even neighbour: CLng(CCur(2.5)) is 2,
// CLng(CCur(3.5)) is 4.
const Case kCases[] = {
    // Year-first dates, as the timer and the alarm clock send them, read as such.
    {"YearFirstDate", "Main = CDate(\"2026-12-29\")", "Date:29.12.2026"},
    {"YearFirstDateTime", "Main = CDate(\"2026-12-29 10:00:00\")", "Date:29.12.2026 10:00:00"},
    {"YearFirstAgainstLiteral", "Main = DateDiff(\"d\", CDate(\"2026-12-29 10:00:00\"), #12/29/2026#)", "Long:0"},
    {"YearFirstSerial", "Main = CDbl(CDate(\"2026-12-29\"))", "Double:46385"},
    // CDbl of each kind: a text as numbers are written (blanks, sign, exponent), a Single as the value it holds, a
    // date with its time, a Currency exactly, and the small types.
    {"CDblOfText", "Main = CDbl(\" -2.5E3 \") + CDbl(\".5\")", "Double:-2499.5"},
    {"CDblOfKinds",
     "Main = CDbl(CSng(0.1)) & \"|\" & CDbl(#1/1/2000 12:00:00 PM#) & \"|\" & CDbl(CCur(\"123456789012.3456\")) & "
     "\"|\" & "
     "CDbl(True) & CDbl(Empty) & CDbl(CByte(7)) & \"|\" & TypeName(CDbl(1))",
     "String:0.100000001490116|36526.5|123456789012.346|-107|Double"},
    // InStrRev from a start: the match lies within the first `start` characters; with a comparison; at its edges.
    {"InStrRevFromAStart",
     "Main = InStrRev(\"abcabc\", \"b\", 4) & \",\" & InStrRev(\"abcabc\", \"bc\", 5) & \",\" & "
     "InStrRev(\"abcabc\", \"bc\", 6) & \",\" & InStrRev(\"abcabc\", \"a\", 1) & \",\" & TypeName(InStrRev(\"a\", "
     "\"a\"))",
     "String:2,2,5,1,Long"},
    {"InStrRevCompares",
     "Main = InStrRev(\"abcABC\", \"b\", -1, vbTextCompare) & \",\" & InStrRev(\"abcABC\", \"b\", -1, vbBinaryCompare) "
     "& "
     "\",\" & InStrRev(\"abcABC\", \"B\", 4, 1)",
     "String:5,2,2"},
    {"InStrRevEdges",
     "Main = InStrRev(\"\", \"a\") & \",\" & InStrRev(\"abc\", \"\") & \",\" & InStrRev(\"abc\", \"\", 2) & \",\" & "
     "InStrRev(\"abc\", \"a\", 4) & \",\" & InStrRev(\"abc\", \"abcd\") & \",\" & InStrRev(\"\", \"\") & \",\" & "
     "IsNull(InStrRev(Null, \"a\")) & IsNull(InStrRev(\"a\", Null))",
     "String:0,3,2,0,0,0,TrueTrue"},
    {"TwoDigitYears", "Main = Year(CDate(\"1.2.29\")) & \"/\" & Year(CDate(\"1.2.30\"))", "String:2029/1930"},
    // DateSerial and TimeSerial carry what runs beyond its range; years 0 to 99 are 1900 to 1999.
    {"DateSerialCarriesMonths", "Main = DateSerial(2026, 14, 1)", "Date:01.02.2027"},
    {"DateSerialDayZero", "Main = DateSerial(2024, 3, 0)", "Date:29.02.2024"},
    {"DateSerialNegativeDay", "Main = DateSerial(2024, 1, -1)", "Date:30.12.2023"},
    {"DateSerialTwoDigitYear", "Main = DateSerial(99, 1, 1)", "Date:01.01.1999"},
    {"TimeSerialCarriesIntoDays", "Main = TimeSerial(25, 0, 0)", "Date:31.12.1899 1:00:00"},
    {"TimeSerialBorrows", "Main = TimeSerial(12, -30, 0)", "Date:11:30:00"},
    {"TimeSerialBeforeMidnight", "Main = TimeSerial(0, 0, -1)", "Date:29.12.1899 23:59:59"},
    {"DateValueDropsTime", "Main = DateValue(\"2026-12-29 10:00:00\")", "Date:29.12.2026"},
    {"TimeValueDropsDate", "Main = TimeValue(\"29.12.2026 10:20:30\")", "Date:10:20:30"},
    {"DateAndTimeValueOfNull", "Main = IsNull(DateValue(Null)) And IsNull(TimeValue(Null))", "Boolean:True"},
    {"IsDate",
     "Main = IsDate(\"2026-12-29\") & IsDate(\"31.02.2026\") & IsDate(\"abc\") & IsDate(#1/1/2000#) & IsDate(Empty) "
     "& IsDate(Null)",
     "String:TrueFalseFalseTrueFalseFalse"},
    // DatePart's week counts by the rule for the first week of the year (ISO weeks with Monday and four days).
    {"DatePartWeekRules",
     "Main = DatePart(\"ww\", #1/1/2027#, vbMonday, vbFirstFourDays) & \"/\" & DatePart(\"ww\", #1/4/2027#, vbMonday, "
     "vbFirstFourDays) & \"/\" & DatePart(\"ww\", #12/29/2026#, vbMonday, vbFirstFourDays) & \"/\" & "
     "DatePart(\"ww\", #1/1/2027#) & \"/\" & DatePart(\"ww\", #1/2/2027#, vbSunday, vbFirstFullWeek) & \"/\" & "
     "DatePart(\"ww\", #1/1/2027#, vbUseSystemDayOfWeek, vbUseSystem)",
     "String:53/1/53/1/52/53"},
    // Names of months and days in the locale, the system's being Russian.
    {"MonthNames", "Main = MonthName(1) & \" \" & MonthName(12)", "String:январь декабрь"},
    {"WeekdayNames", "Main = WeekdayName(1) & \" \" & WeekdayName(1, False, vbMonday) & \" \" & WeekdayName(7)",
     "String:воскресенье понедельник суббота"},
    {"NamesFollowSetLocale",
     "SetLocale \"en-us\"\nMain = MonthName(2) & \" \" & MonthName(2, True) & \" \" & WeekdayName(2, True) & \" \" & "
     "WeekdayName(3, False, vbSaturday)",
     "String:February Feb Mon Monday"},
    {"Locales", "a = GetLocale\nb = SetLocale(1033)\nc = GetLocale\nd = SetLocale(0)\nMain = a & b & c & d & GetLocale",
     "String:10491049103310331049"},
    // Currency: four decimals, exact, VarType 6.
    {"CCurRounds", "Main = CCur(1.23456)", "Currency:1.2346"},
    {"CCurOfText", "Main = CCur(\"-12.5\")", "Currency:-12.5"},
    {"CurrencyIsExact", "Main = (CCur(0.1) + CCur(0.2) = CCur(0.3)) & \"/\" & (0.1 + 0.2 = 0.3)", "String:True/False"},
    {"CurrencyTypes",
     "Main = VarType(CCur(1)) & TypeName(CCur(1) + 1) & TypeName(CCur(1) * 1.5) & TypeName(CCur(1) + CSng(1))",
     "String:6CurrencyCurrencyCurrency"},
    {"CurrencyProduct", "Main = CCur(1.5) * CCur(2.25)", "Currency:3.375"},
    {"CurrencyProductRounds", "Main = CCur(0.0001) * CCur(0.5)", "Currency:0"},
    {"CurrencyToLongHalfEven", "Main = CLng(CCur(2.5)) & CLng(CCur(3.5)) & CInt(CCur(-2.5))", "String:24-2"},
    {"RoundOfCurrencyIsExact", "Main = Round(CCur(2.345), 2)", "Currency:2.34"},
    {"NegateCurrency", "Main = -CCur(5.25)", "Currency:-5.25"},
    {"CurrencyEdgesOfTheRange", "Main = CCur(\"922337203685477.5807\") & \"|\" & CCur(\"-922337203685477.5807\")",
     "String:922337203685477.5807|-922337203685477.5807"},
    // Int, Fix and Abs of a Currency keep all of its digits, which a Double would not.
    {"WholeCurrencyKeepsItsDigits",
     "Main = Int(CCur(\"922337203685477.5807\")) & \"|\" & Fix(CCur(\"-922337203685477.5807\")) & \"|\" & "
     "Int(CCur(\"-1.5\")) & \"|\" & Abs(CCur(\"-922337203685477.5807\")) & \"|\" & TypeName(Int(CCur(1.5)))",
     "String:922337203685477|-922337203685477|-2|922337203685477.5807|Currency"},
    {"CCurOfTextHalfEven", "Main = CCur(\"0.00005\") & \"|\" & CCur(\"0.00015\") & \"|\" & CCur(\"0.000051\")",
     "String:0|0.0002|0.0001"},
    // The other conversions and number texts.
    {"CByte", "Main = CByte(254.5) & \"/\" & TypeName(CByte(\"7\"))", "String:254/Byte"},
    {"Oct", "Main = Oct(8) & \"/\" & Oct(-1) & \"/\" & Oct(CLng(-1)) & \"/\" & Oct(8.5)",
     "String:10/177777/37777777777/10"},
    {"OctOfNull", "Main = Oct(Null)", "Null"},
    {"RGB", "Main = RGB(255, 0, 0) & \"/\" & RGB(1, 2, 3) & \"/\" & RGB(300, 128, 1)", "String:255/197121/98559"},
    {"RGBIsLong", "Main = RGB(0, 0, 0)", "Long:0"},
    {"FormatPercent", "Main = FormatPercent(0.256) & \"|\" & FormatPercent(0.5, 0) & \"|\" & FormatPercent(-0.05, 1)",
     "String:25.60%|50%|-5.0%"},
    {"FormatCurrencyFollowsLocale", "SetLocale 1033\nMain = FormatCurrency(1234.5) & \"|\" & FormatCurrency(5, 0)",
     "String:$1,234.50|$5"},
    {"FormatCurrencyRussian", "Main = FormatCurrency(1234.5)", "String:1,234.50 ₽"},
    // An argument left out in the middle takes its default, the ones after it count.
    // The largest numbers have all their digits and no decimals to round.
    {"FormatNumberOmittedArguments",
     "Main = FormatNumber(1234.5, 2, , , True) & \"|\" & FormatNumber(1234.5, 2, , , False) & \"|\" & "
     "FormatNumber(-0.25, , False, True)",
     "String:1,234.50|1234.50|(.25)"},
    {"FormatPercentOmittedArguments",
     "Main = FormatPercent(0.5, 1, , True) & \"|\" & FormatPercent(-0.5, 1, , True) & \"|\" & "
     "FormatPercent(-0.005, , False, True, False)",
     "String:50.0%|(50.0%)|(.50%)"},
    {"FormatCurrencyOmittedArguments", "SetLocale 1033\nMain = FormatCurrency(-1234.5, , , True, False)",
     "String:($1234.50)"},
    // Texts.
    {"StrReverse", "Main = StrReverse(\"Насос 1\") & \"|\" & StrReverse(\"\")", "String:1 сосаН|"},
    {"FilterIncludes", "Main = Filter(Array(\"apple\", \"Banana\", \"cherry\"), \"an\")", "Variant():Banana"},
    {"FilterExcludes", "Main = Filter(Array(\"apple\", \"Banana\", \"cherry\"), \"an\", False)",
     "Variant():apple,cherry"},
    {"FilterText", "Main = Filter(Array(\"apple\", \"Banana\", \"cherry\"), \"A\", True, vbTextCompare)",
     "Variant():apple,Banana"},
    {"FilterNothingFound", "Main = UBound(Filter(Array(\"a\", \"b\"), \"z\"))", "Long:-1"},
    {"FilterOfNumbers", "Main = Filter(Array(10, 21, 31), \"1\")", "Variant():10,21,31"},
    {"Escape", "Main = Escape(\"a b+c/ä€@*_-.\")", "String:a%20b+c/%E4%u20AC@*_-."},
    {"Unescape", "Main = Unescape(\"%41%u0410%zz%4\") & Unescape(Escape(\"Ж;\"))", "String:AА%zz%4Ж;"},
    {"EscapeOfNull", "Main = Escape(Null)", "Null"},
    // The byte forms count the two bytes of each character, low byte first.
    {"LenB", "Main = LenB(\"abc\") & \"/\" & LenB(\"\")", "String:6/0"},
    {"AscB", "Main = AscB(\"A\") & \"/\" & AscB(\"Ж\") & \"/\" & AscB(ChrB(200))", "String:65/22/200"},
    {"InStrB",
     "Main = InStrB(\"abc\", \"b\") & \"/\" & InStrB(\"abc\", \"c\") & \"/\" & InStrB(4, \"abcb\", \"b\") & "
     "\"/\" & InStrB(\"abc\", \"z\") & \"/\" & InStrB(1, \"aBc\", \"b\", vbTextCompare)",
     "String:3/5/7/0/3"},
    {"LeftRightMidB", "Main = LeftB(\"abc\", 4) & \"|\" & RightB(\"abc\", 2) & \"|\" & MidB(\"abcd\", 3, 4)",
     "String:ab|c|bc"},
    {"ByteFormsOfNull", "Main = IsNull(LenB(Null)) And IsNull(LeftB(Null, 1)) And IsNull(InStrB(Null, \"a\"))",
     "Boolean:True"},
    // The engine's own description.
    {"ScriptEngine", "Main = ScriptEngine & \" \" & ScriptEngineMajorVersion & \".\" & ScriptEngineMinorVersion",
     "String:VBScript 5.8"},
    {"ScriptEngineBuildIsLong", "Main = ScriptEngineBuildVersion > 0 And VarType(ScriptEngineBuildVersion) = vbLong",
     "Boolean:True"},
    // Functions of the checklist that the engine's own tables do not reach.
    {"TypeTests",
     "Main = IsArray(Array()) & IsArray(1) & IsObject(Nothing) & IsObject(1) & IsNull(Null) & IsNull(Empty)",
     "String:TrueFalseTrueFalseTrueFalse"},
    {"LBoundAndTrims", "Main = LBound(Array(1, 2)) & \"[\" & LTrim(\"  a \") & \"][\" & RTrim(\"  a \") & \"]\"",
     "String:0[a ][  a]"},
    {"Tan", "Main = Round(Tan(Atn(1)), 9)", "Double:1"},
    // Functions checked against the reference for Null and their optional arguments.
    {"NullThroughTexts",
     "Main = IsNull(Left(Null, 1)) And IsNull(Mid(Null, 1)) And IsNull(UCase(Null)) And "
     "IsNull(Trim(Null)) And IsNull(InStr(Null, \"a\")) And IsNull(Hex(Null))",
     "Boolean:True"},
    {"NullThroughNumbers", "Main = IsNull(Abs(Null)) And IsNull(Int(Null)) And IsNull(Fix(Null)) And IsNull(Sgn(Null))",
     "Boolean:True"},
    {"NullThroughDates", "Main = IsNull(Year(Null)) And IsNull(Weekday(Null)) And IsNull(DateDiff(\"d\", Null, Now))",
     "Boolean:True"},
    // Randomize with a number repeats a sequence when Rnd with a negative number comes just before it.
    {"RandomizeRepeatsAfterNegativeRnd",
     "Rnd -1\nRandomize 5\na = Rnd\nRnd -1\nRandomize 5\nb = Rnd\nRnd -1\nRandomize 6\nc = Rnd\nMain = (a = b) & "
     "(a = c) & (a >= 0 And a < 1)",
     "String:TrueFalseTrue"},
    // Statements of the checklist that the engine's own tables do not reach.
    {"ExitSub", "S\nMain = r\nEnd Function\nPrivate r\nSub S()\nr = 1\nExit Sub\nr = 2\nEnd Sub\nFunction Unused()",
     "Integer:1"},
    {"PrivateAndPublicVariables",
     "Main = p & q\nEnd Function\nPrivate p\nPublic q\np = \"a\"\nq = \"b\"\nPrivate Function Unused()", "String:ab"},
    {"SetAndIs", "Set x = Nothing\nSet y = x\nMain = (x Is Nothing) & (y Is x)", "String:TrueTrue"},
    // Err: its fields, Raise's arguments and Clear.
    {"ErrRaiseFields",
     "On Error Resume Next\nErr.Raise 5, \"Насос\", \"Нет давления\", \"help.txt\", 42\nMain = Err.Number & \"|\" & "
     "Err.Source & \"|\" & Err.Description & \"|\" & Err.HelpFile & \"|\" & Err.HelpContext",
     "String:5|Насос|Нет давления|help.txt|42"},
    {"ErrRaiseDefaults",
     "On Error Resume Next\nErr.Raise 1004\nMain = Err.Number & \"|\" & Err.Source & \"|\" & Err.Description",
     "String:1004|VBScript runtime error|Unknown runtime error"},
    {"ErrRaiseOmittedSource",
     "On Error Resume Next\nErr.Raise vbObjectError + 1, , \"Нет давления\"\nMain = Err.Source & \"|\" & "
     "Err.Description",
     "String:VBScript runtime error|Нет давления"},
    {"ErrRaiseKnownNumber", "On Error Resume Next\nErr.Raise 11\nMain = Err.Description", "String:Division by zero"},
    {"ErrRaiseClassNumbers",
     "On Error Resume Next\nFor Each n In Array(506, 1041, 1047, 1055, 1056, 1058)\nErr.Clear\nErr.Raise n\n"
     "Main = Main & Err.Description & \"|\"\nNext",
     "String:Class not defined|Name redefined|Expected 'Class'|Unexpected 'Next'|'Default' can be specified only on "
     "'Property' or 'Function' or 'Sub'|'Default' specification can only be on Property Get|"},
    {"ErrRaiseLoopNumbers",
     "On Error Resume Next\nFor Each n In Array(1001, 1025, 1027, 1028, 1034, 1037, 1043)\nErr.Clear\nErr.Raise n\n"
     "Main = Main & Err.Description & \"|\"\nNext",
     "String:Out of memory|Expected end of statement|Expected 'While' or 'Until'|Expected 'While', 'Until' or end of "
     "statement|"
     "Unterminated comment|Invalid use of 'Me' keyword|Cannot assign to non-ByVal argument|"},
    {"ErrRaiseUserNumber",
     "On Error Resume Next\nErr.Raise vbObjectError + 5\nMain = (Err.Number = vbObjectError + 5) & \"|\" & "
     "Err.Source & \"|\" & Err.Description",
     "String:True|VBScript runtime error|Unknown runtime error"},
    {"ErrRaiseKeepsWhatWasNotCleared",
     "On Error Resume Next\nErr.Raise vbObjectError + 1, \"Насос\", \"Нет давления\", \"h.txt\", 3\n"
     "Err.Raise Err.Number\nMain = Err.Source & \"|\" & Err.Description & \"|\" & Err.HelpFile & Err.HelpContext",
     "String:Насос|Нет давления|h.txt3"},
    {"ErrRaiseAfterClearTakesTheDefaults",
     "On Error Resume Next\nErr.Raise 1000, \"a\", \"b\"\nErr.Clear\nErr.Raise 1000\nMain = Err.Source & \"|\" & "
     "Err.Description",
     "String:VBScript runtime error|Unknown runtime error"},
    {"ErrClearEmptiesEveryField",
     "On Error Resume Next\nErr.Raise 5, \"a\", \"b\", \"c\", 1\nErr.Clear\nMain = Err.Number & \"|\" & Err.Source & "
     "\"|\" & Err.Description & \"|\" & Err.HelpFile & \"|\" & Err.HelpContext",
     "String:0||||0"},
    {"ErrFieldsAreWritable",
     "Err.Number = 7\nErr.HelpFile = \"x\"\nErr.HelpContext = 3\nMain = Err & Err.HelpFile & Err.HelpContext",
     "String:7x3"},
};

// Without the name function GoogleTest would number the cases, and a row inserted in the middle
// would rename those after it. With it a case is called, for example,
// Language/Library.GivesTheLanguagesResult/YearFirstDate.
INSTANTIATE_TEST_SUITE_P(Language, Library, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// A Double holds 15 significant digits: FormatNumber shows those and pads the rest of its places with zeros.
TEST(Library, FormatNumberOfTheLargest) {
    // 1E308 has 309 digits before the point: "100" and then 102 groups of three zeros, 3 + 306.
    const QString thousands = QStringLiteral(",000").repeated(102);
    // With the number of places left out the default of two applies, hence the ".00". The digits
    // must be exact zeros, not the digits of the nearest binary value, which differ from the
    // sixteenth on.
    EXPECT_EQ(RunMain(QStringLiteral("Main = FormatNumber(1E308)")),
              QStringLiteral("String:100") + thousands + QStringLiteral(".00"));
    // With 0 places the decimal point goes as well, and the minus sign stands directly before the
    // first group.
    EXPECT_EQ(RunMain(QStringLiteral("Main = FormatNumber(-1E308, 0)")), QStringLiteral("String:-100") + thousands);
    // The number has 18 digits. The first 15, rounded, are 123456789012346, and the three places
    // left before the point are filled with zeros.
    EXPECT_EQ(RunMain(QStringLiteral("Main = FormatNumber(123456789012345678)")), u"String:123,456,789,012,346,000.00");
    // The limit counts significant digits, not places. 0.1 is the single digit 1 followed by
    // padding, although the stored Double differs from 0.1 further down. 2 / 3 rounds to fifteen
    // digits ending in 7, and two zeros fill it up to 17 places.
    EXPECT_EQ(RunMain(QStringLiteral("Main = FormatNumber(0.1, 20) & \"|\" & FormatNumber(2 / 3, 17)")),
              u"String:0.10000000000000000000|0.66666666666666700");
    // 9007199254740993 is 2^53 + 1, which a Double can't hold; it becomes ...992 and at 15 digits
    // ...990. 999999999999999.9 has 16 digits, so rounding carries through all the nines and adds
    // a digit and a group. In 1E-20 the zeros after the point aren't significant, so the 1 still
    // shows at the twentieth place, with five zeros behind it; False drops the zero before the
    // point.
    EXPECT_EQ(RunMain(QStringLiteral("Main = FormatNumber(9007199254740993, 0, , , False) & \"|\" & "
                                     "FormatNumber(999999999999999.9, 1) & \"|\" & FormatNumber(1E-20, 25, False)")),
              u"String:9007199254740990|1,000,000,000,000,000.0|.0000000000000000000100000");
}

TEST(Library, NowDateTimeAndTimerReadTheClock) {
    // An exact text can be expected only while time stands still: with the running clock, Now and
    // Time within one expression could fall into different seconds.
    tv::Clock::SetManual(true);
    // Timer counts the seconds since midnight, here 10*3600 + 20*60 + 30 = 37230. The time has no
    // fraction of a second, so the Single prints as a whole number.
    tv::Clock::SetManualWallTime(QDateTime(QDate(2026, 12, 29), QTime(10, 20, 30)));
    // Int(Now) = Date checks that the two agree on the day: the whole part of a date's number is
    // the day and the fraction is the time.
    const QString shown = RunMain(
        QStringLiteral("Main = Now & \"|\" & Date & \"|\" & Time & \"|\" & Timer & \"|\" & TypeName(Timer) & \"|\" & "
                       "(Int(Now) = Date) & \"|\" & Hour(Time)"));
    // The clock's mode is set through static functions and so outlives this test. Left in manual
    // mode, it would hand the fixed time to later tests in the same process.
    tv::Clock::SetManual(false);
    EXPECT_EQ(shown, QStringLiteral("String:29.12.2026 10:20:30|29.12.2026|10:20:30|37230|Single|True|10"));
}

// --- errors ---------------------------------------------------------------------------------------------------------

struct Failure {
    const char* name;
    const char* body;
    // The number that Err.Number would give: 5 for an invalid call or argument, 6 for overflow, 13
    // for a type mismatch, 94 for an invalid use of Null.
    std::int32_t number;
};

// A fixture of its own, because TestWithParam is bound to one parameter type and these rows are of
// type Failure.
class LibraryFailures : public testing::TestWithParam<Failure> {};

TEST_P(LibraryFailures, FailWithTheLanguagesError) {
    const Failure& f = GetParam();
    Engine e;
    e.AddCode(QStringLiteral("Sub Main()\n") + QString::fromUtf8(f.body) + QStringLiteral("\nEnd Sub"));
    try {
        e.Run(QStringLiteral("Main"));
        // Reached only when the script ran through. FAIL records the failure and returns from the
        // test, so the checks in the handler are not run.
        FAIL() << "no error from " << f.body;
    } catch (const ScriptError& error) {
        // Only the number is compared; the description is printed to help when it differs.
        EXPECT_EQ(error.number, f.number) << f.body << ": " << qPrintable(error.description);
        EXPECT_EQ(error.line, 2);
        EXPECT_EQ(error.source, QStringLiteral("VBScript runtime error"));
    }
}

// Many rows sit just past an edge. 2958465 is 31.12.9999, so CDate(2958466) is one day too far.
// CByte(255.5) rounds to the even 256, while 254.5 in the table above still fits as 254. The
// lowest Currency ends in .5808 and the highest in .5807, so Abs of the lowest has no result.
// Rounding ...477.5807 to whole numbers gives ...478, above the highest. Leaving the range of
// dates is error 6 with + but error 5 with DateAdd and DateSerial, so the two numbers must not be
// merged.
const Failure kFailures[] = {
    {"CDateBeyondTheYears", "x = CDate(1E+300)", 6},
    {"CDateOfYear10000", "x = CDate(2958466)", 6},
    {"CDateOfWords", "x = CDate(\"soon\")", 13},
    {"DateMovedBeyondTheYears", "x = #12/31/9999# + 1", 6},
    {"DateAddBeyondTheYears", "x = DateAdd(\"d\", 1, #12/31/9999#)", 5},
    {"DateAddBeforeTheYears", "x = DateAdd(\"s\", -1, #1/1/100#)", 5},
    {"ReplaceOfNull", "x = Replace(Null, \"a\", \"b\")", 94},
    {"DateSerialBeyondTheYears", "x = DateSerial(10000, 1, 1)", 5},
    {"DateSerialOfNull", "x = DateSerial(Null, 1, 1)", 94},
    {"DateValueOfWords", "x = DateValue(\"never\")", 13},
    {"MonthNameOutOfRange", "x = MonthName(13)", 5},
    {"WeekdayNameOutOfRange", "x = WeekdayName(0)", 5},
    {"WeekdayNameFirstDayOutOfRange", "x = WeekdayName(1, False, 8)", 5},
    {"CByteAboveRange", "x = CByte(255.5)", 6},
    {"CByteNegative", "x = CByte(-1)", 6},
    {"CByteOfNull", "x = CByte(Null)", 94},
    {"CCurOverflow", "x = CCur(1E+15)", 6},
    {"CCurOfTextBeyondTheRange", "x = CCur(\"922337203685477.5808\")", 6},
    {"CurrencySumOverflows", "x = CCur(900000000000000) + CCur(100000000000000)", 6},
    {"CurrencyProductOverflows", "x = CCur(1E+10) * CCur(1E+10)", 6},
    {"CCurOfText", "x = CCur(\"abc\")", 13},
    {"CDblOfWords", "x = CDbl(\"1.5 V\")", 13},
    {"CDblOfNull", "x = CDbl(Null)", 94},
    {"InStrRevFromZero", "x = InStrRev(\"abc\", \"b\", 0)", 5},
    {"InStrRevFromBelowMinusOne", "x = InStrRev(\"abc\", \"b\", -2)", 5},
    {"RoundingTheLargestCurrencyUp", "x = Round(CCur(\"922337203685477.5807\"))", 6},
    {"RoundingTheLowestCurrencyDown", "x = Round(CCur(\"-922337203685477.5807\"), 3)", 6},
    {"AbsOfTheLowestCurrency", "x = Abs(CCur(\"-922337203685477.5807\") - CCur(\"0.0001\"))", 6},
    {"RGBNegative", "x = RGB(-1, 0, 0)", 5},
    {"StrReverseOfNull", "x = StrReverse(Null)", 94},
    {"FilterOfText", "x = Filter(\"abc\", \"a\")", 13},
    {"FilterOfNull", "x = Filter(Null, \"a\")", 94},
    {"AscBOfEmpty", "x = AscB(\"\")", 5},
    {"ChrBOutOfRange", "x = ChrB(256)", 5},
    {"MidBFromZero", "x = MidB(\"abc\", 0)", 5},
    {"SetLocaleUnknown", "x = SetLocale(\"xx-yy\")", 5},
    {"FormatPercentOfNull", "x = FormatPercent(Null)", 94},
    // InStr's start is left out, not passed empty: an empty position is no start.
    {"InStrWithAnEmptyStart", "x = InStr(, \"abc\", \"b\")", 5},
    {"GetObjectOfAFile", "x = GetObject(\"/nowhere/book.xls\")", 432},
    {"LoadPictureOfAMissingFile", "x = LoadPicture(\"/nowhere/picture.bmp\")", 53},
    {"ErrRaiseZero", "Err.Raise 0", 5},
    {"ErrHasNoSuchMember", "x = Err.Whatever", 438},
};

// The prefix "Language" can be used again because the suite differs; GoogleTest needs only the
// pair of prefix and suite to be unique.
INSTANTIATE_TEST_SUITE_P(Language, LibraryFailures, testing::ValuesIn(kFailures),
                         [](const testing::TestParamInfo<Failure>& info) { return info.param.name; });

TEST(Library, GetObjectOfAClassAndCreateObjectOfAnotherLibraryNameTheClass) {
    // The rows cover GetObject with an empty path, GetObject with the path left out, and
    // CreateObject. They must end in the same error.
    for (const char* code :
         {"x = GetObject(\"\", \"Scripting.Dictionary\")", "x = GetObject(, \"Scripting.Dictionary\")",
          "Set x = CreateObject(\"Scripting.Dictionary\")", "Set x = CreateObject(\"Scripting.FileSystemObject\")",
          "Set x = CreateObject(\"WScript.Shell\")"}) {
        Engine e;
        // The factory has no object for whatever class it is asked for, so the result doesn't
        // depend on which classes a host offers.
        e.SetObjectFactory([](const QString&) { return nullptr; });
        // The statement stands outside any procedure, so AddCode itself runs it and throws; no
        // call of Run is needed. The engine keeps the error, which is read from Error()
        // afterwards.
        EXPECT_THROW(e.AddCode(QString::fromUtf8(code)), ScriptError) << code;
        EXPECT_EQ(e.Error().number, 429) << code;
        // Splits the code at its quotation marks and takes the second piece from the end. The last
        // piece is the closing bracket, the one before it the class name. Counting from the end
        // makes this work for GetObject("", "...") too, where another quoted text comes first.
        const QString name = QString::fromUtf8(code).section(QLatin1Char('"'), -2, -2);
        // Only the end of the description is checked, a colon and the class name in single quotes,
        // so the wording before it can change without touching this test.
        EXPECT_TRUE(e.Error().description.endsWith(QStringLiteral(": '%1'").arg(name)))
            << qPrintable(e.Error().description);
    }
}

TEST(Library, LoadPictureOfAFileThatIsThereIsNoPicture) {
    // The directory and the file in it are removed when this object goes out of scope, so it has
    // to live until the script has run.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.bmp"));
    QFile file(path);
    // An ASSERT, because without the file the script would meet the error of a missing file, 53,
    // as in LoadPictureOfAMissingFile, and the check for 481 would mislead.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // "BM" is how a bitmap file begins, but nothing follows it, so there is no image to read.
    file.write("BM");
    // Closing writes out what QFile still buffers; until then the script could find the file
    // empty.
    file.close();
    Engine e;
    EXPECT_THROW(e.AddCode(QStringLiteral("Set p = LoadPicture(\"%1\")").arg(path)), ScriptError);
    EXPECT_EQ(e.Error().number, 481);
}

// --- Err as the host's runner shows it --------------------------------------------------------------------------

TEST(Library, ARaisedErrorIsARunTimeErrorOfTheProgramWithItsCode) {
    struct Raised {
        const char* code;
        // The code as the runner prints it, in eight hexadecimal digits. A plain number gets
        // 0x800A0000 added: 1004 is 0x3EC, giving 0x800A03EC. vbObjectError is 0x80040000 as an
        // unsigned number, so vbObjectError + 5 already has its high part and stays 0x80040005.
        std::uint32_t hresult;
        const char* description;
    };
    // The three rows are a plain number, a number of the program's own, and one that also brings
    // its source and description.
    for (const Raised& r :
         {Raised{"Err.Raise 1004", 0x800A03ECu, "Unknown runtime error"},
          Raised{"Err.Raise vbObjectError + 5", 0x80040005u, "Unknown runtime error"},
          Raised{"Err.Raise vbObjectError + 7, \"Насос\", \"Нет давления\"", 0x80040007u, "Нет давления"}}) {
        Engine e;
        e.AddCode(QStringLiteral("Function Initialization(param)\n%1\nEnd Function").arg(QString::fromUtf8(r.code)));
        try {
            e.Run(QStringLiteral("Initialization"), {Value::String(QStringLiteral("x"))});
            FAIL() << r.code;
        } catch (const ScriptError& error) {
            // The source isn't compared with one fixed text, since the third row sets its own. It
            // is enough that it isn't empty and doesn't name the compiler.
            EXPECT_NE(error.source, QStringLiteral("VBScript compilation error")) << r.code;
            EXPECT_FALSE(error.source.isEmpty()) << r.code;
            EXPECT_EQ(error.line, 2);
            // The runner shows the code, the description and the line, not its wrong-function-name message.
            EXPECT_EQ(tv::script::RunFailureText(error, QStringLiteral("Initialization")),
                      QStringLiteral("Error (%1)\t%2\t Строка 2")
                          .arg(r.hresult, 8, 16, QLatin1Char('0'))
                          .arg(QString::fromUtf8(r.description)))
                << r.code;
        }
    }
}

// --- constants ----------------------------------------------------------------------------------------------------

TEST(Library, EveryConstantHasItsValue) {
    struct Constant {
        const char* name;
        // Signed, as a Long is in the script: vbObjectError is 0x80040000 and therefore reads as
        // -2147221504.
        std::int32_t value;
    };
    // The colours keep red in the lowest byte and blue in the third, as RGB does: vbRed is 0xFF
    // and vbBlue 0xFF0000, the reverse of the usual web notation.
    const Constant kConstants[] = {
        {"vbBlack", 0},
        {"vbRed", 0xFF},
        {"vbGreen", 0xFF00},
        {"vbYellow", 0xFFFF},
        {"vbBlue", 0xFF0000},
        {"vbMagenta", 0xFF00FF},
        {"vbCyan", 0xFFFF00},
        {"vbWhite", 0xFFFFFF},
        {"vbBinaryCompare", 0},
        {"vbTextCompare", 1},
        {"vbDatabaseCompare", 2},
        {"vbSunday", 1},
        {"vbMonday", 2},
        {"vbTuesday", 3},
        {"vbWednesday", 4},
        {"vbThursday", 5},
        {"vbFriday", 6},
        {"vbSaturday", 7},
        {"vbUseSystemDayOfWeek", 0},
        {"vbUseSystem", 0},
        {"vbFirstJan1", 1},
        {"vbFirstFourDays", 2},
        {"vbFirstFullWeek", 3},
        {"vbGeneralDate", 0},
        {"vbLongDate", 1},
        {"vbShortDate", 2},
        {"vbLongTime", 3},
        {"vbShortTime", 4},
        {"vbOKOnly", 0},
        {"vbOKCancel", 1},
        {"vbAbortRetryIgnore", 2},
        {"vbYesNoCancel", 3},
        {"vbYesNo", 4},
        {"vbRetryCancel", 5},
        {"vbCritical", 16},
        {"vbQuestion", 32},
        {"vbExclamation", 48},
        {"vbInformation", 64},
        {"vbDefaultButton1", 0},
        {"vbDefaultButton2", 256},
        {"vbDefaultButton3", 512},
        {"vbDefaultButton4", 768},
        {"vbApplicationModal", 0},
        {"vbSystemModal", 4096},
        {"vbOK", 1},
        {"vbCancel", 2},
        {"vbAbort", 3},
        {"vbRetry", 4},
        {"vbIgnore", 5},
        {"vbYes", 6},
        {"vbNo", 7},
        {"vbUseDefault", -2},
        {"vbTrue", -1},
        {"vbFalse", 0},
        {"vbEmpty", 0},
        {"vbNull", 1},
        {"vbInteger", 2},
        {"vbLong", 3},
        {"vbSingle", 4},
        {"vbDouble", 5},
        {"vbCurrency", 6},
        {"vbDate", 7},
        {"vbString", 8},
        {"vbObject", 9},
        {"vbError", 10},
        {"vbBoolean", 11},
        {"vbVariant", 12},
        {"vbDataObject", 13},
        {"vbDecimal", 14},
        {"vbByte", 17},
        {"vbArray", 8192},
        {"vbObjectError", -2147221504},
    };
    Engine e;
    for (const Constant& c : kConstants) {
        // One engine serves the whole loop, and each round adds its own Main, so the engine is
        // reset before the next one goes in.
        e.Reset();
        // Under Option Explicit an unknown name fails instead of reading as Empty.
        e.AddCode(QStringLiteral("Option Explicit\nFunction Main()\nMain = %1\nEnd Function").arg(c.name));
        const Value v = e.Run(QStringLiteral("Main"));
        // ToLong yields just the number, so the type is checked separately. Integer and Long are
        // both accepted, as the larger values don't fit into an Integer's 16 bits.
        EXPECT_TRUE(v.type() == tv::script::Type::Integer || v.type() == tv::script::Type::Long) << c.name;
        EXPECT_EQ(v.ToLong(), c.value) << c.name;
    }
    // The texts are QStrings because vbNullChar is one character with code 0, which a C string
    // would take for its end. A null QString equals an empty one, so the row for vbNullString asks
    // only for a text without characters.
    const std::pair<const char*, QString> kTexts[] = {
        {"vbCr", QStringLiteral("\r")}, {"vbCrLf", QStringLiteral("\r\n")},    {"vbFormFeed", QStringLiteral("\f")},
        {"vbLf", QStringLiteral("\n")}, {"vbNewLine", QStringLiteral("\r\n")}, {"vbNullChar", QString(QChar(0))},
        {"vbNullString", QString()},    {"vbTab", QStringLiteral("\t")},       {"vbVerticalTab", QStringLiteral("\v")},
    };
    for (const auto& [name, text] : kTexts) {
        e.Reset();
        e.AddCode(QStringLiteral("Option Explicit\nFunction Main()\nMain = %1\nEnd Function").arg(name));
        const Value v = e.Run(QStringLiteral("Main"));
        // Checked before the text itself, so that a constant of another type can't pass on its
        // text alone.
        EXPECT_TRUE(v.IsString()) << name;
        EXPECT_EQ(v.RawString(), text) << name;
    }
}

TEST(Library, AColourConstantReachesAnArgumentAsItsValue) {
    // "This.Send "", vbRed, 0" sent 0 while vbRed was unknown.
    Engine e;
    // There is no Option Explicit here, so an unknown name would quietly arrive as Empty. The
    // constant is the middle one of three arguments, and Pass returns just that one, which also
    // shows that it keeps its position.
    e.AddCode(
        QStringLiteral("Function Pass(a, b, c)\nPass = b\nEnd Function\nFunction Main()\nMain = Pass(\"\", "
                       "vbRed, 0)\nEnd Function"));
    // vbRed is 0xFF, so 255; an Empty argument would give 0.
    EXPECT_EQ(e.Run(QStringLiteral("Main")).ToLong(), 255);
}

}  // namespace
