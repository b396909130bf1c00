// The array event detector: learning the thresholds, judging each new array against them, and its pins.
#include "components/array/common/event_detector.h"

#include "suite/ipp/jov_ipp.h"

#include <algorithm>
#include <cmath>

namespace jov::array {

namespace {

// Decides for each incoming array whether it teaches the thresholds, is skipped, or is compared
// with them, and keeps the counters that span an event. Data is the entry for arrays: it settles
// the length, stores the last values, serves a pause, then hands over to Learn or Detect depending
// on ready_. Thresholds from outside bypass learning by setting ready_ themselves. The per-element
// vectors share one length, and Reset returns everything but the settings to the start of
// learning.
void Zero(std::vector<float>& values) {
    std::fill(values.begin(), values.end(), 0.0f);
}

// The type is kept as a raw number, so any value other than Mean works as the maximum.
bool UsesMean(const DetectorSettings& settings) {
    return settings.thresholdType == static_cast<std::int32_t>(ThresholdType::Mean);
}

}  // namespace

// The vectors keep their size here; lengthPending_ lets the next data array change it. A running
// pause is cancelled too.
void EventDetector::Reset() {
    lengthPending_ = true;
    ready_ = false;
    fromInput_ = false;
    for (std::vector<float>* values : {&last_, &maximum_, &sum_, &sumOfSquares_, &deviation_, &thresholds_})
        Zero(*values);
    learned_ = sinceEvent_ = quiet_ = skip_ = withExcess_ = 0;
    eventEnergySum_ = 0.0f;
}

void EventDetector::Clear() {
    for (std::vector<float>* values : {&last_, &maximum_, &sum_, &sumOfSquares_, &deviation_, &thresholds_})
        values->clear();
    Reset();
}

// All six vectors change together because the loops index them up to Length(), which is the size
// of thresholds_ alone.
void EventDetector::TakeLength(std::size_t length) {
    for (std::vector<float>* values : {&last_, &maximum_, &sum_, &sumOfSquares_, &deviation_, &thresholds_})
        values->assign(length, 0.0f);
    lengthPending_ = false;
}

DetectorStep EventDetector::Data(std::span<const float> v) {
    DetectorStep step;
    if (lengthPending_) {
        if (v.size() != Length()) TakeLength(v.size());
        lengthPending_ = false;
    }
    // Once the length is taken, a longer array is cut to it and a shorter one is judged only over
    // the elements it has; the rest of last_ becomes 0.
    const std::size_t m = std::min(Length(), v.size());
    std::copy_n(v.begin(), m, last_.begin());
    std::fill(last_.begin() + static_cast<std::ptrdiff_t>(m), last_.end(), 0.0f);

    // A skipped array still lands in last_, but touches no sums or event counters. After Pause(3)
    // the third array brings skip_ to 0 and reports the resumption.
    if (skip_ > 0) {
        step.stage = DetectorStep::Stage::Paused;
        step.resumed = --skip_ == 0;
        return step;
    }
    if (!ready_) {
        Learn(v, m, step);
    } else {
        Detect(v, m, step);
    }
    return step;
}

void EventDetector::Learn(std::span<const float> v, std::size_t m, DetectorStep& step) {
    step.stage = DetectorStep::Stage::Learning;
    ++learned_;
    for (std::size_t i = 0; i < m; ++i) {
        // The maxima start at 0, so negative levels never raise them.
        if (v[i] > maximum_[i]) maximum_[i] = v[i];
        sum_[i] += v[i];
        sumOfSquares_[i] += v[i] * v[i];
    }
    // Thresholds are renewed after every learned array, so they can be read before learning is
    // complete.
    Recompute();
    if (working_.arrayNumbers <= learned_) {
        ready_ = true;
        step.learned = true;
    }
}

// Values 1 and 3 in one element give sum 4 and squares 10, so average 2, variance 10 / 2 - 4 = 1
// and deviation 1. With coefficient 2 the threshold is 4 for the mean and 5 for the maximum.
bool EventDetector::Recompute() {
    if (learned_ <= 0) return false;
    const float k = static_cast<float>(learned_);
    const bool mean = UsesMean(working_);
    for (std::size_t i = 0; i < Length(); ++i) {
        const float average = sum_[i] / k;
        // Rounding can take the difference below 0 for a constant element.
        const float variance = std::max(sumOfSquares_[i] / k - average * average, 0.0f);
        deviation_[i] = std::sqrt(variance);
        thresholds_[i] = (mean ? average : maximum_[i]) + working_.coefficient * deviation_[i];
    }
    return true;
}

void EventDetector::Detect(std::span<const float> v, std::size_t m, DetectorStep& step) {
    step.stage = DetectorStep::Stage::Detecting;
    std::int32_t exceeding = 0;
    float a = 0.0f, b = 0.0f;
    for (std::size_t i = 0; i < m; ++i) {
        // A value equal to its threshold does not exceed it.
        if (v[i] > thresholds_[i]) {
            ++exceeding;
            a += v[i] * v[i];
            b += thresholds_[i] * thresholds_[i];
        }
    }
    // Once an event has begun, quiet arrays advance this count as well. It moves before the test
    // for a first excess, so that array counts as 1 and not 2: with waitNumber 3, the declaration
    // falls on the second array after it.
    if (sinceEvent_ > 0) ++sinceEvent_;
    if (exceeding == 0) {
        ++quiet_;
    } else {
        // Values 3 and 4 over thresholds 1 and 2 give sqrt(25 / 5), about 2.24.
        const float energy = static_cast<float>(std::sqrt(static_cast<double>(a / b)));
        // At least one element exceeded, so m is not 0 here. 5 of 50 elements make 10 percent.
        const float share = static_cast<float>(exceeding) / static_cast<float>(m) * 100.0f;
        if (share > working_.minExcess) {
            step.excess = true;
            ++withExcess_;
            eventEnergySum_ += energy;
            if (sinceEvent_ == 0) sinceEvent_ = 1;
            quiet_ = 0;
        } else {
            // Too small a share counts as quiet, yet its bands and energy are still reported
            // below.
            ++quiet_;
        }
        step.bands = static_cast<float>(exceeding);
        step.energy = energy;
    }
    // Equality, not "at least", makes the declaration come once while the count runs on.
    if (sinceEvent_ == working_.waitNumber) {
        step.eventDeclared = true;
        step.eventEnergy = eventEnergySum_ / static_cast<float>(withExcess_);
    }
    // This follows the declaration because it clears the sum and count that the mean energy needs.
    // quiet_ is left running, so a longer quiet run does not report the end again.
    if (quiet_ == working_.resetNumber) {
        step.eventEnded = true;
        sinceEvent_ = withExcess_ = 0;
        eventEnergySum_ = 0.0f;
    }
}

EventDetector::ThresholdArrival EventDetector::Thresholds(std::span<const float> t) {
    if (t.empty()) return ThresholdArrival::Ignored;
    const int count = static_cast<int>(t.size());
    float sum = 0.0f, minimum = 0.0f, maximum = 0.0f;
    ippsSum_32f(t.data(), count, &sum, ippAlgHintNone);
    ippsMin_32f(t.data(), count, &minimum);
    ippsMax_32f(t.data(), count, &maximum);
    if (sum == 0.0f && minimum == 0.0f && maximum == 0.0f) {
        // Zeros that arrive before any outside thresholds leave learning undisturbed.
        if (!fromInput_) return ThresholdArrival::Ignored;
        Reset();
        return ThresholdArrival::Reset;
    }
    // Only a detector without a length takes it from the thresholds; otherwise the existing length
    // stays and surplus thresholds are dropped.
    if (Length() == 0 && lengthPending_) TakeLength(t.size());
    fromInput_ = true;
    const std::size_t taken = std::min(t.size(), Length());
    std::copy_n(t.begin(), taken, thresholds_.begin());
    std::fill(thresholds_.begin() + static_cast<std::ptrdiff_t>(taken), thresholds_.end(), 0.0f);
    ready_ = true;
    learned_ = working_.arrayNumbers;
    return ThresholdArrival::Taken;
}

QString EventDetector::StatisticsText() const {
    const bool mean = UsesMean(working_);
    QString text = QStringLiteral("#TydeYData 0 #TypeXAxis 0 #TypeYAxis\n");
    text += mean ? QStringLiteral("Number\tArray\tMean\tDeviation\tThreshold\n")
                 : QStringLiteral("Number\tArray\tMaximum\tDeviation\tThreshold\n");
    text += QStringLiteral(" \t \t \t \t \n");
    const float k = static_cast<float>(learned_);
    for (std::size_t i = 0; i < Length(); ++i) {
        // The mean is not stored, so it is derived again from the sum and the learned count.
        const float level = mean ? sum_[i] / k : maximum_[i];
        text += QString::asprintf("%d\t%f\t%f\t%f\t%f\n", static_cast<int>(i), static_cast<double>(last_[i]),
                                  static_cast<double>(level), static_cast<double>(deviation_[i]),
                                  static_cast<double>(thresholds_[i]));
    }
    return text;
}

}  // namespace jov::array
