// Restacking the component windows by their sort indexes.
#include "host/shell/z_order.h"

#include "host/project/common.h"

#include <map>
#include <numeric>
#include <utility>

namespace tv::shell {

// Sorts the component windows by key and raises them parent by parent. RestackComponents gathers a
// key for each live window, ShellSortOrder answers positions in that key list, and these lead back
// through the entries to windows and records. Equal keys may change places: keys {1, 1, 0, 2} give
// 2, 1, 0, 3, the second 1 before the first.
std::vector<int> ShellSortOrder(const std::vector<int>& keys) {
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    const auto n = static_cast<std::ptrdiff_t>(order.size());
    for (std::ptrdiff_t gap = n / 2; gap > 0; gap /= 2) {
        for (std::ptrdiff_t i = gap; i < n; ++i) {
            for (std::ptrdiff_t j = i - gap; j >= 0 && keys[order[j + gap]] < keys[order[j]]; j -= gap)
                std::swap(order[j], order[j + gap]);
        }
    }
    return order;
}

void RestackComponents(CCommon& model) {
    struct Entry {
        Window* window;
        int index;
    };
    std::vector<Entry> entries;
    std::vector<int> keys;
    for (int i = 0; i < model.ComponentCount(); ++i) {
        Control* control = model.GetWindow(i);
        if (control == nullptr) continue;
        const CompRecord& record = model.Component(i);
        entries.push_back({control, i});
        keys.push_back(record.isOperatorView ? record.sortIndex : 0);
    }
    // Each parent hears of its new order once, however many of its children move.
    std::map<Window*, std::vector<Window*>> byParent;
    // One count runs across all parents, so the indexes under one parent may have gaps. A window
    // without a parent takes a number but is not raised.
    int position = 0;
    for (int at : ShellSortOrder(keys)) {
        const Entry& entry = entries[at];
        if (Window* parent = entry.window->Parent()) byParent[parent].push_back(entry.window);
        model.Component(entry.index).sortIndex = position++;
    }
    for (auto& [parent, children] : byParent)
        parent->BringChildrenToTop(children);
}

}  // namespace tv::shell
