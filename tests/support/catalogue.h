// The components that the build catalogued, read from the catalogue file at run time, so that tests which walk
// every component cover libraries added later by themselves.
#pragma once

#include <QString>

#include <ostream>
#include <string>
#include <vector>

namespace rig {

struct CatalogueEntry {
    QString progId;
    QString name;
    bool inDesign = false;
    bool inOperate = false;
};

// Every catalogued component in the catalogue's order; empty when the catalogue is missing.
const std::vector<CatalogueEntry>& Catalogue();

// A ProgID as a test name: letters and digits kept, everything else an underscore.
std::string TestNameOf(const QString& progId);

// How a failing test that walks the catalogue names its component.
inline void PrintTo(const CatalogueEntry& entry, std::ostream* out) {
    *out << entry.progId.toStdString();
}

}  // namespace rig
