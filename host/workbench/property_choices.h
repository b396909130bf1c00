// The lists that the property grid offers from the project and the measurement server: input devices, sampling
// frequencies and page names.
#pragma once

#include "host/panes/property_grid.h"
#include "host/project/common.h"

namespace tv {
class CDOstrel;
}

namespace tv::workbench {

// The first channel's name of every input device of the server, in channel order. A device counts once for each run
// of channels that share its type and number; the types of analogue and digital input devices are 16 and 19.
QStringList ServerInputDevices(CDOstrel& server);

// The names of the pages that still have a frame, in page order.
QStringList PageNames(const CCommon& model);

// The choices of the property pane over the project and the server; both must outlive what is returned.
PropertyChoices ProjectChoices(const CCommon& model, CDOstrel& server);

}  // namespace tv::workbench
