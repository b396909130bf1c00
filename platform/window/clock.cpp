// Timers are kept in one ordered map. In real mode a single Qt timer is armed for the earliest deadline; in manual
// mode only Advance fires them.
#include "platform/window/clock.h"

#include "platform/window/post.h"

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <map>
#include <mutex>
#include <unordered_map>

namespace tv {
namespace {

struct Entry {
    Clock::Ms interval;
    bool repeat;
    std::function<void()> callback;
};

struct State {
    std::mutex mutex;
    bool manual = false;
    Clock::Ms manualNow = 0;
    Clock::Ms wallOffset = 0;       // wall time moved by Advance
    Clock::Ms manualWallStart = 0;  // wall time (ms since the epoch) and manual "now" when manual mode began
    Clock::Ms manualStart = 0;
    Clock::TimerId nextId = 1;
    std::multimap<Clock::Ms, Clock::TimerId> deadlines;
    std::unordered_map<Clock::TimerId, Entry> timers;
    QTimer* pacer = nullptr;
};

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
    std::lock_guard lock(s.mutex);
    return s.manual ? s.manualNow : SteadyMs();
}

QDateTime Clock::WallNow() {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    if (s.manual) return QDateTime::fromMSecsSinceEpoch(s.manualWallStart + (s.manualNow - s.manualStart));
    return QDateTime::currentDateTime().addMSecs(s.wallOffset);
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
    }
    Rearm();
}

bool Clock::IsManual() {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    return s.manual;
}

void Clock::Advance(Ms ms) {
    State& s = TheState();
    Ms target;
    {
        std::lock_guard lock(s.mutex);
        target = s.manualNow + std::max<Ms>(0, ms);
    }
    DeliverPostedMessages();
    for (;;) {
        Ms step;
        {
            std::lock_guard lock(s.mutex);
            const bool due = !s.deadlines.empty() && s.deadlines.begin()->first <= target;
            // A nested Advance (a question answered while time passes) may have gone beyond the target already;
            // time never runs back.
            step = std::max(s.manualNow, due ? s.deadlines.begin()->first : target);
            s.wallOffset += step - s.manualNow;
            s.manualNow = step;
            if (!due) break;
        }
        FireDue(step);
        DeliverPostedMessages();
    }
    DeliverPostedMessages();
}

}  // namespace tv
