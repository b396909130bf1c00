// The script engine: a loop of a million steps of whole-number and text arithmetic, and a million method calls and
// property reads on an instance of a class of the program, each timed against the same loop in the reference Lua
// interpreter in the same run, which they may take at most 5 and 10 times as long as (a loop over its bound fails the
// run); 100,000 reads of a property of a real neighbour component through late binding; the compile of a procedure of
// many lines, which grows with the lines; and the compile of many procedures, which grows with the procedures.
#include "bench/least_host.h"
#include "platform/automation/registry.h"
#include "platform/script/dispatch_object.h"
#include "platform/script/engine.h"
#include "platform/window/post.h"

#include <QProcess>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>

namespace {

using tv::script::Engine;

// The engine's loops may take at most this many times Lua's time.
constexpr double kLoopTimesLua = 5;
constexpr double kClassTimesLua = 10;
bool overBound = false;

// One loop, written twice: the engine's language and Lua, computing the same number.
constexpr const char* kLoop = R"(Function Loop1()
    Dim i, n, s
    n = 0
    For i = 1 To 1000000
        n = (n + i * 3) Mod 1000003
        s = CStr(i Mod 97) & "x"
        n = n + Len(s)
    Next
    Loop1 = n
End Function
)";

constexpr const char* kLuaLoop = R"(
local t0 = os.clock()
local n = 0
for i = 1, 1000000 do
    n = (n + i * 3) % 1000003
    local s = tostring(i % 97) .. "x"
    n = n + #s
end
io.write(string.format("%d %.6f", n, os.clock() - t0))
)";

// A million calls of a method and reads of a property, on an instance and on a Lua table with methods.
constexpr const char* kClassLoop = R"(Class Counter
    Private total_
    Public Rate
    Private Sub Class_Initialize()
        total_ = 0
        Rate = 1
    End Sub
    Public Sub Add(n)
        total_ = (total_ + n * Rate) Mod 1000003
    End Sub
    Public Property Get Total()
        Total = total_
    End Property
End Class
Function Loop1()
    Dim c, i, n
    Set c = New Counter
    n = 0
    For i = 1 To 1000000
        c.Add i Mod 7
        n = (n + c.Total) Mod 1000003
    Next
    Loop1 = n
End Function
)";

constexpr const char* kLuaClassLoop = R"(
local Counter = {}
Counter.__index = Counter
function Counter.new() return setmetatable({total = 0, rate = 1}, Counter) end
function Counter:Add(n) self.total = (self.total + n * self.rate) % 1000003 end
function Counter:Total() return self.total end
local t0 = os.clock()
local c = Counter.new()
local n = 0
for i = 1, 1000000 do
    c:Add(i % 7)
    n = (n + c:Total()) % 1000003
end
io.write(string.format("%d %.6f", n, os.clock() - t0))
)";

struct LuaRun {
    std::int64_t result = 0;
    double seconds = 0;
};

std::optional<LuaRun> RunLua(const char* program) {
    const QString lua = QStandardPaths::findExecutable(QStringLiteral("lua5.4"));
    if (lua.isEmpty()) return std::nullopt;
    QProcess process;
    process.start(lua, {QStringLiteral("-e"), QString::fromUtf8(program)});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return std::nullopt;
    const QStringList parts = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char(' '));
    if (parts.size() != 2) return std::nullopt;
    return LuaRun{parts[0].toLongLong(), parts[1].toDouble()};
}

// Runs `Loop1` of a text against a Lua program that computes the same number, with the bound on their ratio.
void TimedAgainstLua(benchmark::State& state, const char* text, const char* luaProgram, double bound) {
    Engine engine;
    engine.AddCode(QString::fromUtf8(text));
    std::int64_t result = 0;
    // The two loops take turns, and each is taken at its best, so that a busy spell of the machine weighs on
    // neither more than on the other.
    double bestSeconds = std::numeric_limits<double>::infinity();
    std::optional<LuaRun> best;
    bool luaRan = true;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        result = engine.Run(QStringLiteral("Loop1")).ToLong();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        bestSeconds = std::min(bestSeconds, elapsed.count());
        state.PauseTiming();
        if (auto run = RunLua(luaProgram); run && (!best || run->seconds < best->seconds))
            best = run;
        else if (!run)
            luaRan = false;
        state.ResumeTiming();
    }
    if (!best || !luaRan) {
        state.SkipWithError("lua5.4 did not run");
        return;
    }
    if (best->result != result) state.SkipWithError("the two loops computed different numbers");
    const double timesLua = bestSeconds / best->seconds;
    state.counters["best_ms"] = bestSeconds * 1000;
    state.counters["lua_ms"] = best->seconds * 1000;
    state.counters["times_lua"] = timesLua;
    if (timesLua > bound) {
        overBound = true;
        state.SkipWithError(QStringLiteral("FAIL: %1 times Lua's %2 ms, over the bound of %3")
                                .arg(timesLua, 0, 'f', 1)
                                .arg(best->seconds * 1000, 0, 'f', 1)
                                .arg(bound)
                                .toStdString()
                                .c_str());
    }
}

