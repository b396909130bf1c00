// The text form of a time stamp that the detectors show and write: "dd.mm.yyyy hh:mm:ss", with as many decimals of
// the second as a fractional resolution needs.
#pragma once

#include <QString>

namespace jov::detectors {

// `date` is an OLE date (days since 30 December 1899, the fraction the time of day); `resolution` in seconds. The
// date is first moved to the nearest multiple of the step (the resolution when 0 < resolution < 1, else 1 s); a
// fractional resolution prints the decimals its "%f" text needs once its trailing zeros are dropped (0.01: two,
// 0.0078125: six). A date outside the years 100 to 9999, or not a number, gives "Invalid DateTime".
QString FormatDateTime(double date, double resolution);

}  // namespace jov::detectors
