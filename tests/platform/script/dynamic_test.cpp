// Code given as text while the program runs, against the language's documented behaviour: Eval's expression and
// Execute's statements in the caller's scope, ExecuteGlobal's in the global one, GetRef's callable references, and
// Stop, which without a debugger does nothing.
#include "platform/script/engine.h"
#include "tests/platform/script/script_programs.h"

#include <gtest/gtest.h>

namespace {

using script_programs::Case;
using script_programs::CaseName;
using script_programs::ExpectFailure;
using script_programs::Failure;
using script_programs::RunMain;
using tv::script::Engine;
using tv::script::ScriptError;
using tv::script::Value;

// Passed to RunMain ahead of each case's body, so the expected results build on it: `shared` is
// 100 when a body starts, which is why adding 1 to it must give 101. `Inc` changes its argument,
// to show whether a call through a reference passes the variable itself. `Look` and `Run` evaluate
// their text inside a method, where the private `content_` can be reached.
constexpr const char* kBefore = R"(
Dim shared
shared = 100
Function Twice(n)
    Twice = n * 2
End Function
Sub Inc(n)
    n = n + 1
End Sub
Function Apply(fn, v)
    Apply = fn(v)
End Function
Sub Declares()
    Execute "Dim hidden" & vbCrLf & "hidden = 7"
End Sub
Class Box
    Private content_
    Public Sub Store(v)
        content_ = v
    End Sub
    Public Function Look(text)
        Look = Eval(text)
    End Function
    Public Sub Run(text)
        Execute text
    End Sub
End Class
)";

// Holds no state of its own. The instantiated tests are registered as Language/Dynamic, so the
// plain tests further down can use the suite name Dynamic with a different fixture.
class Dynamic : public testing::TestWithParam<Case> {};

TEST_P(Dynamic, GivesTheLanguagesResult) {
    const Case& c = GetParam();
    // The expected text is the result's type name, a colon and its value. With x = 5, `x * 2 +
    // shared` is 10 + 100, hence "Integer:110"; a right value of the wrong type fails too.
    EXPECT_EQ(RunMain(QString::fromUtf8(kBefore), QString::fromUtf8(c.body)), QString::fromUtf8(c.expected)) << c.body;
}

// Several cases tell two readings apart by their result. In GetRefByReference x goes from 1 to 3
// only if both call forms, `g x` and `Call g(x)`, hand over the variable. In
// ExecutesOwnOnErrorEndsWithIt the executed `On Error GoTo 0` must not cancel the caller's Resume
// Next, or the division by zero after it would end the run.
const Case kCases[] = {
    // Eval: an expression, in the caller's scope; its = compares.
    {"EvalSeesLocals", "Dim x\nx = 5\nMain = Eval(\"x * 2 + shared\")", "Integer:110"},
    {"EvalCompares", "x = 3\nMain = Eval(\"x = 3\") & \"/\" & x", "String:True/3"},
    {"EvalCallsProcedures", "Main = Eval(\"Twice(Twice(3))\")", "Integer:12"},
    {"EvalOfAText", "Main = Eval(\"\"\"a\"\" & \"\"b\"\"\")", "String:ab"},
    {"EvalInAMethodSeesTheInstance", "Set b = New Box\nb.Store 4\nMain = b.Look(\"content_ * 10 & TypeName(Me)\")",
     "String:40Box"},
    // Execute: statements in the caller's scope, including variables that the procedure then uses.
    {"ExecuteDefinesALocal", "Execute \"Dim y\" & vbCrLf & \"y = 5\"\nMain = y + 1", "Integer:6"},
    {"ExecuteAssignsALocal", "Dim z\nExecute \"z = z + 2\"\nExecute \"z = z * 10\"\nMain = z", "Integer:20"},
    {"ExecutedNamesStayInTheirProcedure", "Declares\nMain = IsEmpty(hidden)", "Boolean:True"},
    {"ExecuteReachesGlobals", "Execute \"shared = shared + 1\"\nMain = shared", "Integer:101"},
    {"ExecuteDefinesAProcedure", "Execute \"Function Thrice(n): Thrice = n * 3: End Function\"\nMain = Thrice(4)",
     "Integer:12"},
    {"ExecuteSeparatedByColons", "Execute \"a = 1: b = 2: c = a + b\"\nMain = c", "Integer:3"},
    {"ExecuteInAMethodSetsTheInstance", "Set b = New Box\nb.Run \"content_ = 9\"\nMain = b.Look(\"content_\")",
     "Integer:9"},
    {"ExecuteErrorsReachTheCallersOnError", "On Error Resume Next\nExecute \"x = 1 / 0\"\nMain = Err.Number",
     "Long:11"},
    {"ExecutesOwnOnErrorEndsWithIt",
     "On Error Resume Next\nExecute \"On Error GoTo 0\"\nx = 1 / 0\nMain = \"went on \" & Err.Number",
     "String:went on 11"},
    // ExecuteGlobal: in the global scope, whoever calls it.
    {"ExecuteGlobalDefinesGlobals",
     "ExecuteGlobal \"Dim g\" & vbCrLf & \"g = 3\" & vbCrLf & \"Function Tripled(n)\" & vbCrLf & \"Tripled = n * 3\" & "
     "vbCrLf & \"End Function\"\nMain = Tripled(g)",
     "Integer:9"},
    {"ExecuteGlobalDoesNotSeeLocals",
     "Dim local\nlocal = 5\nExecuteGlobal \"copied = local\"\nMain = IsEmpty(Eval(\"copied\"))", "Boolean:True"},
    {"ExecuteGlobalRedefinesAProcedure",
     "ExecuteGlobal \"Function Twice(n): Twice = n * 20: End Function\"\nMain = Twice(1)", "Integer:20"},
    // GetRef: a procedure that the program calls and passes on.
    {"GetRefCalled", "Set f = GetRef(\"Twice\")\nMain = f(21)", "Integer:42"},
    {"GetRefPassedOn", "Main = Apply(GetRef(\"Twice\"), 5)", "Integer:10"},
    {"GetRefByReference", "Set g = GetRef(\"Inc\")\nx = 1\ng x\nCall g(x)\nMain = x", "Integer:3"},
    {"GetRefIsAnObject", "Set f = GetRef(\"twice\")\nMain = TypeName(f) & IsObject(f) & (f Is f)",
     "String:ObjectTrueTrue"},
    // Stop: without a debugger the program goes on.
    {"StopDoesNothing", "x = 1\nStop\nx = 2\nIf x = 2 Then Stop\nStop: x = 3\nMain = x", "Integer:3"},
};

