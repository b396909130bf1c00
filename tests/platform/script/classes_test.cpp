// The program's own classes against the language's documented behaviour: New and Class_Initialize, members public
// and private, properties with their Get, Let and Set, default members, Me, arguments by reference into methods,
// Class_Terminate as the last reference goes, and the errors of each.
#include "platform/script/engine.h"
#include "tests/platform/script/script_programs.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

using script_programs::Case;
using script_programs::CaseName;
using script_programs::ExpectFailure;
using script_programs::Failure;
using script_programs::RunMain;
using tv::script::Engine;
using tv::script::ScriptError;
using tv::script::Value;

// The classes that the cases use.
constexpr const char* kClasses = R"(
Dim trail
Class Counter
    Private count_
    Public Name
    Private Sub Class_Initialize()
        count_ = 10
        Name = "c"
    End Sub
    Public Sub Add(ByVal n)
        count_ = count_ + n
    End Sub
    Public Function Twice()
        Twice = count_ * 2
    End Function
    Public Property Get Count()
        Count = count_
    End Property
    Public Property Let Count(v)
        If v < 0 Then Exit Property
        count_ = v
    End Property
    Public Function Doubled()
        Add count_
        Doubled = Count
    End Function
End Class
Class Temperature
    Private degrees_
    Public Default Property Get Value()
        Value = degrees_
    End Property
    Public Property Let Value(v)
        degrees_ = v
    End Property
End Class
Class Table
    Public Default Function Item(i)
        Item = i * 10
    End Function
End Class
Class Holder
    Private item_
    Public Property Get Item()
        Set Item = item_
    End Property
    Public Property Set Item(o)
        Set item_ = o
    End Property
End Class
Class Grid
    Private cells(3)
    Public Property Get Cell(i)
        Cell = cells(i)
    End Property
    Public Property Let Cell(i, v)
        cells(i) = v
    End Property
    Public Function Size()
        Size = UBound(cells)
    End Function
End Class
Class Node
    Public Name, Other
    Public Sub Link(n)
        Set Other = n
        Set n.Other = Me
    End Sub
    Public Function Described()
        Described = NameOf(Me)
    End Function
End Class
Function NameOf(o)
    NameOf = "<" & o.Name & ">"
End Function
Class Doubler
    Public Sub Twice(n)
        n = n * 2
    End Sub
    Public Sub TwiceByVal(ByVal n)
        n = n * 2
    End Sub
End Class
Class Noisy
    Public Tag
    Private Sub Class_Terminate()
        trail = trail & "end:" & Me.Tag & ";"
    End Sub
End Class
Sub Scope()
    Dim n
    Set n = New Noisy
    n.Tag = "scope"
End Sub
Class Branch
    Public Tag, First, Second
    Private Sub Class_Terminate()
        trail = trail & Tag
        If Tag = "x" Then Tag = 1 / 0
    End Sub
End Class
Function Grow(tag, first, second)
    Set Grow = New Branch
    Grow.Tag = tag
    Set Grow.First = first
    Set Grow.Second = second
End Function
' Holders with no terminate of their own: what they hold ends in its place all the same.
Class Pair
    Public First, Second
End Class
Function Hold(first, second)
    Set Hold = New Pair
    Set Hold.First = first
    Set Hold.Second = second
End Function
Function Leaf(tag)
    Set Leaf = Grow(tag, Nothing, Nothing)
End Function
)";

// The classes above share the global trail, to which terminates append as they run; the cases read
// it to learn the order of events. Branch notes its tag before anything it holds can go, so the
// tags show a parent before its children. The cases expect nothing but their own entries in trail,
// so RunMain has to start each one with a program of its own.
class Classes : public testing::TestWithParam<Case> {};

// A body is a run of statements that leaves its result in Main. RunMain answers with the type, a
// colon and the text, so a case checks the type too: Doubled adds 10 to 10 and must give
// Integer:20, where a joined text would give String.
TEST_P(Classes, GiveTheLanguagesResult) {
    const Case& c = GetParam();
    // Both texts are read as UTF-8, since some bodies and results hold Cyrillic. The body is
    // printed on failure, as the name of a case does not show its code.
    EXPECT_EQ(RunMain(QString::fromUtf8(kClasses), QString::fromUtf8(c.body)), QString::fromUtf8(c.expected)) << c.body;
}

