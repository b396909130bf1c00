// Sorted index lists: records are appended in ascending order, so an insert is almost always at the end.
#include "host/project/record_index.h"

#include <algorithm>

namespace tv {

void IndexList::Insert(int index) {
    if (items_.empty() || items_.back() < index) {
        items_.push_back(index);
        return;
    }
    auto it = std::lower_bound(items_.begin(), items_.end(), index);
    if (it == items_.end() || *it != index) items_.insert(it, index);
}

void IndexList::Erase(int index) {
    auto it = std::lower_bound(items_.begin(), items_.end(), index);
    if (it != items_.end() && *it == index) items_.erase(it);
}

}  // namespace tv
