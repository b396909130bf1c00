/*
 * Reads the component catalogue under the program root in one pass over its XML, where each
 * Component element opens an entry and the Property elements after it fill in that entry's flags.
 * The list is read at the first request and kept for the rest of the run.
 */
#include "tests/support/catalogue.h"

#include "platform/automation/registry.h"

#include <QFile>
#include <QXmlStreamReader>

#include <cctype>

namespace rig {

namespace {

std::vector<CatalogueEntry> ReadCatalogue() {
    std::vector<CatalogueEntry> entries;
    QFile file(tv::ProgramRoot() + QStringLiteral("/scada/_LibInfo.xml"));
    if (!file.open(QIODevice::ReadOnly)) return entries;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"Component") {
            CatalogueEntry entry;
            entry.progId = xml.attributes().value(QStringLiteral("ProgID")).toString();
            entry.name = xml.attributes().value(QStringLiteral("name")).toString();
            entries.push_back(entry);
        } else if (xml.name() == u"Property" && !entries.empty()) {
            // Only the exact text True counts, so a missing attribute reads as false. A further
            // Property of the same component overwrites both flags.
            entries.back().inDesign = xml.attributes().value(QStringLiteral("InDesign")) == u"True";
            entries.back().inOperate = xml.attributes().value(QStringLiteral("inOperate")) == u"True";
        }
    }
    return entries;
}

}  // namespace

const std::vector<CatalogueEntry>& Catalogue() {
    static const std::vector<CatalogueEntry> entries = ReadCatalogue();
    return entries;
}

std::string TestNameOf(const QString& progId) {
    std::string name = progId.toStdString();
    // The cast matters because isalnum is undefined for the negative values that a plain char can
    // have.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

}  // namespace rig