// In ByRefIntoAMethod x goes 3 to 6, y stays 3 because of ByVal, z stays 3 because parentheses
// pass a copy, arr(0) goes 5 to 10 and w goes 4 to 8, which joins to 633108. In
// EraseEndsTheElementsInOrder two elements share c, which ends once, with the second of them. In
// the failing terminate x is noted before its division fails, c and d still end, and Err holds 11.
// MePassedToAnotherInstance clears a.Other at its end because the two nodes refer to each other.
const Case kCases[] = {
    // New runs Class_Initialize; methods, functions and properties of the instance.
    {"InitializeMethodsAndProperties",
     "Set c = New Counter\nc.Add 5\nMain = c.Count & \"/\" & c.Twice() & \"/\" & c.Name", "String:15/30/c"},
    {"EachInstanceHasItsOwnVariables", "Set a = New Counter\nSet b = New Counter\na.Add 1\nMain = a.Count & b.Count",
     "String:1110"},
    {"PropertyLetAndExitProperty",
     "Set c = New Counter\nc.Count = -1\nx = c.Count\nc.Count = 3\nMain = x & \"/\" & c.Count", "String:10/3"},
    {"PublicVariable", "Set c = New Counter\nc.Name = \"насос\"\nMain = c.Name", "String:насос"},
    {"BareNamesInsideTheClass", "Set c = New Counter\nMain = c.Doubled()", "Integer:20"},
    {"MethodCalledWithCall", "Set c = New Counter\nCall c.Add(2)\nMain = c.Count", "Integer:12"},
    // What an instance is.
    {"TypeNameIsTheClassName",
     "Set c = New Counter\nMain = TypeName(c) & VarType(c) & IsObject(c) & TypeName(New Grid)",
     "String:Counter9TrueGrid"},
    {"IsComparesInstances",
     "Set a = New Counter\nSet b = a\nSet d = New Counter\nMain = (a Is b) & (a Is d) & (a Is Nothing)",
     "String:TrueFalseFalse"},
    {"SetCopiesTheReference", "Set a = New Counter\nSet b = a\nb.Add 1\nMain = a.Count", "Integer:11"},
    // Default members stand for the instance where a value is wanted.
    {"DefaultPropertyAsValue", "Set t = New Temperature\nt.Value = 21\nMain = t * 2", "Integer:42"},
    {"DefaultPropertyInText", "Set t = New Temperature\nt.Value = 5\nx = t\nMain = \"t=\" & t & \"/\" & TypeName(x)",
     "String:t=5/Integer"},
    {"DefaultFunctionWithArguments", "Set tb = New Table\nMain = tb(4) + tb.Item(1)", "Integer:50"},
    // VarType reads the default value of an instance that has one without arguments; TypeName names the class.
    {"VarTypeOfTheDefaultValue",
     "Set t = New Temperature\nx = VarType(t)\nt.Value = \"warm\"\ny = VarType(t)\nt.Value = 1.5\n"
     "Main = x & \",\" & y & \",\" & VarType(t) & \",\" & VarType(New Table) & \",\" & VarType(New Doubler) & \",\" & "
     "TypeName(t)",
     "String:0,8,5,9,9,Temperature"},
    // Property Set and properties with arguments.
    {"PropertySetAndGetOfAnObject",
     "Set h = New Holder\nSet h.Item = New Counter\nh.Item.Add 1\nMain = TypeName(h.Item) & h.Item.Count",
     "String:Counter11"},
    {"PropertyWithIndex", "Set g = New Grid\ng.Cell(2) = \"x\"\nMain = g.Cell(2) & IsEmpty(g.Cell(1)) & g.Size()",
     "String:xTrue3"},
    // Me passed along.
    {"MePassedToAnotherInstance",
     "Set a = New Node\na.Name = \"a\"\nSet b = New Node\nb.Name = \"b\"\na.Link b\n"
     "Main = b.Other.Name & (b.Other Is a) & a.Other.Other.Name\nSet a.Other = Nothing",
     "String:aTruea"},
    {"MePassedToAFunction", "Set n = New Node\nn.Name = \"n\"\nMain = n.Described()", "String:<n>"},
    // Arguments go into methods by reference as into any procedure.
    {"ByRefIntoAMethod",
     "Set d = New Doubler\nx = 3\nd.Twice x\ny = 3\nd.TwiceByVal y\nz = 3\nd.Twice (z)\nDim arr(1)\narr(0) = 5\n"
     "d.Twice arr(0)\nw = 4\nCall d.Twice(w)\nMain = x & y & z & arr(0) & w",
     "String:633108"},
    {"AMemberIsPassedByValue", "Set c = New Counter\nc.Name = 4\nSet d = New Doubler\nd.Twice c.Name\nMain = c.Name",
     "Integer:4"},
    // With on instances.
    {"WithAnInstance", "Set c = New Counter\nWith c\n.Add 1\n.Name = \"w\"\nr = .Count & .Name\nEnd With\nMain = r",
     "String:11w"},
    {"WithNew", "With New Counter\nr = .Twice()\nEnd With\nMain = r", "Integer:20"},
    // Class_Terminate runs when the last reference goes, before the next statement.
    {"TerminateOnNothing",
     "Set a = New Noisy\na.Tag = \"a\"\nSet b = a\nSet a = Nothing\ntrail = trail & \"1;\"\nSet b = Nothing\n"
     "trail = trail & \"2;\"\nMain = trail",
     "String:1;end:a;2;"},
    {"TerminateLeavingAProcedure", "Scope\ntrail = trail & \"after\"\nMain = trail", "String:end:scope;after"},
    {"TerminateOnReassignment",
     "Set a = New Noisy\na.Tag = \"first\"\nSet a = New Noisy\ntrail = trail & \"|\"\nMain = trail",
     "String:end:first;|"},
    {"TerminateOfATemporary", "x = TypeName(New Noisy)\nMain = trail & x", "String:end:;Noisy"},
    // An instance ends before what it holds, and what it holds ends in its order, each with all it holds in turn.
    {"TerminatesOfATreeGoDepthFirst",
     "Set t = Grow(\"a\", Grow(\"b\", Grow(\"c\", Nothing, Nothing), Nothing), Grow(\"d\", Nothing, Nothing))\n"
     "Set t = Nothing\nMain = trail",
     "String:abcd"},
    {"TerminatesOfATreeGoDepthFirstThroughHoldersWithoutOne",
     "Set t = Hold(Hold(Leaf(\"m\"), Nothing), Leaf(\"n\"))\nSet t = Nothing\ntrail = trail & \"|\"\n"
     "Set t = Hold(Hold(Hold(Nothing, Leaf(\"3\")), Leaf(\"2\")), Leaf(\"1\"))\nSet t = Nothing\n"
     "trail = trail & \"|\"\nt = Array(Leaf(\"v\"), Array(Leaf(\"u\"), Array()), Leaf(\"w\"))\nt = Empty\n"
     "trail = trail & \"|\"\nt = Array(Hold(Leaf(\"p\"), Leaf(\"q\")), Leaf(\"r\"))\nt = Empty\n"
     "Main = trail",
     "String:mn|321|vuw|pqr"},
    {"EraseEndsTheElementsInOrder",
     "Dim a(2)\nSet a(0) = Grow(\"a\", Grow(\"b\", Nothing, Nothing), Nothing)\n"
     "Set a(1) = Grow(\"c\", Nothing, Nothing)\nSet a(2) = a(1)\nErase a\ntrail = trail & \"|\"\n"
     "Main = trail & IsEmpty(a(1))",
     "String:abc|True"},
    // A terminate that fails keeps none of the others from ending with the statement; its error is that statement's.
    {"AFailingTerminateEndsTheRestWithTheStatement",
     "On Error Resume Next\nSet t = Grow(\"a\", Grow(\"x\", Grow(\"c\", Nothing, Nothing), Nothing), "
     "Grow(\"d\", Nothing, Nothing))\nSet t = Nothing\ntrail = trail & \"|\"\nMain = trail & Err.Number",
     "String:axcd|11"},
};

