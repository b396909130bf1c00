// The simulated calibration memory that the calibration unit program adjusts: a gain factor for every ADC channel
// and every DAC channel of the measuring device, the working set that the device applies and the saved set that it
// keeps over a restart. A channel never calibrated has the factor 1. Channels are numbered from 1.
#pragma once

#include "suite/units/frame/unit_program.h"

#include <cstdint>

namespace tv::units::calibration {

inline constexpr const char* kUnitName = "Calibration";
// The channel numbers the device has, on either side.
inline constexpr std::int32_t kMaxChannel = 255;

enum class Side { Adc, Dac };

// The factor the device applies now, and the one it saved.
double WorkingFactor(Side side, std::int32_t channel);
double SavedFactor(Side side, std::int32_t channel);
// The device as it comes from the factory: every factor 1, working and saved. For tests.
void ResetCalibrationMemory();

// What one adjustment makes of the working factor `factor`. ADC: the channel read `measured` where the reference
// voltmeter read `reference`, so its gain is multiplied by reference / measured. DAC: the generator was set to the
// level `measured` and the reference voltmeter read `reference` at its output, so the gain is multiplied by
// measured / reference. Nothing changes (the answer is `factor`) when either value is not a positive number.
double Adjusted(Side side, double factor, double reference, double measured);

// Channel numbers and the two readings of each side are kept as they arrive; the commands act at once: 4 adjusts the
// chosen ADC channel, 8 the chosen DAC channel, 255 saves the working factors, 127 sets them back to 1.
class CalibrationProgram : public UnitProgram {
public:
    enum Index : std::int32_t {
        kAdcChannel = 1,
        kAdcReference = 2,
        kAdcMeasured = 3,
        kAdjustAdc = 4,
        kDacChannel = 5,
        kDacReference = 6,
        kDacMeasured = 7,
        kAdjustDac = 8,
        kReset = 127,
        kSave = 255,
    };

protected:
    void OnParameter(std::int32_t index) override;
    void Compute(const UnitParameters&, UnitOutput&, std::stop_token) override {}

private:
    void Adjust(Side side, std::int32_t channelIndex, std::int32_t referenceIndex, std::int32_t measuredIndex);
};

}  // namespace tv::units::calibration
