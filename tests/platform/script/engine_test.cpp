// The script engine against the language's documented behaviour: a table of programs and the value (with its type)
// that each must give, then errors with their numbers and lines, objects reached by late binding, and programs that
// must end without harm.
#include "platform/script/engine.h"
#include "platform/automation/dispatch.h"
#include "platform/script/dispatch_object.h"
#include "platform/window/questions.h"
#include "platform/window/window.h"
#include "tests/platform/script/script_programs.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <limits>

#include <pthread.h>

namespace {

using tv::script::Engine;
using tv::script::ScriptError;
using tv::script::Value;

// "Type:text" of a value, as TypeName and CStr give them.
QString Shown(const Value& v) {
    // A second engine, apart from the one under test, does the formatting in script. Null and
    // arrays are sorted out first because CStr refuses Null with error 94 and an array has to go
    // through Join. So Null comes out as the bare word "Null" with no type before it, Array(1, 2)
    // as "Variant():1,2", and an Integer 3 as "Integer:3".
    Engine e;
    e.AddCode(
        QStringLiteral("Function Show(v)\nIf IsNull(v) Then\nShow = \"Null\"\nElseIf IsArray(v) Then\n"
                       "Show = \"Variant():\" & Join(v, \",\")\nElse\nShow = TypeName(v) & \":\" & CStr(v)\n"
                       "End If\nEnd Function\n"));
    // Each branch of Show assigns a text, so the result can be taken as a raw string with no
    // conversion.
    return e.Run(QStringLiteral("Show"), {v}).RawString();
}

// Runs `Main`, whose body is the case's text.
QString RunMain(const QString& body, const QString& before = {}) {
    // A new engine for each call keeps globals, Err and the random sequence of one case out of the
    // next. RndFirstValue, which expects the first number of an untouched sequence, depends on
    // this.
    Engine e;
    // The text in `before` lands at module level and its statements run here, inside AddCode,
    // while the body waits for Run. The line breaks around the body matter: the Comments case ends
    // in a Rem line, and without a break after it "End Function" would become part of the remark.
    e.AddCode(before + QStringLiteral("\nFunction Main()\n") + body + QStringLiteral("\nEnd Function\n"));
    // The value leaves one engine and is formatted by another, so it must stand by itself, without
    // the program that made it. A body gives its result by assigning to Main, and one that does
    // not would show as Empty.
    return Shown(e.Run(QStringLiteral("Main")));
}

// One row of the table. `expected` is written the way Shown prints a value, type first, so a
// result of the right text but the wrong type fails. `before` comes last and has a default, so
// rows that need no procedures or module variables of their own can leave it out.
struct Case {
    const char* name;
    const char* body;
    const char* expected;
    const char* before = "";
};

// The fixture holds no state; it exists to tie the parameter type Case to the test below.
class Programs : public testing::TestWithParam<Case> {};

// No script error is caught here, so a program that raises one unexpectedly fails its case through
// the exception. The texts are read as UTF-8 because several rows use Cyrillic names and strings.
// On a mismatch the program itself is printed after the two values.
TEST_P(Programs, GiveTheLanguagesResult) {
    const Case& c = GetParam();
    EXPECT_EQ(RunMain(QString::fromUtf8(c.body), QString::fromUtf8(c.before)), QString::fromUtf8(c.expected)) << c.body;
}

// Shared by the rows on argument passing. Inc takes its parameter the default way, by reference,
// and so changes the caller's variable, while IncByVal changes a copy. With x = 1 the first leaves
// 2 behind and the second leaves 1.
const char* const kIncrement = "Sub Inc(n)\nn = n + 1\nEnd Sub\nSub IncByVal(ByVal n)\nn = n + 1\nEnd Sub";

const Case kCases[] = {
    // Integer division and Mod round their operands half to even, and keep whole types.
    {"IntDivide", "Main = 7 \\ 2", "Integer:3"},
    {"IntDivideNegative", "Main = -7 \\ 2", "Integer:-3"},
    {"ModSignOfDividend", "Main = -7 Mod 3", "Integer:-1"},
    {"IntDivideRoundsOperands", "Main = 7.5 \\ 2", "Long:4"},
    {"ModRoundsOperands", "Main = 8.5 Mod 3", "Long:2"},
    {"Divide", "Main = 1 / 2", "Double:0.5"},
    // Banker's rounding everywhere a whole number is made.
    {"CIntHalfDown", "Main = CInt(2.5)", "Integer:2"},
    {"CIntHalfUp", "Main = CInt(3.5)", "Integer:4"},
    {"CLngNegativeHalf", "Main = CLng(-2.5)", "Long:-2"},
    {"RoundHalfEven", "Main = Round(2.5) & \"/\" & Round(3.5) & \"/\" & Round(0.125, 2)", "String:2/4/0.12"},
    {"IntAndFix", "Main = Int(-2.5) & \"/\" & Fix(-2.5)", "String:-3/-2"},
    // & joins texts of numbers; + adds a numeric text, but joins two texts.
    {"ConcatNumbers", "Main = 1 & 2", "String:12"},
    {"PlusNumericText", "Main = 1 + \"2\"", "Double:3"},
    {"PlusTwoTexts", "Main = \"1\" + \"2\"", "String:12"},
    // The remaining operators and the literals, each on its own.
    {"Subtract", "Main = 10 - 3 - 2", "Integer:5"},
    {"Multiply", "Main = 6 * 7", "Integer:42"},
    {"Comparisons", "Main = (1 <> 2) & (2 > 1) & (2 <= 2) & (3 >= 4) & (1 < 2) & (1 = 1)",
     "String:TrueTrueTrueFalseTrueTrue"},
    {"DecimalLiterals", "Main = 1.5E2 + .5", "Double:150.5"},
    {"NothingNullAndEmptyLiterals", "Main = TypeName(Nothing) & TypeName(Null) & TypeName(Empty) & TypeName(False)",
     "String:NothingNullEmptyBoolean"},
    // Results widen when they overflow.
    // Locals are found by name however many a procedure has.
    {"ManyLocals",
     "Dim a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18\n"
     "a1 = 1\na16 = 16\na17 = 17\na18 = 18\nMain = a1 + a16 + a17 + a18 + Main2(5)",
     "Integer:147",
     "Function Main2(b)\nDim c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12, c13, c14, c15, c16, c17\n"
     "c17 = 90\nMain2 = b + c17 + Main2b\nEnd Function\nFunction Main2b()\nMain2b = 0\nEnd Function"},
    {"IntegerOverflowsToLong", "Main = 32767 + 1", "Long:32768"},
    {"LongOverflowsToDouble", "Main = 2147483647 + 1", "Double:2147483648"},
    {"SingleOverflowsToDouble", "Main = CSng(2 ^ 126) * 4", "Double:3.40282366920938E+38"},
    {"DoubleUpToItsLargest", "Main = 1.7976931348623157E308 - 1E292 + 1E292 * 0.5", "Double:1.79769313486232E+308"},
    {"HexLiteralIsInteger", "Main = &HFFFF", "Integer:-1"},
    {"HexLiteralLong", "Main = &H10000", "Long:65536"},
    // The & suffix makes a hex or octal literal a Long, so its top bit is no sign.
    {"HexLongSuffix", "Main = &HFFFF&", "Long:65535"},
    {"HexLongSuffixTopBit", "Main = &H8000&", "Long:32768"},
    {"HexLongSuffixMask", "Main = &H12345 And &HFFFF&", "Long:9029"},
    {"OctalLiteral", "Main = &O17", "Integer:15"},
    {"OctalLiteralIsInteger", "Main = &O177777", "Integer:-1"},
    {"OctalLongSuffix", "Main = &O177777&", "Long:65535"},
    {"NegateLowestInteger", "Main = -(-32768)", "Long:32768"},
    // ^ binds tighter than unary minus and is left-associative.
    {"PowerLeftToRight", "Main = 2 ^ 3 ^ 2", "Double:64"},
    {"PowerBeforeMinus", "Main = -2 ^ 2", "Double:-4"},
    {"PowerOfNegativeExponent", "Main = 2 ^ -1", "Double:0.5"},
    // Numbers as text: fifteen significant digits, then an exponent.
    {"DoubleText", "Main = CStr(0.1 + 0.2)", "String:0.3"},
    {"ThirdText", "Main = CStr(1 / 3)", "String:0.333333333333333"},
    {"LargeText", "Main = CStr(1E+20)", "String:1E+20"},
    {"SmallText", "Main = CStr(0.00001)", "String:1E-05"},
    {"SingleText", "Main = CStr(CSng(1.1))", "String:1.1"},
    // Comparisons: texts by their characters; a number is less than any text.
    {"TextOrder", "Main = (\"abc\" < \"abd\")", "Boolean:True"},
    {"NumberBelowText", "x = 1\ny = \"1\"\nMain = (x = y) & \"/\" & (x < y)", "String:False/True"},
    {"EmptyIsZeroAndBlank", "Main = (Empty = 0) & \"/\" & (Empty = \"\")", "String:True/True"},
    {"EmptyPlusOne", "Main = Empty + 1", "Integer:1"},
    // Null spreads through arithmetic but not through &.
    {"NullArithmetic", "Main = Null + 1", "Null"},
    {"NullConcat", "Main = Null & \"a\"", "String:a"},
    {"NullLength", "Main = Len(Null)", "Null"},
    {"NullAndFalse", "Main = Null And False", "Boolean:False"},
    {"NullOrTrue", "Main = Null Or True", "Boolean:True"},
    // The logical operators work on bits and keep the operands' types.
    {"AndOfNumbers", "Main = 5 And 3", "Integer:1"},
    {"OrOfNumbers", "Main = 5 Or 3", "Integer:7"},
    {"XorOfNumbers", "Main = 5 Xor 3", "Integer:6"},
    {"NotOfZero", "Main = Not 0", "Integer:-1"},
    {"BooleanAndInteger", "Main = True And 0", "Integer:0"},
    {"Eqv", "Main = True Eqv False", "Boolean:False"},
    {"Imp", "Main = False Imp True", "Boolean:True"},
    {"TrueIsMinusOne", "Main = True + True", "Integer:-2"},
    {"NotBindsLooserThanCompare", "Main = Not 1 = 2", "Boolean:True"},
    // Arguments go by reference unless in parentheses, ByVal or not a variable.
    {"ByRefDefault", "x = 1\nInc x\nMain = x", "Integer:2", kIncrement},
    {"ParenthesesPassByValue", "x = 1\nInc (x)\nMain = x", "Integer:1", kIncrement},
    {"CallPassesByReference", "x = 1\nCall Inc(x)\nMain = x", "Integer:2", kIncrement},
    {"ByValCopies", "x = 1\nIncByVal x\nMain = x", "Integer:1", kIncrement},
    {"ByRefArrayElement", "Dim a(2)\na(1) = 5\nInc a(1)\nMain = a(1)", "Integer:6", kIncrement},
    {"ExpressionGoesByValue", "x = 1\nInc x + 0\nMain = x", "Integer:1", kIncrement},
    // On Error Resume Next: the caller resumes after the call that failed; Err tells what failed.
    {"ResumeAcrossCalls",
     "On Error Resume Next\nFail\nafter = \"yes\"\nMain = Err.Number & \"/\" & reached & \"/\" & after",
     "String:11//yes", "Dim reached, after\nSub Fail()\nx = 1 / 0\nreached = \"callee went on\"\nEnd Sub"},
    {"ResumeSetsAfterward", "On Error Resume Next\nx = 1 / 0\ny = 7\nMain = Err.Number * 100 + y", "Long:1107"},
    {"ErrRaiseCustom",
     "On Error Resume Next\nErr.Raise 1000, \"Насос\", \"Нет давления\"\nMain = Err.Number & \";\" & Err.Source & "
     "\";\" & Err.Description",
     "String:1000;Насос;Нет давления"},
    {"ErrClear", "On Error Resume Next\nx = 1 / 0\nErr.Clear\nMain = Err.Number", "Long:0"},
    {"ErrDefaultIsNumber", "On Error Resume Next\nx = CInt(\"a\")\nIf Err Then Main = \"caught \" & Err",
     "String:caught 13"},
    // Exit Function, Exit Sub and Exit Property clear Err on the way out.
    {"ExitFunctionClearsErr", "F\nMain = Err.Number", "Long:0",
     "Function F()\nOn Error Resume Next\nx = 1 / 0\nExit Function\nEnd Function"},
    {"ExitSubClearsErr", "S\nMain = Err.Number", "Long:0",
     "Sub S()\nOn Error Resume Next\nx = 1 / 0\nExit Sub\nEnd Sub"},
    {"ExitPropertyClearsErr", "Set o = New C\nx = o.P\nMain = Err.Number", "Long:0",
     "Class C\nProperty Get P()\nOn Error Resume Next\nx = 1 / 0\nExit Property\nEnd Property\nEnd Class"},
    {"OnErrorGotoZero", "On Error Resume Next\nOn Error GoTo 0\nMain = Err.Number", "Long:0"},
    // An error on a compound statement's own line resumes with the statement after that line, inside it: a failing
    // condition enters its branch, a failing loop test at the top the body, one at the bottom leaves the loop.
    {"ResumeEntersIfOfFailingCondition",
     "On Error Resume Next\nIf 1 / 0 = 1 Then\nr = \"then\"\nElse\nr = \"else\"\nEnd If\nMain = r & \"/\" & Err.Number",
     "String:then/11"},
    {"ResumeEntersElseIfOfFailingCondition",
     "On Error Resume Next\nIf False Then\nr = \"a\"\nElseIf CInt(\"x\") Then\nr = \"b\"\nElse\nr = \"c\"\nEnd If\n"
     "Main = r & \"/\" & Err.Number",
     "String:b/13"},
    {"ResumeEntersLoopOfFailingTest",
     "On Error Resume Next\nDim a(1)\nDo While a(i) = 0\ni = i + 1\nIf i > 5 Then Exit Do\nLoop\nMain = i & \"/\" & "
     "Err.Number",
     "String:6/9"},
    {"ResumeEntersWhileOfFailingTest",
     "On Error Resume Next\nWhile 1 / n > 0.3\nn = n + 1\nWend\nMain = n & \"/\" & Err.Number", "String:4/11"},
    {"ResumeLeavesLoopOfFailingTestAtItsEnd",
     "On Error Resume Next\nDo\nn = n + 1\nLoop Until 1 / 0\nMain = n & \"/\" & Err.Number", "String:1/11"},
    {"ResumeRunsForBodyOnceWithoutBounds",
     "On Error Resume Next\nFor i = 1 To 1 / 0\nn = n + 1\nNext\nMain = n & \"/\" & Err.Number", "String:1/11"},
    {"ResumeTestsSelectCasesWithEmpty",
     "On Error Resume Next\nSelect Case 1 / 0\nCase 1\nr = \"one\"\nCase Empty\nr = \"empty\"\nEnd Select\nMain = r",
     "String:empty"},
    {"ResumeEntersCaseOfFailingTest",
     "On Error Resume Next\nSelect Case 2\nCase 1 / 0\nr = \"failed\"\nCase 2\nr = \"two\"\nEnd Select\nMain = r",
     "String:failed"},
    // Control flow.
    {"SelectCase",
     "For Each v In Array(1, 5, 12, 40, \"x\")\nSelect Case v\nCase 1, 2\nr = r & \"a\"\nCase 3, 4, 5\nr = r & \"b\"\n"
     "Case \"x\"\nr = r & \"x\"\nCase 20 + 20, 50\nr = r & \"c\"\nCase Else\nr = r & \"e\"\nEnd Select\nNext\nMain = r",
     "String:abecx"},
    {"ForStepDown", "For i = 10 To 1 Step -2\ns = s + i\nNext\nMain = s & \"/\" & i", "String:30/0"},
    {"ForCounterAfterLoop", "For i = 1 To 3\nNext\nMain = i", "Integer:4"},
    {"ForNeverEntered", "For i = 5 To 1\nn = n + 1\nNext\nMain = n & \"/\" & i", "String:/5"},
    {"ExitFor", "For i = 1 To 100\nIf i = 7 Then Exit For\nNext\nMain = i", "Integer:7"},
    {"DoUntil", "Do Until n >= 5\nn = n + 1\nLoop\nMain = n", "Integer:5"},
    {"DoLoopWhileRunsOnce", "Do\nn = n + 1\nLoop While False\nMain = n", "Integer:1"},
    {"ExitDo", "Do\nn = n + 1\nIf n = 3 Then Exit Do\nLoop\nMain = n", "Integer:3"},
    {"WhileWend", "While n < 4\nn = n + 2\nWend\nMain = n", "Integer:4"},
    {"SingleLineIfElse", "If 1 > 2 Then a = 1 Else a = 2: b = 3\nMain = a & b", "String:23"},
    {"ElseIf", "x = 5\nIf x < 3 Then\nr = 1\nElseIf x < 6 Then\nr = 2\nElse\nr = 3\nEnd If\nMain = r", "Integer:2"},
    {"ExitFunctionKeepsResult", "Main = 1\nExit Function\nMain = 2", "Integer:1"},
    {"Recursion", "Main = Fact(10)", "Long:3628800",
     "Function Fact(n)\nIf n <= 1 Then\nFact = 1\nElse\nFact = n * Fact(n - 1)\nEnd If\nEnd Function"},
    // Arrays: copied on assignment, any rank, ReDim Preserve of the last dimension.
    {"ArrayCopiedOnAssignment", "a = Array(1, 2)\nb = a\nb(0) = 9\nMain = a(0) & b(0)", "String:19"},
    {"ReDimPreserve", "Dim a()\nReDim a(2)\na(2) = \"x\"\nReDim Preserve a(5)\nMain = a(2) & UBound(a)", "String:x5"},
    {"TwoDimensions", "Dim m(2, 3)\nm(1, 2) = 7\nMain = m(1, 2) & \"/\" & UBound(m, 1) & UBound(m, 2)", "String:7/23"},
    {"ReDimPreserveTwoDimensions",
     "ReDim m(1, 1)\nm(1, 1) = \"k\"\nReDim Preserve m(1, 4)\nMain = m(1, 1) & UBound(m, 2)", "String:k4"},
    {"EraseFixed", "Dim a(1)\na(0) = 3\nErase a\nMain = IsEmpty(a(0)) & UBound(a)", "String:True1"},
    // A fixed array keeps its bounds and empties its elements, objects too; a dynamic one is left with none.
    {"EraseFixedOfTwoDimensionsAndObjects",
     "Dim a(1, 2)\na(1, 2) = \"x\"\nSet a(0, 0) = New RegExp\nErase a\n"
     "Main = IsEmpty(a(1, 2)) & IsEmpty(a(0, 0)) & UBound(a, 1) & UBound(a, 2)",
     "String:TrueTrue12"},
    {"EraseDynamic",
     "ReDim a(3)\na(1) = 5\nErase a\nOn Error Resume Next\nu = UBound(a)\nr = Err.Number & IsArray(a)\nErr.Clear\n"
     "ReDim Preserve a(2)\nMain = r & UBound(a) & IsEmpty(a(1))",
     "String:9True2True"},
    {"ForEachArray", "For Each x In Array(3, 4, 5)\ns = s + x\nNext\nMain = s", "Integer:12"},
    {"SplitJoin", "Main = Join(Split(\"a,b,,c\", \",\"), \"-\") & UBound(Split(\"\"))", "String:a-b--c-1"},
    {"SplitCount", "Main = Join(Split(\"a b c d\", \" \", 2), \"|\")", "String:a|b c d"},
    // Texts.
    {"MidLeftRight", "s = \"Генератор\"\nMain = Left(s, 3) & Mid(s, 4, 2) & Right(s, 2)", "String:Генерор"},
    {"InStrFamily",
     "Main = InStr(\"abcabc\", \"c\") & InStr(4, \"abcabc\", \"c\") & InStr(1, \"ABC\", \"b\", 1) & "
     "InStrRev(\"abcabc\", \"b\") & InStr(\"abc\", \"\")",
     "String:36251"},
    {"ReplaceFromStart", "Main = Replace(\"aXbXcX\", \"X\", \"-\", 3, 1)", "String:b-cX"},
    {"TrimOnlySpaces", "Main = \"[\" & Trim(\"  a b \") & \"]\" & Len(Trim(vbTab))", "String:[a b]1"},
    {"CaseOfCyrillic", "Main = UCase(\"привет\") & LCase(\"МИР\")", "String:ПРИВЕТмир"},
    {"StrComp", "Main = StrComp(\"a\", \"B\") & StrComp(\"a\", \"A\", 1) & StrComp(\"b\", \"a\")", "String:101"},
    {"SpaceAndString", "Main = \"[\" & Space(2) & String(3, \"ab\") & String(2, 65) & \"]\"", "String:[  aaaAA]"},
    {"CodePage", "Main = Chr(192) & Asc(\"Я\") & ChrW(1103) & AscW(\"Ё\")", "String:А223я1025"},
    {"Hex", "Main = Hex(255) & \" \" & Hex(-1) & \" \" & Hex(CLng(-1))", "String:FF FFFF FFFFFFFF"},
    {"AppendInPlace", "s = \"\"\nFor i = 1 To 5\ns = s & i\nNext\nMain = s", "String:12345"},
    // Conversions and types.
    {"IsNumeric", "Main = IsNumeric(\"1.5e3\") & IsNumeric(\"abc\") & IsNumeric(Empty) & IsNumeric(\" &H1F \")",
     "String:TrueFalseTrueTrue"},
    // A text beyond the Double's range is no number; one below its smallest reads as 0, as a literal does.
    {"NumberTextsBeyondTheDouble",
     "Main = IsNumeric(\"1e400\") & IsNumeric(\"-1E400\") & IsNumeric(\"1e-400\") & \"|\" & CDbl(\"1e-400\") & "
     "\"|\" & CDbl(\"-2.5E-330\") & \"|\" & 1E-400 & \"|\" & TypeName(1E-400) & \"|\" & (\"1e-400\" + 1) & \"|\" & "
     "CBool(\"1e-400\") & \"|\" & CDbl(\"4.9E-324\")",
     "String:FalseFalseTrue|0|0|0|Double|1|False|4.94065645841247E-324"},
    {"CBoolOfText", "Main = CBool(\"true\") & CBool(\"0\")", "String:TrueFalse"},
    {"VarTypes",
     "Main = VarType(Empty) & \",\" & VarType(1) & \",\" & VarType(70000) & \",\" & VarType(1.5) & \",\" & "
     "VarType(\"\") & \",\" & VarType(True) & \",\" & VarType(Array()) & \",\" & VarType(Nothing) & \",\" & "
     "VarType(Null)",
     "String:0,2,3,5,8,11,8204,9,1"},
    {"TypeNames", "Main = TypeName(Nothing) & TypeName(Array(1)) & TypeName(CSng(1)) & TypeName(#1/2/2003#)",
     "String:NothingVariant()SingleDate"},
    {"UndeclaredIsEmpty", "Main = IsEmpty(never)", "Boolean:True"},
    {"NamesIgnoreCase", "Dim Foo\nfoo = 3\nMain = FOO", "Integer:3"},
    {"UnicodeNames", "Dim счётчик\nСчётчик = 2\nMain = счётчик * 2", "Integer:4"},
    {"ConstValue", "Main = Limit * 2", "Integer:20", "Const Limit = 10"},
    {"LineContinuation", "Main = 1 + _\n  2", "Integer:3"},
    {"Comments", "Main = 4 ' four\nRem nothing here", "Integer:4"},
    {"DoubledQuotes", "Main = \"say \"\"hi\"\"\"", "String:say \"hi\""},
    // Mathematics.
    {"SqrAbsSgn", "Main = Sqr(16) & Abs(-3) & Sgn(-0.5) & Sgn(0)", "String:43-10"},
    {"Trigonometry", "Main = Round(Atn(1) * 4, 6) & \"/\" & Round(Cos(0) + Sin(0), 3) & \"/\" & Round(Exp(Log(5)), 9)",
     "String:3.141593/1/5"},
    {"RndFirstValue", "Main = Rnd()", "Single:0.7055475"},
    {"RndZeroRepeats", "x = Rnd\nMain = (Rnd(0) = x)", "Boolean:True"},
    {"RndNegativeSeedRepeats", "a = Rnd(-3)\nb = Rnd\nc = Rnd(-3)\nMain = (a = c) And (b <> a)", "Boolean:True"},
    // Dates.
    {"DateAddMonthEnd", "Main = DateAdd(\"m\", 1, #1/31/2024#)", "Date:29.02.2024"},
    {"DateAddHours", "Main = DateAdd(\"h\", 25, #12/29/2026 10:00#)", "Date:30.12.2026 11:00:00"},
    {"DateDiffDays", "Main = DateDiff(\"d\", #1/1/2024#, #3/1/2024#)", "Long:60"},
    {"DateDiffCountsBoundaries",
     "Main = DateDiff(\"yyyy\", #12/31/2025#, #1/1/2026#) & DateDiff(\"h\", #10:59#, #11:00#)", "String:11"},
    {"WeekdayAndParts",
     "d = #12/29/2026 18:05:07#\nMain = Weekday(d) & DatePart(\"q\", d) & \"/\" & Year(d) & Month(d) & Day(d) & "
     "Hour(d) & Minute(d) & Second(d) & \"/\" & DatePart(\"y\", d)",
     "String:34/202612291857/363"},
    {"FormatDateTime",
     "d = #12/29/2026 18:05:07#\nMain = FormatDateTime(d, 2) & \"|\" & FormatDateTime(d, 3) & \"|\" & "
     "FormatDateTime(d, 4) & \"|\" & FormatDateTime(d, 1)",
     "String:29.12.2026|18:05:07|18:05|29 декабря 2026 г."},
    {"DateArithmetic", "Main = #1/2/2026# - #1/1/2026#", "Double:1"},
    {"CDateOfText", "Main = CDate(\"29.12.2026\") + 1", "Date:30.12.2026"},
    // A month that cannot be one swaps with the day.
    {"DateLiteralWithImpossibleMonth", "Main = #13/4/2026#", "Date:13.04.2026"},
    {"CDateWithImpossibleMonth", "Main = CDate(\"13/4/2026\") & \"|\" & CDate(\"4.13.2026\")",
     "String:13.04.2026|13.04.2026"},
    {"FormatNumber",
     "Main = FormatNumber(1234.567) & \"|\" & FormatNumber(-0.5, 1, 0, -1) & \"|\" & FormatNumber(1234.5, 0, -1, 0, 0)",
     "String:1,234.57|(.5)|1235"},
    // An empty position of an argument list passes the error value of an argument not given.
    {"OmittedArgumentOfAFunction", "Main = F(1, , 3)", "String:10|Error|1|3",
     "Function F(a, b, c)\nF = VarType(b) & \"|\" & TypeName(b) & \"|\" & a & \"|\" & c\nEnd Function"},
    {"OmittedArgumentsOfASub", "S , 2, 3\nCall S(1, , 3)\nMain = r", "String:1022 2102 ",
     "Dim r\nSub S(a, b, c)\nr = r & VarType(a) & VarType(b) & VarType(c) & \" \"\nEnd Sub"},
};

// The lambda names each test after its row instead of its index, so a failure can be found in the
// table and run by itself. This makes `name` subject to the rules of GoogleTest: unique within the
// table, and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Language, Programs, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// --- errors ---------------------------------------------------------------------------------------------------------

struct Failure {
    // Becomes the name of the test, so it must be unique in the table and a plain identifier.
    const char* name;
    // Taken as module text. Its statements run as soon as it is added; a row that wants its error
    // inside a procedure names that procedure Main, which the test then calls.
    const char* code;
    // The language's own error number, such as 11, without the high bits that the HRESULT carries.
    std::int32_t number;
    int line;
    const char* description;  // the start of it
};

// A fixture apart from Programs, since a parameterised fixture has one parameter type.
class Failures : public testing::TestWithParam<Failure> {};

// The exception is caught by hand, and not with EXPECT_THROW, because its fields are what the test
// compares.
TEST_P(Failures, ReportNumberLineAndDescription) {
    const Failure& f = GetParam();
    Engine e;
    try {
        // Inside the try because this call throws both kinds of error: those of compiling, and
        // those of module-level statements, which run before it returns.
        e.AddCode(QString::fromUtf8(f.code));
        // Most rows have already thrown by now. The check keeps a row without Main from turning
        // into a call of a missing procedure, which would throw too and hide that the expected
        // error did not come.
        if (e.HasProcedure(QStringLiteral("Main"))) e.Run(QStringLiteral("Main"));
        // Reached when neither call threw. FAIL returns from the test, and the row's program is
        // printed with it.
        FAIL() << "no error from " << f.code;
    } catch (const ScriptError& error) {
        EXPECT_EQ(error.number, f.number) << qPrintable(error.description);
        // The line counts within the added text, whether the error came from compiling, from
        // module-level code or from inside Main.
        EXPECT_EQ(error.line, f.line);
        // The start is enough for a match, so a row may leave off a tail such as the name in
        // quotes after "Type mismatch". Rows that do care about the name, as in "Object required:
        // 'x'", write it out.
        EXPECT_TRUE(error.description.startsWith(QString::fromUtf8(f.description))) << qPrintable(error.description);
        // The HRESULT is the number with 0x800A0000 over it: error 11 becomes 0x800A000B and error
        // 1041 becomes 0x800A0411.
        EXPECT_EQ(error.hresult, 0x800A0000u | static_cast<std::uint32_t>(f.number));
        // A script error names its source. An empty source is what marks a call to a procedure
        // that is not there, as a later test checks.
        EXPECT_FALSE(error.source.isEmpty());
        // The engine keeps the error after throwing it, so a caller can also ask for it
        // afterwards.
        EXPECT_EQ(e.Error().number, f.number);
    }
}

// Some rows sit right at a limit. CLng(2147483647.5) rounds half to even, to 2147483648, one more
// than a Long holds. DivisionByZero and ZeroByZeroOverflows differ only in the dividend, yet give
// 11 and 6. In LocalRedefinedAmongMany the clash of p2 comes after three parameters and seventeen
// locals, so it must be found in a long list of names too. OmittedArgumentsStillCount passes three
// positions, two of them empty, to a Sub of two.
const Failure kFailures[] = {
    {"DivisionByZero", "Sub Main()\nx = 1\ny = x / 0\nEnd Sub", 11, 3, "Division by zero"},
    {"ZeroByZeroOverflows", "x = 0 / 0", 6, 1, "Overflow"},
    {"Subscript", "Dim a(2)\na(5) = 1", 9, 2, "Subscript out of range"},
    {"TypeMismatch", "x = CInt(\"abc\")", 13, 1, "Type mismatch"},
    {"Overflow", "x = CInt(40000)", 6, 1, "Overflow"},
    // Nothing is wider than a Double: a result beyond it overflows rather than becoming an infinity or a NaN.
    {"ProductBeyondTheDouble", "x = 1E308 * 10", 6, 1, "Overflow"},
    {"SumBeyondTheDouble", "x = 1\ny = 1E308 + 1E308", 6, 2, "Overflow"},
    {"DifferenceBeyondTheDouble", "x = -1E308 - 1E308", 6, 1, "Overflow"},
    {"QuotientBeyondTheDouble", "x = 1E308 / 0.1", 6, 1, "Overflow"},
    {"NegativeQuotientBeyondTheDouble", "x = -1E308 / 1E-10", 6, 1, "Overflow"},
    {"SingleQuotientBeyondTheDouble", "x = CSng(3E38) / 1E-300", 6, 1, "Overflow"},
    {"TextBeyondTheDouble", "x = \"1E400\" * 1", 6, 1, "Overflow"},
    {"CDblOfTextBeyondTheDouble", "x = CDbl(\"-1E400\")", 6, 1, "Overflow"},
    {"CBoolOfTextBeyondTheDouble", "x = CBool(\"1E400\")", 6, 1, "Overflow"},
    {"LiteralBeyondTheDouble", "x = 1\ny = 1E400", 1031, 2, "Invalid number"},
    {"DateBeyondTheDouble", "x = #1/1/2000# * 1E305", 6, 1, "Overflow"},
    {"PowerBeyondTheDouble", "x = 10 ^ 309", 6, 1, "Overflow"},
    {"ExpBeyondTheDouble", "x = Exp(710)", 6, 1, "Overflow"},
    {"IntegerBeyondItsRange", "x = CInt(-32769)", 6, 1, "Overflow"},
    {"LongBeyondItsRange", "x = CLng(2147483647.5)", 6, 1, "Overflow"},
    {"ByteBeyondItsRange", "x = CByte(256)", 6, 1, "Overflow"},
    {"SingleBeyondItsRange", "x = CSng(1E39)", 6, 1, "Overflow"},
    {"IntDivisionBeyondTheLong", "x = 1E10 \\ 2", 6, 1, "Overflow"},
    {"ArrayBoundBeyondTheLargest", "ReDim b(2147483647)", 7, 1, "Out of memory"},
    {"UndefinedFunction", "x = Nowhere(1)", 13, 1, "Type mismatch: 'Nowhere'"},
    {"OptionExplicit", "Option Explicit\nDim a\na = 1\nb = 2", 500, 4, "Variable is undefined: 'b'"},
    {"ObjectRequired", "Dim x\nx = 5\nx.Go", 424, 3, "Object required"},
    // A member of Nothing wants an object; a With over Nothing finds its object unset.
    {"NothingMember", "Set x = Nothing\ny = x.Value", 424, 2, "Object required: 'x'"},
    {"NothingMethod", "Set x = Nothing\nx.Go", 424, 2, "Object required: 'x'"},
    {"WithNothing", "Set x = Nothing\nWith x\n.Go\nEnd With", 91, 2, "Object variable not set"},
    {"WrongArgumentCount", "Sub Two(a, b)\nEnd Sub\nTwo 1", 450, 3, "Wrong number of arguments"},
    {"OmittedArgumentsStillCount", "Sub Two(a, b)\nEnd Sub\nTwo , , 3", 450, 3, "Wrong number of arguments"},
    {"ConstantAssignment", "Const K = 1\nK = 2", 501, 2, "Illegal assignment"},
    {"FixedArrayReDim", "Dim a(2)\nReDim a(4)", 10, 2, "This array is fixed"},
    {"EraseOfAnArrayPassedByReference", "Dim a(2)\nSub S(x)\nErase a\nEnd Sub\nS a(1)", 10, 3,
     "This array is fixed or temporarily locked"},
    {"EraseOfAText", "s = \"abc\"\nErase s", 13, 2, "Type mismatch"},
    {"InvalidCall", "x = Left(\"a\", -1)", 5, 1, "Invalid procedure call"},
    {"InvalidUseOfNull", "x = CStr(Null)", 94, 1, "Invalid use of Null"},
    {"RaiseInProcedure", "Sub Main()\nErr.Raise 5\nEnd Sub", 5, 2, "Invalid procedure call"},
    // Compile errors carry the line where the text stops being a program.
    {"MissingEndIf", "If x Then\nx = 1\n", 1014, 3, "Expected 'End'"},
    {"MissingExpression", "x = 1\ny = (1 + ", 1023, 2, "Expected expression"},
    {"ParenthesesCallingSub", "Sub F(a, b)\nEnd Sub\nF(1, 2)", 1044, 3, "Cannot use parentheses"},
    {"MissingThen", "If x\nEnd If", 1017, 1, "Expected 'Then'"},
    {"UnterminatedString", "x = \"abc", 1033, 1, "Unterminated string constant"},
    {"EndOfStatement", "x = 1 2", 1025, 1, "Expected end of statement"},
    // Case Is and Case a To b belong to other dialects.
    {"CaseIs", "Select Case 5\nCase Is > 1\nx = 1\nEnd Select", 1002, 2, "Syntax error"},
    {"CaseRange", "Select Case 5\nCase 1 To 5\nx = 1\nEnd Select", 1025, 2, "Expected end of statement"},
    {"InvalidExit", "Sub S()\nExit For\nEnd Sub", 1039, 2, "Invalid 'exit' statement"},
    {"NameRedefined", "Dim a\nDim a", 1041, 2, "Name redefined"},
    {"ProcedureRedefined", "Sub A()\nEnd Sub\nFunction a()\nEnd Function", 1041, 3, "Name redefined"},
    {"ProcedureNamedAsAClass", "Class C\nEnd Class\nSub C()\nEnd Sub", 1041, 3, "Name redefined"},
    {"LocalRedefinedAmongMany",
     "Sub S(p1, p2, p3)\nDim a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16\nDim a17, p2\nEnd "
     "Sub",
     1041, 3, "Name redefined"},
    {"MissingNext", "For i = 1 To 2\nx = i", 1020, 2, "Expected 'Next'"},
    {"NextOfAnotherCounter", "For i = 1 To 2\nNext j", 1040, 2, "Invalid 'for' loop control variable"},
    {"NextOfAnotherElement", "For Each x In Array(1)\nNext y", 1040, 2, "Invalid 'for' loop control variable"},
    {"InvalidCharacter", "x = 1 $ 2", 1032, 1, "Invalid character"},
    // A module's variables, constants, procedures and classes share one set of names, whichever comes first; the
    // language compares names without case.
    {"ProcedureNamedLikeAVariable", "Dim a\nx = 1\nSub a()\nEnd Sub", 1041, 3, "Name redefined"},
    {"ProcedureNamedLikeAConstant", "Const a = 1\nFunction A()\nEnd Function", 1041, 2, "Name redefined"},
    {"VariableNamedLikeAProcedure", "Sub a()\nEnd Sub\nPrivate b, a", 1041, 3, "Name redefined"},
    {"ClassNamedLikeAVariable", "Public c\nClass C\nEnd Class", 1041, 2, "Name redefined"},
    {"LoopWithoutDo", "x = 1\nLoop", 1038, 2, "'loop' without 'do'"},
    {"DoWithAStrayWord", "x = 1\nDo x\nLoop", 1028, 2, "Expected 'While', 'Until' or end of statement"},
    {"DoWhileWithAStrayWord", "x = 1\nDo While x y\nLoop", 1025, 2, "Expected end of statement"},
    {"LoopInsideFor", "For i = 1 To 2\nLoop\nNext", 1038, 2, "'loop' without 'do'"},
    {"NextWithoutFor", "x = 1\nNext", 1055, 2, "Unexpected 'Next'"},
    {"NextInsideDo", "Do\nNext\nLoop", 1055, 2, "Unexpected 'Next'"},
    {"UnclosedBracketName", "x = 1\ny = [a b", 1007, 2, "Expected ']'"},
    // A declaration's bounds are numbers written out; a bound beyond a Long overflows on its line.
    {"DimWithAVariableBound", "n = 3\nDim a(n)", 1026, 2, "Expected integer constant"},
    {"DimWithAnExpressionBound", "Sub S()\nDim a(2, 1 + 1)\nEnd Sub", 1006, 2, "Expected ')'"},
    {"DimBoundBeyondALong", "x = 1\nDim a(999999999999999)", 6, 2, "Overflow"},
    {"FieldBoundBeyondALong", "Class C\nPrivate d(999999999999999)\nEnd Class", 6, 2, "Overflow"},
};

// The prefix "Language" may be used again because the fixture's name is part of the full test
// name: Language/Failures here, Language/Programs above.
INSTANTIATE_TEST_SUITE_P(Language, Failures, testing::ValuesIn(kFailures),
                         [](const testing::TestParamInfo<Failure>& info) { return info.param.name; });

// A component may hand the program a NaN (a channel that failed to read) or an infinity: every operator, comparison
// and function of numbers that meets one overflows, while what only describes the value still tells it.
TEST(Engine, ANaNOrAnInfinityFromTheHostOverflowsWhereverItIsUsed) {
    // One engine serves all the combinations below, so an error in one evaluation must not spoil
    // the next.
    Engine e;
    // Try evaluates an expression given as text inside its own scope, so the x in the text is its
    // parameter. On Error Resume Next keeps the failure in Err, and its number becomes the result:
    // 6 for an overflow, 0 had the expression passed. Tell uses what must still work on such a
    // value: the type queries, CStr and joining with &.
    e.AddCode(QStringLiteral(R"(Function Try(x, expr)
    On Error Resume Next
    Dim r
    r = Eval(expr)
    Try = Err.Number
End Function
Function Tell(x)
    Tell = VarType(x) & TypeName(x) & IsNumeric(x) & IsEmpty(x) & IsNull(x) & "|" & CStr(x) & "|" & ("v=" & x)
End Function
)"));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Both kinds of strangeness in several types: a NaN as Double and as Date, an infinity as
    // Single and a negative one as Double. The Tell checks below refer to the first three by
    // index.
    const Value strange[] = {Value::Double(nan), Value::Single(static_cast<float>(inf)), Value::Double(-inf),
                             Value::Date(nan)};
    // Within Eval "x = 1" is a comparison, not an assignment. Several of these would give an
    // ordinary number under floating-point rules, for instance a NaN to the power 0 is 1, Exp of
    // minus infinity is 0 and Atn of an infinity is finite. Checking the result alone would
    // therefore let them through; the operand itself has to be looked at.
    const char* const uses[] = {
        "x = 1",   "x = x",           "x <> x",
        "x < 2",   "x = \"a\"",       "x + 1",
        "x * 0",   "x ^ 0",           "0 ^ x",
        "x / 1",   "x \\ 1",          "x Mod 2",
        "x And 1", "Not x",           "-x",
        "Sgn(x)",  "Abs(x)",          "Int(x)",
        "Fix(x)",  "Round(x)",        "Round(x, 2)",
        "Sqr(x)",  "Log(x)",          "Exp(x)",
        "Atn(x)",  "Cos(x)",          "Sin(x)",
        "Tan(x)",  "CDbl(x)",         "CSng(x)",
        "CInt(x)", "CLng(x)",         "CByte(x)",
        "CCur(x)", "CBool(x)",        "CDate(x)",
        "Hex(x)",  "FormatNumber(x)", "FormatPercent(x)",
        "Rnd(x)",  "Year(x)",         "DateAdd(\"d\", 1, x)",
    };
    // The index goes into the message because a NaN or an infinity printed by itself would not say
    // which type it had.
    for (std::size_t i = 0; i < std::size(strange); ++i)
        for (const char* use : uses)
            EXPECT_EQ(e.Run(QStringLiteral("Try"), {strange[i], Value::String(QString::fromLatin1(use))}).ToLong(), 6)
                << use << " of value " << i;
    // Read piece by piece: VarType 5, TypeName Double, IsNumeric True, IsEmpty False, IsNull
    // False, then the text from CStr and the text from joining.
    EXPECT_EQ(e.Run(QStringLiteral("Tell"), {strange[0]}).RawString(), u"5DoubleTrueFalseFalse|NaN|v=NaN");
    EXPECT_EQ(e.Run(QStringLiteral("Tell"), {strange[1]}).RawString(), u"4SingleTrueFalseFalse|Infinity|v=Infinity");
    EXPECT_EQ(e.Run(QStringLiteral("Tell"), {strange[2]}).RawString(), u"5DoubleTrueFalseFalse|-Infinity|v=-Infinity");
}

// A host that calls a procedure which may or may not exist can tell from the code and the empty
// source that the name was missing, as opposed to an error raised by the script's own statements.
TEST(Engine, AMissingProcedureIsAnUnknownNameWithoutSource) {
    Engine e;
    e.AddCode(QStringLiteral("Function Other()\nEnd Function"));
    try {
        // The argument plays no part in the outcome: the name is looked up and found missing, so
        // there is nothing whose parameters could be counted.
        e.Run(QStringLiteral("Initialization"), {Value::Long(0)});
        FAIL();
    } catch (const ScriptError& error) {
        EXPECT_EQ(error.hresult, Engine::kUnknownName);
        EXPECT_TRUE(error.source.isEmpty());
    }
    // The engine stays usable after the failure.
    EXPECT_EQ(e.Run(QStringLiteral("other")).type(), tv::script::Type::Empty);
    // A run that succeeds leaves no error behind, so the one from the failed call is gone.
    EXPECT_EQ(e.Error().number, 0);
}

// The steps build on each other through the global `count`, so their order matters: 41 from the
// module code, then 42, 43 and 44 as Next1 is called.
TEST(Engine, ModuleLevelCodeRunsWhenAddedAndResetForgetsEverything) {
    Engine e;
    // The assignment runs during this call, which is why the first Next1 gives 42 and not 1.
    e.AddCode(
        QStringLiteral("Dim count\ncount = 41\nFunction Next1()\ncount = count + 1\nNext1 = count\nEnd Function"));
    EXPECT_EQ(e.Run(QStringLiteral("Next1")).ToLong(), 42);
    EXPECT_EQ(e.Run(QStringLiteral("NEXT1")).ToLong(), 43);  // globals live between runs
    // Code added later joins the same module: Twice finds Next1 and shares its `count`.
    e.AddCode(QStringLiteral("Function Twice()\nTwice = Next1() * 2\nEnd Function"));
    // The third call of Next1 takes count from 43 to 44, and twice that is 88.
    EXPECT_EQ(e.Run(QStringLiteral("Twice")).ToLong(), 88);
    // The names keep the spelling of their declaration, although Next1 was last called from here
    // as NEXT1.
    EXPECT_EQ(e.ProcedureNames(), (std::vector<QString>{QStringLiteral("Next1"), QStringLiteral("Twice")}));
    e.Reset();
    EXPECT_FALSE(e.HasProcedure(QStringLiteral("Next1")));
    // The two names differ only in case and clash. The failed text must not stop the engine from
    // taking the next one.
    EXPECT_THROW(e.AddCode(QStringLiteral("Sub A()\nEnd Sub\nSub a()\nEnd Sub")), ScriptError);
    // With the globals gone, `count` is an undeclared name and reads as Empty. Had it survived
    // Reset it would hold 44, and Fresh would be False.
    e.AddCode(QStringLiteral("Function Fresh()\nFresh = IsEmpty(count)\nEnd Function"));
    EXPECT_TRUE(e.Run(QStringLiteral("Fresh")).ToBoolean());
}

TEST(Engine, ArgumentsOfRunArriveByValue) {
    Engine e;
    e.AddCode(QStringLiteral("Function Describe(a, b)\nDescribe = TypeName(a) & \"=\" & a & \";\" & b\nEnd Function"));
    // The host's type survives the call: a Long zero is reported as Long, where the literal 0
    // written in a script would be an Integer.
    EXPECT_EQ(e.Run(QStringLiteral("Describe"), {Value::Long(0), Value::String(QStringLiteral("x"))}).RawString(),
              QStringLiteral("Long=0;x"));
    // One argument for two parameters gives error 450, as a wrong count does for a call within a
    // script.
    EXPECT_THROW(e.Run(QStringLiteral("Describe"), {Value::Long(0)}), ScriptError);
    EXPECT_EQ(e.Error().number, 450);
}

// --- ends that must come ------------------------------------------------------------------------------------------

TEST(Engine, AnEndlessLoopEndsWhenInterruptedAndOnErrorCannotHoldIt) {
    Engine e;
    // Captured by reference below and set back to 0 for each program, so that every run is
    // interrupted at its own third poll.
    int polls = 0;
    // The poll runs on the thread that runs the script, between its steps, and from there asks for
    // the interrupt. The comparison is with exactly 3, so the request is made once per run and
    // does not linger into later ones.
    e.SetPoll([&] {
        if (++polls == 3) e.Interrupt();
    });
    // Loops with and without statements of their own.
    e.AddCode(
        QStringLiteral("Sub Spin()\nOn Error Resume Next\nDo\nx = x + 1\nLoop\nEnd Sub\n"
                       "Sub Idle()\nWhile True\nWend\nEnd Sub\nSub Count()\nFor i = 1 To 2000000000\nNext\nEnd Sub"));
    // Spin has a statement in its loop and an error handler that must not swallow the interrupt.
    // Idle and Count have empty bodies, so the loops themselves must lead to a poll.
    for (const char* name : {"Spin", "Idle", "Count"}) {
        // Without this the count would go on from 3, the comparison in the callback would not
        // match again, and Idle would spin for good.
        polls = 0;
        try {
            e.Run(QString::fromLatin1(name));
            FAIL() << name;
        } catch (const ScriptError& error) {
            EXPECT_EQ(error.hresult, Engine::kInterrupted) << name;
        }
        // Exactly three: the run ended at the poll that asked for it and did not go on to a
        // fourth.
        EXPECT_EQ(polls, 3) << name;
    }
    // The next run goes as usual.
    e.AddCode(QStringLiteral("Function One()\nOne = 1\nEnd Function"));
    // The interrupt was used up by the run it ended, so this one completes.
    EXPECT_EQ(e.Run(QStringLiteral("One")).ToLong(), 1);
}

// Each pass copies the whole array, so the steps between two polls would take ever longer: the copying brings the
// poll forward, and the run ends long before the array has a thousand columns.
TEST(Engine, ALoopThatGrowsAnArrayIsPolledByItsWork) {
    Engine e;
    int polls = 0;
    // Interrupts at the very first poll, so the size the array has reached afterwards tells how
    // much work went by before it.
    e.SetPoll([&] {
        if (++polls == 1) e.Interrupt();
    });
    // Pass i copies about 1,000 times i elements, so a thousand passes would copy some 500
    // million, although they are just a thousand short steps. The array is at module level so that
    // Columns can measure it after Grow has been cut off.
    e.AddCode(
        QStringLiteral("Dim a()\nSub Grow()\nFor i = 1 To 2000000000\nReDim Preserve a(999, i)\nNext\nEnd Sub\n"
                       "Function Columns()\nColumns = UBound(a, 2)\nEnd Function"));
    EXPECT_THROW(e.Run(QStringLiteral("Grow")), ScriptError);
    EXPECT_EQ(e.Error().hresult, Engine::kInterrupted);
    EXPECT_EQ(polls, 1);
    // The array is still whole after the interrupt, with the bounds of its last finished ReDim.
    EXPECT_LT(e.Run(QStringLiteral("Columns")).ToLong(), 1000);
}

// A text that would grow past the language's longest is refused before it is made, and stays as it was.
TEST(Engine, ATextDoubledInPlaceIsRefusedBeforeItGrows) {
    // No poll and no memory budget is set here: what ends the loop is the limit on the length of a
    // text.
    Engine e;
    e.AddCode(
        QStringLiteral("Dim s\nSub Grow()\ns = \"x\"\nDo\ns = s & s\nLoop\nEnd Sub\n"
                       "Function Length()\nLength = Len(s)\nEnd Function"));
    EXPECT_THROW(e.Run(QStringLiteral("Grow")), ScriptError);
    // Error 14 is the one for texts. Running out of the memory budget gives 7 instead, so the
    // number shows which limit was met.
    EXPECT_EQ(e.Error().number, 14);
    // The text starts with one character and doubles, so it passes through the powers of two. 2^27
    // characters are accepted, the step to 2^28 is refused, and s keeps the value from before the
    // failing assignment.
    EXPECT_EQ(e.Run(QStringLiteral("Length")).ToLong(), 1 << 27);
}

// An interrupt is remembered when no run is there to take it, and exactly one later run or AddCode
// pays for it.
TEST(Engine, AnInterruptWhileNothingRunsEndsTheNextRunAsItStarts) {
    Engine e;
    e.AddCode(QStringLiteral("Dim n\nFunction Count()\nn = n + 1\nCount = n\nEnd Function"));
    // Asked for between runs, so nothing is executing that could notice it yet.
    e.Interrupt();
    EXPECT_THROW(e.Run(QStringLiteral("Count")), ScriptError);
    EXPECT_EQ(e.Error().hresult, Engine::kInterrupted);
    // It ended that run before its first statement, and is spent.
    EXPECT_EQ(e.Run(QStringLiteral("Count")).ToLong(), 1);
    // Code added after an interrupt is compiled, but its own statements do not run.
    e.Interrupt();
    // The procedure Again is declared although the call throws, but n = 100 has not been executed.
    // Compiling and running are separate steps, and the interrupt stops the second.
    EXPECT_THROW(e.AddCode(QStringLiteral("n = 100\nFunction Again()\nAgain = n\nEnd Function")), ScriptError);
    EXPECT_EQ(e.Error().hresult, Engine::kInterrupted);
    // n is still 1 from the one Count that ran; 100 here would mean that the interrupted module
    // code had been executed.
    EXPECT_EQ(e.Run(QStringLiteral("Again")).ToLong(), 1);
}

TEST(Engine, ProgramsThatHoardMemoryFailWithOutOfMemory) {
    // A text growing in place, many texts kept, an array growing: each fails once the run holds its budget.
    for (const char* program : {"s = Space(100000)\nDo\ns = s & Space(100000)\nLoop",
                                "Dim a(100000)\nFor i = 0 To 100000\na(i) = Space(100000) & i\nNext",
                                "ReDim a(0)\nDo\nReDim Preserve a(UBound(a) + 100000)\nLoop"}) {
        // A new engine per program, so that each starts with its whole budget and nothing held.
        Engine e;
        // 64 MiB. Space(100000) takes about 200,000 bytes as UTF-16, so some 335 of them fill the
        // budget, long before the second program would reach the end of its 100,001 elements.
        e.SetMemoryBudget(std::size_t{64} << 20);
        // The programs are module-level code, so they run, and fail, within AddCode.
        EXPECT_THROW(e.AddCode(QString::fromLatin1(program)), ScriptError) << program;
        EXPECT_EQ(e.Error().number, 7) << program;
        EXPECT_EQ(e.Error().description, u"Out of memory") << program;
    }
}

// The limit is on the number of elements over all dimensions together, not on a single bound.
TEST(Engine, AnArrayMayHaveTheMostElementsAndNoMore) {
    // A budget with room for both, so that only the count refuses: 2^24 elements are made, one more is not, in one
    // dimension or across several.
    Engine e;
    // 2 GiB comes to 128 bytes for each of 2^24 elements.
    e.SetMemoryBudget(std::size_t{2} << 30);
    e.AddCode(
        QStringLiteral("Function Most()\nReDim b(16777215)\nb(16777215) = 7\nMost = UBound(b) + b(16777215)\n"
                       "End Function\nSub More()\nx = 1\nReDim b(16777216)\nEnd Sub\n"
                       "Sub MoreAcross()\nReDim b(4096, 4095)\nEnd Sub"));
    // Bounds start at 0, so 16777215 makes 2^24 elements. The sum of the upper bound and the 7
    // stored in the last element shows that this element really exists.
    EXPECT_EQ(e.Run(QStringLiteral("Most")).ToLong(), 16777222);
    // 16777216 makes one element too many. (4096, 4095) makes 4097 * 4096 = 16781312, which is
    // over the limit although either bound alone is small. The second value of a pair is the line
    // of the ReDim, counted from the start of the whole added text.
    for (const auto& [sub, line] : {std::pair{"More", 8}, {"MoreAcross", 11}}) {
        EXPECT_THROW(e.Run(QString::fromLatin1(sub)), ScriptError) << sub;
        EXPECT_EQ(e.Error().number, 7) << sub;
        EXPECT_EQ(e.Error().description, u"Out of memory") << sub;
        EXPECT_EQ(e.Error().line, line) << sub;
    }
}

TEST(Engine, EndlessRecursionOnASmallStackRunsOutOfStackSpace) {
    // A thread whose whole stack is below the engine's own budget: the thread's floor ends the recursion.
    struct Outcome {
        // Stays 0 if the recursion ends without a script error, which the final check then
        // reports.
        std::int32_t number = 0;
    } outcome;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // The size must be set before the thread is created. 768 KiB is the whole stack, shared by the
    // engine, the script's calls and the unwinding of the exception.
    pthread_attr_setstacksize(&attr, std::size_t{768} * 1024);
    pthread_t thread;
    // It captures nothing, so it converts to the plain function pointer that pthread_create takes;
    // the outcome travels through the void pointer instead.
    const auto body = [](void* arg) -> void* {
        Engine e;
        e.AddCode(QStringLiteral("Function Down(n)\nDown = Down(n + 1)\nEnd Function"));
        // The error has to be caught on this thread, since an exception does not cross a join and
        // one that left the thread's function would end the process.
        try {
            e.Run(QStringLiteral("Down"), {Value::Long(0)});
        } catch (const ScriptError& error) {
            static_cast<Outcome*>(arg)->number = error.number;
        }
        return nullptr;
    };
    // An assertion and not an expectation: without a thread there is nothing to join.
    ASSERT_EQ(pthread_create(&thread, &attr, body, &outcome), 0);
    // The join comes before the outcome is read. It makes the thread's write visible here, and it
    // keeps `outcome`, a local of this function, alive for as long as the thread may use it.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(outcome.number, 28);
}

// The same program on the test's own thread. Here the depth is not held down by a small stack, and
// the recursion must still end with error 28 and not with a crash.
TEST(Engine, EndlessRecursionRunsOutOfStackSpace) {
    Engine e;
    e.AddCode(QStringLiteral("Function Down(n)\nDown = Down(n + 1)\nEnd Function"));
    EXPECT_THROW(e.Run(QStringLiteral("Down"), {Value::Long(0)}), ScriptError);
    EXPECT_EQ(e.Error().number, 28);
}

TEST(Engine, RecursionOfTwoThousandLevelsRuns) {
    // A walk down a tree of 2,000 levels, written as a function, a Sub and a method, each with a block at every level.
    // Without the optimiser, or with the sanitizers' checks, each call takes several times the stack, and the same
    // budget holds a third of the depth.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || !defined(__OPTIMIZE__)
    constexpr std::int32_t kDepth = 700;
#else
    // The depth for optimised builds without the sanitizers. It is a floor on what must work:
    // lowering the engine's stack budget or enlarging the frames of a call shows up here first.
    constexpr std::int32_t kDepth = 2000;
#endif
    Engine e;
    // Each form of call reports the depth it reached: Down and the method return n from the
    // bottom, and SubDown leaves its last n in `deepest`. The method may share the name Down with
    // the function because it belongs to its class, and it calls itself through Me, which
    // exercises the path of a member call.
    e.AddCode(QStringLiteral(R"(Dim deepest
Function Down(n, depth)
    If n < depth Then
        Down = Down(n + 1, depth)
    Else
        Down = n
    End If
End Function
Sub SubDown(n, depth)
    deepest = n
    If n < depth Then
        SubDown n + 1, depth
    End If
End Sub
Class Walker
    Public Function Down(n, depth)
        If n < depth Then
            Down = Me.Down(n + 1, depth)
        Else
            Down = n
        End If
    End Function
End Class
Function Walk(depth)
    SubDown 1, depth
    Set w = New Walker
    Walk = Down(1, depth) & "/" & deepest & "/" & w.Down(1, depth)
End Function
)"));
    const QString depth = QString::number(kDepth);
    // With a depth of 2000 the text is "2000/2000/2000"; a wrong part tells which form of call
    // went astray.
    EXPECT_EQ(e.Run(QStringLiteral("Walk"), {Value::Long(kDepth)}).ToString(), depth + u'/' + depth + u'/' + depth);
}

TEST(Engine, DeepNestingAndHugeRequestsFailWithoutHarm) {
    Engine e;
    // The parentheses are balanced, so the text is correct but for its depth, and an error can
    // come only from the engine refusing to nest that far.
    const QString deep = QStringLiteral("x = ") + QString(5000, QLatin1Char('(')) + QStringLiteral("1") +
                         QString(5000, QLatin1Char(')'));
    EXPECT_THROW(e.AddCode(deep), ScriptError);
    EXPECT_EQ(e.Error().line, 1);
    QString ifs;
    // The blocks are not closed, so an error is due in any case. The point is that the parser
    // returns one after 3,000 open levels and does not use up the stack.
    for (int i = 0; i < 3000; ++i)
        ifs += QStringLiteral("If 1 Then\n");
    EXPECT_THROW(e.AddCode(ifs), ScriptError);
    // 100001 * 100001 is about ten billion elements, more than 32 bits can count, so the size has
    // to be worked out in something wider before it is compared.
    EXPECT_THROW(e.AddCode(QStringLiteral("ReDim a(100000, 100000)")), ScriptError);
    EXPECT_EQ(e.Error().number, 7);
    EXPECT_THROW(e.AddCode(QStringLiteral("x = Space(2000000000)")), ScriptError);
    // Doubling from two characters at module level: the text limit with error 14 ends the loop,
    // which has no exit of its own.
    EXPECT_THROW(e.AddCode(QStringLiteral("s = \"ab\"\nDo\ns = s & s\nLoop")), ScriptError);
    EXPECT_EQ(e.Error().number, 14);
}

TEST(Engine, ANameOfMoreThan255CharactersIsTooLong) {
    Engine e;
    // Exactly 255 characters, the longest name still taken.
    const QString longest(255, QLatin1Char('n'));
    // The assignment stands on the second line so that the failing twin below can show a line
    // other than 1.
    e.AddCode(QStringLiteral("x = 1\n") + longest + QStringLiteral(" = 2"));
    try {
        // The n at the start of the added text joins the name and makes it 256 characters long.
        e.AddCode(QStringLiteral("x = 1\n") + longest + QStringLiteral("n = 2"));
        FAIL() << "a name of 256 characters was taken";
    } catch (const ScriptError& error) {
        EXPECT_EQ(error.number, 1030);
        EXPECT_EQ(error.line, 2);
        EXPECT_EQ(error.description, u"Identifier too long");
    }
}

TEST(Engine, BrokenTextsGiveErrorsWithLines) {
    // Every prefix of a real program is some broken text; none may crash, and each error has a line.
    const QString program = QStringLiteral(
        "Option Explicit\nDim a(3), i, s\nFunction F(ByVal x, ByRef y)\n  Select Case x\n    Case 1, 2: F = \"low\"\n"
        "    Case 8, 12: F = \"high\"\n    Case Else: F = x & y\n  End Select\nEnd Function\nFor i = 0 To 3\n"
        "  a(i) = F(i * 4, s)\n  If i Mod 2 = 0 Then s = s & a(i) Else s = s & \";\"\nNext\n"
        "With CreateObject(\"Nothing.Here\")\n  .Go\nEnd With\n");
    script_programs::ExpectEveryPrefixFailsWithALine(program);
}

// --- objects --------------------------------------------------------------------------------------------------------

// A small object with a property, an indexed property, a method and a by-reference method, as components have.
class Gauge final : public tv::IDispatch {
public:
    // The ids link the three overrides below: GetIdOfName turns a name into one of them, and
    // Invoke switches on it. A new member needs its id in the type information, and a branch in
    // Invoke.
    enum : tv::DispId { kValue = 1, kLimit = 2, kAdd = 3, kDouble = 4, kLabel = 5 };

    // The description is built once, on first use, and shared by all gauges; returning a reference
    // is sound because a function's static object lives on. Methods and the indexed property are
    // listed as functions, plain properties as variables, and GetIdOfName searches both lists.
    const tv::TypeInfo& GetTypeInfo() const override {
        static const tv::TypeInfo info(
            {{kAdd,
              QStringLiteral("Add"),
              {},
              tv::InvokeKind::Method,
              tv::VarType::R8,
              {tv::VarType::R8, tv::VarType::R8}},
             {kDouble, QStringLiteral("Double"), {}, tv::InvokeKind::Method, tv::VarType::Void, {tv::VarType::R8}},
             {kLimit, QStringLiteral("Limit"), {}, tv::InvokeKind::PropertyGet, tv::VarType::R8, {tv::VarType::I4}}},
            {{kValue, QStringLiteral("Value"), {}, tv::VarType::R4, false},
             {kLabel, QStringLiteral("Подпись"), {}, tv::VarType::BStr, false}});
        return info;
    }

    // `result` must point at a value when a property is read or Add is called, since it is written
    // without a check. Double does not touch it and answers through its argument instead.
    tv::HResult Invoke(tv::DispId id, tv::InvokeKind kind, std::span<tv::Variant> args, tv::Variant* result) override {
        // Follows an argument passed by reference to the variable behind it, so a member gets the
        // number either way. What cannot be read as a number counts as 0.
        const auto number = [&](std::size_t i) { return args[i].Deref().ToDouble().value_or(0); };
        switch (id) {
            case kValue:
                // Any kind other than a put is treated as a read. A put carries the new value as
                // its one argument, which is narrowed to the float that the type information
                // promises.
                if (kind == tv::InvokeKind::PropertyPut) {
                    if (args.size() != 1) return tv::HResult::BadParamCount;
                    value = static_cast<float>(number(0));
                } else {
                    *result = value;
                }
                return tv::HResult::Ok;
            case kLabel:
                if (kind == tv::InvokeKind::PropertyPut)
                    label = args[0].ToText().value_or(QString());
                else
                    *result = label;
                return tv::HResult::Ok;
            // The argument is the index, and the answer is ten times it, so Limit(4) is 40.
            case kLimit:
                if (args.size() != 1) return tv::HResult::BadParamCount;
                // A put is refused as an unknown member, which makes the property read-only.
                if (kind == tv::InvokeKind::PropertyPut) return tv::HResult::MemberNotFound;
                *result = number(0) * 10;
                return tv::HResult::Ok;
            case kAdd:
                // The status for a wrong count reaches the script as error 450; a later test calls
                // Add with one argument to see it.
                if (args.size() != 2) return tv::HResult::BadParamCount;
                *result = number(0) + number(1);
                return tv::HResult::Ok;
            case kDouble:
                // The result goes back into the caller's variable, so a plain value will not do:
                // there would be nowhere to write it.
                if (args.size() != 1 || !args[0].IsByRef()) return tv::HResult::TypeMismatch;
                // Deref gives the variable itself and not a copy. With x = 3 in the script, x is 6
                // after the call.
                args[0].Deref() = number(0) * 2;
                return tv::HResult::Ok;
        }
        // Reached for an id that none of the cases knows.
        return tv::HResult::MemberNotFound;
    }

    // Names are compared without case, as the language does, so VALUE finds Value. The functions
    // are searched before the variables, and a name found nowhere gives no id, which the script
    // sees as error 438.
    std::optional<tv::DispId> GetIdOfName(QStringView name) const override {
        for (const auto& f : GetTypeInfo().Functions())
            if (name.compare(f.name, Qt::CaseInsensitive) == 0) return f.id;
        for (const auto& v : GetTypeInfo().Variables())
            if (name.compare(v.name, Qt::CaseInsensitive) == 0) return v.id;
        if (name.compare(QLatin1String("Caption"), Qt::CaseInsensitive) == 0) return kLabel;  // a second name
        return std::nullopt;
    }
    QString ProgId() const override { return QStringLiteral("JOV.Gauge.1"); }

    // The tests read this directly, to see that an assignment in a script arrived in the object
    // and not in some copy.
    float value = 0;
    QString label;
};

TEST(Engine, NamedObjectsAreReachedByLateBinding) {
    // The engine's objects refer to the gauge by its address, so it is declared before the engine
    // and destroyed after it.
    Gauge gauge;
    Engine e;
    // The second part of the reference is the handle of the window that the object belongs to; 0
    // stands for none.
    e.AddObject(QStringLiteral("This"), std::make_shared<tv::script::DispatchObject>(tv::DispatchRef{&gauge, 0}));
    // A second name with an adapter of its own around the same gauge. The Is in the script must
    // still say True, so it has to compare the gauge behind the adapters and not the adapters.
    e.AddObject(QStringLiteral("стрелка_1"), std::make_shared<tv::script::DispatchObject>(tv::DispatchRef{&gauge, 0}));
    // Traced: Value becomes 2.5, Double turns x from 3 into 6, Add(2.5, 1) gives 3.5 and Limit(4)
    // gives 40. The text is set through the second name Caption and read back through Подпись. The
    // names are written in varying case on purpose, Cyrillic ones included.
    e.AddCode(QStringLiteral(
        "Function Main()\nthis.VALUE = 2.5\nx = 3\nThis.Double x\nСтрелка_1.caption = \"Уровень\"\n"
        "Main = This.Add(This.Value, 1) & \";\" & x & \";\" & This.Limit(4) & \";\" & стрелка_1.Подпись & \";\" & "
        "TypeName(This) & \";\" & (This Is стрелка_1)\nEnd Function"));
    EXPECT_EQ(e.Run(QStringLiteral("Main")).RawString(), QStringLiteral("3.5;6;40;Уровень;Gauge;True"));
    EXPECT_FLOAT_EQ(gauge.value, 2.5f);

    // Added after a successful run, to the same engine: one call of a member that does not exist,
    // and one with an argument too few.
    e.AddCode(QStringLiteral("Sub Wrong()\nThis.Fly 1\nEnd Sub\nSub Count()\nx = This.Add(1)\nEnd Sub"));
    EXPECT_THROW(e.Run(QStringLiteral("Wrong")), ScriptError);
    EXPECT_EQ(e.Error().number, 438);
    EXPECT_TRUE(e.Error().description.contains(QStringLiteral("Fly")));
    EXPECT_THROW(e.Run(QStringLiteral("Count")), ScriptError);
    // The same number as for a script procedure with a wrong count, although here it was the
    // object that refused the call.
    EXPECT_EQ(e.Error().number, 450);
}

TEST(Engine, WithReachesTheMembersOfItsObject) {
    Gauge gauge;
    Engine e;
    e.AddObject(QStringLiteral("g"), std::make_shared<tv::script::DispatchObject>(tv::DispatchRef{&gauge, 0}));
    // Runs while it is added. The second line reads and writes through the same With object: Value
    // is 4, Add gives 5, and that is stored again.
    e.AddCode(QStringLiteral("With g\n.Value = 4\n.Value = .Add(.Value, 1)\nEnd With"));
    EXPECT_FLOAT_EQ(gauge.value, 5.0f);
}

TEST(Engine, AnObjectOfAClosedWindowIsNoLongerThere) {
    Gauge gauge;
    tv::Window window;
    // The window is needed just for its handle; it is not drawn on or sent anything here.
    window.CreateWindowAs(nullptr, 0, tv::Rect::FromSize(0, 0, 10, 10), false);
    Engine e;
    // This time the reference carries the handle of a window, which ties the object's life in the
    // script to that window.
    e.AddObject(QStringLiteral("g"),
                std::make_shared<tv::script::DispatchObject>(tv::DispatchRef{&gauge, window.Handle()}));
    e.AddCode(QStringLiteral("Function V()\nV = g.Value\nEnd Function"));
    // Read once while the window exists, so that the failure below can be put down to its closing.
    EXPECT_EQ(e.Run(QStringLiteral("V")).RawSingle(), 0.0f);
    // The gauge is still alive at this point and could answer. What the script loses is the
    // window, and that alone must make the object unreachable.
    window.DestroyWindow();
    EXPECT_THROW(e.Run(QStringLiteral("V")), ScriptError);
    // The same number as for a member of Nothing.
    EXPECT_EQ(e.Error().number, 424);
}

TEST(Engine, CreateObjectUsesTheFactoryAndSaysWhatItCouldNotMake) {
    Gauge gauge;
    Engine e;
    // Declared after the engine but filled only during AddCode, while both are alive.
    QStringList asked;
    // The return type is written out because the two returns have different types, a null pointer
    // and a pointer to the derived adapter, from which a lambda could not deduce one.
    e.SetObjectFactory([&](const QString& progId) -> std::shared_ptr<tv::script::Object> {
        asked << progId;
        // Null is the factory's way of saying that it cannot make the object, and the engine turns
        // that into error 429.
        if (progId != QLatin1String("JOV.Gauge.1")) return nullptr;
        return std::make_shared<tv::script::DispatchObject>(tv::DispatchRef{&gauge, 0});
    });
    e.AddCode(QStringLiteral("Set g = CreateObject(\"JOV.Gauge.1\")\ng.Value = 7"));
    EXPECT_FLOAT_EQ(gauge.value, 7.0f);
    EXPECT_THROW(e.AddCode(QStringLiteral("Set h = CreateObject(\"No.Such.1\")")), ScriptError);
    EXPECT_EQ(e.Error().number, 429);
    // The factory was asked once per CreateObject, in order and with the name exactly as the
    // script spelt it.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("JOV.Gauge.1"), QStringLiteral("No.Such.1")}));
}

// --- the user's questions -----------------------------------------------------------------------------------------

class Answers final : public tv::UnattendedQuestions {
public:
    // Makes itself the service that message and input boxes go to, for as long as it lives. The
    // destructor puts back none, not whatever was there before, so two of these must not overlap.
    Answers() { tv::Questions::Install(this); }
    // Takes the pointer back before the object is gone; otherwise a later test that asks something
    // would reach a destroyed one.
    ~Answers() override { tv::Questions::Install(nullptr); }
    tv::Answer Message(tv::WindowHandle, const QString& text, const QString& caption, tv::Buttons buttons,
                       tv::Icon icon) override {
        // Records what was asked as one text, with the buttons and the icon as numbers, so that a
        // test can compare the question as a whole.
        asked << QStringLiteral("%1|%2|%3|%4").arg(text, caption).arg(int(buttons)).arg(int(icon));
        // The fixed answer arrives in the script as 7, the value of vbNo.
        return tv::Answer::No;
    }
    std::optional<QString> InputText(tv::WindowHandle, const QString& prompt, const QString& title,
                                     const QString& initial) override {
        asked << QStringLiteral("%1|%2|%3").arg(prompt, title, initial);
        // An empty `typed` plays a user who cancels. So this double cannot express an empty text
        // that was confirmed.
        if (typed.isEmpty()) return std::nullopt;
        return typed;
    }
    QStringList asked;
    // What the user is said to type; a test sets it before it runs the script.
    QString typed;
};

TEST(Engine, MsgBoxAndInputBoxAskThroughTheQuestionsService) {
    // Installed before the script runs, so that no real box is opened.
    Answers answers;
    Engine e;
    e.AddCode(
        QStringLiteral("Function Ask(param)\nr = MsgBox(\"Продолжить?\", vbYesNo + vbQuestion, \"Насос\")\n"
                       "Ask = r & \";\" & InputBox(\"\", param, \"Текст комментария\")\nEnd Function"));
    answers.typed = QStringLiteral("готово");
    // 7 for the No of the message box, then the typed text.
    EXPECT_EQ(e.Run(QStringLiteral("Ask"), {Value::String(QStringLiteral("Заголовок"))}).RawString(),
              QStringLiteral("7;готово"));
    answers.typed.clear();
    // A cancelled input box gives the script an empty text and raises no error, so nothing follows
    // the semicolon.
    EXPECT_EQ(e.Run(QStringLiteral("Ask"), {Value::String(QStringLiteral("З"))}).RawString(), QStringLiteral("7;"));
    // The script passes one sum, vbYesNo + vbQuestion, that is 4 + 32 = 36, and the engine must
    // take it apart into buttons and icon. It also passes the buttons before the caption, whereas
    // the record has the caption first.
    EXPECT_EQ(answers.asked[0],
              QStringLiteral("Продолжить?|Насос|%1|%2").arg(int(tv::Buttons::YesNo)).arg(int(tv::Icon::Question)));
    // The second question of the first run, hence the longer title. Its prompt is empty, so the
    // record starts with the separator; the third part is the text the box would open with.
    EXPECT_EQ(answers.asked[1], QStringLiteral("|Заголовок|Текст комментария"));
}

}  // namespace