// CaseName makes the first field of a case part of the test's name, so the names must be unique
// within the table and consist of letters, digits and underscores; GoogleTest refuses others.
INSTANTIATE_TEST_SUITE_P(Language, Classes, testing::ValuesIn(kCases), CaseName<Case>);

// --- errors ---------------------------------------------------------------------------------------------------------

class ClassFailures : public testing::TestWithParam<Failure> {};

// A case's `%s` stands for a small class of fifteen lines.
constexpr const char* kSmall =
    "Class K\nPrivate secret\nPublic Open\nPrivate Sub Hidden()\nEnd Sub\nPublic Property Get Only()\nOnly = 1\n"
    "End Property\nPublic Sub Take(a, b)\nEnd Sub\nPublic Property Get Obj()\nEnd Property\n"
    "Public Property Set Obj(o)\nEnd Property\nEnd Class\n";

TEST_P(ClassFailures, ReportNumberLineAndDescription) {
    const Failure& f = GetParam();
    // A case without the mark passes through unchanged and counts its lines from 1.
    ExpectFailure(f, QString::fromUtf8(f.code).replace(QStringLiteral("%s"), QString::fromUtf8(kSmall)));
}

const Failure kFailures[] = {
    // Errors of use, on the line where they happen (the small class takes lines 1 to 15).
    {"PrivateVariable", "%sSet k = New K\nx = k.secret", 438, 17, "Object doesn't support this property or method"},
    {"PrivateMethod", "%sSet k = New K\nk.Hidden", 438, 17, "Object doesn't support this property or method"},
    {"PrivateThroughMe", "Class M\nPrivate x\nSub S()\nMe.x = 1\nEnd Sub\nEnd Class\nSet m = New M\nm.S", 438, 4,
     "Object doesn't support"},
    {"UnknownMember", "%sSet k = New K\nk.Fly", 438, 17, "Object doesn't support this property or method: 'Fly'"},
    {"UnknownClass", "Set x = New Nowhere", 506, 1, "Class not defined: 'Nowhere'"},
    {"NoDefaultAsValue", "%sSet k = New K\nx = k + 1", 438, 17, "Object doesn't support this property or method"},
    {"NoDefaultInLet", "%sSet k = New K\nx = k", 438, 17, "Object doesn't support"},
    {"ReadOnlyProperty", "%sSet k = New K\nk.Only = 2", 450, 17, "Wrong number of arguments or invalid property"},
    {"LetOfASetProperty", "%sSet k = New K\nk.Obj = 2", 450, 17, "Wrong number of arguments or invalid property"},
    {"WrongArgumentCount", "%sSet k = New K\nk.Take 1", 450, 17, "Wrong number of arguments"},
    {"SetOfANumber", "Set x = 5", 424, 1, "Object required"},
    {"SetFromANumberProperty", "%sSet k = New K\nSet x = k.Only", 424, 17, "Object required"},
    {"MemberOfNothing", "%sDim n\nSet n = Nothing\nn.Open = 1", 424, 18, "Object required: 'n'"},
    {"MeOutsideAClass", "x = Me.Name", 424, 1, "Object required"},
    // A terminate that makes the next instance to end without end: the chain fails on the line that began it.
    {"RunawayTerminates",
     "Class C\nSub Class_Terminate()\nDim x\nSet x = New C\nEnd Sub\nEnd Class\nSet c = New C\nSet c = Nothing", 28, 8,
     "Out of stack space"},
    {"FailingInitialize", "Class B\nSub Class_Initialize()\nx = 1 / 0\nEnd Sub\nEnd Class\nSet b = New B", 11, 3,
     "Division by zero"},
    // Compile errors.
    {"LetWithoutArgument", "Class C\nProperty Let P()\nEnd Property\nEnd Class", 1054, 2,
     "Property set or let must have"},
    {"PrivateDefault", "Class C\nPrivate Default Function F()\nEnd Function\nEnd Class", 1057, 2,
     "'Default' specification must also specify 'Public'"},
    {"TwoDefaults",
     "Class C\nPublic Default Function F()\nEnd Function\nPublic Default Function G()\nEnd Function\nEnd Class", 1052,
     4, "Cannot have multiple default"},
    {"DefaultLet", "Class C\nPublic Default Property Let P(v)\nEnd Property\nEnd Class", 1058, 2,
     "'Default' specification can only be on Property Get"},
    {"InitializeWithArguments", "Class C\nSub Class_Initialize(a)\nEnd Sub\nEnd Class", 1053, 2,
     "Class initialize or terminate do not have arguments"},
    {"PropertyOutsideAClass", "Property Get P()\nEnd Property", 1048, 1, "Must be defined inside a Class"},
    {"InconsistentPropertyArguments",
     "Class C\nProperty Get P(i)\nEnd Property\nProperty Let P(v)\nEnd Property\nEnd Class", 1051, 4,
     "Number of arguments must be consistent"},
    {"PropertyWithoutKind", "Class C\nProperty P()\nEnd Property\nEnd Class", 1049, 2, "Expected Let or Set or Get"},
    {"MemberRedefined", "Class C\nPublic A\nSub A()\nEnd Sub\nEnd Class", 1041, 3, "Name redefined"},
    {"ClassNamedAsAProcedure", "Sub C()\nEnd Sub\nClass C\nEnd Class", 1041, 3, "Name redefined"},
    {"MissingEndProperty", "Class C\nProperty Get P()\nEnd Function\nEnd Class", 1050, 3, "Expected 'Property'"},
    {"MissingEndClass", "Class C\nPublic A\n", 1014, 3, "Expected 'End'"},
    {"ExitPropertyInASub", "Class C\nSub S()\nExit Property\nEnd Sub\nEnd Class", 1039, 3, "Invalid 'exit'"},
    {"ClassInsideAProcedure", "Sub S()\nClass C\nEnd Class\nEnd Sub", 1024, 2, "Expected statement"},
    {"FieldBoundsAreConstants", "Class C\nPrivate a(n)\nEnd Class", 1026, 2, "Expected integer constant"},
};