// GoogleTest needs the names that CaseName gives to be unique within the suite and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Language, Dynamic, testing::ValuesIn(kCases), CaseName<Case>);

class DynamicFailures : public testing::TestWithParam<Failure> {};

TEST_P(DynamicFailures, ReportTheCallersLine) {
    // The code goes in without kBefore, so the expected lines count from the first line of the
    // case's own text.
    ExpectFailure(GetParam(), QString::fromUtf8(GetParam().code));
}

const Failure kFailures[] = {
    {"EvalOfABrokenText", "x = 1\ny = Eval(\"1 +\")", 1023, 2},
    {"EvalOfStatements", "x = 1\ny = Eval(\"x = 1 : y = 2\")", 1025, 2},
    {"ExecuteOfABrokenText", "x = 1\nExecute \"If x Then\"", 1014, 2},
    {"ErrorInsideExecutedCode", "x = 1\n\nExecute \"a = 1\" & vbCrLf & \"b = a / 0\"", 11, 3},
    {"ExecuteWithoutArgument", "Execute", 450, 1},
    {"GetRefOfAnUnknownName", "Set f = GetRef(\"Nowhere\")", 5, 1},
    {"GetRefOfABuiltin", "Set f = GetRef(\"Len\")", 5, 1},
};

INSTANTIATE_TEST_SUITE_P(Language, DynamicFailures, testing::ValuesIn(kFailures), CaseName<Failure>);

// The endless loop runs under `On Error Resume Next`, so this also checks that a stop is not
// skipped over like an ordinary error.
TEST(Dynamic, ARunawayLoopInExecutedCodeEndsWhenInterrupted) {
    Engine e;
    int polls = 0;
    e.SetPoll([&] {
        // The first poll lets the loop go on, so the stop comes while the executed text is already
        // being polled.
        if (++polls == 2) e.Interrupt();
    });
    e.AddCode(QStringLiteral("Sub Spin()\nOn Error Resume Next\nExecute \"Do: n = n + 1: Loop\"\nEnd Sub"));
    EXPECT_THROW(e.Run(QStringLiteral("Spin")), ScriptError);
    EXPECT_EQ(e.Error().hresult, Engine::kInterrupted);
    // Exactly two: the engine must not poll again once the stop has been asked for.
    EXPECT_EQ(polls, 2);
}

TEST(Dynamic, AReferenceOutlivesTheCodeThatGaveIt) {
    Engine e;
    e.AddCode(
        QStringLiteral("Function Half(n)\nHalf = n / 2\nEnd Function\nFunction Ref()\nSet Ref = GetRef(\"Half\")\n"
                       "End Function"));
    // The reference leaves the program as the function's result and is held here, outside the
    // engine, across the reset.
    const Value ref = e.Run(QStringLiteral("Ref"));
    Value six = Value::Long(6);
    // Points at `six` instead of holding a value, so `six` has to live until the last call below.
    tv::script::Object::Argument arg{&six, false};
    // No member name is given: the call goes to the referenced procedure itself, and Half(6) is 3.
    EXPECT_EQ(ref.RawObject()->Invoke(QString(), tv::script::Object::Access::Get, std::span(&arg, 1)).ToDouble(), 3);
    e.Reset();  // the code goes; the reference keeps what it calls
    EXPECT_EQ(ref.RawObject()->Invoke(QString(), tv::script::Object::Access::Get, std::span(&arg, 1)).ToDouble(), 3);
}

}  // namespace
