// Displacements whose three cycles around the reference disagree, for the main-period searches: vertices on plateaus
// of three samples, so that a centred average of three leaves each vertex's value and place exactly, joined by
// straight runs. Around the maximum E at 50 (the nearest extremum to the reference at 53) lie the minima P at 40
// and R at 64 and the maxima Q at 28 and S at 70: the back cycle Q..E lasts 22 samples, the middle one P..R 24 and
// the forward one E..S 20. Swings on the values: back |P − Q| + |P − E|, middle |E − P| + |E − R|, forward
// |R − S| + |R − E|.
#pragma once

#include <array>
#include <utility>
#include <vector>

namespace detector_test {

inline constexpr int kCycleLength = 200;
inline constexpr int kCycleReference = 53;

// The vertex values Q, P, E, R, S (the minima before Q and after S are 0 and 8).
inline std::vector<float> CycleSignal(float q, float p, float e, float r, float s) {
    const std::vector<std::pair<int, float>> vertices = {{0, 6},  {20, 0}, {28, q}, {40, p},  {50, e},
                                                         {64, r}, {70, s}, {80, 8}, {100, 12}};
    std::vector<float> signal(kCycleLength, 12.0f);
    for (std::size_t k = 0; k + 1 < vertices.size(); ++k) {
        const auto [i0, v0] = vertices[k];
        const auto [i1, v1] = vertices[k + 1];
        const int from = i0 + 1, to = i1 - 1;  // the run between the plateaus
        for (int i = i0 - 1; i <= i0 + 1; ++i)
            if (i >= 0) signal[static_cast<std::size_t>(i)] = v0;
        for (int i = from + 1; i < to; ++i)
            signal[static_cast<std::size_t>(i)] = v0 + (v1 - v0) * static_cast<float>(i - from) / (to - from);
        for (int i = i1 - 1; i <= i1 + 1; ++i)
            signal[static_cast<std::size_t>(i)] = v1;
    }
    return signal;
}

struct DisagreeingCycles {
    std::array<std::vector<float>, 3> axes;
    std::array<int, 3> periods;  // samples
};

// X: forward 20 + 16 = middle 16 + 20 = 36 > back 6 + 16: the tie takes the forward cycle, 20 samples.
// Y: middle 36 > forward 20 + 14 and back: 24 samples. Z: back 26 + 16 = 42 > middle 36 = forward: 22 samples.
inline DisagreeingCycles Cycles() {
    return {{CycleSignal(10, 4, 20, 0, 16), CycleSignal(10, 4, 20, 0, 14), CycleSignal(30, 4, 20, 0, 16)},
            {20, 24, 22}};
}

}  // namespace detector_test
