#include "platform/automation/receiver.h"

#include <QtGlobal>

#include <pthread.h>

#include <cstddef>

namespace tv {
namespace {

constexpr std::size_t kReserve = 512 * 1024;  // what must stay free below a send

struct ThreadState {
    int depth = 0;
    bool dropping = false;
    std::uint64_t dropped = 0;
    const char* stackLow = nullptr;
};

thread_local ThreadState state;

const char* StackLow() {
    if (state.stackLow == nullptr) {
        pthread_attr_t attr;
        void* low = nullptr;
        std::size_t size = 0;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            pthread_attr_getstack(&attr, &low, &size);
            pthread_attr_destroy(&attr);
        }
        state.stackLow = static_cast<const char*>(low);
    }
    return state.stackLow;
}

}  // namespace

SendScope::SendScope() {
    ++state.depth;
    if (!state.dropping) {
        const char here = 0;
        const char* low = StackLow();
        if (low != nullptr && static_cast<std::size_t>(&here - low) < kReserve) {
            state.dropping = true;
            qWarning("Talvane: a loop of links was cut after %d nested sends", state.depth);
        }
    }
    allowed_ = !state.dropping;
    if (!allowed_) ++state.dropped;
}

SendScope::~SendScope() {
    if (--state.depth == 0) state.dropping = false;
}

std::uint64_t SendScope::DroppedOnThisThread() { return state.dropped; }

}  // namespace tv
