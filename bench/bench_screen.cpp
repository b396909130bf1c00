// 200 indicators of eight kinds on a page's run view, shown as the program shows them (a control widget for each
// operator window in the run view's scroll area), while running.
//
// Screen/Indicators: each indicator gets 100 values a second, on both of its twins as a link delivers them; one
// iteration is one frame of 1/30 s on the stepped clock: the values of that time, the animation steps due, then the
// repaint of what changed. The frames a second of one core is the counter "fps" (at least 30 wanted).
// Screen/Indicators/Still: the same screen once every animation has ended and nothing arrives, on the real clock;
// "core%" is the share of one core it takes (under 1 wanted).
#include "host/file/headless_pages.h"
#include "host/pages/run/run_view_host.h"
#include "platform/automation/receiver.h"
#include "platform/automation/registry.h"
#include "platform/window/clock.h"
#include "platform/window/post.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <ctime>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

namespace {

using namespace tv;

enum class Feed { Fraction, Scaled, Switch, Process, Number };

struct Kind {
    const char* progId;
    int width, height;
    Feed feed;
};

// The operator windows fit cells of 120 by 90 pixels.
constexpr Kind kKinds[] = {
    {"JOV.ProcessIndCtrl.1", 100, 40, Feed::Fraction},  {"JOV.VertProcessInCtrl.1", 40, 80, Feed::Fraction},
    {"JOV.TermometrCtrl.1", 60, 90, Feed::Scaled},      {"JOV.ColbaCtrl.1", 90, 90, Feed::Scaled},
    {"JOV.ColScaleCtrl.1", 100, 20, Feed::Fraction},    {"JOV.LampInd.1", 50, 50, Feed::Switch},
    {"JOV.ProcessIndicator.1", 110, 25, Feed::Process}, {"JOV.TableCtrl.1", 100, 40, Feed::Number},
};
constexpr int kIndicators = 200, kColumns = 14, kCellWidth = 120, kCellHeight = 90;
constexpr int kValuesPerSecond = 100;
constexpr double kFrame = 1000.0 / 30;

struct Indicator {
    Control* scheme = nullptr;
    Control* op = nullptr;
    Feed feed = Feed::Fraction;
    double phase = 0;
};

class Screen {
public:
    Screen() : pages_(model_) {
        Clock::SetManual(true);
        pages_.CreatePageFrame(QStringLiteral("Экран"));
        ProjectPageFrame& frame = *pages_.FrameOf(0);
        for (int i = 0; i < kIndicators; ++i) {
            const Kind& kind = kKinds[i % std::size(kKinds)];
            model_.creatingClassId = classes::ClassIdFromProgId(QString::fromUtf8(kind.progId)).value_or(QUuid());
            const int x = (i % kColumns) * kCellWidth + 5, y = (i / kColumns) * kCellHeight + 5;
            const auto create = [&](CBasic& view, bool scheme) {
                return model_.CreateComponent(false, &view, x, y, scheme, view.ScrollX(), view.ScrollY());
            };
            const int op = create(frame.RunView(), false);
            model_.createTwins = true;
            const int scheme = create(frame.DesignView(), true);
            model_.createTwins = false;
            Indicator indicator{model_.GetWindow(scheme), model_.GetWindow(op), kind.feed, 0.37 * i};
            if (indicator.op != nullptr) indicator.op->MoveWindow(x, y, kind.width, kind.height);
            indicators_.push_back(indicator);
        }
        pages_.ShowRunView(0, true);
        host_ = std::make_unique<pages::RunViewHost>(frame.RunView());
        host_->resize(kColumns * kCellWidth + 20, (kIndicators / kColumns + 1) * kCellHeight + 20);
        host_->show();
        model_.StartRun();
        Settle();
    }
    ~Screen() {
        model_.StopRun();
        host_.reset();
        pages_.CloseAll();
        DeliverPostedMessages();
        Clock::SetManual(false);
    }

    int Created() const {
        int n = 0;
        for (const Indicator& i : indicators_)
            n += i.scheme != nullptr && i.op != nullptr;
        return n;
    }

    // One value on every indicator at the clock's time, on both twins.
    void FeedAll(bool moving = true) {
        const double t = Clock::NowSeconds();
        for (const Indicator& i : indicators_) {
            const double wave = 0.5 + 0.5 * std::sin(2 * std::numbers::pi * 0.3 * t + i.phase);
            std::uint32_t bits = 0;
            std::int32_t kind = jov::kind::kFloat;
            switch (i.feed) {
                case Feed::Fraction:
                    bits = std::bit_cast<std::uint32_t>(static_cast<float>(wave));
                    break;
                case Feed::Scaled:
                    bits = std::bit_cast<std::uint32_t>(static_cast<float>(10 * wave));
                    break;
                case Feed::Number:
                    bits = std::bit_cast<std::uint32_t>(static_cast<float>(100 * wave));
                    break;
                case Feed::Switch:
                    bits = wave > 0.5 ? 1 : 0;
                    kind = jov::kind::kInteger;
                    break;
                case Feed::Process:
                    bits = moving ? 1 : 0;
                    kind = jov::kind::kInteger;
                    break;
            }
            for (Control* c : {i.scheme, i.op})
                if (ValueReceiver* receiver = c != nullptr ? c->QueryReceiver() : nullptr)
                    receiver->RefreshData(Arrival{0, 1, label_, bits, kind});
        }
    }

    // One frame: the values and animation steps of 1/30 s, then the repaint.
    void Frame() {
        frameEnd_ += kFrame;
        constexpr double kStep = 1000.0 / kValuesPerSecond;
        while (nextFeed_ <= frameEnd_) {
            const auto now = static_cast<double>(Clock::Now() - start_);
            if (nextFeed_ > now) Clock::Advance(static_cast<Clock::Ms>(std::ceil(nextFeed_ - now)));
            FeedAll();
            nextFeed_ += kStep;
        }
        const auto now = static_cast<double>(Clock::Now() - start_);
        if (frameEnd_ > now) Clock::Advance(static_cast<Clock::Ms>(frameEnd_ - now));
        QCoreApplication::processEvents();
    }

    // Stops the marquees and lets every animation end.
    void Settle() {
        FeedAll(false);
        Clock::Advance(2000);
        QCoreApplication::processEvents();
        start_ = Clock::Now();
        frameEnd_ = nextFeed_ = 0;
    }

private:
    CCommon model_;
    HeadlessPages pages_;
    std::vector<Indicator> indicators_;
    std::unique_ptr<pages::RunViewHost> host_;
    QString label_ = QStringLiteral("bench");
    Clock::Ms start_ = 0;
    double frameEnd_ = 0, nextFeed_ = 0;
};

double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void FedScreen(benchmark::State& state) {
    Screen screen;
    if (screen.Created() != kIndicators) {
        state.SkipWithError("not every indicator could be created");
        return;
    }
    for (auto _ : state)
        screen.Frame();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void StillScreen(benchmark::State& state) {
    Screen screen;
    if (screen.Created() != kIndicators) {
        state.SkipWithError("not every indicator could be created");
        return;
    }
    Clock::SetManual(false);
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        const double cpu0 = ProcessSeconds();
        QElapsedTimer elapsed;
        elapsed.start();
        QEventLoop loop;
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
        cpu += ProcessSeconds() - cpu0;
        wall += static_cast<double>(elapsed.nsecsElapsed()) * 1e-9;
    }
    state.counters["core%"] = 100 * cpu / wall;
}

}  // namespace

BENCHMARK(FedScreen)->Name("Screen/Indicators")->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(StillScreen)->Name("Screen/Indicators/Still")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
