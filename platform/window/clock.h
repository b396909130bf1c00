// The one clock of the process: "now", wall time and every timer go through it, so that a test can step time.
#pragma once

#include <QDateTime>

#include <cstdint>
#include <functional>

namespace tv {

class Clock {
public:
    using Ms = std::int64_t;
    using TimerId = std::uint64_t;

    // Milliseconds on a steady scale with an arbitrary origin.
    static Ms Now();
    static double NowSeconds() { return static_cast<double>(Now()) / 1000.0; }
    // Wall time; in manual mode it moves only with Advance.
    static QDateTime WallNow();

    // Timers run on the GUI thread. A repeating timer keeps its period; a one-shot one fires once.
    static TimerId Start(Ms interval, bool repeat, std::function<void()> callback);
    static void Stop(TimerId id);

    // Manual mode for tests: time stands still until Advance moves it, firing due timers in order and delivering
    // posted messages between them.
    static void SetManual(bool manual);
    static bool IsManual();
    static void Advance(Ms ms);
    // In manual mode, puts wall time at `at`, so that a test reaches a chosen day (a daylight-saving change, a month
    // end) without stepping to it; the steady scale and the timers stay where they are. Nothing outside manual mode.
    static void SetManualWallTime(const QDateTime& at);
};

}  // namespace tv
