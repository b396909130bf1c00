// What a leak-detection sensor asks the server beyond its blocks: where an event really began, and a server time as
// the local date that records carry.
#pragma once

#include "components/detectors/common/channel_slot.h"

#include <optional>

namespace tv {
class CDOstrel;
}

namespace jov::detectors {

// Seconds since 1970-01-01 UTC as a local-time OLE date (days since 1899-12-30); 0 when it cannot be converted.
double LocalOleDate(double secondsSince1970);
// A server time (seconds since the server's start) as a local OLE date, from the start in whole seconds.
double ServerTimeToDate(tv::CDOstrel& server, double t);

// Reads the ten blocks that end at the slot's block and looks for the onset in them, with the first eight as the
// noise: the server time of the onset, or nothing.
std::optional<double> RefineEventStart(tv::CDOstrel& server, const ChannelSlot& slot);

}  // namespace jov::detectors
