// The three-axis trigger over the shared STA/LTA classes.
#include "components/detectors/common/seismo/detector_trigger.h"

namespace jov::detectors::seismo {

bool CreateDetectorTrigger(CDetectorShiftSTA_LTA& trigger, int length, int block, int sta, int lta) {
    // The test for a positive block comes first, so that no remainder is taken by zero.
    const bool whole = block > 0 && length % block == 0 && sta % block == 0 && lta % block == 0;
    // Zero is a multiple of any block, so STA and LTA need their own test for being positive.
    if (!whole || block >= length || sta <= 0 || lta <= 0 || sta + lta >= length) {
        // Channels from an earlier successful call must not outlive a refused one.
        trigger.DestroyChannels();
        return false;
    }
    return trigger.Create(kTriggerAxes, length, block, sta, lta) && trigger.ChannelCount() == kTriggerAxes;
}

}  // namespace jov::detectors::seismo
