// The lists of neighbours that a scenario or a program gets at the start: which components a list names, and the
// calls that hand it over. The program's model and the test rig both hand their lists through here.
#pragma once

#include "platform/window/window.h"

#include <QString>

#include <span>

namespace tv {

// One component that a neighbour list may name.
struct Neighbour {
    WindowHandle window = 0;
    QString progId;
    bool twinListed = false;  // a scheme instance whose operator twin is listed in its place
};

// Empties the list of `receiver`, then names each neighbour with a caption and an object, links left out, and for
// a scenario (`skipBlocks`) block controls and group boxes too. A receiver or neighbour that has gone, fails or
// throws is skipped; the others are still listed.
void HandNeighbourList(WindowHandle receiver, std::span<const Neighbour> neighbours, bool skipBlocks);

}  // namespace tv
