// Damaged and outsized programs end with an error that has its line, or run, but never crash or hang: long flat
// expressions, huge procedures, deep nesting, and a stop that reaches a long compile.
#include "platform/script/engine.h"
#include "tests/platform/script/script_programs.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <vector>

namespace {

using tv::script::Engine;
using tv::script::ScriptError;
using tv::script::Value;

// `first op term op term ...` with `count` terms.
QString Chain(const QString& term, const QString& op, int count) {
    QString text = term;
    text.reserve(static_cast<qsizetype>(count) * (term.size() + op.size()));
    for (int i = 1; i < count; ++i)
        text += op + term;
    return text;
}

struct Flat {
    const char* name;
    const char* term;
    const char* op;
    const char* shown[2];  // TypeName, length and start of the whole, of 20,000 and of 90,000 terms
};

class FlatExpressions : public testing::TestWithParam<Flat> {};

// 20,000 and 90,000 terms: as deep a tree as a stack can hold at most, walked and freed without it.
TEST_P(FlatExpressions, RunAndAreFreed) {
    const Flat& f = GetParam();
    for (const int i : {0, 1}) {
        const int count = i == 0 ? 20000 : 90000;
        Engine e;
        e.AddCode(
            QStringLiteral("Function Main()\nx = ") +
            Chain(QString::fromLatin1(f.term), QString::fromLatin1(f.op), count) +
            QStringLiteral("\nMain = TypeName(x) & \":\" & Len(CStr(x)) & \":\" & Left(CStr(x), 6)\nEnd Function"));
        const QString expected = QString::fromLatin1(f.shown[i]);
        EXPECT_EQ(e.Run(QStringLiteral("Main")).RawString(), expected) << f.name << count;
    }
}

const Flat kFlat[] = {
    // The sum of n ones is n; a Long once past 32767.
    {"Sum", "1", "+", {"Integer:5:20000", "Long:5:90000"}},
    {"Concatenation", "\"a\"", " & ", {"String:20000:aaaaaa", "String:90000:aaaaaa"}},
    {"Conjunction", "True", " And ", {"Boolean:4:True", "Boolean:4:True"}},
};

INSTANTIATE_TEST_SUITE_P(Damage, FlatExpressions, testing::ValuesIn(kFlat),
                         [](const testing::TestParamInfo<Flat>& info) { return info.param.name; });

TEST(Damage, AnExpressionPastTheLongestChainIsRefusedWithItsLine) {
    // Two million terms in a procedure that nobody calls.
    Engine e;
    const QString text = QStringLiteral("x = 1\nSub Never()\n  y = ") +
                         Chain(QStringLiteral("1"), QStringLiteral("+"), 2000000) + QStringLiteral("\nEnd Sub\n");
    EXPECT_THROW(e.AddCode(text), ScriptError);
    EXPECT_EQ(e.Error().number, 28);
    EXPECT_EQ(e.Error().line, 3);
    EXPECT_FALSE(e.HasProcedure(QStringLiteral("Never")));
    // The same in Eval's text.
    e.AddCode(QStringLiteral("Function Deep(t)\nDeep = Eval(t)\nEnd Function"));
    EXPECT_THROW(
        e.Run(QStringLiteral("Deep"), {Value::String(Chain(QStringLiteral("1"), QStringLiteral("&"), 200000))}),
        ScriptError);
    EXPECT_EQ(e.Error().number, 28);
    EXPECT_EQ(e.Error().line, 2);
}

TEST(Damage, DeepNestingOfEveryKindIsRefusedWithItsLine) {
    const QString nested[] = {
        QStringLiteral("x = ") + QString(3000, QLatin1Char('-')) + QStringLiteral("1"),
        QStringLiteral("x = ") + Chain(QStringLiteral("Not"), QStringLiteral(" "), 3000) + QStringLiteral(" 1"),
        QStringLiteral("x = a") + Chain(QStringLiteral(".b"), QString(), 3000),
        QStringLiteral("x = a") + Chain(QStringLiteral("(1)"), QString(), 3000),
        QStringLiteral("x = 1") + Chain(QStringLiteral(" + (1"), QString(), 3000) + QString(2999, QLatin1Char(')')),
        Chain(QStringLiteral("If 1 Then"), QStringLiteral(" "), 3000),
    };
    for (const QString& text : nested) {
        Engine e;
        EXPECT_THROW(e.AddCode(QStringLiteral("y = 0\n") + text), ScriptError) << qPrintable(text.left(20));
        EXPECT_EQ(e.Error().number, 28) << qPrintable(text.left(20));
        EXPECT_EQ(e.Error().line, 2) << qPrintable(text.left(20));
    }
}

// Texts nesting `depth` levels of one kind, each giving 1 when it runs.
QString Nested(const char* kind, int depth) {
    const QString k = QString::fromLatin1(kind);
    if (k == u"parentheses") return QStringLiteral("r = ") + QString(depth, u'(') + u'1' + QString(depth, u')');
    if (k == u"negations") return QStringLiteral("r = ") + QString(depth, u'-') + QStringLiteral("1 ^ 2");
    if (k == u"calls")
        return QStringLiteral("r = ") + Chain(QStringLiteral("Abs("), {}, depth) + u'1' + QString(depth, u')');
    QString text;
    for (int i = 0; i < depth; ++i)
        text += QStringLiteral("If 1 Then\n");
    text += QStringLiteral("r = 1\n");
    for (int i = 0; i < depth; ++i)
        text += QStringLiteral("End If\n");
    return k == u"ifs" ? text
                       : QStringLiteral("Function F()\n") + text + QStringLiteral("F = r\nEnd Function\nr = F\n");
}

// Fails the text unless its nesting gave 1.
const QString kCheck = QStringLiteral("\nIf r <> 1 Then Err.Raise 5\n");

TEST(Damage, TwoHundredLevelsOfEachKindRunAndOneMoreIsRefused) {
    for (const char* kind : {"parentheses", "negations", "calls", "ifs", "procedure"}) {
        Engine e;
        EXPECT_NO_THROW(e.AddCode(QStringLiteral("Dim r\n") + Nested(kind, 200) + kCheck)) << kind;
        Engine deeper;
        EXPECT_THROW(deeper.AddCode(QStringLiteral("Dim r\n") + Nested(kind, 201)), ScriptError) << kind;
        EXPECT_EQ(deeper.Error().number, 28) << kind;
        EXPECT_EQ(deeper.Error().source, u"VBScript compilation error") << kind;
        // The 201st level opens on the text's line 2 (parentheses, calls) or 202 (the 201st If).
        const int line = QLatin1String(kind) == QLatin1String("procedure") ? 203
                         : QLatin1String(kind) == QLatin1String("ifs")     ? 202
                                                                           : 2;
        EXPECT_EQ(deeper.Error().line, line) << kind;
    }
}

// Compiles and runs 200 levels of each kind on a thread with a stack of `kib` KiB; answers how many ran, and
// whether each that did not ended with "Out of stack space".
std::pair<int, bool> NestedOnAStackOf(std::size_t kib) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    kib *= 4;  // instrumented frames are several times larger
#endif
    struct Outcome {
        int ran = 0;
        bool othersOutOfStack = true;
    } outcome;
    // A stack of its own, which no thread ended before has left larger.
    std::vector<char> stack(kib * 1024);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstack(&attr, stack.data(), stack.size());
    pthread_t thread;
    const auto body = [](void* arg) -> void* {
        auto& out = *static_cast<Outcome*>(arg);
        for (const char* kind : {"parentheses", "calls", "ifs"}) {
            Engine e;
            try {
                e.AddCode(QStringLiteral("Dim r\n") + Nested(kind, 200) + kCheck);
                ++out.ran;
            } catch (const ScriptError& error) {
                out.othersOutOfStack = out.othersOutOfStack && error.number == 28;
            }
        }
        return nullptr;
    };
    EXPECT_EQ(pthread_create(&thread, &attr, body, &outcome), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    return {outcome.ran, outcome.othersOutOfStack};
}

TEST(Damage, TwoHundredLevelsFitOnASmallStackAndTooLittleStackEndsWithOutOfStackSpace) {
    // A megabyte, of which the engine keeps the lowest quarter free: every kind runs. With half of that the
    // deepest kind cannot compile, and says so rather than overflowing.
    EXPECT_EQ(NestedOnAStackOf(1024), std::make_pair(3, true));
    const auto [ran, outOfStack] = NestedOnAStackOf(384);
    EXPECT_LT(ran, 3);
    EXPECT_TRUE(outOfStack);
}

TEST(Damage, AHugeProcedureCompilesAndRuns) {
    QString text = QStringLiteral("Function Big()\n");
    for (int i = 0; i < 100000; ++i)
        text += QStringLiteral("Dim v%1\nv%1 = %1\n").arg(i);
    text += QStringLiteral("Big = v0 + v99999\nEnd Function\n");
    Engine e;
    e.AddCode(text);
    EXPECT_EQ(e.Run(QStringLiteral("Big")).ToLong(), 99999);
}

TEST(Damage, AStopReachesALongCompile) {
    QString text = QStringLiteral("Sub Big()\n");
    for (int i = 0; i < 200000; ++i)
        text += QStringLiteral("Dim v%1\n").arg(i);
    text += QStringLiteral("End Sub\n");
    Engine e;
    int polls = 0;
    e.SetPoll([&] {
        if (++polls == 3) e.Interrupt();
    });
    EXPECT_THROW(e.AddCode(text), ScriptError);
    EXPECT_EQ(e.Error().hresult, Engine::kInterrupted);
    EXPECT_EQ(polls, 3);
    EXPECT_FALSE(e.HasProcedure(QStringLiteral("Big")));
    // The stop is spent on the compile it ended.
    e.AddCode(QStringLiteral("Function One()\nOne = 1\nEnd Function"));
    EXPECT_EQ(e.Run(QStringLiteral("One")).ToLong(), 1);
    // A stop in a run reaches the compile of what the run executes.
    polls = 0;
    e.AddCode(QStringLiteral("Sub Given(t)\nExecuteGlobal t\nEnd Sub"));
    EXPECT_THROW(e.Run(QStringLiteral("Given"), {Value::String(text)}), ScriptError);
    EXPECT_EQ(e.Error().hresult, Engine::kInterrupted);
    EXPECT_FALSE(e.HasProcedure(QStringLiteral("Big")));
}

TEST(Damage, ALongChainOfInstancesIsFreedWithoutRecursion) {
    // Each instance holds the only reference to the next; freeing the head frees them all, one after the other.
    Engine e;
    e.AddCode(
        QStringLiteral("Class Link\nPublic NextOne, Tag\nEnd Class\nFunction Build(n)\nSet head = New Link\n"
                       "Set cur = head\nFor i = 1 To n\nSet cur.NextOne = New Link\nSet cur = cur.NextOne\n"
                       "cur.Tag = i\nNext\nBuild = cur.Tag\nSet cur = Nothing\nSet head = Nothing\nEnd Function"));
    EXPECT_EQ(e.Run(QStringLiteral("Build"), {Value::Long(500000)}).ToLong(), 500000);
}

TEST(Damage, ADeepNestingOfArraysIsCopiedAndFreedWithoutRecursion) {
    // What `a = Array(a)` makes when repeated, a million deep: each array holds the only reference to the next.
    const auto wrap = [](Value inner) {
        auto array = tv::script::ArrayData::Make({0});
        array->elements[0] = std::move(inner);
        return Value::ArrayOf(std::move(array));
    };
    constexpr int kDepth = 1000000;
    Value nested = Value::Long(7);
    for (int i = 0; i < kDepth; ++i)
        nested = wrap(std::move(nested));
    const Value copy = nested.Copy();
    nested = Value();  // the original goes first: the copy must not share a level with it
    int depth = 0;
    const Value* at = &copy;
    for (; at->IsArray(); at = &at->RawArray()->elements[0])
        ++depth;
    EXPECT_EQ(depth, kDepth);
    EXPECT_EQ(at->ToLong(), 7);
}

TEST(Damage, CopyingADeepNestingOfArraysBringsThePolls) {
    // 1,500 passes of `a = Array(a)` are few steps, yet each copies every level made before it: the copies count as
    // work, so that a stop reaches such a loop.
    Engine e;
    int polls = 0;
    e.SetPoll([&] { ++polls; });
    e.AddCode(
        QStringLiteral("Function Nest(n)\na = Array()\nFor i = 1 To n\na = Array(a)\nNext\nFor i = 1 To n\na = a(0)\n"
                       "Next\nNest = UBound(a)\nEnd Function"));
    EXPECT_EQ(e.Run(QStringLiteral("Nest"), {Value::Long(1500)}).ToLong(), -1);
    EXPECT_GE(polls, 3);
}

TEST(Damage, AppendingAChainToATextGrowsItInPlace) {
    // A text of a million characters built by appending; copied on every pass it would take minutes.
    Engine e;
    e.AddCode(
        QStringLiteral("Function Grow()\ns = \"\"\nFor i = 1 To 200000\ns = s & \"<\" & (i Mod 10) & \">\" & "
                       "\"..\"\nNext\nGrow = Len(s) & Left(s, 12)\nEnd Function"));
    EXPECT_EQ(e.Run(QStringLiteral("Grow")).RawString(), QStringLiteral("1000000<1>..<2>..<3"));
}

TEST(Damage, ACompileThatOutgrowsTheMemoryBudgetFailsWithItsLine) {
    QString text = QStringLiteral("Sub Big()\n");
    for (int i = 0; i < 300000; ++i)
        text += QStringLiteral("Dim v%1\n").arg(i);
    text += QStringLiteral("End Sub\n");
    Engine e;
    e.SetMemoryBudget(std::size_t{8} << 20);
    EXPECT_THROW(e.AddCode(text), ScriptError);
    EXPECT_EQ(e.Error().number, 7);
    EXPECT_GT(e.Error().line, 1);
    EXPECT_LT(e.Error().line, 300000);
}

TEST(Damage, EveryPrefixOfAProgramWithClassesIsAnErrorWithALine) {
    const QString program = QStringLiteral(
        "Class Pump\n  Private rate_\n  Public Default Property Get Rate()\n    Rate = rate_\n  End Property\n"
        "  Public Property Let Rate(v)\n    If v < 0 Then Exit Property\n    rate_ = v\n  End Property\n"
        "  Private Sub Class_Terminate()\n    Execute \"n = 1\"\n  End Sub\nEnd Class\n"
        "Set p = New Pump\np.Rate = Eval(\"2 * 3\")\nSet f = GetRef(\"Twice\")\nStop\n"
        "Function Twice(n)\n  Twice = n * p\nEnd Function\n");
    script_programs::ExpectEveryPrefixFailsWithALine(program);
}

}  // namespace
