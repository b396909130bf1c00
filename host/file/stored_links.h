// Links read from a file or the clipboard, wired between the instances that carry their ends' GUIDs.
#pragma once

#include "host/project/common.h"

namespace tv {

// The instances of one component among the records with a live window; the last record of each kind wins.
struct ComponentInstances {
    int scheme = -1;
    int op = -1;
};
ComponentInstances FindInstances(const CCommon& model, const QUuid& guid);

// Adds the link record from a pin of one component to a pin of another and wires it on every pairing of their
// instances. Refused (-1) when a pin lies outside 1 to 100 or a scheme instance never published it, when either end
// has no live window, or when the same link exists already; otherwise the new link's index.
int WireStoredLink(CCommon& model, int first, int firstPin, int second, int secondPin);

}  // namespace tv
