// Timers are kept in one ordered map. In real mode a single Qt timer is armed for the earliest deadline; in manual
// mode only Advance fires them. Workers that wait on the clock are kept in a second map, so that in manual mode
// Advance steps to their deadlines as it steps to the timers', and lets each step's workers finish their pass first.
// In real mode a worker's wait touches neither that map nor the clock's lock: many workers pacing themselves at the
// same period would otherwise wake together and queue on one mutex.
#include "platform/window/clock.h"

#include "platform/window/post.h"
#include "platform/window/settle.h"

#include <QCoreApplication>
#include <QTimer>
#include <QtGlobal>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace tv {
namespace {

struct Entry {
    Clock::Ms interval;
    bool repeat;
    std::function<void()> callback;
};

// A worker waiting on the manual clock; Advance marks it released when its deadline is reached.
struct Sleeper {
    bool released = false;
};

// How long Advance waits for a loose worker before it goes on without it and says so: a worker that blocks on
// something other than the clock (a device, a socket) must not hang the test that steps time.
constexpr std::chrono::seconds kSettleGuard{5};

// Real-mode waits, spread over a few locks by thread. A switch of mode wakes them all.
struct RealWait {
    std::mutex mutex;
    std::condition_variable_any wake;
};
constexpr std::size_t kRealWaitShards = 32;

struct State {
    std::mutex mutex;
    bool manual = false;
    std::atomic<bool> manualFlag = false;  // `manual`, for the paths that do not take the lock
    Clock::Ms manualNow = 0;
    Clock::Ms wallOffset = 0;       // wall time moved by Advance
    Clock::Ms manualWallStart = 0;  // wall time (ms since the epoch) and manual "now" when manual mode began
    Clock::Ms manualStart = 0;
    Clock::TimerId nextId = 1;
    std::multimap<Clock::Ms, Clock::TimerId> deadlines;
    std::unordered_map<Clock::TimerId, Entry> timers;
    QTimer* pacer = nullptr;

    std::multimap<Clock::Ms, Sleeper*> sleepers;  // manual mode only
    std::condition_variable_any wake;             // sleepers wait here
    int loose = 0;                                // worker threads let go and not yet waiting again
    std::condition_variable settled;              // loose reached 0
    std::array<RealWait, kRealWaitShards> realWaits;
};

thread_local struct Carried {
    bool count = false;
    ~Carried() {
        if (count) tv::settle::Settle();
    }
} tCarried;

State& TheState() {
    static State* state = new State;
    return *state;
}

Clock::Ms SteadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void FireDue(Clock::Ms now);

// Re-arms the Qt timer for the earliest deadline (real mode, GUI thread with an application object only).
void Rearm() {
    State& s = TheState();
    auto* app = QCoreApplication::instance();
    if (s.manual || app == nullptr) return;
    if (s.pacer == nullptr) {
        s.pacer = new QTimer(app);
        s.pacer->setSingleShot(true);
        s.pacer->setTimerType(Qt::PreciseTimer);
        QObject::connect(s.pacer, &QTimer::timeout, [] { FireDue(Clock::Now()); });
    }
    Clock::Ms wait = -1;
    {
        std::lock_guard lock(s.mutex);
        if (!s.deadlines.empty()) wait = std::max<Clock::Ms>(0, s.deadlines.begin()->first - SteadyMs());
    }
    if (wait < 0)
        s.pacer->stop();
    else
        s.pacer->start(static_cast<int>(std::min<Clock::Ms>(wait, 1 << 30)));
}

// Fires every timer whose deadline is at or before `now`, earliest first. Callbacks may start and stop timers.
void FireDue(Clock::Ms now) {
    State& s = TheState();
    for (;;) {
        std::function<void()> callback;
        {
            std::lock_guard lock(s.mutex);
            if (s.deadlines.empty() || s.deadlines.begin()->first > now) break;
            auto first = s.deadlines.begin();
            const Clock::Ms due = first->first;
            const Clock::TimerId id = first->second;
            s.deadlines.erase(first);
            auto it = s.timers.find(id);
            if (it == s.timers.end()) continue;
            callback = it->second.callback;
            if (it->second.repeat)
                s.deadlines.emplace(due + std::max<Clock::Ms>(1, it->second.interval), id);
            else
                s.timers.erase(it);
        }
        callback();
    }
    Rearm();
}

}  // namespace

Clock::Ms Clock::Now() {
    State& s = TheState();
    if (!s.manualFlag.load(std::memory_order_acquire)) return SteadyMs();
    std::lock_guard lock(s.mutex);
    return s.manual ? s.manualNow : SteadyMs();
}

QDateTime Clock::WallNow() {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    if (s.manual) return QDateTime::fromMSecsSinceEpoch(s.manualWallStart + (s.manualNow - s.manualStart));
    return QDateTime::currentDateTime().addMSecs(s.wallOffset);
}

void Clock::SetManualWallTime(const QDateTime& at) {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    if (!s.manual) return;
    s.manualWallStart = at.toMSecsSinceEpoch() - (s.manualNow - s.manualStart);
}

Clock::TimerId Clock::Start(Ms interval, bool repeat, std::function<void()> callback) {
    State& s = TheState();
    TimerId id;
    {
        std::lock_guard lock(s.mutex);
        id = s.nextId++;
        const Ms now = s.manual ? s.manualNow : SteadyMs();
        s.timers.emplace(id, Entry{interval, repeat, std::move(callback)});
        s.deadlines.emplace(now + std::max<Ms>(0, interval), id);
    }
    Rearm();
    return id;
}

