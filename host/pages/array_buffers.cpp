// Handing out a design view's float, text and double buffers, and keeping them until the page closes.
#include "host/pages/array_buffers.h"

#include "base/contract.h"

#include <algorithm>

namespace tv {

namespace {
// No component may ask for more than a buffer's capacity; an absurd count gets no more than that.
std::size_t Bounded(int count) {
    return static_cast<std::size_t>(std::clamp(count, 0, jov::kArrayCapacity));
}
}  // namespace

int ArrayBuffers::NewFloats(WindowHandle owner, int capacity) {
    floats_.push_back({owner, capacity, ArrayView::NewFloats(jov::kArrayCapacity)});
    return static_cast<int>(floats_.size()) - 1;
}

int ArrayBuffers::NewStrings(int count) {
    strings_.push_back(ArrayView::NewStrings(Bounded(count)));
    return static_cast<int>(strings_.size()) - 1;
}

int ArrayBuffers::NewDoubles(int count) {
    doubles_.push_back(ArrayView::NewDoubles(Bounded(count)));
    return static_cast<int>(doubles_.size()) - 1;
}

void ArrayBuffers::Free() {
    floats_.clear();
    strings_.clear();
    doubles_.clear();
}

}  // namespace tv
