// The snippet catalogue "_LibInfo.inf": palette groups and the ProgIDs in each, by which the editor's menu groups
// the neighbour components.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace jov::scripts {

struct CatalogueRecord {
    QString a;           // "ROOT" for a group, else a ProgID
    QString b;           // the group's name or the component's display text
    std::int32_t c = 0;  // the group's id, or the id of the component's group
};

// Records "<begin><c><b><a><end>", at most 1000.
std::vector<CatalogueRecord> ParseCatalogue(const QString& text);

struct Group {
    QString name;
    std::int32_t id = 0;
    QStringList members;  // lowered captions of the present neighbours in the group
};

struct PresentNeighbour {
    QString lowered;
    QString progId;
};

// The groups of the catalogue that hold at least one present neighbour, in file order.
std::vector<Group> GroupNeighbours(const std::vector<CatalogueRecord>& records,
                                   const std::vector<PresentNeighbour>& neighbours);

}  // namespace jov::scripts
