// A For loop of a million steps with no delay and a body that answers inside each step: the steps must not nest,
// so the loop finishes without the send guard dropping anything, and it allocates nothing per step.
#include "base/contract.h"
#include "platform/automation/control.h"
#include "platform/automation/receiver.h"
#include "platform/automation/registry.h"
#include "platform/window/messages.h"
#include "platform/window/post.h"

#include "bench/allocation_count.h"
#include "bench/least_host.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

constexpr std::int32_t kSteps = 1'000'000;
constexpr tv::DispId kQuantity = 1, kIncrement = 2, kValueFloat = 1, kValueLong = 3;
constexpr std::int32_t kStart = 1, kAnswer = 2, kStep = 4, kEnd = 5, kVariableInput = 1;

// The loop's step output feeds its own answer input (the body does nothing but answer), and two variables watch
// the last step value and the end pulse.
struct Scheme {
    bench::LeastHost host;
    tv::Window view;
    std::unique_ptr<tv::Control> loop, lastStep, end;
    QString error;

    std::unique_ptr<tv::Control> Make(const char16_t* progId) {
        const auto classId = tv::classes::ClassIdFromProgId(QString::fromUtf16(progId));
        if (!classId) {
            error = QString::fromUtf16(progId) + QStringLiteral(" is not registered");
            return nullptr;
        }
        auto c = tv::classes::Create(*classId, &error);
        if (c == nullptr) return nullptr;
        c->InitNew();
        c->CreateControl(&view, &host, 0, tv::Rect{}, true);
        return c;
    }

    Scheme() {
        view.CreateWindowAs(nullptr, 0, tv::Rect::FromSize(0, 0, 800, 600), true);
        loop = Make(u"JOV.CycleFor.1");
        lastStep = Make(u"JOV.VariableCtrl.1");
        end = Make(u"JOV.VariableCtrl.1");
        if (!loop || !lastStep || !end) return;
        loop->PutProperty(kQuantity, kSteps);
        loop->PutProperty(kIncrement, 1.0f);
        bench::Link(*loop, kStep, *loop, kAnswer);
        bench::Link(*loop, kStep, *lastStep, kVariableInput);
        bench::Link(*loop, kEnd, *end, kVariableInput);
        for (tv::Control* c : {loop.get(), lastStep.get(), end.get()})
            c->SendMessage(jov::message::kRunMode, 1);
        tv::DeliverPostedMessages();
    }
    ~Scheme() {
        for (auto* c : {loop.get(), lastStep.get(), end.get()})
            if (c != nullptr) c->Close();
    }
};

void ForLoopMillionSteps(benchmark::State& state) {
    Scheme scheme;
    if (!scheme.end) {
        state.SkipWithError(qPrintable(scheme.error));
        return;
    }
    tv::ValueReceiver* loop = scheme.loop->QueryReceiver();
    const QString label = QStringLiteral("bench");
    const std::uint64_t droppedBefore = tv::SendScope::DroppedOnThisThread();
    // The first run warms every link.
    loop->RefreshData(tv::Arrival{0, kStart, label, std::bit_cast<std::uint32_t>(0.0f), jov::kind::kFloat});
    std::uint64_t allocated = 0;
    for (auto _ : state) {
        const std::uint64_t before = bench::AllocationCount();
        loop->RefreshData(tv::Arrival{0, kStart, label, std::bit_cast<std::uint32_t>(0.0f), jov::kind::kFloat});
        allocated += bench::AllocationCount() - before;
    }
    tv::Variant last, ended;
    scheme.lastStep->GetProperty(kValueFloat, last);
    scheme.end->GetProperty(kValueLong, ended);
    if (tv::SendScope::DroppedOnThisThread() != droppedBefore) state.SkipWithError("steps nested until sends dropped");
    if (last.ToFloat() != static_cast<float>(kSteps - 1) || ended.ToInt32() != 1)
        state.SkipWithError("the loop did not run all its steps");
    state.counters["allocations/step"] =
        benchmark::Counter(static_cast<double>(allocated) / static_cast<double>(state.iterations() * kSteps));
    state.counters["step"] = benchmark::Counter(static_cast<double>(state.iterations()) * kSteps,
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(ForLoopMillionSteps)->Name("Loop/For1M")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
