// The analysis of one event window of the station detector: peaks, the false-event checks, the P entry, the event's
// strength, the zero test, the displacement and its main periods, and the S entry.
//
// It runs on the calculation thread over a copy of the settings it started with, so that a restart of the detector
// while it runs changes nothing of it. It never raises and touches no pin.
#pragma once

#include "components/detectors/common/seismo/false_event.h"

#include <QString>

#include <array>
#include <functional>
#include <span>
#include <vector>

namespace jov::detectors::seismo {

// The settings an analysis reads, copied when it starts.
struct AnalysisSettings {
    float minDurationEvent = 2;
    float timeAverTxyz = 0.5f;
    float timeAverZigZag = 1;
    std::uint32_t levelFdwt = 4;
    std::uint32_t typeFdwt = 2;
    float magnF1 = 0.2f, magnF2 = 20;
    float accelThreshold = 0.03f;
    float numZeroMax = 17;
};

struct AnalysisInput {
    AnalysisSettings settings;
    int preHistorySamples = 0;
    double sampleRate = 0;
    double startDate = 0, endDate = 0;  // OLE dates
    double startTime = 0, endTime = 0;  // server seconds
    bool unitIsG = false;               // the X channel's unit: g or m/s²
    // The checks in list order; the last must be the polarization check.
    std::vector<CCustomFalseEvent*> checks;
    // The band-filtered window, pre-history included; all three of one length n.
    std::array<std::vector<float>, 3> filtered;
    // Reads the n raw samples of an axis ending at the window's end; false when the server cannot.
    std::function<bool(int axis, std::span<float> out)> readRaw;
    // Where the signals of each step (".dtu") and "Param.txt" go; empty for none. A file that cannot be written is
    // passed over.
    QString dumpFolder;
    std::array<QString, 3> names, units;  // of the X, Y and Z channels, for the dumps
    std::uint32_t sensorId = 0;           // for the debug lines
    bool debug = false;
};

struct AnalysisResult {
    std::int32_t eventType = 0;
    float falseWeight = 0;
    std::array<float, 3> mainPeriod{};
    std::array<float, 3> peakAccel{};
    float maxAccel = 0;
    std::array<float, 3> peakMotion{};
    float maxMotion = 0;
    double tpDate = 0, tsDate = 0, tpTime = 0, tsTime = 0;
    double dTps = -1;
    float numZeroPercent = 0;  // the detector's diagnostic
    float detectorValue = 0;   // the detector's own result: value and verdict (1 false)
    std::uint32_t detectorResult = 1;
};

// The whole analysis of one window. `input.filtered` is denoised in place on the way.
AnalysisResult AnalyseEvent(AnalysisInput& input);

// The displacement in mm of each raw axis (band-passed, integrated twice) and its amplitude; false when the
// filters cannot be made. `motion` gets four arrays of n samples, `peak` the largest magnitude of each axis.
bool ComputeMotion(const std::array<std::span<const float>, 3>& raw, double rate, float low, float high, bool unitIsG,
                   std::array<std::vector<float>, 4>* motion, std::array<float, 3>* peak, float* maxMotion);

}  // namespace jov::detectors::seismo
