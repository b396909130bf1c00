// The station's decision over its sensors' records and its combination of their peaks: which sensors are healthy at
// an event's time, whether enough of them saw it, the combined record after outliers are rejected, and the values
// of the station's event result that follow from it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <vector>

namespace jov::detectors::seismo {

enum StationCriterion : std::int32_t { kUnanimous = 0, kMajority = 1 };

// Outliers are removed by the two-sided Grubbs test at significance 0.01, one largest and one smallest value a pass,
// while a pass removes one and three values remain; a zero or undefined deviation removes nothing.
// 0 for none, the value for one, the average of two, otherwise the mean after the rejection.
double RobustMean(std::vector<double> values);
// 0 for none, the value for one, the larger of two, otherwise the largest after the rejection.
float RobustMaximum(std::vector<float> values);
// 0 for none, the value for one, the average of two, otherwise the mean without the smallest and the largest.
float TrimmedMean(std::vector<float> values);
// The MSK-64 class of an acceleration amplitude in m/s², 1 to 12; callers test the bound of class 0 themselves.
float MskIntensity(float a);
// The class of an amplitude, 0 at or below 0.009375 m/s².
float IntensityOf(float a);

// A structure's header time as a local OLE date; throws jov::Exception for an invalid stamp.
double StructureDate(std::span<const std::uint8_t> structure);

using StructureBytes = std::vector<std::uint8_t>;

// Each sensor's event and fault records in time order, and the decision over them.
class StationEventStore {
public:
    void AddEventRecord(std::span<const std::uint8_t> record);
    void AddFaultRecord(std::span<const std::uint8_t> record);
    // Empties the event lists; each fault list keeps its latest record, so that a sensor's health survives.
    void Reset();

    // The sensors whose latest fault record before `date` reports no fault.
    int EnabledSensors(double date) const;
    // Whether enough healthy sensors reported an event within 10 s of `date`; on success `out` (an opened event
    // structure) holds the combined record. `count`, when given, receives the number of coinciding records.
    bool DecideStationEvent(double date, std::span<std::uint8_t> out, int* count = nullptr) const;

    std::int32_t criterion = kUnanimous;

private:
    struct Record {
        double date;
        StructureBytes bytes;
    };
    static void Insert(std::vector<Record>& list, std::span<const std::uint8_t> record);
    std::map<std::uint32_t, std::vector<Record>> events_, faults_;
};

// The per-second peak records of the healthy sensors, one window each, and their combination.
class PeakWindowStore {
public:
    static constexpr int kMaxWindows = 271;
    static constexpr double kWindowLength = 10;  // in days, as the stored windows have always had it

    PeakWindowStore();

    // A sensor's fault report: a faulty sensor loses its window, the others are renumbered in ascending id and every
    // window starts empty again.
    void NoteFault(std::uint32_t sensorId, std::uint32_t typeFault);
    bool SetSensorCount(int count);
    // Appends a peak record to its sensor's window; false when the sensor has none.
    bool PushToTimeWindow(std::span<const std::uint8_t> record);
    // One record of each window combined by the trimmed mean into `out` (an 80-byte buffer); false while a window
    // is empty. `observed`, when given, sees each record taken, with the earliest front time and its window's index.
    using PeakObserver = std::function<void(double earliest, int window, std::span<const std::uint8_t> record)>;
    bool CombineStationPeaks(std::span<std::uint8_t> out, const PeakObserver& observed = {});

    int WindowCount() const { return static_cast<int>(windows_.size()); }
    std::size_t WindowSize(int index) const { return windows_.at(static_cast<std::size_t>(index)).size(); }

private:
    struct Entry {
        double date;
        StructureBytes bytes;
    };
    std::map<std::uint32_t, int> sensors_;
    std::vector<std::vector<Entry>> windows_;
};

// What the station's settings give its event result.
struct StationSettings {
    float velocityP = 6.8f;
    float velocityRatio = 1.74f;
    float coefficientA = 2.0f;
    float coefficientB = 2.3f;
    float coefficientC = 0.0f;
    float threshold = 0.03f;
    std::uint32_t mode = 0;
};

// -1 when no distance can be given, else Vp · dTps / (K − 1) in km.
float StationDistance(double dTps, float velocityP, float velocityRatio);
// The magnitude 0 to 9, or -1 when there is none (no distance, amplitude or vertical period).
float StationMagnitude(float distance, float motionAmplitude, float verticalPeriod, const StationSettings& s);

// Writes the event values of a combined record into the station's event result (the name, coordinates and mileage
// stay as they are) and closes it.
void FillStationResult(std::span<std::uint8_t> result, std::span<const std::uint8_t> combined,
                       const StationSettings& settings);

}  // namespace jov::detectors::seismo
