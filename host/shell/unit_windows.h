// The hidden service mode's switch of the host's own unit windows.
#pragma once

namespace tv::shell {

class OutsideControls;

// Shows or hides the windows of the unit controls of the host's unit services, where a control exists: every unit
// but the wattmeter's.
void ShowUnitWindows(OutsideControls& outside, bool show);

}  // namespace tv::shell