void ScriptLoop(benchmark::State& state) {
    TimedAgainstLua(state, kLoop, kLuaLoop, kLoopTimesLua);
}
BENCHMARK(ScriptLoop)->Name("Script/Loop")->Unit(benchmark::kMillisecond)->MinTime(2.0);

void ScriptClass(benchmark::State& state) {
    TimedAgainstLua(state, kClassLoop, kLuaClassLoop, kClassTimesLua);
}
BENCHMARK(ScriptClass)->Name("Script/Class")->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A procedure of as many Dim lines as the argument: the time per line stays flat as the lines grow.
void ScriptCompile(benchmark::State& state) {
    QString text = QStringLiteral("Sub Big()\n");
    for (std::int64_t i = 0; i < state.range(0); ++i)
        text += QStringLiteral("Dim v%1\n").arg(i);
    text += QStringLiteral("End Sub\n");
    for (auto _ : state) {
        Engine engine;
        engine.AddCode(text);
        engine.Run(QStringLiteral("Big"));
    }
    state.counters["line"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(ScriptCompile)
    ->Name("Script/Compile")
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond);

// A text of as many procedures as the argument, each with a line of its own: names are looked up by hash, so the
// time per procedure stays flat, and 100,000 of them compile in under a second (a longer best time fails the run).
constexpr double kLongestCompileOfProcedures = 1.0;
constexpr std::int64_t kProceduresWithinTheBound = 100000;

void ScriptCompileProcedures(benchmark::State& state) {
    QString text;
    for (std::int64_t i = 0; i < state.range(0); ++i)
        text += QStringLiteral("Sub P%1(a)\nx = a + %1\nEnd Sub\n").arg(i);
    double bestSeconds = std::numeric_limits<double>::infinity();
    for (auto _ : state) {
        Engine engine;
        const auto start = std::chrono::steady_clock::now();
        engine.AddCode(text);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        bestSeconds = std::min(bestSeconds, elapsed.count());
        state.PauseTiming();
        if (!engine.HasProcedure(QStringLiteral("P%1").arg(state.range(0) - 1)))
            state.SkipWithError("the last procedure is missing");
        state.ResumeTiming();
    }
    state.counters["best_ms"] = bestSeconds * 1000;
    state.counters["procedure"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (state.range(0) == kProceduresWithinTheBound && bestSeconds > kLongestCompileOfProcedures) {
        overBound = true;
        state.SkipWithError(QStringLiteral("FAIL: %1 procedures took %2 s, over the bound of %3 s")
                                .arg(state.range(0))
                                .arg(bestSeconds, 0, 'f', 2)
                                .arg(kLongestCompileOfProcedures)
                                .toStdString()
                                .c_str());
    }
}
BENCHMARK(ScriptCompileProcedures)
    ->Name("Script/CompileProcedures")
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(50000)
    ->Arg(kProceduresWithinTheBound)
    ->Unit(benchmark::kMillisecond);

void ScriptNeighbour(benchmark::State& state) {
    bench::LeastHost host;
    tv::Window view;
    view.CreateWindowAs(nullptr, 0, tv::Rect::FromSize(0, 0, 800, 600), true);
    const auto classId = tv::classes::ClassIdFromProgId(u"JOV.Sum.1");
    QString error;
    std::unique_ptr<tv::Control> sum = classId ? tv::classes::Create(*classId, &error) : nullptr;
    if (sum == nullptr) {
        state.SkipWithError(qPrintable(QStringLiteral("JOV.Sum.1: ") + error));
        return;
    }
    sum->InitNew();
    sum->CreateControl(&view, &host, 34000, tv::Rect{}, true);
    tv::DeliverPostedMessages();
    Engine engine;
    engine.AddObject(QStringLiteral("сумматор_1"),
                     std::make_shared<tv::script::DispatchObject>(tv::DispatchRef{sum.get(), sum->Handle()}));
    engine.AddCode(
        QStringLiteral("Function Reads()\nDim i, x\nFor i = 1 To 100000\nx = x + сумматор_1.First\nNext\n"
                       "Reads = x\nEnd Function\nсумматор_1.First = 0.5"));
    double total = 0;
    for (auto _ : state)
        total = engine.Run(QStringLiteral("Reads")).ToDouble();
    if (total != 50000) state.SkipWithError("the reads summed to a wrong total");
    state.counters["read"] = benchmark::Counter(static_cast<double>(state.iterations()) * 100000,
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    sum->Close();
}
BENCHMARK(ScriptNeighbour)->Name("Script/Neighbour")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return overBound ? 1 : 0;
}
