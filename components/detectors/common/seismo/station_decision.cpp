// The station's decision and peak combination over its sensors' stored records.
#include "components/detectors/common/seismo/station_decision.h"

#include "components/detectors/common/seismo/detector_structures.h"
#include "components/detectors/common/seismo/false_event.h"
#include "components/detectors/common/seismo/network_structures.h"
#include "components/structures/common/structure_tools.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace jov::detectors::seismo {

namespace {

namespace schema = jov::configuration::schema;

constexpr double kCoincidence = 1.1574074074074073e-4;  // 10 s in days
// Half of MskIntensity's first bound, so class 0 ends one doubling below the end of class 1.
constexpr double kIntensityFloor = 0.009375;

// Two-sided critical values at significance 0.01, for 3 to 40 values.
constexpr std::array<double, 38> kGrubbs = {1.155, 1.496, 1.764, 1.973, 2.139, 2.274, 2.387, 2.482, 2.564, 2.636,
                                            2.699, 2.755, 2.806, 2.852, 2.894, 2.932, 2.968, 3.001, 3.031, 3.06,
                                            3.087, 3.112, 3.135, 3.157, 3.178, 3.199, 3.218, 3.236, 3.253, 3.27,
                                            3.286, 3.301, 3.316, 3.33,  3.343, 3.356, 3.369, 3.381};

// The table starts at three values, so n must be at least 3: n = 3 reads index 0 (1.155) and n =
// 40 reads index 37 (3.381). Below 3 the unsigned index would wrap around. Reject's loop condition
// keeps to this, and sets above 40 share the last value.
double Critical(std::size_t n) {
    return n <= 40 ? kGrubbs[n - 3] : 3.381;
}

// The deviation is summed about the mean rather than taken as (Σx² − n·m²) / (n − 1): the two agree in exact
// arithmetic, but on OLE dates (some 46,000 days) the second loses a spread of seconds to cancellation and comes out
// 0 or negative. A deviation that is still 0 or not finite removes nothing.
template <typename T>
void Reject(std::vector<T>& values) {
    if (values.size() < 3) return;
    // One sort is enough, because values are later taken only from the two ends: front and back
    // stay the smallest and largest in each pass. RobustMaximum also relies on this order once
    // Reject returns.
    std::sort(values.begin(), values.end());
    bool removed = true;
    // For {1, 1, 1, 1, 10} the mean is 2.8 and the deviation about 4.02. The 10 lies 1.79
    // deviations out, above 1.764 for five values, and is dropped. The next pass finds four equal
    // values with deviation 0 and stops. A pass takes at most two of at least three values, so the
    // set can't become empty.
    while (removed && values.size() >= 3) {
        removed = false;
        const double n = static_cast<double>(values.size());
        double s2 = 0, sum = 0;
        for (T x : values) {
            s2 += static_cast<double>(x) * x;
            sum += x;
        }
        // Values that are all close to zero are left as they are: 0.001, 0.001 and 0.002 have a
        // sum of squares of 6e-6, and no outlier is looked for among them.
        if (s2 < 1e-5) return;
        const double m = sum / n;
        double squares = 0;
        for (T x : values)
            squares += (x - m) * (x - m);
        const double s = std::sqrt(squares / (n - 1));
        if (!(s > 0) || !std::isfinite(s)) return;
        const double g = Critical(values.size());
        // Both ends are judged against the same mean and deviation before either is removed. The
        // next pass then works them out afresh, since an extreme value widens the deviation and
        // can hide another one.
        const bool high = std::abs(values.back() - m) / s > g;
        const bool low = std::abs(m - values.front()) / s > g;
        if (high) values.pop_back();
        if (low) values.erase(values.begin());
        removed = high || low;
    }
}

std::uint32_t SensorOf(std::span<const std::uint8_t> record) {
    return ReadField<std::uint32_t>(record, event_param::kSensorId);
}

}  // namespace

