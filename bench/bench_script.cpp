// The script engine: a loop of a million steps of whole-number and text arithmetic, timed against the same loop in
// the reference Lua interpreter in the same run, which it may take at most 20 times as long as (a loop over that bound
// fails the run); and 100,000 reads of a property of a real neighbour component through late binding.
#include "bench/least_host.h"
#include "platform/automation/registry.h"
#include "platform/script/dispatch_object.h"
#include "platform/script/engine.h"
#include "platform/window/post.h"

#include <QProcess>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>

namespace {

using tv::script::Engine;

// The engine's loop may take at most this many times Lua's time.
constexpr double kTimesLuaBound = 20;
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

struct LuaRun {
    std::int64_t result = 0;
    double seconds = 0;
};

std::optional<LuaRun> RunLua() {
    const QString lua = QStandardPaths::findExecutable(QStringLiteral("lua5.4"));
    if (lua.isEmpty()) return std::nullopt;
    QProcess process;
    process.start(lua, {QStringLiteral("-e"), QString::fromUtf8(kLuaLoop)});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return std::nullopt;
    const QStringList parts = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char(' '));
    if (parts.size() != 2) return std::nullopt;
    return LuaRun{parts[0].toLongLong(), parts[1].toDouble()};
}

void ScriptLoop(benchmark::State& state) {
    Engine engine;
    engine.AddCode(QString::fromUtf8(kLoop));
    std::int64_t result = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        result = engine.Run(QStringLiteral("Loop1")).ToLong();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    // The same loop in Lua, the best of three, in this run.
    std::optional<LuaRun> best;
    for (int i = 0; i < 3; ++i)
        if (auto run = RunLua(); run && (!best || run->seconds < best->seconds)) best = run;
    if (!best) {
        state.SkipWithError("lua5.4 did not run");
        return;
    }
    if (best->result != result) state.SkipWithError("the two loops computed different numbers");
    const double timesLua = elapsed.count() / static_cast<double>(state.iterations()) / best->seconds;
    state.counters["lua_ms"] = best->seconds * 1000;
    state.counters["times_lua"] = timesLua;
    if (timesLua > kTimesLuaBound) {
        overBound = true;
        state.SkipWithError(QStringLiteral("FAIL: %1 times Lua's %2 ms, over the bound of %3")
                                .arg(timesLua, 0, 'f', 1)
                                .arg(best->seconds * 1000, 0, 'f', 1)
                                .arg(kTimesLuaBound)
                                .toStdString()
                                .c_str());
    }
}
BENCHMARK(ScriptLoop)->Name("Script/Loop")->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
