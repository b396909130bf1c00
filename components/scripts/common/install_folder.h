// Where the family's files of the suite lie: the snippet catalogue, the ignore list of the scenario and its pictures.
#pragma once

#include <QString>

namespace jov::scripts {

// The "scada" folder under the program's install folder, ending in a separator; empty when the install folder is
// unknown, so that the files are then looked for in the current folder.
QString ScadaFolder();

}  // namespace jov::scripts
