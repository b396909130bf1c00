// Decimation by ten with a proper anti-aliasing filter: a linear-phase low-pass FIR (Kaiser-windowed sinc) that
// passes 80 % of the new Nyquist band and stops everything from the new Nyquist frequency up by 80 dB, then keeps
// every tenth sample. Plain functions over spans; nothing here knows of channels or locks.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tv::server {

inline constexpr int kDecimationFactor = 10;

// A low-pass FIR of odd length with unit gain at DC. Edges are in cycles per input sample.
std::vector<float> DesignLowPass(double passEdge, double stopEdge, double attenuationDb);

// The filter in front of every ÷10 stage: pass band up to 0.04, stop band from 0.05 cycles per input sample.
const std::vector<float>& DecimationTaps();

// Input samples by which a stage's output lags: output m is the filter centred (taps.size() - 1) / 2 samples before
// input 10 m, which is the newest sample it uses.
int DecimationDelay();

// One ÷10 stage. Output m is sum over j of taps[j] * input[10 m - j]; before the first input the stage holds the
// first input's value, so a steady signal comes out steady from the start.
class Decimator {
public:
    Decimator();
    // Takes consecutive input samples and appends the outputs they complete.
    void Push(std::span<const float> input, std::vector<float>& output);
    // Forgets everything: the next input is input 0 again.
    void Reset();

private:
    const std::vector<float>* taps_;
    std::vector<float> window_;  // the last taps-1 inputs, then the ones not yet consumed
    std::size_t next_ = 0;       // index in window_ of the newest input of the next output
    bool primed_ = false;
};

}  // namespace tv::server
