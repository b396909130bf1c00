// The earthquake detector's analysis of one triggered block of three-axis acceleration: the P onset from wavelet
// denoising against the pre-event noise, the polarization of the motion, the end of the P phase and the start of the
// S phase, the S onset, the ground displacement and the main periods, and from them the origin time, the distance,
// the magnitude and the event's type. Plain code over arrays: the component fills the parameter block, runs
// AnalyseQuakeBlock on its calculation thread and reads the results from the same block.
//
// Indexes count samples from the block's first one; n samples per axis, m of them before the event (PreHistory),
// W the polarization window (TimeAverage), Z the look-ahead of the extremum searches (ThresholdZigZag).
#pragma once

#include <QString>

#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <span>

namespace jov::detectors::quake {

// What the engine asks of the measurement server: the axes' texts for its dumps and the raw block once more.
class QuakeServer {
public:
    virtual ~QuakeServer() = default;
    virtual QString ChannelName(std::int32_t channel) = 0;
    virtual QString ChannelUnit(std::int32_t channel) = 0;
    // `out.size()` samples of decimation 0, the newest at `time`: 0 when delivered.
    virtual std::int32_t GetData(std::int32_t channel, double time, std::span<float> out) = 0;
};

// The engine's results (the component's outputs) and result codes.
enum QuakeEventType : std::int32_t { kNotAnalysed = 0, kNoEvent = 1, kWeakEvent = 3, kStrongEvent = 4 };
enum QuakeResult : std::int32_t {
    kResultStrong = 4,
    kResultWeak = 3,
    kResultNoEvent = 1,
    kRangesDiffer = -89,
    kDisplacementFailed = -90,
    kNoSOnset = -91,
    kPOnsetOutside = -92,
    kPolarizationAtStart = -93,
    kSBeforeP = -94,
    kBadBlock = -95,
    kAmplitudeFailed = -98,
    kNotDelivered = -99,
    kNoMemory = -100,
};

// The parameter block: a settings copy that the component's properties change, and a working copy that it
// overwrites with the settings before each run.
struct QuakeCalcParams {
    bool NeedDTU = true;
    QuakeServer* server = nullptr;
    float sampleRate = 100.0f;
    std::array<std::span<float>, 3> xyz{};  // X, Y, Z of n samples each; overwritten by the engine
    int n = 0;
    int nOut = 0;
    int staLength = 1000;
    std::int32_t channelX = -1, channelY = -1, channelZ = -1;
    int TypeWavelet = 2;
    int LevelWavelet = 4;
    int ThresholdZigZag = 100;
    int TimeAverage = 200;
    float TimeAverageForMainPeriod = 0.5f;
    float ThresholdAccelEvent = 0.03f;
    float FminForMag = 0.2f;
    float FmaxForMag = 20.0f;
    float SpeedPhaseP = 6.8f;
    float RatioSpeedPSpeedS = 1.74f;
    float BearingY = 0;
    int PreHistory = 2000;
    std::int32_t eventType = kNotAnalysed;
    float magnitude = -1;
    float distance = -1;
    float bearing = -1;
    float periodX = 0, periodY = 0, periodZ = 0;
    float maxDispP = 0, maxDispS = 0;
    float Magn_A = 0, Magn_B = 0.6f, Magn_C = 0;
    float probFalseMean = 0;
    float AmplitudeRation = 0.3f;
    double dt = 0.01;
    double startDate = 0;
    double tpDate = 0, tsDate = 0, t0Date = 0;
    double startSec = 0;
    double readTime = 0;
    QString DirResult;
    // Told of each dump that could not be written (tv::FileNotWrittenText), on the engine's thread; none when empty.
    std::function<void(const QString&)> dumpFailed;

