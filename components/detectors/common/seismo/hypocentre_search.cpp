// The hypocentre search: the box, the time axis, the grid and the magnitude at the best point.
#include "components/detectors/common/seismo/hypocentre_search.h"

#include "components/detectors/common/seismo/network_structures.h"
#include "components/structures/common/structure_tools.h"
#include "platform/files/debug_output.h"

#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace jov::detectors::seismo {

namespace {

namespace schema = jov::configuration::schema;
namespace f = station_result;

// Metres, like every altitude and Cartesian coordinate here; velocities and station distances are
// in kilometres, hence the factors of 1000 in Run.
constexpr double kSemiMajorAxis = 6378137.0;
constexpr double kEccentricity2 = 0.0066943799901413165;
constexpr double kRadians = 0.017453292519943295;
constexpr double kKmPerDegree = 111.135;
constexpr double kSecondsPerDay = 86400.0;
constexpr double kReferenceLead = 0.004629629629629629;  // 400 s in days
constexpr double kTimeMargin = 0.14;                     // s
// Metres, negative downwards. The 49000 m between the two bounds give 50 depth levels at the 1000
// m step.
constexpr double kAltitudeLow = -50000, kAltitudeHigh = -1000;
constexpr double kDefaultRadius = 50;  // km, for a station without a distance

// One station as the search uses it: its point, its arrival in seconds after the reference, its P velocity.
struct SearchStation {
    GeodeticPoint point;
    // Run first stores a date in days here and turns it into seconds once the earliest arrival of
    // the whole list is known.
    double arrival = 0;
    double velocity = 0;  // km/s
    float distance = 0;   // km, the station's own estimate
    // Kept because the period, peak motion and magnitude terms are read from the record only after
    // the best point is found.
    StructureBytes bytes;
};

void Debug(const QString& text) {
    tv::DebugOutput(text);
}

SearchBox StationBox(const SearchStation& s) {
    const double radius = s.distance > 0 ? s.distance : kDefaultRadius;
    const double d = radius / kKmPerDegree * 1.5;
    const double lat = s.point.latitude, lon = s.point.longitude;
    const double dLon = d / std::cos(lat * kRadians);
    SearchBox box;
    // A huge distance or a station near a pole gives no bounds of its own beyond the valid ranges.
    box.latitude.Set(std::max(lat - d, -90.0), std::min(lat + d, 90.0));
    // Near a pole the cosine approaches zero and dLon grows without limit, and past it the sign
    // turns negative; both cases, and NaN, fall through to the full circle of longitude.
    if (std::isfinite(dLon) && dLon >= 0 && dLon < 180)
        box.longitude.Set(std::max(lon - dLon, -180.0), std::min(lon + dLon, 180.0));
    else
        box.longitude.Set(-180, 180);
    // The same for each station, so intersecting the boxes never narrows the depth range.
    box.altitude.Set(kAltitudeLow, kAltitudeHigh);
    return box;
}

// The grid points along an axis; none for an extent that is no finite number (the box is clipped to the globe, so a
// finite one is small).
std::int64_t Count(double extent, double step) {
    // Written as a negated condition so that NaN is refused too. Returning 0 makes the matching
    // grid loop run no times, which also keeps a non-finite quotient away from the integer cast.
    if (!(extent >= 0 && std::isfinite(extent))) return 0;
    // The lower bound counts as a point, and a last partial step is dropped: an extent of 1.35
    // with step 0.1 gives 1 + 13 = 14 points, the last one 1.3 above the minimum. An extent of 0
    // still gives one point.
    return 1 + static_cast<std::int64_t>(std::trunc(extent / step));
}

}  // namespace

// Bounds are stored as given, not sorted. Because of the absolute value, reversed bounds still
// show a positive extent: Set(5, 1) gives centre 3 and half-width 2. Code that needs ordered
// bounds must therefore compare Minimum and Maximum itself, as Intersect and Run do.
void SearchAxis::Set(double minimum, double maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    centre_ = (minimum + maximum) / 2;
    halfWidth_ = std::abs(maximum - centre_);
}