// The prefix Language is used a second time; that works because the fixture differs, and the two
// together name the suite.
INSTANTIATE_TEST_SUITE_P(Language, ClassFailures, testing::ValuesIn(kFailures), CaseName<Failure>);

// --- instances and the host ------------------------------------------------------------------------------------

// A host object that notes what the program tells it.
class Recorder final : public tv::script::Object {
public:
    // Takes any name and any kind of access, so the scripts can call whatever they like on it. It
    // notes the name and the first argument: rec.Ended with the tag held gives Ended:held. The
    // result is an empty Value, which the calling statement drops.
    Value Invoke(const QString& name, Access, std::span<Argument> args) override {
        // A call without arguments has an empty span, so args[0] may be read only after the check.
        notes << name + QLatin1Char(':') + (args.empty() ? QString() : args[0].value->ToString());
        return {};
    }
    QStringList notes;
};

// The terminate calls the host through the name rec, so an engine that runs this code needs an
// object added under that name. It also reads Tag, which shows that an instance still has its
// members while its terminate runs. Make hands its instance out as the result and keeps no
// reference of its own.
constexpr const char* kReported =
    "Class Reported\nPublic Tag\nPublic Property Get Count()\nCount = 7\nEnd Property\n"
    "Private Sub Class_Terminate()\nrec.Ended Tag\nEnd Sub\nEnd Class\n"
    "Function Make(tag)\nSet Make = New Reported\nMake.Tag = tag\nEnd Function\n";

