// The pressure sensor's per-block detection, its event statistics and its stationarity window.
#include "components/detectors/common/pressure_detection.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace jov::detectors {
namespace {

constexpr int kBlocksPerRenewal = 300;
// The count is 1 in the starting block, so further reports come at counts 10, 20 and so on.
constexpr int kReportEvery = 10;  // blocks of a continuing event between reports

}  // namespace

// The limits themselves pass, since both comparisons are strict. The two fault masks share the bit
// 0x20, so a block that leaves both limits yields 0x60 | 0xA0 = 0xE0.
bool CheckBlockRange(std::span<const float> x, float lower, float upper, std::uint32_t& flags) {
    flags = 0;
    if (x.empty()) {
        flags = kFaultNoSamples;
        return false;
    }
    const auto [low, high] = std::minmax_element(x.begin(), x.end());
    bool ok = true;
    if (lower != kNoLowerLimit && *low < lower) {
        flags = kFaultBelowLower;
        ok = false;
    }
    if (upper != kNoUpperLimit && *high > upper) {
        flags |= kFaultAboveUpper;
        ok = false;
    }
    return ok;
}

// Updates the mean without keeping a sum: average -2 at count 1 and a new -4 give (1 * -2 - 4) / 2
// = -3. At count 0 the old average is multiplied by 0, so clearing the count is enough to begin a
// new event.
void EventStatistics::Add(float x) {
    if (count == 0) intensity = 0;
    ++count;
    average = ((static_cast<float>(count) - 1) * average + x) / static_cast<float>(count);
    // For drops the extreme follows rises only until the first negative value, then keeps the
    // lowest: 0.2, 0.5, -0.1, 0.3 leave 0.2, 0.5, -0.1, -0.1. An extreme of 0 means none yet.
    if (sign >= 0) {
        extreme = std::max(extreme, x);
    } else if (extreme == 0 || x == 0) {
        if (extreme == 0) extreme = x;
    } else if (extreme < 0 && x < 0) {
        extreme = std::min(extreme, x);
    } else if (extreme > 0) {
        extreme = x > 0 ? std::max(extreme, x) : x;
    }  // a negative extreme stays against a rise
}

// Both extreme indices start at slot 0, so the first Add takes the Recompute path and replaces
// these starting extremes. The half-widths and the stationarity limit survive a reset.
void StationarityWindow::Reset() {
    values_.assign(kSize, 0.0f);
    filled = decisions = false;
    position_ = minIndex_ = maxIndex_ = 0;
    state = 0;
    minimum = FLT_MAX;
    maximum = 0;
}

// At least one value is scanned, so both iterators can be dereferenced.
void StationarityWindow::Recompute(int count) {
    const auto begin = values_.begin();
    const auto [low, high] = std::minmax_element(begin, begin + std::max(count, 1));
    minIndex_ = static_cast<int>(low - begin);
    maxIndex_ = static_cast<int>(high - begin);
    minimum = *low;
    maximum = *high;
}

void StationarityWindow::Add(float v, int& newState, bool& changed) {
    values_[static_cast<std::size_t>(position_)] = v;
    // Overwriting the slot that held an extreme loses it, so the window is searched again; other
    // values need only two comparisons. Until the window is full the search stops at the current
    // slot, or the zeros from Reset would count as the minimum.
    if (position_ == minIndex_ || position_ == maxIndex_) {
        Recompute(filled ? kSize : position_ + 1);
    } else {
        if (v < minimum) {
            minimum = v;
            minIndex_ = position_;
        }
        if (v > maximum) {
            maximum = v;
            maxIndex_ = position_;
        }
    }
    if (++position_ == kSize) {
        position_ = 0;
        filled = true;
    }
    const int previous = state;
    state = filled && decisions ? (maximum - minimum <= stationarityLimit ? 1 : -1) : 0;
    newState = state;
    changed = state != previous;
}

// The band is symmetric about the mean and reaches at least the farther extreme. With minimum
// 4.998, maximum 5.001, mean 5.000 and floor 0.003, half is 0.003 and the band runs from 4.997 to
// 5.003.
bool StationarityWindow::ComputeBand(PressureBand& band) const {
    if (!filled) return false;
    const float mean = std::accumulate(values_.begin(), values_.end(), 0.0f) / static_cast<float>(kSize);
    const float half = std::max({halfWidthFloor, mean - minimum, maximum - mean});
    band = {mean - half, mean + half, mean, half};
    return true;
}

// Rounds up to whole renewals: 10 minutes give (600 + 299) / 300 = 2, and 11 minutes give (660 +
// 299) / 300 = 3. Negative minutes count as 0.
int RenewalsNeeded(int minutes) {
    return (std::max(minutes, 0) * 60 + kBlocksPerRenewal - 1) / kBlocksPerRenewal;
}

void PressureDetection::Bind(const lds::ParamSS* sensor, const lds::ConstLine* line) {
    sensor_ = sensor;
    line_ = line;
    if (line_ != nullptr) renewalsNeeded = RenewalsNeeded(line_->startPeriodMinutes);
}

void PressureDetection::Prepare(double rate, int samplesPerBlock) {
    rate_ = rate;
    filter_.SetSampleRate(&rate_);
    // Without a sensor or a successful design this stays false, and Process then works on the
    // unfiltered samples.
    filterReady_ = sensor_ != nullptr && filter_.SetFilter(iir::kLowPass, sensor_->pressure.filterFrequency);
    window.Reset();
    if (sensor_ != nullptr && sensor_->pressure.pressureStep > 0)
        window.configuredHalfWidth = sensor_->pressure.pressureStep;
    // The spread of a block mean falls with the square root of the samples it averages.
    if (samplesPerBlock > 0) {
        // Scaling by old over new count keeps repeated calls correct: from 1 to 100 samples 0.0015
        // becomes 0.00015, and a second call with 100 multiplies by 1. The count must therefore be
        // updated after the width.
        window.baseHalfWidth *= std::sqrt(static_cast<float>(window.samplesPerValue) / samplesPerBlock);
        window.samplesPerValue = samplesPerBlock;
    }
}