    std::int32_t Channel(int axis) const { return axis == 0 ? channelX : axis == 1 ? channelY : channelZ; }
    float& Period(int axis) { return axis == 0 ? periodX : axis == 1 ? periodY : periodZ; }
};

// What one run found on its way, for the summary dump.
struct QuakeRunScalars {
    int tp = 0, tpEnd = 0, tsMax = 0, tsStart = 0, ts = 0;
    double tpSec = 0, tsSec = 0;
    float maxP = 0, maxS = 0, maxAmp = 0;
    std::array<float, 3> standardErrors{};
    std::array<std::int32_t, 3> readResults{INT_MIN, INT_MIN, INT_MIN};
    std::array<QString, 3> names, units;
};

// The whole analysis; the result code of the table above. Nothing is thrown.
std::int32_t AnalyseQuakeBlock(QuakeCalcParams& params);

// ---- the stages, for the tests

// Denoises the three sources ("db2", level 4) with thresholds from their first m samples into the destinations
// (which may be the sources; empty destinations take scratch arrays) and looks at the energy of the result: the
// first sample not 0 goes to `first`, and one past the last sample not 0 before the energy maximum (index 0 not
// examined) to `second`. False on bad arguments, a failed step, or when no wanted output was found.
bool FindDenoisedOnset(const std::array<std::span<const float>, 3>& sources, const std::array<std::span<float>, 3>& out,
                       int count, int m, int* first, int* second);
// The picks of FindDenoisedOnset on the energy of the denoised block: `first` the first entry not 0 (a NaN is not
// 0; none makes the result false at once), `second` the entry after the first one not 0 found scanning down from
// just before the first maximum to index 1. False when no wanted pick was found.
bool PickEnergyOnsets(std::span<const float> energy, int* first, int* second);
// The smallest eigenvalue of the covariance matrix of three windows of W samples; -1 and false when the three are
// not all positive or the cubic's discriminant is negative.
bool CalcMinEigenvalue(std::span<const float> x, std::span<const float> y, std::span<const float> z, int w,
                       float* value);
// The smoothed polarization: out[i] for i in [from, to) is the mean of the W entries e[i - W] .. e[i - 1], those
// before the series' start counting as 0.
void SmoothEigenvalues(std::span<const float> e, int from, int to, int w, std::span<float> out);
// Bubble sort: descending, or with `ascending` swapping neighbours whenever the latter is not greater.
void SortDoubles(std::span<double> v, int count, bool ascending);
// The low point after the first peak of s[start, end), a rise and a fall each confirmed over the next Z samples;
// 0 when none. The look-ahead stops at the series' ends.
int FindRiseAfterPeak(int zigZag, std::span<const float> s, int start, int end);
// The mirror image: from `start` down towards `lower`.
int FindRiseBeforePeak(int zigZag, std::span<const float> s, int start, int lower);

// An extremum of a zigzag search: kind 1 a local maximum, -1 a minimum.
struct Extremum {
    int index = 0;
    float value = 0;
    int kind = 0;
};
bool StepOverPlateau(std::span<const float> s, int& cursor, bool forward, int* index, float* value);
bool FindZigZagExtremum(std::span<const float> s, int start, bool forward, int wanted, Extremum* found);

// Ground displacement in mm of the three raw axes (filtered in place), its largest magnitude in the P window
// [tp, tp + pLength) and the S window [ts, ts + sLength), the reference index for the periods (the largest Z
// displacement), and the data for the pins (xyz from tp on, nOut samples). False only without raw arrays.
struct DisplacementResult {
    float maxP = 0, maxS = 0;
    int reference = 0;
};
bool CalcDisplacement(QuakeCalcParams& p, const std::array<std::span<float>, 3>& raw,
                      const std::array<std::span<float>, 3>& work, std::span<float> amplitude, int tp, int pLength,
                      int ts, int sLength, DisplacementResult* result);
// The main period of each axis around the reference index, from the displacement smoothed over
// TimeAverageForMainPeriod; an axis whose searches find no cycle keeps period 0.
bool CalcMainPeriods(QuakeCalcParams& p, const std::array<std::span<float>, 3>& displacement,
                     const std::array<std::span<float>, 3>& work, int reference);
// Origin time, distance, magnitude, bearing and event type from the phases and the displacement.
void SetEventParameters(QuakeCalcParams& p, double tpSec, double tsSec, float maxAmp);

}  // namespace jov::detectors::quake