TEST(Classes, AnInstanceTheHostHoldsEndsWhenTheHostLetsItGo) {
    // Made before the engine, so it outlives it and can still be read after the engine is gone.
    const auto rec = std::make_shared<Recorder>();
    Engine e;
    e.AddObject(QStringLiteral("rec"), rec);
    e.AddCode(QString::fromUtf8(kReported));
    {
        // After Make returns, this Value holds the one reference to the instance. The inner block
        // sets the moment it goes: before the notes are checked, and while the engine that must
        // run the terminate still exists.
        const Value made = e.Run(QStringLiteral("Make"), {Value::String(QStringLiteral("held"))});
        // The lines below call through RawObject, so a result that is no object has to stop the
        // test here. The member is then asked for as COUNT although the class writes Count: names
        // match without regard to case for the host too.
        ASSERT_TRUE(made.IsObject());
        // The host reaches its members by name, as the program does.
        EXPECT_EQ(made.RawObject()->Invoke(QStringLiteral("COUNT"), tv::script::Object::Access::Get, {}).ToLong(), 7);
        EXPECT_EQ(made.RawObject()->TypeName(), QStringLiteral("Reported"));
        // Make has ended and its own variables are gone, yet nothing was noted, since the host's
        // reference keeps the instance alive.
        EXPECT_TRUE(rec->notes.isEmpty());
    }
    EXPECT_EQ(rec->notes, QStringList{QStringLiteral("Ended:held")});
}

