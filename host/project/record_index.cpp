// Sorted index lists: records are appended in ascending order, so an insert is almost always at the end.
#include "host/project/record_index.h"

#include <algorithm>

namespace tv {

void IndexList::Insert(int index) {
    if (more_.empty()) {
        const auto end = inPlace_.begin() + count_;
        const auto it = std::lower_bound(inPlace_.begin(), end, index);
        if (it != end && *it == index) return;
        if (count_ < kInPlace) {
            std::copy_backward(it, end, end + 1);
            *it = index;
            ++count_;
            return;
        }
        more_.assign(inPlace_.begin(), end);
        count_ = 0;
    }
    if (more_.back() < index) {
        more_.push_back(index);
        return;
    }
    auto it = std::lower_bound(more_.begin(), more_.end(), index);
    if (*it != index) more_.insert(it, index);
}

void IndexList::Erase(int index) {
    if (more_.empty()) {
        const auto end = inPlace_.begin() + count_;
        const auto it = std::lower_bound(inPlace_.begin(), end, index);
        if (it == end || *it != index) return;
        std::copy(it + 1, end, it);
        --count_;
        return;
    }
    auto it = std::lower_bound(more_.begin(), more_.end(), index);
    if (it != more_.end() && *it == index) more_.erase(it);
    // Back in place once few enough remain, so that a key that once had many costs nothing more.
    if (more_.size() <= kInPlace) {
        count_ = static_cast<int>(more_.size());
        std::copy(more_.begin(), more_.end(), inPlace_.begin());
        more_ = {};
    }
}

}  // namespace tv
