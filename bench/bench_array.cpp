// Arrays through real components on a page as the program hosts them, against the same loops by hand; the memory
// that idle array components hold; and the sliding median's cost against its window.
//
// The chain is absolute value -> constant (addition) -> RMS -> a variable that shows the result, fed 500,000 floats
// of a sine with an offset. The components read the sender's elements in place and write into the host's buffers;
// only RMS allocates per arrival (its scratch copy, taken with the aligned allocator, not operator new).
#include "components/array/common/reorder_math.h"
#include "host/file/headless_pages.h"
#include "host/file/stored_links.h"
#include "platform/automation/receiver.h"
#include "platform/automation/registry.h"
#include "platform/window/post.h"

#include "bench/allocation_count.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cmath>
#include <fstream>
#include <numbers>
#include <optional>
#include <random>

namespace {

using namespace tv;

constexpr std::size_t kElements = 500000;
constexpr float kConstant = 0.25f;
constexpr DispId kConstantProperty = 1, kValueFloat = 1;
enum Pin { kArrayIn = 1, kArrayOut = 2, kNumberOut = 2, kVariableIn = 1 };

int Create(CCommon& model, CBasic& view, const char* progId) {
    model.creatingClassId = classes::ClassIdFromProgId(QString::fromUtf8(progId)).value_or(QUuid());
    return model.CreateComponent(false, &view, 10, 10, true, view.ScrollX(), view.ScrollY());
}

// 500,000 samples of 1.5 sin + 0.2, about 12.3 periods, in a buffer of the host's kind.
ArrayView Signal() {
    ArrayView signal = ArrayView::NewFloats(kElements);
    const std::span<float> x = signal.WritableFloats();
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = 1.5f * static_cast<float>(std::sin(2 * std::numbers::pi * static_cast<double>(i) / 40650.0)) + 0.2f;
    return signal;
}

// The same three loops by hand: |x|, + c, and the root mean square over whole half-periods.
float PlainLoops(std::span<const float> x, std::span<float> a, std::span<float> b) {
    const std::size_t n = x.size();
    for (std::size_t i = 0; i < n; ++i)
        a[i] = std::fabs(x[i]);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = a[i] + kConstant;
    float mx = b[0], mn = b[0];
    for (std::size_t i = 1; i < n; ++i) {
        mx = std::max(mx, b[i]);
        mn = std::min(mn, b[i]);
    }
    const float mid = (mn + mx) * 0.5f;
    bool s = b[0] > mid;
    std::ptrdiff_t first = -1;
    for (std::size_t i = 1; i < n; ++i)
        if ((b[i] > mid) != s) {
            first = static_cast<std::ptrdiff_t>(i);
            s = !s;
            break;
        }
    bool t = b[n - 1] > mid;
    std::ptrdiff_t last = -1;
    for (std::ptrdiff_t j = static_cast<std::ptrdiff_t>(n) - 2; j >= 0; --j) {
        const bool above = b[static_cast<std::size_t>(j)] > mid;
        if (s ? (above && !t) : (!above && t)) {
            last = j;
            break;
        }
        t = above;
    }
    std::ptrdiff_t length = last - first, from = first;
    if (length <= static_cast<std::ptrdiff_t>(n / 3)) from = 0, length = static_cast<std::ptrdiff_t>(n);
    // Eight partial sums in double, so that the sum is not one long chain of dependent additions.
    double partial[8] = {};
    std::ptrdiff_t i = from;
    for (; i + 8 <= from + length; i += 8)
        for (int k = 0; k < 8; ++k) {
            const float v = b[static_cast<std::size_t>(i + k)];
            partial[k] += v * v;
        }
    for (; i < from + length; ++i)
        partial[0] += b[static_cast<std::size_t>(i)] * b[static_cast<std::size_t>(i)];
    double sum = 0;
    for (const double p : partial)
        sum += p;
    return static_cast<float>(std::sqrt(static_cast<double>(static_cast<float>(sum) / static_cast<float>(length))));
}

struct Page {
    CCommon model;
    std::optional<HeadlessPages> pages;
    CBasic* view = nullptr;
    Page() {
        pages.emplace(model);
        view = &pages->CreatePageFrame(QStringLiteral("Схема"))->DesignView();
    }
    ~Page() {
        pages.reset();
        DeliverPostedMessages();
    }
};

// Resident memory of the process in bytes.
double ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    double size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// Registered first, so that it runs in a fresh process. 1,000 idle array components on one page, a mix of those with
// one, two and no host buffers.
void IdleComponents(benchmark::State& state) {
    static const char* const kMix[] = {
        "JOV.ArrayAnalyzerCtrlAbs.1",   "JOV.ArrayAnalyzerConst.1",  "JOV.ArrayAnalyzerCtrlRMS.1",
        "JOV.ArrayAnalyzerHist.1",      "JOV.ArrayAnalyzerMedian.1", "JOV.ArrayAnalyzerSort.1",
        "JOV.ArrayAnalyzerTrim.1",      "JOV.ArrayAnalyzerInteg.1",  "JOV.ArrayMakerByElement.1",
        "JOV.ArrayAnalyzerCtrlValue.1",
    };
    constexpr int kCount = 1000;
    double most = 0;  // the largest growth of any iteration: later ones reuse what earlier pages freed
    for (auto _ : state) {
        state.PauseTiming();
        auto page = std::make_unique<Page>();
        // One of each first, so that loading the libraries is not counted.
        for (const char* progId : kMix)
            Create(page->model, *page->view, progId);
        DeliverPostedMessages();
        const double before = ResidentBytes();
        state.ResumeTiming();
        for (int i = 0; i < kCount; ++i)
            if (Create(page->model, *page->view, kMix[i % std::size(kMix)]) < 0) state.SkipWithError("not created");
        DeliverPostedMessages();
        state.PauseTiming();
        most = std::max(most, ResidentBytes() - before);
        page.reset();
        state.ResumeTiming();
    }
    state.counters["added MB"] = most / 1e6;
}
BENCHMARK(IdleComponents)->Name("Array/Idle1000")->Unit(benchmark::kMillisecond)->Iterations(3);

void ArrayComponent(benchmark::State& state) {
    Page page;
    CCommon& model = page.model;
    const int abs = Create(model, *page.view, "JOV.ArrayAnalyzerCtrlAbs.1");
    const int constant = Create(model, *page.view, "JOV.ArrayAnalyzerConst.1");
    const int rms = Create(model, *page.view, "JOV.ArrayAnalyzerCtrlRMS.1");
    const int shown = Create(model, *page.view, "JOV.VariableCtrl.1");
    if (abs < 0 || constant < 0 || rms < 0 || shown < 0) {
        state.SkipWithError("a component could not be created");
        return;
    }
    WireStoredLink(model, abs, kArrayOut, constant, kArrayIn);
    WireStoredLink(model, constant, kArrayOut, rms, kArrayIn);
    WireStoredLink(model, rms, kNumberOut, shown, kVariableIn);
    model.GetWindow(constant)->PutProperty(kConstantProperty, kConstant);
    DeliverPostedMessages();

    const ArrayView signal = Signal();
    ValueReceiver* first = model.GetWindow(abs)->QueryReceiver();
    const QString label = QStringLiteral("bench");
    const auto send = [&] {
        first->RefreshData2(
            ArrayArrival{0, kArrayIn, label, signal, static_cast<std::int32_t>(kElements), jov::kind::kFloatArray});
    };
    send();  // warms every link and buffer
    std::uint64_t allocated = 0;
    for (auto _ : state) {
        const std::uint64_t before = bench::AllocationCount();
        send();
        allocated += bench::AllocationCount() - before;
    }
    Variant result;
    model.GetWindow(shown)->GetProperty(kValueFloat, result);
    std::vector<float> a(kElements), b(kElements);
    const float expected = PlainLoops(signal.Floats(), a, b);
    if (std::fabs(result.ToFloat().value_or(0) - expected) > 1e-3f * expected)
        state.SkipWithError("the chain's RMS differs from the loops by hand");
    state.counters["allocations/arrival"] =
        benchmark::Counter(static_cast<double>(allocated) / static_cast<double>(state.iterations()));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kElements));
}
BENCHMARK(ArrayComponent)->Name("Array/Component")->Unit(benchmark::kMicrosecond);

void ArrayPlainLoops(benchmark::State& state) {
    const ArrayView signal = Signal();
    std::vector<float> a(kElements), b(kElements);
    for (auto _ : state) {
        benchmark::DoNotOptimize(PlainLoops(signal.Floats(), a, b));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kElements));
}
BENCHMARK(ArrayPlainLoops)->Name("Array/PlainLoops")->Unit(benchmark::kMicrosecond);

// The sliding median over 500,000 floats: the time per element grows with log w, not with w.
void Median(benchmark::State& state) {
    const auto window = static_cast<std::int32_t>(state.range(0));
    std::mt19937 random(1);
    std::normal_distribution<float> normal;
    std::vector<float> x(kElements), y(kElements);
    for (float& v : x)
        v = normal(random);
    for (auto _ : state) {
        jov::array::MedianFilter(x, y, window);
        benchmark::ClobberMemory();
    }
    // Steady across windows when the cost is n log w.
    state.counters["element*log2(w)/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(kElements) * std::log2(window),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(Median)->Name("Array/Median")->Arg(15)->Arg(1501)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