// There are two ways for an engine to let go of its globals. Reset runs the terminates of what
// they hold, while the host object can still be called; the destructor lets the instances go
// without running any script.
TEST(Classes, ResetEndsTheInstancesOfTheGlobalsAndDestructionEndsNone) {
    const auto rec = std::make_shared<Recorder>();
    {
        // The block ends the engine's life before the last check, while rec lives on outside it to
        // be read.
        Engine e;
        e.AddObject(QStringLiteral("rec"), rec);
        // The two added lines stand outside any procedure, so they run as the code is added, and
        // kept already holds its instance when AddCode returns.
        e.AddCode(QString::fromUtf8(kReported) + QStringLiteral("Dim kept\nSet kept = Make(\"global\")\n"));
        EXPECT_TRUE(rec->notes.isEmpty());
        // The global kept has the last reference, so its instance must end during this call and
        // not at some later time.
        e.Reset();
        EXPECT_EQ(rec->notes, QStringList{QStringLiteral("Ended:global")});
        // The second round differs in its tag, left, so that a terminate run by the destructor
        // would show up as a second note.
        e.AddObject(QStringLiteral("rec"), rec);
        e.AddCode(QString::fromUtf8(kReported) + QStringLiteral("Dim kept\nSet kept = Make(\"left\")\n"));
    }
    // The engine went with an instance alive: its terminate did not run against a host that may be gone.
    EXPECT_EQ(rec->notes, QStringList{QStringLiteral("Ended:global")});
}