bool SearchBox::Intersect(const SearchBox& other) {
    for (auto [mine, theirs] : {std::pair{&latitude, &other.latitude}, std::pair{&longitude, &other.longitude},
                                std::pair{&altitude, &other.altitude}}) {
        const bool ordered = mine->Minimum() <= mine->Maximum() && theirs->Minimum() <= theirs->Maximum();
        // Ranges that only touch count as overlapping: 40 to 41 with 41 to 43 leaves 41 to 41,
        // which Count turns into a single grid point. A NaN bound fails the comparisons and ends
        // the intersection.
        const bool overlap = mine->Minimum() <= theirs->Maximum() && theirs->Minimum() <= mine->Maximum();
        if (!ordered || !overlap) return false;
        mine->Set(std::max(mine->Minimum(), theirs->Minimum()), std::min(mine->Maximum(), theirs->Maximum()));
    }
    return true;
}

GeodeticPoint::GeodeticPoint(double lat, double lon, double alt) : latitude(lat), longitude(lon), altitude(alt) {
    // The angles are stored before this test, but a point out of range, or with a NaN, keeps valid
    // false and zero coordinates. Callers have to look at valid before using a distance.
    if (!(lat >= -90 && lat <= 90 && lon >= -180 && lon <= 180 && alt >= -kSemiMajorAxis)) return;
    const double phi = lat * kRadians, lambda = lon * kRadians;
    const double sinPhi = std::sin(phi);
    // The ellipsoid's radius of curvature in the prime vertical at this latitude. It equals the
    // semi-major axis at the equator, so latitude 0, longitude 0, altitude 0 gives x = 6378137 and
    // y = z = 0.
    const double n = kSemiMajorAxis / std::sqrt(1 - kEccentricity2 * sinPhi * sinPhi);
    x = (n + alt) * std::cos(phi) * std::cos(lambda);
    y = (n + alt) * std::cos(phi) * std::sin(lambda);
    z = (n * (1 - kEccentricity2) + alt) * sinPhi;
    valid = true;
}

double Distance(const GeodeticPoint& a, const GeodeticPoint& b) {
    return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
}

CFindHypo::CFindHypo() {
    // The order is part of the structure's format: parameter i is written to and read from the
    // float 4 * i bytes after kPrecisionLatitude. Inserting or reordering an entry moves the
    // fields of every later one.
    configuration_.parameters = {
        {"The precision of determining the latitude of the earthquake, degree", 0.01f, {}, 0.01f, 0.01f},
        {"The precision of determining the longitude of the earthquake, degree", 0.01f, {}, 0.01f, 0.01f},
        {"The precision of depth the longitude of the earthquake, km", 1.0f, {}, 1.0f, 1.0f},
        {"The precision of time beginning of the earthquake, sec", 0.1f, {}, 0.1f, 0.1f},
        {"The threshold value of the residual, km", 20.0f, {}, 15.0f, 50.0f},
    };
    // No parameter value is written into the structure here; ConfiguredValue returns the
    // parameters' values only after a WriteConfiguration.
    schema::OpenStructure(config_, TypeWord(kFindHypoConfigId), kFindHypoConfigSize);
    schema::CloseStructure(config_);
    schema::OpenStructure(diagnostic_, TypeWord(kFindHypoDiagnosticId), kFindHypoDiagnosticSize);
    schema::OpenStructure(result_, TypeWord(kFindHypoResultId), kFindHypoResultSize);
}

// Reads the structure's bytes and not the parameter objects, so a change made through Parameter
// shows up here only after WriteConfiguration.
float CFindHypo::ConfiguredValue(std::size_t i) const {
    return ReadField<float>(config_, findhypo_config::kPrecisionLatitude + 4 * i);
}

