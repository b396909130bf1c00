// The watch pane while one watched component gets 10,000 values a second.
//
// Watch/Stream: one iteration is one second of the stream in 1 ms turns of the event loop on the stepped clock:
// each turn ten reports reach the record's contact slots and the pane (as a page view hands them on), then the
// event loop runs, which shows the component's rows again when the pane's refresh is due and paints the pane. The time
// per iteration is the share of that second the window is busy (well under 1 s wanted); "turn_us" is the mean and
// "worst_turn_us" the longest turn, which is how long a click or key waits at most.
#include "host/panes/watch_pane.h"
#include "platform/window/clock.h"
#include "tests/host/project/fake_component.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

using namespace tv;

constexpr int kValuesPerSecond = 10000;
constexpr int kTurnsPerSecond = 1000;
constexpr int kArraySize = 64;

QApplication& App() {
    static int argc = 1;
    static char name[] = "bench_watch";
    static char* argv[] = {name, nullptr};
    static auto* app = new QApplication(argc, argv);
    return *app;
}

void WatchStream(benchmark::State& state) {
    App();
    // The stream's time is the stepped clock's, so that the pane's refresh period passes as it would live.
    Clock::SetManual(true);
    std::vector<VarInfo> variables;
    for (int i = 1; i <= 10; ++i)
        variables.push_back(tvtest::Var(i, "Setting", VarType::R4));
    tvtest::FakeComponent component(TypeInfo({}, variables));
    for (int i = 1; i <= 10; ++i)
        component.values[i] = Variant(static_cast<float>(i));
    CCommon model;
    CompRecord record;
    record.progId = QStringLiteral("JOV.Fake.1");
    record.caption = QStringLiteral("Поток 1");
    const int index = model.AddComponent(std::move(record));
    model.SetInstance(index, InstanceRef{.exists = true, .window = component.Handle(), .control = nullptr});
    // Six scalar pins, an ALL pin and a float array.
    const int right = Number(jov::PinSide::Right);
    for (int pin = 1; pin <= 6; ++pin)
        model.Component(index).SetContact(pin, QStringLiteral("Выход %1").arg(pin), {}, 0, 0, right,
                                          Number(jov::PinType::IN_SIGNAL), jov::kind::kFloat, false);
    model.Component(index).SetContact(7, QStringLiteral("Любой"), {}, 0, 0, right, Number(jov::PinType::IN_ALL),
                                      jov::kind::kFloat, false);
    model.Component(index).SetContact(8, QStringLiteral("Массив"), {}, 0, 0, right, Number(jov::PinType::IN_PARRAY),
                                      jov::kind::kFloatArray, false);
    model.Component(index).isDebug = true;

    CWatchView pane(model);
    pane.resize(420, 700);
    pane.show();
    pane.SyncWithProject();
    pane.Tree().Expand(pane.FindComponentRow(index), treelist::TVE_EXPAND | treelist::TLCE_WHOLEBRANCH);
    QApplication::processEvents();

    std::vector<float> samples(kArraySize);
    ArrayView buffer = ArrayView::NewFloats(kArraySize);
    long long value = 0;
    double totalTurn = 0, worstTurn = 0;
    long long turns = 0;
    QElapsedTimer turnClock;
    for (auto _ : state) {
        for (int turn = 0; turn < kTurnsPerSecond; ++turn) {
            turnClock.start();
            for (int i = 0; i < kValuesPerSecond / kTurnsPerSecond; ++i, ++value) {
                const int pin = static_cast<int>(value % 8) + 1;
                ValueReport report;
                if (pin == 8) {
                    std::span<float> out = buffer.WritableFloats();
                    std::fill(out.begin(), out.end(), static_cast<float>(value));
                    report = ValueReport::Array(kArraySize, buffer);
                } else {
                    report = ValueReport::Float(static_cast<float>(value) * 0.5f);
                }
                if (model.StoreReport(index, pin, report)) pane.ScheduleUpdate(index);
            }
            Clock::Advance(1);
            QApplication::processEvents();
            const double us = static_cast<double>(turnClock.nsecsElapsed()) / 1000.0;
            totalTurn += us;
            worstTurn = std::max(worstTurn, us);
            ++turns;
        }
    }
    Clock::SetManual(false);
    state.counters["turn_us"] = totalTurn / static_cast<double>(std::max(1LL, turns));
    state.counters["worst_turn_us"] = worstTurn;
    state.SetItemsProcessed(value);
}
BENCHMARK(WatchStream)->Name("Watch/Stream")->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
