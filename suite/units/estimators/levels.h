// Levels of a block of samples: mean, RMS, peaks, and the frequency and phase of a periodic signal.
#pragma once

namespace tv::estimators {}  // namespace tv::estimators
