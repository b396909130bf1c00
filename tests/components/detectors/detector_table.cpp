// Prints the detectors' designs and transforms, one JSON object a line, for the independent checks in Python:
// "filters" gives the Butterworth and fractional-octave designs with their impulse responses, "wavelets" the
// filters of every wavelet and a packet decomposition of a fixed block.
#include "components/detectors/common/iir_designs.h"
#include "components/detectors/common/iir_octave.h"
#include "components/detectors/common/wavelet_packets.h"
#include "components/detectors/common/wavelets.h"
#include "suite/ipp/jov_ipp.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace jov::detectors;

// The shortest text that reads back as the same double, whatever the locale, so the checks compare
// the exact values and not rounded ones. The 32 characters suffice, as the longest such text has
// 24.
std::string Number(double x) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, x).ptr;
    // The string is built from the range because to_chars writes no terminating zero.
    return {text, end};
}

// Floats are widened before printing, so 0.1f appears as 0.10000000149011612, the value it really
// holds. An empty span gives [].
template <class T>
std::string List(std::span<const T> values) {
    std::string text = "[";
    for (std::size_t i = 0; i < values.size(); ++i)
        text += (i ? "," : "") + Number(static_cast<double>(values[i]));
    return text + "]";
}

// Filters a single 1 followed by zeros in place, so that the buffer ends up holding the response;
// n must be at least 1. A refused run gives an empty list. Sample appears only in the result, so
// callers must name both template arguments.
template <class Filter, class Sample>
std::vector<Sample> Impulse(Filter& filter, int n) {
    std::vector<Sample> x(static_cast<std::size_t>(n), Sample(0));
    x[0] = 1;
    if (!filter.Filtration(x.data(), n)) return {};
    return x;
}

// One Butterworth half of each precision: the class's clamped cut-off and order, the taps of that design, and
// the class's own impulse response.
template <class Filter, class Sample>
void PrintButterworth(const char* precision, int kind, Sample fs, Sample f) {
    Filter filter;
    filter.SetSampleRate(&fs);
    const bool ready = filter.SetFilter(kind, f);
    // IPP takes the cut-off as a fraction of the sample rate, below 0.5: 100 Hz at 1000 Hz is 0.1.
    // It is formed from the filter's own frequency after SetFilter, so the taps belong to the
    // clamped design.
    const double r = static_cast<double>(filter.Frequency()) / static_cast<double>(fs);
    // IPP writes order + 1 feed-forward taps and then order + 1 feedback taps: 10 values for order
    // 4.
    std::vector<double> taps(2 * static_cast<std::size_t>(filter.Order()) + 2);
    const auto generate = kind == iir::kLowPass ? ippsIIRGenLowpass_64f : ippsIIRGenHighpass_64f;
    generate(r, 0, filter.Order(), taps.data(), ippButterworth);
    const std::vector<Sample> impulse = Impulse<Filter, Sample>(filter, 400);
    // The texts behind the c_str() calls are temporaries that live until the end of this
    // statement, so they must stay inside the call.
    std::printf(
        "{\"type\":\"butter\",\"precision\":\"%s\",\"ready\":%s,\"btype\":\"%s\",\"fs\":%s,\"cutoff\":%s,"
        "\"order\":%d,\"taps\":%s,\"impulse\":%s}\n",
        precision, ready ? "true" : "false", kind == iir::kLowPass ? "lowpass" : "highpass", Number(fs).c_str(),
        Number(filter.Frequency()).c_str(), filter.Order(), List<double>(taps).c_str(), List<Sample>(impulse).c_str());
}

void PrintOctave(int fraction, double fs, double request) {
    CIirOctaveDouble band;
    band.SetSampleRate(&fs);
    const bool ready = band.SetOctave(fraction, request);
    // The fixed length covers very different spans: 8 s at 500 Hz, but only 83 ms, about four
    // periods, for the 50 Hz band at 48000 Hz, where the response may be cut off while still
    // ringing.
    const std::vector<double> impulse = Impulse<CIirOctaveDouble, double>(band, 4000);
    // The centre is read back from the band, as it need not equal the request. The fraction is
    // also the index into HalfBandFactor, so a new case must use an index of that table.
    std::printf(
        "{\"type\":\"octave\",\"ready\":%s,\"fraction\":%d,\"fs\":%s,\"centre\":%s,\"g\":%s,\"low\":%s,"
        "\"high\":%s,\"impulse\":%s}\n",
        ready ? "true" : "false", fraction, Number(fs).c_str(), Number(band.Frequency()).c_str(),
        Number(HalfBandFactor[fraction]).c_str(), List<double>(band.LowPassTaps()).c_str(),
        List<double>(band.HighPassTaps()).c_str(), List<double>(impulse).c_str());
}

