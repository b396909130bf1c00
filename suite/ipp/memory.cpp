// Start-up and aligned buffers.
#include <cstdlib>

#include "suite/ipp/jov_ipp.h"

namespace {

// Wide enough for any vector unit and a cache line.
constexpr std::size_t kAlignment = 64;

void* Allocate(int len, std::size_t elementSize) {
    if (len < 1) return nullptr;
    const std::size_t bytes = static_cast<std::size_t>(len) * elementSize;
    // aligned_alloc may insist on a size that is a multiple of the alignment, so the byte count is
    // rounded up: 10 floats take 40 bytes and get 64, 17 take 68 and get 128.
    const std::size_t rounded = (bytes + kAlignment - 1) / kAlignment * kAlignment;
    return std::aligned_alloc(kAlignment, rounded);
}

}  // namespace

IppStatus ippInit() {
    return ippStsNoErr;
}

Ipp32f* ippsMalloc_32f(int len) {
    return static_cast<Ipp32f*>(Allocate(len, sizeof(Ipp32f)));
}

Ipp32fc* ippsMalloc_32fc(int len) {
    return static_cast<Ipp32fc*>(Allocate(len, sizeof(Ipp32fc)));
}

Ipp64f* ippsMalloc_64f(int len) {
    return static_cast<Ipp64f*>(Allocate(len, sizeof(Ipp64f)));
}

// Memory from aligned_alloc goes back through plain free, for which null is a no-op.
void ippsFree(void* ptr) {
    std::free(ptr);
}
