// Aligns the values of several inputs that arrive at different rates: one first-in-first-out queue per input, and one
// set (a value from each input) released whenever every queue holds a value. Each queue is bounded by a window, so a
// fast input cannot grow its queue without limit. It knows nothing of components or windows.
#pragma once

#include <cstdint>
#include <deque>
#include <new>
#include <type_traits>
#include <vector>

namespace jov::scalar {

// The item of the time-stamped form; the window is then a span of time stamps.
struct TimedItem {
    double time = 0;
    std::uint32_t flags = 0;
    float value = 0;
};

// A set released by the time-stamped form: the earliest front time, the flags of all fronts and one value per input.
struct TimedSet {
    double time = 0;
    std::uint32_t flags = 0;
    std::vector<float> values;
};

// `Item` is float (the value form, the window counts items) or TimedItem (the time-stamped form).
template <class Item>
class CInputAligner {
public:
    static constexpr std::uint32_t kMaxInputs = 271;
    using Set = std::conditional_t<std::is_same_v<Item, TimedItem>, TimedSet, std::vector<float>>;

    explicit CInputAligner(std::uint32_t window = 10) : window_(window) {}

    std::uint32_t Window() const { return window_; }
    void SetWindow(std::uint32_t window) { window_ = window; }
    std::size_t InputCount() const { return queues_.size(); }
    std::size_t QueueLength(std::size_t input) const { return input < queues_.size() ? queues_[input].size() : 0; }

    // A count of 0 or above kMaxInputs is refused and changes nothing; otherwise every queue starts empty.
    bool SetInputCount(std::uint32_t n) {
        if (n == 0 || n > kMaxInputs) return false;
        try {
            Clear();
            queues_.resize(n);
        } catch (const std::bad_alloc&) {
            queues_.clear();
            return false;
        }
        return true;
    }

    bool Add(std::int32_t input, const Item& item) {
        if (input < 0 || static_cast<std::size_t>(input) >= queues_.size()) return false;
        std::deque<Item>& queue = queues_[static_cast<std::size_t>(input)];
        queue.push_back(item);
        // One removal at most: with time stamps, the next oldest item may still lie outside the window.
        if constexpr (std::is_same_v<Item, TimedItem>) {
            if (queue.back().time - queue.front().time > static_cast<double>(window_)) queue.pop_front();
        } else {
            if (queue.size() > window_) queue.pop_front();
        }
        return true;
    }

    // Releases one set when every queue holds a value; otherwise false and nothing changes.
    bool Collect(Set& set) {
        if (queues_.empty()) return false;
        for (const std::deque<Item>& queue : queues_)
            if (queue.empty()) return false;
        if constexpr (std::is_same_v<Item, TimedItem>) {
            return CollectTimed(set);
        } else {
            try {
                set.resize(queues_.size());
            } catch (const std::bad_alloc&) {
                set.clear();
                return false;
            }
            for (std::size_t i = 0; i < queues_.size(); ++i) {
                set[i] = queues_[i].front();
                queues_[i].pop_front();
            }
            return true;
        }
    }

    void Clear() {
        for (std::deque<Item>& queue : queues_)
            queue.clear();
    }

private:
    // Every input offers its oldest value, but only the inputs whose oldest value is the earliest advance.
    bool CollectTimed(TimedSet& set) {
        double earliest = queues_.front().front().time;
        for (const std::deque<Item>& queue : queues_)
            if (queue.front().time < earliest) earliest = queue.front().time;
        try {
            set.values.resize(queues_.size());
        } catch (const std::bad_alloc&) {
            set.values.clear();
            return false;
        }
        set.time = earliest;
        set.flags = 0;
        for (std::size_t i = 0; i < queues_.size(); ++i) {
            const TimedItem& front = queues_[i].front();
            set.values[i] = front.value;
            set.flags |= front.flags;
            if (front.time == earliest) queues_[i].pop_front();
        }
        return true;
    }

    std::vector<std::deque<Item>> queues_;
    std::uint32_t window_;
};

}  // namespace jov::scalar
