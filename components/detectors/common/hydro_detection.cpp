// The hydrophone's analysis set-up, its block routine, the band thresholds and the event that they follow.
#include "components/detectors/common/hydro_detection.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

namespace jov::detectors {
namespace {

constexpr int kMinimumTreeLevel = 7;     // a requested level or order of 6 or less becomes 7
constexpr unsigned kReportSeconds = 10;  // of a continuing event between reports
// This caps the channel frequency at 2^30 Hz, so A stays within 64 bits and a block length taken
// from it fits an int32.
constexpr int kMaxExponent = 30;

// The fraction index of the bank for a number of bands per octave; the octave for any other number.
int FractionOf(int bandsPerOctave) {
    switch (bandsPerOctave) {
        case 3:
            return 1;
        case 6:
            return 2;
        case 12:
            return 3;
        case 24:
            return 4;
        default:
            return 0;
    }
}

}  // namespace

// ---- CBandStatistics

bool CBandStatistics::Init(float alfa, int bands, int history) {
    // A second call is refused and changes nothing, so Prepare makes a new object for each cold
    // start.
    if (initialised_) return false;
    if (bands <= 0) return false;
    try {
        bands_.assign(static_cast<std::size_t>(bands), BandHistory{});
    } catch (const std::bad_alloc&) {
        // Without the band table the object stays uninitialised: Evaluate then returns false and a
        // later Init may try again.
        bands_.clear();
        return false;
    }
    initialised_ = true;
    // A NaN alfa fails both comparisons and so becomes 2 as well.
    const float a = alfa >= 0 && alfa <= 2 ? alfa : 2.0f;
    // The rings are had band by band. A band whose ring cannot be allocated stays disabled and is
    // skipped from then on, while the others work; a history of 0 or less leaves them all
    // disabled.
    for (BandHistory& band : bands_) {
        band.alfa = a;
        if (history <= 0) continue;
        try {
            band.ring.assign(static_cast<std::size_t>(history), 0.0f);
            band.enabled = true;
        } catch (const std::bad_alloc&) {
            band.ring.clear();
        }
    }
    percent_ = 5.0f;
    // The count is rounded down: 128 bands at 5 percent give 6.4, so 6. With fewer than 20 bands
    // it is 0, and Evaluate then asks for one exceeding band.
    minimumBands_ = static_cast<unsigned>(std::floor(bands * 0.05));
    return true;
}

bool CBandStatistics::SetPercent(float percent) {
    // Written as a negated range so that NaN is refused too.
    if (!(percent >= 0 && percent <= 100)) return false;
    percent_ = percent;
    minimumBands_ = static_cast<unsigned>(std::floor(static_cast<double>(bands_.size()) * percent / 100.0));
    return true;
}

// The values are compared with thresholds that stay fixed until the next RenewThresholds, so a
// loud block enters the history at once but raises the limits only at a renewal. It returns true
// even while no band has a threshold; the outcome then simply holds no event.
bool CBandStatistics::Evaluate(std::span<const float> values, Outcome& out) {
    out = Outcome{};
    if (!initialised_ || values.empty()) return false;
    unsigned exceeding = 0;
    double signal = 0, thresholds = 0;
    const std::size_t n = std::min(values.size(), bands_.size());
    for (std::size_t j = 0; j < n; ++j) {
        BandHistory& band = bands_[j];
        if (!band.enabled) continue;
        const float x = std::fabs(values[j]);
        // A NaN compares false, so it never exceeds, yet it is still stored below to keep the ring
        // in step with the blocks.
        const bool exceeds = band.valid && x > band.threshold;
        band.ring[static_cast<std::size_t>(band.position)] = x;
        if (++band.position == static_cast<int>(band.ring.size())) {
            // The write position wraps and the oldest value is overwritten next; `full` stays set
            // from the first wrap on.
            band.position = 0;
            band.full = true;
        }
        if (!exceeds) continue;
        ++exceeding;
        // Bands are visited in rising order, so the first hit is the lowest and the last one the
        // highest.
        if (out.lowest == -1) out.lowest = static_cast<int>(j);
        out.highest = static_cast<int>(j);
        signal += static_cast<double>(x) * x;
        thresholds += band.thresholdSquare;
    }
    // Both sums are squares, hence the factor 10: one band with value 2 over threshold 1 gives 10
    // * log10(4), about 6 dB. Without an exceeding band it stays 0.
    if (thresholds > 0) out.signalToNoise = static_cast<float>(10 * std::log10(signal / thresholds));
    // A fraction from 0 to 1 of all bands, including disabled ones and those beyond the end of
    // `values`.
    out.share = static_cast<float>(exceeding) / static_cast<float>(bands_.size());
    out.event = exceeding > 0 && exceeding >= minimumBands_;
    return true;
}

void CBandStatistics::RenewThresholds() {
    thresholdEnergy_ = 0;
    if (!initialised_) return;
    double energy = 0;
    for (BandHistory& band : bands_) {
        // Cleared first, so a band that cannot be learnt anew drops out of the comparison instead
        // of keeping its old threshold.
        band.valid = false;
        if (!band.enabled || !band.full) continue;
        // A band of the bank without a result for a block holds NaN there: it tells nothing of the band's level.
        std::size_t count = 0;
        double sum = 0, maximum = -HUGE_VAL;
        for (const float x : band.ring) {
            if (!std::isfinite(x)) continue;
            ++count;
            sum += x;
            maximum = std::max(maximum, static_cast<double>(x));
        }
        // The deviation divides by count - 1, so at least two finite values are needed.
        if (count < 2) continue;
        const double mean = sum / static_cast<double>(count);
        double squares = 0;
        for (const float x : band.ring)
            if (std::isfinite(x)) squares += (x - mean) * (x - mean);
        const double deviation = std::sqrt(squares / static_cast<double>(count - 1));
        // For example, a history of 1, 2, 3 has maximum 3 and deviation 1; with alfa 2 the
        // threshold is 2 * 1 + 3 = 5.
        band.threshold = static_cast<float>(band.alfa * deviation + maximum);
        band.thresholdSquare = band.threshold * band.threshold;
        band.valid = true;
        energy += band.thresholdSquare;
    }
    thresholdEnergy_ = static_cast<float>(energy);
}

// ---- The reader's pace

void SetSlotSecondTiming(BlockTiming& timing, float a) {
    timing.wholeSecond = true;
    timing.startMode = 1;
    // Zero is tested first, as it would otherwise fall under the ten-second case below: 0.5 gives
    // a duration of 10, 20 gives 1.
    if (a == 0 || a > 50) {
        timing.blocksPerSecond = 100;
        timing.duration = 1.0;
    } else {
        timing.blocksPerSecond = 1;
        timing.duration = a < 1 ? 10.0 : 1.0;
    }
}

bool SetSlotBlockLength(ChannelSlot& slot, std::int32_t length) {
    if (length == 0) return SetSlotBlockSize(slot);
    if (length < 0) return false;
    if (slot.maxBlockLength > 0) length = std::min(length, slot.maxBlockLength);
    try {
        // The buffer only grows. A shorter block reuses the larger one, and blockLength tells how
        // much of it counts.
        if (slot.buffer.Floats().size() < static_cast<std::size_t>(length))
            slot.buffer = tv::ArrayView::NewFloats(static_cast<std::size_t>(length));
    } catch (const std::bad_alloc&) {
        slot.blockLength = 0;
        return false;
    }
    slot.blockLength = length;
    slot.sized = false;
    return true;
}

// ---- SignalToNoiseAverage

void SignalToNoiseAverage::Resize(unsigned blocksPerSecond) {
    blocksPerSecond_ = blocksPerSecond;
    // With fewer than two blocks a second the ring stays empty, which Add takes as the sign to
    // pass values straight through.
    ring_.assign(blocksPerSecond >= 2 ? blocksPerSecond : 0, 0.0f);
    position_ = 0;
}

void SignalToNoiseAverage::Clear() {
    std::ranges::fill(ring_, 0.0f);
    position_ = 0;
}

std::optional<float> SignalToNoiseAverage::Add(float value, double time) {
    if (ring_.empty()) return value;
    ring_[position_] = value;
    position_ = (position_ + 1) % ring_.size();
    // The value is stored before this test, so the block that ends on the whole second belongs to
    // its mean. At 4 blocks a second, 10.25, 10.5 and 10.75 return nothing and 11.0 returns the
    // mean of the four.
    if (time != std::floor(time)) return std::nullopt;
    double sum = 0;
    for (const float x : ring_)
        sum += x;
    // The divisor is the ring's size, so zeros left by Clear count: a single 8 in a ring of four
    // gives 2.
    return static_cast<float>(sum / static_cast<double>(ring_.size()));
}

// ---- HydroDetection

void HydroDetection::Bind(const lds::ParamSS* sensor, const lds::ConstLine* line) {
    sensor_ = sensor;
    line_ = line;
    // Without a line the start-mode length keeps its former value.
    if (line_ != nullptr) startModeLength = static_cast<unsigned>(RenewalsNeeded(line_->startPeriodMinutes));
}

HydroMode HydroDetection::Prepare(double frequency, ChannelSlot& slot) {
    Release();
    statistics_ = std::make_unique<CBandStatistics>();
    frequency_ = static_cast<float>(frequency);
    blockCounter = 0;
    send = false;
    result_.reset();
    if (sensor_ == nullptr) {
        slot.enabled = false;
        return mode_;
    }
    const lds::ParamHdr& p = sensor_->hydrophone;
    slot.enabled = slot.found && p.on;

    // A: the smallest power of two not below the channel's frequency, 2^P.
    int exponent = 0;
    std::int64_t a = 0;
    // A frequency outside this range, or NaN, leaves A at 0, and stepTiming then switches the slot
    // off.
    if (frequency >= 1 && frequency <= std::ldexp(1.0, kMaxExponent)) {
        // At 25 kHz the logarithm is truncated to 14; 2^14 = 16384 lies below the frequency, so A
        // becomes 32768 and the exponent 15.
        exponent = static_cast<int>(std::trunc(std::log2(frequency)));
        a = std::int64_t{1} << exponent;
        if (static_cast<double>(a) < frequency) {
            a *= 2;
            ++exponent;
        }
    }
    unsigned c = 1;
    // The tree and the FFT read a block of `length` samples C times a second, C = A / length. A block longer than A
    // would make C 0: such a channel is not read at all. The step is 1 / C s, that is length / A: for a frequency
    // that is no power of two it is shorter than the block, so consecutive blocks overlap (at 25 kHz and level 8,
    // 256 samples are read every 195 samples' time). The thresholds are learnt from blocks read so, and are kept so.
    const auto stepTiming = [&](std::int64_t length) {
        if (length <= 0 || a < length) {
            c = 0;
            slot.enabled = false;
            return false;
        }
        // With A = 32768 and a length of 256, C is 128 and the step 1/128 s.
        c = static_cast<unsigned>(a / length);
        slot.timing.wholeSecond = false;
        slot.timing.duration = 1.0 / c;
        slot.timing.alignStep = 0;
        slot.timing.blocksPerSecond = static_cast<std::int32_t>(c);
        slot.timing.secondsStep = 1;
        if (!SetSlotBlockLength(slot, static_cast<std::int32_t>(length))) slot.enabled = false;
        return true;
    };

    if (p.fdwtOn) {
        mode_ = HydroMode::Wavelet;
        // A high level is cut to the exponent so that the block does not exceed A: at 25 kHz,
        // level 20 becomes 15.
        const int level = p.waveletLevel < kMinimumTreeLevel ? kMinimumTreeLevel : std::min(exponent, p.waveletLevel);
        wavelet_ = std::make_unique<CTimePacketFDWT>();
        // A failed set-up passes length 0, which disables the slot and leaves the statistics
        // uninitialised.
        const bool made = wavelet_->Setup(p.wavelet, level, false, 1) >= 0;
        if (stepTiming(made ? wavelet_->BlockLength() : 0)) {
            // The ring holds as many values as there are blocks in the renewal time: at 128 blocks
            // a second, 300 * 128 = 38400 for each band.
            statistics_->Init(p.fdwtAlfa, static_cast<int>(wavelet_->BandValues().size()),
                              static_cast<int>(kRenewalSeconds * c));
            statistics_->SetPercent(p.fdwtMinNumBandPercent);
        }
    } else if (p.fftOn) {
        mode_ = HydroMode::Fourier;
        const int order = p.fftOrder < kMinimumTreeLevel ? kMinimumTreeLevel : std::min(exponent, p.fftOrder);
        fourier_ = std::make_unique<CRealFFT>();
        fourier_->Bind(&frequency_, order, p.fftWindow);
        // The order is checked before the shift, which would be undefined for a negative count.
        const std::int64_t n = order >= 0 && order <= kMaxExponent ? std::int64_t{1} << order : 0;
        if (stepTiming(n)) {
            statistics_->Init(p.fftAlfa, static_cast<int>(n / 2), static_cast<int>(kRenewalSeconds * c));
            statistics_->SetPercent(p.fftMinNumBandPercent);
        }
    } else if (p.foftOn) {
        mode_ = HydroMode::OctaveBank;
        bank_ = std::make_unique<CFOFT>();
        bank_->Configure(frequency, p.foftMinFrequency);
        if (bank_->Usable()) bank_->SetFraction(FractionOf(p.foftBandsPerOctave));
        // A tenth of a second of samples, the length that the channel gave the slot, at every whole second.
        SetSlotSecondTiming(slot.timing, 0);
        statistics_->Init(p.foftAlfa, bank_->BandCount(), static_cast<int>(kRenewalSeconds));
        statistics_->SetPercent(p.foftMinNumBandPercent);
    }
    // C is 0 here when the step timing was refused, so users of blocksPerSecond must not divide by
    // it unguarded.
    blocksPerSecond = c;
    renewalPeriod = kRenewalSeconds * c;
    return mode_;
}

void HydroDetection::Restart(bool restart) {
    send = false;
    renewThresholds = !restart;
    event = HydroEventState{};
    result_.reset();
}

void HydroDetection::Release() {
    // The mode goes together with the analysers: Analyse dereferences the one that the mode names
    // without a null check.
    mode_ = HydroMode::None;
    wavelet_.reset();
    fourier_.reset();
    bank_.reset();
    statistics_.reset();
}

std::int32_t HydroDetection::Process(const ChannelSlot& slot, float levelScale, HydroDetectionSink& sink,
                                     const RefineStart& refine) {
    if (sensor_ == nullptr || !sensor_->on || !sensor_->hydrophone.on) return kNothing;

    std::uint32_t flags = 0;
    bool good = false;
    const std::span<const float> block = slot.Block();
    if (slot.lastResult != 0) {
        flags = slot.lastResult == 1 ? kFaultNotYet : kFaultNoSamples;
    } else {
        good = CheckBlockRange(block, -levelScale, levelScale, flags);
        // A NaN sample is no sound: the block is skipped like one the server did not deliver.
        if (good && std::ranges::any_of(block, [](float x) { return std::isnan(x); })) {
            flags = kFaultNoSamples;
            good = false;
        }
    }
    // Flags and `good` are tested separately: a block that passes the range check with fault bits
    // set is reported and still analysed.
    if (flags != 0) sink.Fault(flags, slot.timing.next);
    if (!good) return kNothing;

    CBandStatistics::Outcome outcome;
    float lowest = 0, highest = 0;
    // When the analysis gives nothing, the event stays as it was, but a result is published all
    // the same.
    if (Analyse(slot, outcome, lowest, highest)) UpdateEvent(outcome, lowest, highest, slot, refine);
    Publish(slot);

    // Outside the start mode an event, including its ending block, sets the count back to 0, so a
    // regular renewal waits for a full period without events. countDuringEvents lifts this until
    // the next renewal.
    if (startMode || countDuringEvents || event.status == EventStatus::None)
        ++blockCounter;
    else
        blockCounter = 0;
    // The comparison is strict: with a period of 38400 the renewal comes at the 38401st counted
    // block, when the rings have been filled. A requested renewal does not wait, and bands whose
    // rings are not yet full lose their thresholds.
    if (blockCounter > renewalPeriod || renewThresholds) {
        if (statistics_ != nullptr) statistics_->RenewThresholds();
        sink.ThresholdsRenewed(slot.timing.next);
        blockCounter = 0;
        renewThresholds = countDuringEvents = false;
        if (startMode) {
            // With a length of 4 and the counter starting at 0, four renewals return here and the
            // fifth ends the start mode.
            if (++startModeCounter <= startModeLength) return kResult;
            startMode = false;
        }
        sink.StartModeCheck();
    }
    return kResult;
}

bool HydroDetection::Analyse(const ChannelSlot& slot, CBandStatistics::Outcome& outcome, float& lowest,
                             float& highest) {
    const std::span<const float> block = slot.Block();
    std::span<const float> values;
    bool transformed = false;
    switch (mode_) {
        case HydroMode::Wavelet:
            transformed = wavelet_->ProcessBlock(block);
            values = wavelet_->BandValues();
            break;
        case HydroMode::Fourier:
            // The transform gets only a pointer, so the block's size must be checked before the
            // call.
            transformed =
                block.size() >= static_cast<std::size_t>(fourier_->Length()) && fourier_->ProcessBlock(block.data());
            values = fourier_->Magnitudes();
            break;
        case HydroMode::OctaveBank:
            transformed = bank_->ProcessBlock(static_cast<int>(block.size()), block.data(), slot.timing.next);
            values = bank_->BandValues();
            break;
        case HydroMode::None:
            break;
    }
    if (!transformed || statistics_ == nullptr) return false;
    const bool evaluated = statistics_->Evaluate(values, outcome);
    // Stored before the check: a refused evaluation publishes 0, whereas a block without a
    // transform leaves the previous value.
    signalToNoise = outcome.signalToNoise;
    if (!evaluated) return false;
    // The indices are -1 when no band exceeds; UpdateEvent uses these frequencies only for an
    // event, which needs an exceeding band. The octave bank leaves both at 0.
    if (mode_ == HydroMode::Wavelet) {
        lowest = wavelet_->BandFrequency(&frequency_, outcome.lowest);
        highest = wavelet_->BandFrequency(&frequency_, outcome.highest);
    } else if (mode_ == HydroMode::Fourier) {
        lowest = fourier_->BinFrequency(outcome.lowest);
        highest = fourier_->BinFrequency(outcome.highest);
    }
    return true;
}

void HydroDetection::UpdateEvent(const CBandStatistics::Outcome& outcome, float lowest, float highest,
                                 const ChannelSlot& slot, const RefineStart& refine) {
    const double end = slot.timing.next;
    const double duration = slot.timing.duration;
    if (!outcome.event) {
        if (event.status == EventStatus::Started || event.status == EventStatus::Continues) {
            event.status = EventStatus::Ended;
            // The count restarts for the next event while the average remains, as the intensity
            // below still needs it for the closing report.
            event.statistics.count = 0;
            // The event ends where this first quiet block begins: a block ending at 100.5 with
            // duration 0.25 gives 100.25.
            event.end = end - duration;
            send = true;
        } else {
            event.status = EventStatus::None;
            send = false;
        }
    } else {
        EventStatistics& s = event.statistics;
        s.Add(outcome.signalToNoise);
        const auto count = static_cast<float>(s.count);
        // The running mean weighs the old value by count - 1: mean 4, third value 7 gives (2 * 4 +
        // 7) / 3 = 5. At count 1 the old mean has weight 0, so nothing of the previous event
        // remains.
        const auto mean = [count](float& m, float x) { m = ((count - 1) * m + x) / count; };
        mean(event.meanShare, outcome.share);
        mean(event.meanLowest, lowest);
        mean(event.meanHighest, highest);
        if (event.status == EventStatus::None || event.status == EventStatus::Ended) {
            event.status = EventStatus::Started;
            event.end = 0;
            // The refinement is asked for only in the block that starts an event; without an
            // answer the start is the middle of that block.
            const std::optional<double> refined = refine ? refine() : std::nullopt;
            event.start = refined ? *refined : end - duration / 2;
            send = true;
        } else {
            event.status = EventStatus::Continues;
            // At 128 blocks a second this reports every 1280 event blocks; the maximum with 1
            // keeps the divisor from being 0.
            send = s.count % (kReportSeconds * std::max(blocksPerSecond, 1u)) == 0;
        }
    }
    if (send) {
        const float average = event.statistics.average;
        event.statistics.intensity = sensor_->hydrophone.factorCalibrLine2 * average * average;
    }
}

void HydroDetection::Publish(const ChannelSlot& slot) {
    HydroBlockResult result{
        .signalToNoise = signalToNoise, .time = FollowingBlockEnd(slot.timing), .send = send, .event = event};
    // Cleared once copied, so a report goes out with one block's result only.
    send = false;
    result_ = result;
}

std::optional<HydroBlockResult> HydroDetection::TakeResult() {
    return std::exchange(result_, std::nullopt);
}

}  // namespace jov::detectors