void Filters() {
    struct Case {
        int kind;
        double fs, f;
    };
    // Every automatic order, both edges of the clamps, both kinds.
    const Case cases[] = {{iir::kLowPass, 1000, 100}, {iir::kLowPass, 1000, 30},   {iir::kLowPass, 1000, 300},
                          {iir::kLowPass, 1000, 10},  {iir::kHighPass, 1000, 40},  {iir::kHighPass, 1000, 4},
                          {iir::kLowPass, 1000, 600}, {iir::kHighPass, 25000, 1},  {iir::kLowPass, 100, 49},
                          {iir::kHighPass, 200, 0.5}, {iir::kLowPass, 8000, 2000}, {iir::kHighPass, 5000, 2400}};
    // Each case gives two lines, one per precision. The 600 Hz at a rate of 1000 Hz lies above
    // half the rate, so its line shows the cut-off the class chose instead.
    for (const Case& c : cases) {
        PrintButterworth<CIirFiltrInternalDouble, double>("double", c.kind, c.fs, c.f);
        PrintButterworth<CIirFiltrInternal, float>("float", c.kind, static_cast<float>(c.fs), static_cast<float>(c.f));
    }
    struct Band {
        int fraction;
        double fs, request;
    };
    const Band bands[] = {{1, 8000, 1000},  {1, 5000, 63},    {1, 500, 6.3},   {1, 5000, 2000},
                          {0, 25000, 500},  {0, 25000, 8000}, {0, 2500, 31.5}, {2, 8000, 2240},
                          {3, 25000, 1190}, {4, 25000, 9790}, {4, 800, 9.5},   {3, 48000, 50}};
    for (const Band& b : bands)
        PrintOctave(b.fraction, b.fs, b.request);
}

void Wavelets() {
    // A fixed block that is no simple signal: a chirp, a step and a little pseudo-random noise.
    constexpr int kLength = 256, kLevel = 3;
    std::vector<float> block(kLength);
    unsigned seed = 12345;
    for (int i = 0; i < kLength; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, so the sequence repeats exactly on each run.
        seed = seed * 1103515245u + 12345u;
        // Fifteen bits give 0 to 32767, hence noise from -0.5 to just below 0.5, which the factor
        // 0.3 below brings within ±0.15.
        const double noise = static_cast<double>((seed >> 16) & 0x7fff) / 32768.0 - 0.5;
        // The chirp advances by about 0.004 i radians a sample, reaching about 1 at the end, a
        // third of the highest frequency a sampled signal holds. The step starts at sample 151.
        block[i] = static_cast<float>(std::sin(0.002 * i * i) + (i > 150 ? 0.7 : 0.0) + 0.3 * noise);
    }
    for (int index = 0; index < kWaveletCount; ++index) {
        COncePacketFDWT transform;
        // The flags and the result of Forward are printed and not acted on, so a wavelet that
        // fails still gets its line.
        const int flags = transform.Setup(index, kLevel, true, kLength);
        const bool forward = transform.Forward(block);
        std::string bands = "[";
        // A packet decomposition splits the high bands too, so level 3 has 2^3 = 8 bands.
        for (int b = 0; b < (1 << kLevel); ++b)
            bands += (b ? "," : "") + List<float>(transform.Band(kLevel, b));
        bands += "]";
        std::printf(
            "{\"type\":\"wavelet\",\"index\":%d,\"name\":\"%s\",\"flags\":%d,\"forward\":%s,\"level\":%d,"
            "\"filters\":[%s,%s,%s,%s],\"block\":%s,\"bands\":%s}\n",
            index, std::string(kWaveletNames[index]).c_str(), flags, forward ? "true" : "false", kLevel,
            List<float>(transform.DecompositionLow()).c_str(), List<float>(transform.DecompositionHigh()).c_str(),
            List<float>(transform.ReconstructionLow()).c_str(), List<float>(transform.ReconstructionHigh()).c_str(),
            List<float>(block).c_str(), bands.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode == "filters")
        Filters();
    else if (mode == "wavelets")
        Wavelets();
    else
        return 2;
    // The 0 says only that a known mode ran; whether a design or transform succeeded stands in its
    // line. A missing or unknown mode prints nothing and returns 2.
    return 0;
}
