// Spectra of blocks of samples: windows, averaged narrow-band and cross spectra, fractional-octave bands.
#pragma once

namespace tv::estimators {}  // namespace tv::estimators