void PressureDetection::Restart(bool renew) {
    restartPending_ = true;
    reportPending = false;
    renewBandNow = renew;
    bandValid = false;
    if (filterReady_) filter_.Reset();
    // The sign selects drops or rises and is a setting, so it outlives the cleared statistics.
    const std::int32_t sign = statistics.sign;
    statistics = EventStatistics{};
    statistics.sign = sign;
    status = EventStatus::None;
    eventStart = eventEnd = 0;
    window.Reset();
}

// A rejected block returns before the window, the event state and the block counter are touched.
// For a good one the order matters: the mean enters the window first, is judged against the band
// still in force, and only then may the band be renewed.
std::int32_t PressureDetection::Process(PressureBlock block, PressureDetectionSink& sink, const RefineStart& refine) {
    if (sensor_ == nullptr || line_ == nullptr || !sensor_->on || !sensor_->pressure.on || !sensor_->pressure.pressOn)
        return kNothing;

    std::uint32_t flags = 0;
    bool good = block.readResult == 0;
    if (!good)
        flags = block.readResult == 1 ? kFaultNotYet : kFaultNoSamples;
    else
        good = CheckBlockRange(block.samples, kNoLowerLimit, line_->maxPressure, flags);
    // A NaN sample is no pressure: the block is skipped like one the server did not deliver.
    if (good && std::any_of(block.samples.begin(), block.samples.end(), [](float v) { return std::isnan(v); })) {
        flags = kFaultNoSamples;
        good = false;
    }
    if (flags != 0) sink.Fault(flags);
    if (!good) return kNothing;

    const auto n = block.samples.size();
    if (filterReady_) {
        // The buffer only grows, so it may be longer than the block; just its first n values are
        // used.
        if (buffer_.size() < n) buffer_.resize(n);
        std::copy(block.samples.begin(), block.samples.end(), buffer_.begin());
        filter_.Filtration(buffer_.data(), static_cast<int>(n));
        // The first block after a start only settles the filter's state. Its transient would
        // otherwise enter the window and widen the band.
        if (restartPending_) {
            restartPending_ = false;
            return kNothing;  // the filter is primed
        }
        std::transform(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(n), block.samples.begin(),
                       [](double v) { return static_cast<float>(v); });
    } else if (std::exchange(restartPending_, false)) {
        return kNothing;
    }

    const double sum = std::accumulate(block.samples.begin(), block.samples.end(), 0.0);
    const auto m = static_cast<float>(sum / static_cast<double>(n));
    blockMean = m;

    int state = 0;
    bool changed = false;
    window.Add(m, state, changed);
    if (window.filled && changed) sink.StationarityChanged(state);

    if (bandValid) {
        relative = m - band.mean;
        // The negated comparison also catches a NaN width, so a band without positive width makes
        // every block an outside one. Means exactly on an edge are inside.
        const bool outside =
            !(std::fabs(band.upper - band.lower) > 0) || band.upper < band.lower || m < band.lower || m > band.upper;
        if (outside) {
            statistics.Add(m - band.mean);
            if (status == EventStatus::None || status == EventStatus::Ended) {
                status = EventStatus::Started;
                reportPending = true;
                const auto refined = refine ? refine() : std::nullopt;
                // Without a refined onset the middle of the block is taken: end 100 and duration 1
                // give 99.5.
                eventStart = refined ? *refined : block.end - block.duration / 2;
            } else {
                status = EventStatus::Continues;
                reportPending = statistics.count % kReportEvery == 0;
            }
        } else if (status == EventStatus::Started || status == EventStatus::Continues) {
            status = EventStatus::Ended;
            // Only the count is cleared; the average must stay for the intensity computed below
            // for the closing report.
            statistics.count = 0;
            eventEnd = block.end - 1;
            reportPending = true;
        } else {
            status = EventStatus::None;
            reportPending = false;
        }
    } else {
        reportPending = false;
        relative = std::numeric_limits<float>::quiet_NaN();
    }

    if (reportPending && statistics.average < 0)
        statistics.intensity = sensor_->pressure.factorCalibrLine * statistics.average;

    // Outside the start mode an event, its closing block included, holds the counter at 0, so the
    // band does not adapt to the pressure of the event unless renewal is forced or counting during
    // events is on.
    if (status != EventStatus::None && !startMode && !countBlocksDuringEvents)
        blockCounter = 0;
    else
        ++blockCounter;

    if ((blockCounter >= kBlocksPerRenewal || renewBandNow) && window.filled) {
        const float range = window.maximum - window.minimum;
        // The floor must be set before ComputeBand, which reads it. A range of 0.004 above both
        // other widths gives a floor of 0.004 and a limit of 0.008. Decisions take effect from the
        // next value added.
        window.halfWidthFloor = std::max({window.configuredHalfWidth, window.baseHalfWidth, range});
        window.stationarityLimit = 2 * window.halfWidthFloor;
        window.decisions = true;
        bandValid = window.ComputeBand(band);
        if (bandValid) {
            sink.NewThresholds(band);
            blockCounter = 0;
            renewBandNow = countBlocksDuringEvents = false;
            if (startMode) {
                // With renewalsNeeded 4, the first four renewals return here; the fifth ends the
                // start mode and is the first to reach BandRenewed.
                if (++renewals <= renewalsNeeded) return kResult;
                startMode = false;
            }
            sink.BandRenewed();
        }
    }
    return kResult;
}

}  // namespace jov::detectors
