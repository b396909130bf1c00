// The unit controls of the host's own unit services, one client for each service, with the control ids that the
// services' events are told apart by. The frame creates them in their fixed order.
#pragma once

#include "suite/clients/unit.h"

#include <array>

namespace tv {
class ControlSite;
class Window;
}  // namespace tv

namespace tv::shell {

class UnitControls {
public:
    // Control ids; 33996 is not used.
    enum Id : int {
        kWattmeter = 33990,
        kSpectrum = 33991,
        kSynchronisation = 33992,
        kAcVoltmeter = 33993,
        kVibrometer = 33994,
        kDcVoltmeter = 33995,
        kFormula = 33997,
        kFilter = 33998,
    };

    // Creates the controls in the order filter, formula, wattmeter, DC voltmeter, vibrometer, AC voltmeter,
    // synchronisation, narrow-band spectrum; at the first that fails the rest are not tried and false is answered.
    bool Create(Window& frame, ControlSite& site);
    void Destroy();

    // The hidden service mode: every unit window but the wattmeter's is shown or hidden, where its control exists.
    void ShowUnitWindows(bool show);

    CDUnit& Filter() { return filter_; }
    CDUnit& Formula() { return formula_; }
    CDUnit& Vibrometer() { return vibrometer_; }
    CDUnit& Spectrum() { return spectrum_; }
    CDUnitCln& Wattmeter() { return wattmeter_; }
    CDUnitCln& DcVoltmeter() { return dcVoltmeter_; }
    CDUnitCln& AcVoltmeter() { return acVoltmeter_; }
    CDUnitCln& Synchronisation() { return synchronisation_; }

private:
    CDUnit filter_, formula_, vibrometer_, spectrum_;
    CDUnitCln wattmeter_, dcVoltmeter_, acVoltmeter_, synchronisation_;
};

}  // namespace tv::shell
