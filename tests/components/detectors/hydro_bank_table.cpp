// Prints a fractional-octave bank's response to a fixed noise signal as one JSON line, for comparison with an
// independent filter design: the signal, the block length and, for every band, its centre, its rate, its half-band
// factor and its value for each block.
#include "components/detectors/common/octave_bank.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

int main() {
    using namespace jov::detectors;
    constexpr double fs = 25000;
    constexpr int fraction = 1, block = 2500, blocks = 8;

    // A reproducible white noise in [-1, 1).
    std::vector<float> signal(static_cast<std::size_t>(block) * blocks);
    std::uint32_t state = 12345;
    for (float& x : signal) {
        state = state * 1664525u + 1013904223u;
        x = static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }

    CFOFT bank;
    bank.Configure(fs, 1.25);
    if (!bank.SetFraction(fraction)) return 1;
    std::vector<std::vector<float>> values(static_cast<std::size_t>(bank.BandCount()));
    for (int k = 0; k < blocks; ++k) {
        if (!bank.ProcessBlock(block, signal.data() + k * block, 1000.0 + (k + 1) * 0.1)) return 1;
        for (int i = 0; i < bank.BandCount(); ++i)
            values[i].push_back(bank.BandValues()[i]);
    }

    std::string out = "{\"fs\":" + std::to_string(fs) + ",\"fraction\":" + std::to_string(fraction) +
                      ",\"block\":" + std::to_string(block) + ",\"signal\":[";
    char number[40];
    for (std::size_t i = 0; i < signal.size(); ++i) {
        std::snprintf(number, sizeof number, "%s%.9g", i ? "," : "", static_cast<double>(signal[i]));
        out += number;
    }
    out += "],\"bands\":[";
    for (int i = 0; i < bank.BandCount(); ++i) {
        std::snprintf(number, sizeof number, "%.17g", bank.Band(i).filter->Frequency());
        out += std::string(i ? "," : "") + "{\"centre\":" + number +
               ",\"decimated\":" + (bank.Band(i).decimated ? "true" : "false") + ",\"g\":";
        std::snprintf(number, sizeof number, "%.17g", HalfBandFactor[fraction]);
        out += std::string(number) + ",\"values\":[";
        for (std::size_t k = 0; k < values[i].size(); ++k) {
            const float v = values[i][k];
            std::snprintf(number, sizeof number, "%s%.9g", k ? "," : "", v == v ? static_cast<double>(v) : -1.0);
            out += number;
        }
        out += "]}";
    }
    out += "]}";
    std::puts(out.c_str());
    return 0;
}
