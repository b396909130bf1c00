// The window of a seismic event, cut out of a trigger's channel windows: the amplitude of the channels, their
// wavelet denoising against the stretch before the event, the onset as the first sample that survives it, and how
// the STA/LTA detector fits its windows into the trigger's capacity. Plain code over arrays, run on a worker.
#pragma once

#include "components/detectors/common/iir_designs.h"

#include <QString>

#include <optional>
#include <span>
#include <stop_token>
#include <vector>

namespace jov::detectors {

// The results of the denoising; the codes the seismic event detector writes into its error file.
enum DenoiseResult : int {
    kDenoised = 0,
    kDenoiseSetupFailed = -1,
    kDenoiseForwardFailed = -2,
    kDenoiseThresholdsFailed = -3,
    kDenoiseZeroingFailed = -4,
    kDenoiseInverseFailed = -5,
};

// Denoises each source into its destination (the same array will do) with one wavelet-packet transform of the
// wavelet and level given, the first `noiseSamples` samples of each channel as the noise reference. The first
// failure ends the work on the later channels; so does a stop, which fails as the setup does.
int DenoiseWavelet(std::span<const std::span<const float>> sources, std::span<const std::span<float>> destinations,
                   int noiseSamples, int wavelet, int level, std::stop_token stop = {});

// The first index from `from` on at which some channel is not exactly 0 (a NaN counts as not 0); none when all
// are 0 to the end or `from` is not inside the channels.
std::optional<int> FirstNonZero(std::span<const std::span<const float>> channels, int from);

// out[i] = the magnitude of the vector of the channels' samples i: |x| for one channel.
void Amplitude(std::span<const std::span<const float>> channels, std::span<float> out);

// One block of a channel through its band filter, in double precision: false, with the block left as it may be,
// when a sample is not finite (a NaN would stay in the filter's state for good) or the filter fails.
bool FilterBlock(CIirFiltrBandDouble& filter, std::span<float> block, std::vector<double>& scratch);

// The event record of the STA/LTA detector. Before the extraction the owner fills the channel arrays (the
// band-filtered X, Y, Z, or X alone) and the settings; the extraction writes the amplitude and the results.
struct StaLtaEvent {
    int channels = 1;  // C: 1 or 3
    int length = 0;    // N, the samples of every array
    float frequency = 0;
    double windowStart = 0;  // server time of sample 0
    double staTime = 0, timeBefore = 0, timeAfter = 0;
    std::vector<std::vector<float>> arrays;  // C channels, then the amplitude
    // Results.
    double onsetTime = 0;
    int sendStart = 0;
    int sendCount = 0;
};

enum ExtractionResult : int { kOnsetFound = 0, kExtractionDenoiseFailed = -1, kExtractionNoOnset = -2 };

// The amplitude into the last array, the channels denoised ("db2", level 4) with the stretch before the trigger's
// short window as the noise, and the onset with the part of the arrays to send around it. A stop ends it early.
int ExtractEvent(StaLtaEvent& event, std::stop_token stop = {});

// The STA, LTA, before and after lengths of the STA/LTA detector in samples, fitted into a trigger's capacity: at
// most 95 % of it holds three short windows and the long one, and the stretch before the event and after it.
// Seconds are cut to whole samples with the rounding of a float allowed for, so that lengths fitted once and read
// back as seconds fit again to themselves at every later start.
struct FittedWindows {
    int sta = 0;
    int lta = 0;
    int before = 0;
    int after = 0;
};
FittedWindows FitWindowsToBuffer(float staTime, float ltaTime, float timeBefore, float timeAfter, double frequency,
                                 int capacity);

}  // namespace jov::detectors
