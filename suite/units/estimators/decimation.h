// Lowering a sampling rate by a power of ten: each factor of ten is a low-pass stage (Butterworth of order 8, cut
// off at 0.4 of the lower rate, that is 0.8 of its Nyquist frequency) followed by keeping every tenth sample. The
// stages keep their delay lines and phase from one push to the next, so a stream decimates as one block would.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace tv::estimators {

class Decimator {
public:
    // `decades` stages of ten; 0 passes the samples on as they are.
    explicit Decimator(int decades);
    ~Decimator();
    Decimator(const Decimator&) = delete;
    Decimator& operator=(const Decimator&) = delete;

    int Factor() const { return factor_; }
    // The next samples at the full rate; appends those at the lowered rate to `out`.
    void Push(std::span<const float> in, std::vector<float>& out);

private:
    class Stage;
    int factor_ = 1;
    std::vector<std::unique_ptr<Stage>> stages_;
};

}  // namespace tv::estimators
