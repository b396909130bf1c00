// How the stepped clock knows when the workers it let go are quiet again. A worker thread is "loose" from the moment
// something lets it go (a start, a job queued for it, the clock reaching the end of its wait) until it waits again or
// ends. Clock::Advance waits for every loose thread before it moves time on or fires a timer, so that a test that
// steps the clock sees what the workers did in that step. Only the platform's workers and queues use this.
#pragma once

#include "platform/window/clock.h"

#include <stop_token>

namespace tv::settle {

// Lets one thread go: counted until that thread adopts the count and then settles.
void Release();
// The calling thread carries one released count (a count it carries already is given back).
void Adopt();
// The calling thread is quiet again: the count it carries, if any, is given back.
void Settle();

// The clock-following wait behind Worker::Wait.
bool WaitOnClock(std::stop_token stop, Clock::Ms ms);

}  // namespace tv::settle