// Chain builds a list from its tail, so the head has Id 1 and the last node has Id length. A
// terminate raises ended and compares it with its own Id; a node that ended twice, late or early
// would raise wrong. Free thus gives the count and the number of misplaced ends, and 100000/0
// means that all went once and in order. The length also shows that the depth of a list is not
// limited by the stack: ending one node inside another 100000 times would run out of it.
TEST(Classes, FreeingAListOfAnyLengthEndsEachInstanceOnceInOrder) {
    Engine e;
    e.AddCode(QStringLiteral(R"(Dim ended, wrong
Class Node
    Public Id, Rest
    Private Sub Class_Terminate()
        ended = ended + 1
        If Id <> ended Then wrong = wrong + 1
    End Sub
End Class
Function Chain(length)
    Dim n, i
    Set Chain = Nothing
    For i = length To 1 Step -1
        Set n = New Node
        n.Id = i
        Set n.Rest = Chain
        Set Chain = n
    Next
End Function
Function Free(length)
    ended = 0
    wrong = 0
    Set list = Chain(length)
    Set list = Nothing
    Free = ended & "/" & wrong
End Function
' A list made and let go inside a terminate is no chain of terminates either.
Class Maker
    Private Sub Class_Terminate()
        ended = 0
        wrong = 0
        Set list = Chain(2000)
    End Sub
End Class
Function Make()
    Set m = New Maker
    Set m = Nothing
    Make = ended & "/" & wrong
End Function
' Each terminate makes the next instance, but the program lets each go itself: no terminate runs within another.
Dim kept, renewals
Class Renewed
    Private Sub Class_Terminate()
        renewals = renewals + 1
        Set kept = New Renewed
    End Sub
End Class
Function Renew(times)
    renewals = 0
    Set kept = New Renewed
    For i = 1 To times
        Set kept = Nothing
    Next
    Renew = renewals
End Function
' The usual cleanup: each terminate lets the next node go itself, which ends within that statement.
Dim trail, after
Class Cleaned
    Public Id, Rest
    Private Sub Class_Terminate()
        ended = ended + 1
        If Id <> ended Then wrong = wrong + 1
        If ended <= 3 Then trail = trail & Id & "<"
        Set Rest = Nothing
        after = after + 1
        If ended <= 3 Then trail = trail & ">"
    End Sub
End Class
Function Clean(length)
    ended = 0
    wrong = 0
    after = 0
    trail = ""
    Dim n, i
    Set list = Nothing
    For i = length To 1 Step -1
        Set n = New Cleaned
        n.Id = i
        Set n.Rest = list
        Set list = n
    Next
    Set n = Nothing
    Set list = Nothing
    Clean = ended & "/" & wrong & "/" & after & "/" & trail
End Function
)"));
    // Each node ends once, head first, and nothing fails.
    EXPECT_EQ(e.Run(QStringLiteral("Free"), {Value::Long(100000)}).ToString(), u"100000/0");
    // The terminate of Maker builds 2000 nodes and lets them go as its own variables end. All of
    // them must be counted by the time the statement after Set m = Nothing runs, for Make reads
    // the totals there.
    EXPECT_EQ(e.Run(QStringLiteral("Make")).ToString(), u"2000/0");
    // Each pass lets one instance go, and its terminate puts a new one into kept for the next
    // pass, so 3000 passes count 3000. This must not be taken for a runaway chain, as each
    // terminate has finished before the next release.
    EXPECT_EQ(e.Run(QStringLiteral("Renew"), {Value::Long(3000)}).ToLong(), 3000);
    // Here the terminates do nest. Node 1 writes 1<, and its Set Rest = Nothing ends node 2 before
    // the statement is done, which ends node 3 in turn; the three closing marks follow as the
    // calls return. The third number, after, counts the terminates that went on past that
    // statement to their end.
    EXPECT_EQ(e.Run(QStringLiteral("Clean"), {Value::Long(3)}).ToString(), u"3/0/3/1<2<3<>>>");
    // The closing marks are missing this time because ended has reached 100000 when the first
    // nodes resume, which is past the limit of 3. That after is 100000 too shows that even at this
    // depth each terminate was resumed and finished.
    EXPECT_EQ(e.Run(QStringLiteral("Clean"), {Value::Long(100000)}).ToString(), u"100000/0/100000/1<2<3<");
}

// Main has no statement that lets its instance go; that happens as its local c ends. The chain
// starts there: the x of each terminate holds a new instance, which ends with that terminate and
// makes another. The error must still reach the caller of Run and not be lost because the body was
// already done.
TEST(Classes, ARunawayChainFromTheLocalsOfARunFailsOnItsEnd) {
    Engine e;
    e.AddCode(
        QStringLiteral("Class C\nSub Class_Terminate()\nDim x\nSet x = New C\nEnd Sub\nEnd Class\n"
                       "Sub Main()\nDim c\nSet c = New C\nEnd Sub"));
    // A failure shows in two ways: Run throws, and the engine keeps the details for Error to give
    // afterwards.
    EXPECT_THROW(e.Run(QStringLiteral("Main")), ScriptError);
    EXPECT_EQ(e.Error().number, 28);
    EXPECT_EQ(e.Error().line, 10);
}

// Down calls itself through Me with no end condition. The engine has to stop it with the
// language's own error 28 before the native stack runs out, since that would end the whole process
// and not just the script.
TEST(Classes, RunawayRecursionThroughMethodsRunsOutOfStackSpace) {
    Engine e;
    e.AddCode(
        QStringLiteral("Class R\nPublic Function Down(n)\nDown = Me.Down(n + 1)\nEnd Function\nEnd Class\n"
                       "Function Go()\nSet r = New R\nGo = r.Down(0)\nEnd Function"));
    EXPECT_THROW(e.Run(QStringLiteral("Go")), ScriptError);
    EXPECT_EQ(e.Error().number, 28);
    // Cycles of instances are the program's own; the engine stays usable.
    e.AddCode(QStringLiteral("Function One()\nOne = 1\nEnd Function"));
    // Code added after the failure compiles and runs, so the calls left open by the failed run
    // have been unwound and do not count against the next one.
    EXPECT_EQ(e.Run(QStringLiteral("One")).ToLong(), 1);
}

}  // namespace
