// The send scope's guard against loops of links: sends are dropped while the stack runs low, and logged once.
#include "platform/automation/receiver.h"

#include <QtGlobal>

#include <pthread.h>

namespace tv {

constinit thread_local SendScope::State SendScope::state;

bool SendScope::Check(State& s, std::uintptr_t here) {
    if (s.lowestFrame == State::kUnknown) {
        pthread_attr_t attr;
        void* low = nullptr;
        std::size_t size = 0;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            pthread_attr_getstack(&attr, &low, &size);
            pthread_attr_destroy(&attr);
        }
        // Without a known stack the guard measures from here, leaving a generous 8 MB.
        const std::uintptr_t stackLow =
            low != nullptr ? reinterpret_cast<std::uintptr_t>(low) : here - std::uintptr_t{8} * 1024 * 1024;
        s.lowestFrame = stackLow + kReserve;
        if (s.floor == State::kUnknown) s.floor = s.lowestFrame;
    }
    if (s.floor != s.lowestFrame) {  // an episode is under way
        ++s.dropped;
        return false;
    }
    if (here >= s.lowestFrame) return true;
    s.floor = State::kUnknown;
    ++s.dropped;
    qWarning("Talvane: a loop of links was cut after %d nested sends", s.depth);
    return false;
}

}  // namespace tv
