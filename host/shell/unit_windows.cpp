// Switching the unit windows of the host's unit services.
#include "host/shell/unit_windows.h"

#include "host/shell/outside_controls.h"

namespace tv::shell {

void ShowUnitWindows(OutsideControls& outside, bool show) {
    const std::int16_t flag = show ? 1 : 0;
    // The second unit kind: the voltmeters and the synchronisation; the clients call nothing without a window.
    for (MeterUnit unit : {MeterUnit::AcVoltmeter, MeterUnit::DcVoltmeter, MeterUnit::Synchronisation})
        static_cast<CDUnitCln&>(outside.Meter(unit)).ShowUnitWindow(flag);
    // The first kind: the vibrometer, the filter, the formula and the narrow-band spectrum.
    for (CDUnit* unit : {&static_cast<CDUnit&>(outside.Meter(MeterUnit::Vibrometer)), &outside.FilterUnit(),
                         &outside.FormulaUnit(), &static_cast<CDUnit&>(outside.Meter(MeterUnit::Spectrum))})
        unit->ShowUnitWindow(flag);
}

}  // namespace tv::shell