std::int32_t CFindHypo::WriteConfiguration() {
    try {
        // Built in a local buffer and copied at the end, so that an exception on the way leaves
        // the previous structure whole.
        std::array<std::uint8_t, kFindHypoConfigSize> local{};
        schema::OpenStructure(local, TypeWord(kFindHypoConfigId), kFindHypoConfigSize);
        const auto& id = configuration_.identity;
        // A new CheckConfiguration fills its identity with 0xFF. While the first eight bytes are
        // still so, bytes 8 to 15 stay as OpenStructure left them; the second eight are copied in
        // either case.
        const bool firstUnset = std::all_of(id.begin(), id.begin() + 8, [](std::uint8_t b) { return b == 0xFF; });
        if (!firstUnset) std::copy_n(id.begin(), 8, local.begin() + 8);
        std::copy_n(id.begin() + 8, 8, local.begin() + 16);
        for (std::size_t i = 0; i < configuration_.parameters.size(); ++i)
            WriteField(std::span(local), findhypo_config::kPrecisionLatitude + 4 * i,
                       configuration_.parameters[i].value);
        // Closing comes after the last field write, as at the other places that fill a structure;
        // new fields belong above this line.
        schema::CloseStructure(local);
        config_ = local;
    } catch (const std::exception&) {
        return kNotWritten;
    }
    return kDone;
}

std::int32_t CFindHypo::LoadConfiguration(std::span<const std::uint8_t> structure) {
    // An invalid structure returns before anything is touched. One of another type goes on to
    // WriteConfiguration, which rebuilds the own structure from the unchanged parameters.
    if (!schema::IsStructureValid(structure)) return kNoSamples;
    std::int32_t status = kDone;
    if (ReadField<std::uint32_t>(structure, 4) != TypeWord(kFindHypoConfigId)) {
        status = kWrongConfiguration;
    } else {
        CheckConfiguration read;
        std::copy_n(structure.begin() + 8, 16, read.identity.begin());
        for (std::size_t i = 0; i < configuration_.parameters.size(); ++i) {
            // The limits span the whole float range, so reading does not clamp a finite value.
            AlgorithmParameter p({}, AlgorithmParameter::kNoDefault, {}, -FLT_MAX, FLT_MAX);
            p.SetParameterValue(ReadField<float>(structure, findhypo_config::kPrecisionLatitude + 4 * i));
            read.parameters.push_back(std::move(p));
        }
        configuration_.Assign(read);
    }
    WriteConfiguration();
    return status;
}

// Shared by the two outcomes without a solution: too few stations and no accepted grid point. The
// stamp is the reference time, 400 s before the earliest arrival; with no station at all the
// reference is 0 and no stamp is written. The residual is set to kNoResidual, which tells this
// outcome from a real fit.
void CFindHypo::WriteZeroResult(double reference) {
    schema::OpenStructure(result_, TypeWord(kFindHypoResultId), kFindHypoResultSize);
    if (reference > 0) TimeStamp::FromDate(reference).Write(std::span(result_).subspan(kTimeStampOffset, 16));
    schema::CloseStructure(result_);
    WriteField(std::span(diagnostic_), findhypo_diagnostic::kResidual, static_cast<float>(kNoResidual));
    schema::CloseStructure(diagnostic_);
}

