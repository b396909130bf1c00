// The send scope's guard against loops of links: sends are dropped while the stack runs low, and logged once.
#include "platform/automation/receiver.h"

#include <QtGlobal>

#include <pthread.h>

namespace tv {

thread_local SendScope::State SendScope::state;

void SendScope::Check(State& s, const char* here) {
    if (s.stackLow == nullptr) {
        pthread_attr_t attr;
        void* low = nullptr;
        std::size_t size = 0;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            pthread_attr_getstack(&attr, &low, &size);
            pthread_attr_destroy(&attr);
        }
        // Without a known stack the guard measures from here, leaving a generous 8 MB.
        s.stackLow = low != nullptr ? static_cast<const char*>(low) : here - std::ptrdiff_t{8} * 1024 * 1024;
    }
    if (s.dropping) {
        ++s.dropped;
        return;
    }
    if (here - s.stackLow < kReserve) {
        s.dropping = true;
        ++s.dropped;
        qWarning("Talvane: a loop of links was cut after %d nested sends", s.depth);
    }
}

}  // namespace tv