void Clock::Stop(TimerId id) {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    if (s.timers.erase(id) == 0) return;
    for (auto it = s.deadlines.begin(); it != s.deadlines.end(); ++it) {
        if (it->second == id) {
            s.deadlines.erase(it);
            break;
        }
    }
}

void Clock::SetManual(bool manual) {
    State& s = TheState();
    {
        std::lock_guard lock(s.mutex);
        if (s.manual == manual) return;
        const Ms steady = SteadyMs();
        // Deadlines keep their distance from "now" across the switch.
        const Ms shift = manual ? 0 : steady - s.manualNow;
        if (manual) {
            // A steady scale never goes back, also when manual time starts again behind where it last ended.
            s.manualNow = std::max(steady, s.manualNow);
            s.manualStart = s.manualNow;
            s.manualWallStart = QDateTime::currentMSecsSinceEpoch() + s.wallOffset;
        }
        if (shift != 0) {
            std::multimap<Ms, TimerId> moved;
            for (auto& [due, id] : s.deadlines)
                moved.emplace(due + shift, id);
            s.deadlines.swap(moved);
        }
        s.manual = manual;
        s.manualFlag.store(manual, std::memory_order_release);
    }
    s.wake.notify_all();
    for (RealWait& w : s.realWaits) {
        std::lock_guard lock(w.mutex);
        w.wake.notify_all();
    }
    Rearm();
}

bool Clock::IsManual() {
    return TheState().manualFlag.load(std::memory_order_acquire);
}

namespace {

// Waits until every worker that was let go is quiet again (bounded by kSettleGuard).
void SettleWorkers() {
    State& s = TheState();
    std::unique_lock lock(s.mutex);
    if (s.loose == 0) return;
    if (!s.settled.wait_for(lock, kSettleGuard, [&s] { return s.loose == 0; }))
        qWarning("tv::Clock: %d worker(s) still busy after %lld s; time moves on without them", s.loose,
                 static_cast<long long>(kSettleGuard.count()));
}

// Marks the sleepers due at `now` released and counts them as loose; answers whether there were any.
bool ReleaseSleepers(State& s, Clock::Ms now) {
    bool any = false;
    while (!s.sleepers.empty() && s.sleepers.begin()->first <= now) {
        s.sleepers.begin()->second->released = true;
        s.sleepers.erase(s.sleepers.begin());
        ++s.loose;
        any = true;
    }
    return any;
}

}  // namespace

void Clock::Advance(Ms ms) {
    State& s = TheState();
    Ms target;
    {
        std::lock_guard lock(s.mutex);
        target = s.manualNow + std::max<Ms>(0, ms);
    }
    SettleWorkers();
    DeliverPostedMessages();
    for (;;) {
        Ms step;
        bool due, woke;
        {
            std::lock_guard lock(s.mutex);
            Ms next = target + 1;
            if (!s.deadlines.empty()) next = std::min(next, s.deadlines.begin()->first);
            if (!s.sleepers.empty()) next = std::min(next, s.sleepers.begin()->first);
            due = next <= target;
            // A nested Advance (a question answered while time passes) may have gone beyond the target already;
            // time never runs back.
            step = std::max(s.manualNow, due ? next : target);
            s.wallOffset += step - s.manualNow;
            s.manualNow = step;
            woke = ReleaseSleepers(s, step);
        }
        if (woke) {
            s.wake.notify_all();
            SettleWorkers();
            DeliverPostedMessages();
        }
        if (!due) break;
        FireDue(step);
        // A timer may have handed work to a queue: its result is delivered before time moves on.
        SettleWorkers();
        DeliverPostedMessages();
    }
    DeliverPostedMessages();
}

namespace settle {

void Release() {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    ++s.loose;
}

namespace {

// Gives back the count the calling thread carries, with the clock's lock held.
void GiveBack(State& s) {
    if (!tCarried.count) return;
    tCarried.count = false;
    if (--s.loose == 0) s.settled.notify_all();
}

}  // namespace

void Adopt() {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    if (tCarried.count) GiveBack(s);
    tCarried.count = true;
}

void Settle() {
    if (!tCarried.count) return;
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    GiveBack(s);
}

namespace {

// A switch of mode ends the wait early: the two scales do not meet.
bool WaitReal(State& s, std::stop_token stop, Clock::Ms ms) {
    RealWait& w = s.realWaits[std::hash<std::thread::id>{}(std::this_thread::get_id()) % kRealWaitShards];
    std::unique_lock lock(w.mutex);
    w.wake.wait_for(lock, stop, std::chrono::milliseconds(ms),
                    [&s] { return s.manualFlag.load(std::memory_order_acquire); });
    return !stop.stop_requested();
}

}  // namespace

bool WaitOnClock(std::stop_token stop, Clock::Ms ms) {
    if (ms <= 0) return !stop.stop_requested();
    State& s = TheState();
    if (!tCarried.count && !s.manualFlag.load(std::memory_order_acquire)) return WaitReal(s, std::move(stop), ms);
    std::unique_lock lock(s.mutex);
    if (!s.manual) {
        GiveBack(s);
        lock.unlock();
        return WaitReal(s, std::move(stop), ms);
    }
    // The deadline is in place before the thread counts as quiet, so that Advance cannot step past it.
    Sleeper sleeper;
    const auto entry = s.sleepers.emplace(s.manualNow + ms, &sleeper);
    GiveBack(s);
    s.wake.wait(lock, stop, [&] { return sleeper.released || !s.manual; });
    if (sleeper.released)
        tCarried.count = true;  // Advance counted this thread as loose when it let it go
    else
        s.sleepers.erase(entry);
    return !stop.stop_requested();
}

}  // namespace settle
}  // namespace tv