// The values come by copy because Reject sorts and shortens its vector. DecideStationEvent uses
// this mean for the event time and for the positive dTps values.
double RobustMean(std::vector<double> values) {
    if (values.empty()) return 0;
    if (values.size() == 1) return values[0];
    if (values.size() == 2) return (values[0] + values[1]) / 2;
    Reject(values);
    return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

float RobustMaximum(std::vector<float> values) {
    if (values.empty()) return 0;
    if (values.size() == 1) return values[0];
    if (values.size() == 2) return std::max(values[0], values[1]);
    Reject(values);
    // The last element is the maximum only because Reject has sorted the values, which it does for
    // three or more; smaller sets have returned above.
    return values.back();
}

// Unlike Reject, this drops one value at each end however close they lie to the rest: {1, 2, 3,
// 10} gives (2 + 3) / 2 = 2.5, and three values give their median.
float TrimmedMean(std::vector<float> values) {
    if (values.empty()) return 0;
    if (values.size() == 1) return values[0];
    if (values.size() == 2) return (values[0] + values[1]) / 2;
    std::sort(values.begin(), values.end());
    float sum = 0;
    for (std::size_t i = 1; i + 1 < values.size(); ++i)
        sum += values[i];
    return sum / static_cast<float>(values.size() - 2);
}

// The bounds are compared in the amplitude's own precision, so that an amplitude of exactly a bound is in its class.
float MskIntensity(float a) {
    // Each class ends at twice the bound of the one before: 0.01875 for class 1, 0.0375 for class
    // 2, and 19.2 for class 11, above which the answer is 12. An amplitude of 0.03 passes the
    // first bound and stops at the second, so it is class 2.
    double bound = 0.01875;
    for (int level = 1; level < 12; ++level, bound *= 2)
        if (a <= static_cast<float>(bound)) return static_cast<float>(level);
    return 12;
}

float IntensityOf(float a) {
    return a <= static_cast<float>(kIntensityFloor) ? 0.0f : MskIntensity(a);
}

// The structure must reach at least 16 bytes past the time stamp offset, since subspan does not
// check its range.
double StructureDate(std::span<const std::uint8_t> structure) {
    return TimeStamp::Read(structure.subspan(kTimeStampOffset, 16)).ToDate();
}

void StationEventStore::Insert(std::vector<Record>& list, std::span<const std::uint8_t> record) {
    const double date = StructureDate(record);
    // upper_bound places a record behind those of the same date, so of two fault records with
    // equal times the one added later is the one the health scan ends on. The date is read before
    // the list is touched, so an invalid stamp throws without adding a record.
    const auto at =
        std::upper_bound(list.begin(), list.end(), date, [](double d, const Record& r) { return d < r.date; });
    list.insert(at, Record{date, StructureBytes(record.begin(), record.end())});
}

void StationEventStore::AddEventRecord(std::span<const std::uint8_t> record) {
    Insert(events_[SensorOf(record)], record);
}

void StationEventStore::AddFaultRecord(std::span<const std::uint8_t> record) {
    Insert(faults_[SensorOf(record)], record);
}

void StationEventStore::Reset() {
    for (auto& [id, list] : events_)
        list.clear();
    // The lists are in time order, so the last record is the latest state. Without it a sensor
    // would count as not healthy until its next fault report.
    for (auto& [id, list] : faults_)
        if (list.size() > 1) list.erase(list.begin(), list.end() - 1);
}

int StationEventStore::EnabledSensors(double date) const {
    int enabled = 0;
    for (const auto& [id, list] : faults_) {
        const Record* last = nullptr;
        for (const Record& r : list) {
            // The scan can stop here because the list is sorted. The comparison is strict: a fault
            // stamped exactly at the event's date does not yet disable the sensor. A sensor with
            // no earlier record is not counted either, as health has to have been reported.
            if (!(r.date < date)) break;
            last = &r;
        }
        if (last && ReadField<std::uint32_t>(last->bytes, fault_param::kTypeFault) == kFaultNone) ++enabled;
    }
    return enabled;
}

// With no coinciding record, out is left untouched. The criterion is checked last, so a refusal by
// it still leaves the combined record in out; callers must go by the return value. The number of
// coinciding records is handed over before any of the returns.
bool StationEventStore::DecideStationEvent(double date, std::span<std::uint8_t> out, int* coinciding) const {
    int count = 0;
    int enabled = 0;
    std::vector<double> times, differences;
    // Three quantities of four values each: 0 to 3 hold peak accelerations, 4 to 7 peak motions
    // and 8 to 11 main periods, one vector per column over all coinciding records.
    std::array<std::vector<float>, 12> peaks;
    for (const auto& [id, faults] : faults_) {
        const Record* last = nullptr;
        for (const Record& r : faults) {
            if (!(r.date < date)) break;
            last = &r;
        }
        // This is the same health rule as in EnabledSensors, and the two have to change together.
        if (!last || ReadField<std::uint32_t>(last->bytes, fault_param::kTypeFault) != kFaultNone) continue;
        ++enabled;
        // A healthy sensor without events has already been counted as enabled, so its silence
        // weighs against the decision.
        const auto events = events_.find(id);
        if (events == events_.end()) continue;
        for (const Record& r : events->second) {
            if (!(std::abs(r.date - date) < kCoincidence)) continue;
            ++count;  // records, not sensors: a repeated record of one sensor counts again
            times.push_back(r.date);
            const double dTps = ReadField<double>(r.bytes, event_param::kDTps);
            // Only positive differences enter the mean, so a record without one does not pull it
            // down. If there are none at all, RobustMean gives 0.
            if (dTps > 0) differences.push_back(dTps);
            for (std::size_t j = 0; j < 4; ++j) {
                peaks[j].push_back(ReadField<float>(r.bytes, event_param::kPeakAccel + 4 * j));
                peaks[4 + j].push_back(ReadField<float>(r.bytes, event_param::kPeakMotion + 4 * j));
                peaks[8 + j].push_back(ReadField<float>(r.bytes, event_param::kMainPeriod + 4 * j));
            }
        }
    }
    if (coinciding != nullptr) *coinciding = count;
    if (count == 0) return false;
    try {
        // The record is built in a local buffer and copied to out only once it is closed and
        // valid, so an exception while filling it leaves out as it was.
        std::array<std::uint8_t, kEventParamSize> combined{};
        schema::OpenStructure(combined, TypeWord(kEventParamId), kEventParamSize);
        TimeStamp::FromDate(RobustMean(times)).Write(std::span(combined).subspan(kTimeStampOffset, 16));
        WriteField(std::span(combined), event_param::kDTps, RobustMean(differences));
        for (std::size_t j = 0; j < 4; ++j) {
            // Each column has its own maximum, so the combined record can mix sensors: the largest
            // acceleration may come from one and the longest period from another.
            WriteField(std::span(combined), event_param::kPeakAccel + 4 * j, RobustMaximum(peaks[j]));
            WriteField(std::span(combined), event_param::kPeakMotion + 4 * j, RobustMaximum(peaks[4 + j]));
            WriteField(std::span(combined), event_param::kMainPeriod + 4 * j, RobustMaximum(peaks[8 + j]));
        }
        schema::CloseStructure(combined);
        if (!schema::IsStructureValid(combined)) return false;
        schema::CopyStructure(out, combined);
        if (!schema::IsStructureValid(out)) return false;
    } catch (const std::exception&) {
        return false;
    }
    if (criterion == kUnanimous) return count == enabled;
    // One healthy sensor may be missing: with four healthy sensors, three records are enough and
    // two are not. With a single healthy sensor the bound is 0, but the empty case has already
    // returned, so one record is still needed.
    if (criterion == kMajority) return count >= enabled - 1;
    return false;
}

PeakWindowStore::PeakWindowStore() : sensors_{{1, 0}, {2, 1}, {3, 2}, {4, 3}}, windows_(4) {}

void PeakWindowStore::NoteFault(std::uint32_t sensorId, std::uint32_t typeFault) {
    // The 0 only marks the sensor as healthy; the loop below gives the real index. If sensor 2 of
    // 1 to 4 fails, sensors 1, 3 and 4 get windows 0, 1 and 2. The windows must be emptied with
    // this, because a record kept under an old index could then pass for another sensor's.
    sensors_[sensorId] = typeFault != kFaultNone ? -1 : 0;
    int next = 0;
    for (auto& [id, index] : sensors_)
        if (index != -1) index = next++;
    SetSensorCount(next);
}

bool PeakWindowStore::SetSensorCount(int count) {
    if (count < 1 || count > kMaxWindows) return false;
    windows_.assign(static_cast<std::size_t>(count), {});
    return true;
}

bool PeakWindowStore::PushToTimeWindow(std::span<const std::uint8_t> record) {
    const std::uint32_t id = ReadField<std::uint32_t>(record, peak_accel::kSensorId);
    // An unknown sensor takes the first window, as stored stations have always done.
    const auto [it, added] = sensors_.try_emplace(id, 0);
    const int index = it->second;
    // An index can lie past the windows when SetSensorCount was called directly: after a count of
    // 2, sensors 3 and 4 still point to windows 2 and 3 and are refused.
    if (index < 0 || index >= WindowCount()) return false;
    double date = 0;
    try {
        date = StructureDate(record);
    } catch (const std::exception&) {
        return false;
    }
    auto& window = windows_[static_cast<std::size_t>(index)];
    window.push_back(Entry{date, StructureBytes(record.begin(), record.end())});
    // The front is the record that arrived first, and at most one record is dropped per push.
    if (window.back().date - window.front().date > kWindowLength) window.erase(window.begin());
    return true;
}

bool PeakWindowStore::CombineStationPeaks(std::span<std::uint8_t> out, const PeakObserver& observed) {
    // Clearing comes before the checks, so a caller whose windows are not all filled gets zeros
    // and not the previous combination.
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    if (windows_.empty() || out.size() < kPeakAccelSize) return false;
    for (const auto& w : windows_)
        if (w.empty()) return false;
    double earliest = windows_.front().front().date;
    for (const auto& w : windows_)
        earliest = std::min(earliest, w.front().date);
    std::vector<StructureBytes> set;
    for (auto& w : windows_) {
        set.push_back(w.front().bytes);
        // The span points into the local set, so an observer must copy what it wants to keep
        // beyond this function.
        if (observed) observed(earliest, static_cast<int>(set.size() - 1), set.back());
        // Only the windows at the earliest time move on. With fronts at 5, 5 and 6 s all three
        // records are combined, the first two are removed, and the one at 6 s is used again next
        // time. Exact equality works because earliest is a copy of one of these dates, so each
        // call consumes at least one record, even if the combination below fails.
        if (w.front().date == earliest) w.erase(w.begin());
    }
    try {
        schema::OpenStructure(out, TypeWord(kPeakAccelId), kPeakAccelSize);
        // The combined time is that of window 0's record, which can be later than the earliest
        // front.
        std::copy_n(set.front().begin() + kTimeStampOffset, 16, out.begin() + kTimeStampOffset);
        for (std::size_t j = 0; j < 4; ++j) {
            std::vector<float> values;
            values.reserve(set.size());
            for (const auto& r : set)
                values.push_back(ReadField<float>(r, peak_accel::kPeakAccel + 4 * j));
            WriteField(out, peak_accel::kPeakAccel + 4 * j, TrimmedMean(values));
        }
        schema::CloseStructure(out);
    } catch (const std::exception&) {
        return false;
    }
    return schema::IsStructureValid(out);
}

float StationDistance(double dTps, float velocityP, float velocityRatio) {
    if (dTps < 0 || velocityP < 0 || velocityRatio < 0) return -1;
    // With Vp 6.8, K 1.74 and a dTps of 2 s this is 13.6 / 0.74, about 18.4 km. A ratio of exactly
    // 1 divides by zero and ends as -1 through the check below. A ratio under 1 gives a negative
    // distance, which StationMagnitude answers with -1.
    const double d = static_cast<double>(velocityP) * dTps / (static_cast<double>(velocityRatio) - 1);
    return std::isfinite(d) ? static_cast<float>(d) : -1.0f;
}

float StationMagnitude(float distance, float motionAmplitude, float verticalPeriod, const StationSettings& s) {
    // A vertical period of 0 means none was measured: no magnitude, as for a negative one.
    if (motionAmplitude < 0 || !(verticalPeriod > 0) || distance < 0) return -1;
    const float logDistance = static_cast<float>(std::log10(distance / 111.135));
    // At a distance of 111.135 the first term is 0; with the default coefficients, an amplitude of
    // 0.01 and a period of 1 add log10(10) = 1 to 2.3, giving about 3.3.
    const double m = s.coefficientA * logDistance + std::log10(motionAmplitude * 1000.0 / verticalPeriod) +
                     s.coefficientB + s.coefficientC;
    // This has to come before the clamp, since NaN compares false with both bounds and would pass
    // through. Negative infinity, as from an amplitude of 0, is clamped to 0.
    if (std::isnan(m)) return -1;
    return static_cast<float>(std::clamp(m, 0.0, 9.0));
}

void FillStationResult(std::span<std::uint8_t> result, std::span<const std::uint8_t> combined,
                       const StationSettings& settings) {
    namespace f = station_result;
    const double dTps = ReadField<double>(combined, event_param::kDTps);
    const float distance = StationDistance(dTps, settings.velocityP, settings.velocityRatio);
    // Offset 12 is the fourth of the four values and offset 8 the third: intensity, type and
    // magnitude use the fourth amplitude, but the period is the third one.
    const float accel = ReadField<float>(combined, event_param::kPeakAccel + 12);
    const float magnitude = StationMagnitude(distance, ReadField<float>(combined, event_param::kPeakMotion + 12),
                                             ReadField<float>(combined, event_param::kMainPeriod + 8), settings);
    std::uint32_t type = accel >= settings.threshold ? kStrongEvent : kMinorEvent;
    // These modes override the threshold's answer, while distance, magnitude and intensity are
    // still written.
    if (settings.mode == 2 || settings.mode == 3) type = kEventNo;
    WriteField(result, f::kDistance, distance);
    WriteField(result, f::kMagnitude, magnitude);
    WriteField(result, f::kIntensity, IntensityOf(accel));
    WriteField(result, f::kTypeEvent, type);
    std::copy_n(combined.begin() + kTimeStampOffset, 16, result.begin() + kTimeStampOffset);
    WriteField(result, f::kVelocityP, settings.velocityP);
    for (std::size_t j = 0; j < 4; ++j) {
        WriteField(result, f::kPeakAccel + 4 * j, ReadField<float>(combined, event_param::kPeakAccel + 4 * j));
        WriteField(result, f::kPeakMotion + 4 * j, ReadField<float>(combined, event_param::kPeakMotion + 4 * j));
        WriteField(result, f::kMainPeriod + 4 * j, ReadField<float>(combined, event_param::kMainPeriod + 4 * j));
    }
    WriteField(result, f::kOperationCode, settings.mode);
    WriteField(result, f::kMagnA, settings.coefficientA);
    WriteField(result, f::kMagnB, settings.coefficientB);
    WriteField(result, f::kMagnC, settings.coefficientC);
    schema::CloseStructure(result);
}

}  // namespace jov::detectors::seismo
