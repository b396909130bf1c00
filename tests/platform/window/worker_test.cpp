// Workers and the work queue on the stepped clock: waits that follow Advance, stops that end a wait, jobs in order,
// and results that reach only a window that still lives.
#include "platform/window/worker.h"
#include "platform/window/clock.h"
#include "platform/window/post.h"
#include "platform/window/window.h"
#include "platform/window/work_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tv {
namespace {

using std::chrono::hours;
using std::chrono::milliseconds;

class Workers : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Clock::SetManual(true); }
    void SetUp() override { ASSERT_TRUE(window_.CreateWindowAs(nullptr, 0, {}, false)); }
    void TearDown() override { DeliverPostedMessages(); }

    // Milliseconds since the test began, as the clock tells them.
    Clock::Ms Since() const { return Clock::Now() - start_; }

    Window window_;
    const Clock::Ms start_ = Clock::Now();
};

// Many workers waiting on the real clock: a stop ends its worker's wait at once and leaves the others waiting (an
// hour's wait would otherwise hold the join).
TEST_F(Workers, AStopEndsOneOfManyRealWaits) {
    Clock::SetManual(false);
    std::atomic<int> waiting = 0, ended = 0;
    std::vector<std::unique_ptr<Worker>> workers;
    for (int i = 0; i < 40; ++i) {
        workers.push_back(std::make_unique<Worker>());
        workers.back()->Start([&](std::stop_token stop) {
            ++waiting;
            Worker::Wait(stop, std::chrono::duration_cast<milliseconds>(hours(1)));
            ++ended;
        });
    }
    while (waiting < 40)
        std::this_thread::yield();
    workers[7]->Stop();
    EXPECT_EQ(ended, 1);
    Clock::SetManual(true);
    for (auto& w : workers)
        w->Stop();
    EXPECT_EQ(ended, 40);
}

TEST_F(Workers, AWaitEndsWhenTheClockReachesItAndNotBefore) {
    std::vector<Clock::Ms> passes;  // written by the worker, read between Advances only
    Worker worker;
    worker.Start([&](std::stop_token stop) {
        while (Worker::Wait(stop, milliseconds(100)))
            passes.push_back(Since());
    });
    Clock::Advance(99);
    EXPECT_TRUE(passes.empty());
    Clock::Advance(1);
    EXPECT_EQ(passes, (std::vector<Clock::Ms>{100}));
    Clock::Advance(350);
    EXPECT_EQ(passes, (std::vector<Clock::Ms>{100, 200, 300, 400}));
    worker.Stop();
}

// Each step lets the workers due at it finish their pass, and delivers what they posted, before a timer fires or
// time moves on; several workers with unrelated periods never skip or repeat a pass, however time is stepped.
TEST_F(Workers, AdvanceStepsThroughTimersAndWorkersInOrder) {
    std::vector<std::pair<char, Clock::Ms>> events;
    const auto note = [&](char who) { events.emplace_back(who, Since()); };
    const WindowHandle own = window_.Handle();
    Worker worker;
    worker.Start([&, own](std::stop_token stop) {
        while (Worker::Wait(stop, milliseconds(100)))
            PostTask(own, [&] { note('w'); });
    });
    const Clock::TimerId timer = Clock::Start(150, false, [&] { note('t'); });
    Clock::Advance(250);
    Clock::Stop(timer);
    EXPECT_EQ(events, (std::vector<std::pair<char, Clock::Ms>>{{'w', 100}, {'t', 150}, {'w', 200}}));
    worker.Stop();

    constexpr int kPeriods[] = {7, 11, 13, 1};
    std::atomic<int> counts[std::size(kPeriods)] = {};
    std::vector<std::unique_ptr<Worker>> workers;
    for (std::size_t i = 0; i < std::size(kPeriods); ++i) {
        workers.push_back(std::make_unique<Worker>());
        workers.back()->Start([&, i](std::stop_token stop) {
            while (Worker::Wait(stop, milliseconds(kPeriods[i])))
                ++counts[i];
        });
    }
    int elapsed = 0;
    for (const int step : {0, 1, 5, 6, 13, 50, 2, 3, 120, 300, 1}) {
        Clock::Advance(step);
        elapsed += step;
        for (std::size_t i = 0; i < std::size(kPeriods); ++i)
            ASSERT_EQ(counts[i], elapsed / kPeriods[i]) << "period " << kPeriods[i] << " after " << elapsed;
    }
}

