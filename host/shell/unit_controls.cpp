// Creating the unit controls and switching their windows.
#include "host/shell/unit_controls.h"

#include <utility>

namespace tv::shell {

bool UnitControls::Create(Window& frame, ControlSite& site) {
    const std::pair<ControlClient*, int> order[] = {
        {&filter_, kFilter},
        {&formula_, kFormula},
        {&wattmeter_, kWattmeter},
        {&dcVoltmeter_, kDcVoltmeter},
        {&vibrometer_, kVibrometer},
        {&acVoltmeter_, kAcVoltmeter},
        {&synchronisation_, kSynchronisation},
        {&spectrum_, kSpectrum},
    };
    for (const auto& [client, id] : order)
        if (!client->Create(&frame, &site, id)) return false;
    return true;
}

void UnitControls::Destroy() {
    for (ControlClient* client :
         std::initializer_list<ControlClient*>{&filter_, &formula_, &wattmeter_, &dcVoltmeter_, &vibrometer_,
                                               &acVoltmeter_, &synchronisation_, &spectrum_})
        client->Destroy();
}

void UnitControls::ShowUnitWindows(bool show) {
    const std::int16_t flag = show ? 1 : 0;
    // The clients answer without calling when their control has no window.
    for (CDUnitCln* unit : {&acVoltmeter_, &dcVoltmeter_, &synchronisation_})
        unit->ShowUnitWindow(flag);
    for (CDUnit* unit : {&vibrometer_, &filter_, &formula_, &spectrum_})
        unit->ShowUnitWindow(flag);
}

}  // namespace tv::shell
