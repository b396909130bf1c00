// The cost of one hop between blocks: a value sent into a chain of 100 Sum components loaded from their library,
// against a chain of 100 QObjects joined by direct signals. Times are for the whole chain.
#include "platform/automation/control.h"
#include "platform/automation/receiver.h"
#include "platform/automation/registry.h"
#include "platform/window/post.h"

#include <QObject>
#include <QString>

#include "bench/allocation_count.h"
#include "bench/least_host.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <bit>
#include <cstdlib>
#include <new>

namespace {

// Both benchmarks share this length, so their per-hop times compare directly. It also fixes the
// checked result: 99 additions of 1 to 0.5 give 99.5.
constexpr int kChain = 100;
// Property ids, a separate numbering from the link points below: kFirst and kOutput are both 3
// without clashing.
constexpr tv::DispId kSecond = 4, kFirst = 3;
constexpr std::int32_t kInput = 1, kOutput = 3, kFloatKind = 1;

// Owns the linked components with the host and window they are created on. The members are
// destroyed in reverse order, so the components go before the window and the host. A failed
// constructor leaves fewer than kChain sums, which the caller must check before using the chain.
struct SumChain {
    bench::LeastHost host;
    tv::Window view;
    std::vector<std::unique_ptr<tv::Control>> sums;
    QString error;

    SumChain() {
        view.CreateWindowAs(nullptr, 0, tv::Rect::FromSize(0, 0, 800, 600), true);
        const auto classId = tv::classes::ClassIdFromProgId(u"JOV.Sum.1");
        if (!classId) {
            error = QStringLiteral("JOV.Sum.1 is not registered");
            return;
        }
        for (int i = 0; i < kChain; ++i) {
            auto sum = tv::classes::Create(*classId, &error);
            if (sum == nullptr) return;
            sum->InitNew();
            sum->CreateControl(&view, &host, 34000 + i, tv::Rect{}, true);
            sum->PutProperty(kSecond, 1.0f);
            sums.push_back(std::move(sum));
        }
        // Joins each output to the next input, 99 links for 100 components; the last output stays
        // unlinked.
        for (std::size_t i = 0; i + 1 < sums.size(); ++i)
            bench::Link(*sums[i], kOutput, *sums[i + 1], kInput);
        tv::DeliverPostedMessages();
    }
    ~SumChain() {
        // Closes every component while all its neighbours, the window and the host still exist.
        for (auto& sum : sums)
            sum->Close();
    }
};

void HopSum(benchmark::State& state) {
    // Read before the chain is built, so that the check below can tell whether the components' own
    // allocations are counted.
    const std::uint64_t beforeSetup = bench::AllocationCount();
    SumChain chain;
    if (chain.sums.size() != kChain) {
        state.SkipWithError(qPrintable(chain.error));
        return;
    }
    // Creating components allocates; seeing none would mean the count misses the libraries' allocations.
    if (bench::AllocationCount() == beforeSetup) {
        state.SkipWithError("allocations inside the component libraries are not counted");
        return;
    }
    tv::ValueReceiver* first = chain.sums.front()->QueryReceiver();
    const QString label = QStringLiteral("bench");
    // The arrival carries the float as its raw 32 bits, and kFloatKind tells how to read them.
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(0.5f);
    first->RefreshData(tv::Arrival{0, kInput, label, bits, kFloatKind});  // warms every link once
    const std::uint64_t before = bench::AllocationCount();
    for (auto _ : state)
        first->RefreshData(tv::Arrival{0, kInput, label, bits, kFloatKind});
    const std::uint64_t after = bench::AllocationCount();

    tv::Variant last;
    chain.sums.back()->GetProperty(kFirst, last);
    // The last component's first operand is what arrived there, before its own addition, hence
    // kChain - 1. Every partial sum is a half-integer below 100, exact in a float, so the
    // comparison needs no tolerance.
    if (last.ToFloat() != 0.5f + (kChain - 1)) state.SkipWithError("the chain computed a wrong sum");
    // Allocations per pass through the whole chain, not per hop.
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(after - before) / static_cast<double>(state.iterations()));
    // An inverted rate: elapsed time divided by iterations times 100, that is, seconds per hop.
    state.counters["hop"] = benchmark::Counter(static_cast<double>(state.iterations()) * kChain,
                                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(HopSum)->Name("Hop/Sum");

}  // namespace

// One block of the signal chain: adds its second operand and passes the sum on with its label.
class SignalSum : public QObject {
    Q_OBJECT
public:
    float second = 1.0f;
    // The value as it arrived, without this block's second operand.
    float last = 0;

signals:
    void Value(const QString& label, float value);

public slots:
    void Receive(const QString& label, float value) {
        last = value;
        // With direct connections this returns only after all later blocks have run, so the calls
        // nest as deep as the chain is long.
        emit Value(label, value + second);
    }
};

namespace {

void HopQtSignal(benchmark::State& state) {
    // A QObject can be neither copied nor moved, so the vector holds pointers.
    std::vector<std::unique_ptr<SignalSum>> chain;
    chain.reserve(kChain);
    for (int i = 0; i < kChain; ++i)
        chain.push_back(std::make_unique<SignalSum>());
    // A direct connection calls the slot inside the emit, so no event loop is needed and a pass is
    // complete when the first Receive returns.
    for (int i = 0; i + 1 < kChain; ++i)
        QObject::connect(chain[static_cast<std::size_t>(i)].get(), &SignalSum::Value,
                         chain[static_cast<std::size_t>(i) + 1].get(), &SignalSum::Receive, Qt::DirectConnection);
    const QString label = QStringLiteral("bench");
    SignalSum& first = *chain.front();
    const std::uint64_t before = bench::AllocationCount();
    for (auto _ : state)
        first.Receive(label, 0.5f);
    const std::uint64_t after = bench::AllocationCount();
    if (chain.back()->last != 0.5f + (kChain - 1)) state.SkipWithError("the chain computed a wrong sum");
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(after - before) / static_cast<double>(state.iterations()));
    state.counters["hop"] = benchmark::Counter(static_cast<double>(state.iterations()) * kChain,
                                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(HopQtSignal)->Name("Hop/QtSignal");

}  // namespace

BENCHMARK_MAIN();

#include "bench_hop.moc"
