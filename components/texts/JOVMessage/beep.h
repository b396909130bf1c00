// The operator message's two-tone call: five times 500 Hz and 800 Hz for a quarter of a second each. Without a sound
// device nothing sounds and nothing fails.
#pragma once

#include <memory>
#include <vector>

namespace jov::texts {

class Beeper {
public:
    Beeper();
    ~Beeper();
    Beeper(const Beeper&) = delete;
    Beeper& operator=(const Beeper&) = delete;

    // Starts a sequence beside those still playing; all of them stop when the beeper goes.
    void Start();
    // The samples of one sequence, signed 16-bit mono at `rate` samples a second.
    static std::vector<std::int16_t> Samples(int rate);

private:
    struct Sequence;
    std::vector<std::unique_ptr<Sequence>> sequences_;
};

}  // namespace jov::texts
