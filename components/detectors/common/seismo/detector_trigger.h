// The station detector's STA/LTA trigger: always the three axes X, Y and Z, over windows whose length is a setting
// (the buffer length of the trigger's configuration) instead of a fixed one. It notifies no window.
#pragma once

#include "components/detectors/common/sta_lta.h"

namespace jov::detectors::seismo {

inline constexpr int kTriggerAxes = 3;
inline constexpr int kMinBufferLength = 20000;
inline constexpr int kMaxBufferLength = 50000;
inline constexpr int kDefaultBufferLength = 25000;

// Builds `trigger` for buffers of `length` samples, blocks of `block`, and the STA and LTA lengths. False, with no
// channels, unless length, STA and LTA are whole multiples of the block, the block is shorter than the buffer and
// STA + LTA is shorter than it too.
bool CreateDetectorTrigger(CDetectorShiftSTA_LTA& trigger, int length, int block, int sta, int lta);

}  // namespace jov::detectors::seismo