std::int32_t CFindHypo::Run(const std::vector<StructureBytes>& list, std::stop_token stop) {
    const bool verbose = debug.load();
    if (verbose) Debug(QStringLiteral("ULMAR: FindHypo start SIMPLEX"));
    // Reset first, so a run that stops or returns early reports 0 and not the size of the run
    // before.
    gridSize_ = 0;

    // A record without a P velocity (a station's mode-change message) says nothing of the arrival.
    std::vector<SearchStation> stations;
    double reference = 0;
    for (const StructureBytes& bytes : list) {
        const float v = ReadField<float>(bytes, f::kVelocityP);
        // The negated comparison drops NaN along with zero and negative values. Velocity is a
        // divisor further down, so nothing else may get past this line.
        if (!(v > 0) || !std::isfinite(v)) continue;
        SearchStation s;
        s.point = GeodeticPoint(ReadField<double>(bytes, f::kLatitude), ReadField<double>(bytes, f::kLongitude),
                                ReadField<double>(bytes, f::kAltitude));
        s.arrival = StructureDate(bytes);
        s.velocity = v;
        s.distance = ReadField<float>(bytes, f::kDistance);
        s.bytes = bytes;
        reference = stations.empty() ? s.arrival : std::min(reference, s.arrival);
        stations.push_back(std::move(s));
    }
    // Puts the earliest arrival at 400 s on the search's time axis; a station that recorded 10 s
    // later lies at 410 s. Without stations the reference has to stay 0, which WriteZeroResult
    // tests.
    if (!stations.empty()) reference -= kReferenceLead;
    if (stations.size() < 3) {
        WriteZeroResult(reference);
        return kDone;
    }
    // Only possible after the loop above, since the reference is the minimum over all accepted
    // stations.
    for (SearchStation& s : stations)
        s.arrival = (s.arrival - reference) * kSecondsPerDay;

    QElapsedTimer timer;
    timer.start();
    SearchBox box = StationBox(stations.front());
    for (std::size_t i = 1; i < stations.size(); ++i)
        box.Intersect(StationBox(stations[i]));
    if (verbose)
        Debug(QString::asprintf("SURPLUS: rect (%.2f  %.2f) (%.2f  %.2f) (%.3f  %.3f)", box.latitude.Minimum(),
                                box.latitude.Maximum(), box.longitude.Minimum(), box.longitude.Maximum(),
                                box.altitude.Minimum(), box.altitude.Maximum()));

    double earliest = 0, latest = 0;
    for (std::size_t i = 0; i < stations.size(); ++i) {
        // The origin time by this station's own estimate: an arrival at 400 s, 60 km away at 6
        // km/s, gives 390 s. With a distance of 0 it is the arrival itself.
        const double e =
            stations[i].arrival - static_cast<double>(stations[i].distance / static_cast<float>(stations[i].velocity));
        earliest = i == 0 ? e : std::min(earliest, e);
        latest = i == 0 ? e : std::max(latest, e);
    }
    // The margin keeps the window open when all stations agree: a single estimate of 390 s gives
    // 389.86 to 390.14 s.
    const SearchAxis time(earliest - kTimeMargin, latest + kTimeMargin);
    if (verbose) Debug(QString::asprintf("SURPLUS: time %f   %f", time.Minimum(), time.Maximum()));
    // A NaN bound passes the first test but fails the second. An unusable window skips the whole
    // grid and so ends in the zero result.
    const bool timeUsable = time.Extent() != 0 && time.Maximum() >= time.Minimum();

    const std::int64_t nLat = Count(box.latitude.Extent(), kLatitudeStep);
    const std::int64_t nLon = Count(box.longitude.Extent(), kLongitudeStep);
    const std::int64_t nAlt = Count(box.altitude.Extent(), kAltitudeStep);
    const double n = static_cast<double>(stations.size());
    double best = kNoResidual, bestLat = 0, bestLon = 0, bestAlt = 0, bestT0 = 0;
    bool found = false;
    std::vector<double> distances(stations.size());
    for (std::int64_t i = 0; i < nLat && timeUsable; ++i) {
        // Asked before any structure is written, which is why a stopped run can leave them as they
        // were. One latitude row is the longest wait for a stop.
        if (stop.stop_requested()) return kStopped;
        // Computed from the index at each step, since adding 0.1 repeatedly would pile up rounding
        // error.
        const double lat = box.latitude.Minimum() + static_cast<double>(i) * kLatitudeStep;
        for (std::int64_t j = 0; j < nLon; ++j) {
            const double lon = box.longitude.Minimum() + static_cast<double>(j) * kLongitudeStep;
            for (std::int64_t k = 0; k < nAlt; ++k) {
                const double alt = box.altitude.Minimum() + static_cast<double>(k) * kAltitudeStep;
                const GeodeticPoint p(lat, lon, alt);
                double sum = 0;
                int used = 0;
                for (std::size_t s = 0; s < stations.size(); ++s) {
                    if (!p.valid || !stations[s].point.valid) continue;
                    distances[s] = Distance(p, stations[s].point);
                    // Arrival less travel time, in seconds; the distance is in metres, hence the
                    // 1000. The mean over the stations is the origin time tried for this point, so
                    // time needs no grid axis of its own.
                    sum += stations[s].arrival - distances[s] / (stations[s].velocity * 1000);
                    ++used;
                }
                if (used == 0) continue;
                const double t0 = sum / used;
                double squares = 0;
                for (std::size_t s = 0; s < stations.size(); ++s) {
                    if (!p.valid || !stations[s].point.valid) continue;
                    // The misfit in kilometres: the geometric distance less the one the travel
                    // time implies. For 60 km, an arrival at 400 s, t0 = 390.5 s and 6 km/s it is
                    // 60 - 57 = 3 km.
                    const double r = distances[s] / 1000 - (stations[s].arrival - t0) * stations[s].velocity;
                    squares += r * r;
                }
                const double rho = std::sqrt(squares / n);
                // The strict comparison keeps the first of equally good points, in the order
                // latitude, longitude, altitude from their minima, and a NaN is never accepted.
                // The origin time must also lie in the window drawn from the stations' own
                // distances.
                if (rho < best && rho > 0 && time.Minimum() <= t0 && t0 <= time.Maximum()) {
                    best = rho;
                    bestLat = lat;
                    bestLon = lon;
                    bestAlt = alt;
                    bestT0 = t0;
                    found = true;
                }
            }
        }
    }
    gridSize_ = static_cast<std::uint64_t>(nLat * nLon * nAlt);
    if (verbose) {
        Debug(QStringLiteral("\n\nSURPLUS OPTIMAL POINT"));
        Debug(QString::asprintf("%6.2f N    %6.2f E    %6.0f A    %.6f T    %.3f R", bestLat, bestLon, bestAlt, bestT0,
                                best));
        Debug(QString::asprintf("work time %d ms", static_cast<int>(timer.elapsed())));
        Debug(QString::asprintf("selection from %lld points", static_cast<long long>(gridSize_)));
    }
    // No accepted point publishes the all-zero result rather than a magnitude for latitude 0, longitude 0.
    if (!found) {
        WriteZeroResult(reference);
        return kDone;
    }

    schema::OpenStructure(result_, TypeWord(kFindHypoResultId), kFindHypoResultSize);
    // The best origin time is in seconds after the reference and goes back to a date in days here.
    TimeStamp::FromDate(reference + bestT0 / kSecondsPerDay).Write(std::span(result_).subspan(kTimeStampOffset, 16));
    WriteField(std::span(result_), findhypo_result::kLatitude, bestLat);
    WriteField(std::span(result_), findhypo_result::kLongitude, bestLon);
    // Kilometres with the altitude's sign: -12000 m is stored as -12.
    WriteField(std::span(result_), findhypo_result::kDepth, bestAlt / 1000);

    const GeodeticPoint hypocentre(bestLat, bestLon, bestAlt);
    float magnitude = 0;
    int counted = 0;
    for (const SearchStation& s : stations) {
        const float period = ReadField<float>(s.bytes, f::kMainPeriod + 8);
        // A period that is zero, negative or NaN is replaced by 1 s, so the division below leaves
        // the peak motion unscaled.
        const float t = period > 0 ? period : 1.0f;
        const float d = static_cast<float>(Distance(hypocentre, s.point) / 1000);
        const float delta = d / static_cast<float>(kKmPerDegree);
        // The distance enters in degrees. At 1 degree its logarithm is 0 and the first term
        // vanishes; a peak value of 0.002 with a period of 1 s then adds log10(2), about 0.30, to
        // the record's two constants.
        float m = std::log10(delta) * ReadField<float>(s.bytes, f::kMagnA) +
                  std::log10(ReadField<float>(s.bytes, f::kPeakMotion + 12) * 1000.0f / t) +
                  ReadField<float>(s.bytes, f::kMagnB) + ReadField<float>(s.bytes, f::kMagnC);
        // Has to come before the clamp, which would let NaN through and spoil the mean for all
        // stations. A peak motion of 0 gives minus infinity, which the clamp turns into 0. Both
        // still count as a station.
        if (std::isnan(m)) m = 0;
        m = std::clamp(m, 0.0f, 9.0f);
        ++counted;
        // A running mean: magnitudes 4 and 5 give 4, then 4 + 1 / 2 = 4.5.
        magnitude += (m - magnitude) / static_cast<float>(counted);
    }
    WriteField(std::span(result_), findhypo_result::kMagnitude, magnitude);
    schema::CloseStructure(result_);
    WriteField(std::span(diagnostic_), findhypo_diagnostic::kResidual, static_cast<float>(best));
    schema::CloseStructure(diagnostic_);
    return kDone;
}

}  // namespace jov::detectors::seismo