TEST_F(Workers, AStopEndsAWaitAtOnce) {
    std::atomic<int> answers = 0;
    std::atomic<bool> lastAnswer = true;
    Worker worker;
    worker.Start([&](std::stop_token stop) {
        while ((lastAnswer = Worker::Wait(stop, hours(1))))
            ++answers;
    });
    Clock::Advance(0);  // the worker is in its wait now
    worker.Stop();      // returns only once the wait has ended and the body has left
    EXPECT_FALSE(worker.Running());
    EXPECT_EQ(answers, 0);
    EXPECT_FALSE(lastAnswer);
}

TEST_F(Workers, QueuedJobsRunInOrderAndTheirResultsArriveOnTheGuiThread) {
    WorkQueue queue;
    std::vector<int> ran, arrived;
    std::mutex ranMutex;
    for (int i = 0; i < 20; ++i)
        queue.Post(
            window_.Handle(),
            [&, i](std::stop_token) {
                std::lock_guard lock(ranMutex);
                ran.push_back(i);
                return i * i;
            },
            [&](int square) { arrived.push_back(square); });
    queue.Drain();
    EXPECT_EQ(ran.size(), 20u);
    EXPECT_TRUE(arrived.empty()) << "results are posted, never delivered from the worker";
    DeliverPostedMessages();
    ASSERT_EQ(arrived.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(ran[static_cast<std::size_t>(i)], i);
        EXPECT_EQ(arrived[static_cast<std::size_t>(i)], i * i);
    }

    // A job posted between steps has run, and its result has arrived, by the end of the next Advance.
    bool done = false;
    queue.Post(
        window_.Handle(), [](std::stop_token) {}, [&] { done = true; });
    Clock::Advance(0);
    EXPECT_TRUE(done);
}

TEST_F(Workers, AJobThatWaitsOnTheClockIsSteppedLikeAWorker) {
    WorkQueue queue;
    Clock::Ms finished = -1;
    queue.Post(
        window_.Handle(), [&](std::stop_token stop) { return Worker::Wait(stop, milliseconds(40)) ? Since() : -2; },
        [&](Clock::Ms at) { finished = at; });
    Clock::Advance(39);
    EXPECT_EQ(finished, -1);
    Clock::Advance(1);
    EXPECT_EQ(finished, 40);
}

// A queue that goes with jobs pending stops the running one, never starts the rest, and delivers no result.
TEST_F(Workers, AStoppedQueueDropsWhatIsPendingAndItsResults) {
    std::atomic<bool> firstStopped = false, secondRan = false;
    bool resultArrived = false;
    {
        WorkQueue queue;
        queue.Post(
            window_.Handle(), [&](std::stop_token stop) { firstStopped = !Worker::Wait(stop, hours(1)); },
            [&] { resultArrived = true; });
        queue.Post([&](std::stop_token) { secondRan = true; });
        Clock::Advance(0);
        EXPECT_TRUE(queue.Busy());
    }
    DeliverPostedMessages();
    EXPECT_TRUE(firstStopped);
    EXPECT_FALSE(secondRan);
    EXPECT_FALSE(resultArrived);

    // A stopped queue takes jobs again.
    WorkQueue queue;
    queue.Post([](std::stop_token) {});
    queue.Stop();
    queue.Post([&](std::stop_token) { secondRan = true; });
    queue.Drain();
    EXPECT_TRUE(secondRan);
}

TEST_F(Workers, AResultForAWindowThatWentIsDroppedUnrun) {
    auto asker = std::make_unique<Window>();
    ASSERT_TRUE(asker->CreateWindowAs(nullptr, 0, {}, false));
    bool ran = false;
    WorkQueue queue;
    queue.Post(
        asker->Handle(), [](std::stop_token) { return 1; }, [&](int) { ran = true; });
    queue.Drain();
    asker.reset();  // the result is posted and waits; its window goes first
    Clock::Advance(10);
    EXPECT_FALSE(ran);
    EXPECT_FALSE(PostTask(0, [&] { ran = true; }));
}

}  // namespace
}  // namespace tv
