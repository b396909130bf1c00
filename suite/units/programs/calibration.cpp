// The calibration unit program and its simulated calibration memory.
#include "suite/units/programs/calibration.h"

#include "suite/units/frame/unit_registry.h"

#include <cmath>
#include <map>
#include <mutex>
#include <utility>

namespace tv::units::calibration {
namespace {

using Key = std::pair<Side, std::int32_t>;
// Both maps leave out a channel whose factor is 1, so an empty map stands for a device without
// adjustments. Commands change the working set one channel at a time or clear it, while saving
// replaces the saved set as a whole.
struct Memory {
    std::map<Key, double> working, saved;  // only the factors that differ from 1
};

// Guards both maps. TheMemory and Lookup take no lock themselves, so the caller must hold it. The
// mutex is not recursive, which is why Adjust reads through Lookup and not through WorkingFactor,
// which would lock again.
std::mutex mutex;
Memory& TheMemory() {
    static Memory memory;
    return memory;
}

// Uses find rather than operator[], so asking for a missing channel does not add an entry.
double Lookup(const std::map<Key, double>& factors, Side side, std::int32_t channel) {
    const auto it = factors.find({side, channel});
    return it == factors.end() ? 1.0 : it->second;
}

const ProgramRegistration<CalibrationProgram> registration(QString::fromLatin1(kUnitName));

}  // namespace

void CalibrationProgram::OnParameter(std::int32_t index) {
    switch (index) {
        case kAdjustAdc:
            Adjust(Side::Adc, kAdcChannel, kAdcReference, kAdcMeasured);
            break;
        case kAdjustDac:
            Adjust(Side::Dac, kDacChannel, kDacReference, kDacMeasured);
            break;
        case kSave: {
            const std::lock_guard lock(mutex);
            // The whole map is copied, so a channel that is back at 1 in the working set loses its
            // saved entry too.
            TheMemory().saved = TheMemory().working;
            break;
        }
        case kReset: {
            const std::lock_guard lock(mutex);
            TheMemory().working.clear();
            break;
        }
        default:
            break;
    }
}

// A channel number that is not a whole number of the device's range, or readings that are not positive, adjust
// nothing. The readings default to the components' initial 1000 each, which leaves the factor as it is.
void CalibrationProgram::Adjust(Side side, std::int32_t channelIndex, std::int32_t referenceIndex,
                                std::int32_t measuredIndex) {
    const double number = Parameters().Value(channelIndex, 1);
    // Written as a negated range so that NaN is refused as well. The check comes before the cast,
    // which therefore gets a whole number from 1 to 255; 2.5 fails against its truncation.
    if (!(number >= 1 && number <= kMaxChannel) || number != std::trunc(number)) return;
    const auto channel = static_cast<std::int32_t>(number);
    const double reference = Parameters().Value(referenceIndex, 1000);
    const double measured = Parameters().Value(measuredIndex, 1000);
    // One lock covers both the lookup and the write, so that two adjustments of the same channel
    // build on each other and neither is lost.
    const std::lock_guard lock(mutex);
    std::map<Key, double>& working = TheMemory().working;
    const double factor = Adjusted(side, Lookup(working, side, channel), reference, measured);
    if (factor == 1.0)
        working.erase({side, channel});
    else
        working[{side, channel}] = factor;
}

// With factor 1, reference 1000 and measured 800, an ADC gets 1000 / 800 = 1.25 and a DAC 800 /
// 1000 = 0.8. Starting from the present factor makes repeated adjustments multiply up.
double Adjusted(Side side, double factor, double reference, double measured) {
    const auto positive = [](double v) { return std::isfinite(v) && v > 0; };
    if (!positive(reference) || !positive(measured)) return factor;
    const double adjusted = side == Side::Adc ? factor * reference / measured : factor * measured / reference;
    // The quotient of two valid readings can still overflow to infinity or underflow to 0; the old
    // factor then stays.
    return positive(adjusted) ? adjusted : factor;
}

double WorkingFactor(Side side, std::int32_t channel) {
    const std::lock_guard lock(mutex);
    return Lookup(TheMemory().working, side, channel);
}

double SavedFactor(Side side, std::int32_t channel) {
    const std::lock_guard lock(mutex);
    return Lookup(TheMemory().saved, side, channel);
}

void ResetCalibrationMemory() {
    const std::lock_guard lock(mutex);
    TheMemory() = {};
}

}  // namespace tv::units::calibration
