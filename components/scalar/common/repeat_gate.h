// The repeat filter of the logic converters: with repeats off, an input equal to the last one is not passed on.
#pragma once

#include <cstdint>

namespace jov {

class RepeatGate {
public:
    // Whether the value goes on; it becomes the last input when it does.
    bool Pass(std::int32_t value, bool repeats) {
        if (!repeats && value == last_) return false;
        last_ = value;
        return true;
    }
    // The next input passes whatever it is: 2 is no logic value.
    void Forget() { last_ = kNone; }

private:
    static constexpr std::int32_t kNone = 2;
    std::int32_t last_ = kNone;
};

}  // namespace jov
