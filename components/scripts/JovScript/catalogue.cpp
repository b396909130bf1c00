// Reading the catalogue and grouping the neighbours by it.
#include "components/scripts/JovScript/catalogue.h"

#include "platform/files/numbers.h"

namespace jov::scripts {

// Turns the catalogue text into records, and those into the groups that have a neighbour present.
// ParseCatalogue walks the text from one record to the next; GroupNeighbours takes its result,
// makes a group of each ROOT record and files each neighbour, by ProgID, under the groups whose id
// its records carry. Empty groups go last, by erasing in place, so file order stays.
std::vector<CatalogueRecord> ParseCatalogue(const QString& text) {
    std::vector<CatalogueRecord> records;
    const QString begin = QStringLiteral("<begin>"), end = QStringLiteral("<end>");
    qsizetype at = 0;
    for (int i = 0; i < 1000; ++i) {
        const qsizetype b = text.indexOf(begin, at);
        if (b < 0) break;
        qsizetype e = text.indexOf(end, b);
        if (e < 0) e = text.size();  // a record without its end runs to the end of the text
        const QString body = text.mid(b + begin.size(), e - b - begin.size());
        QStringList fields;
        qsizetype f = 0;
        while (fields.size() < 3 && f < body.size() && body[f] == u'<') {
            const qsizetype close = body.indexOf(u'>', f);
            if (close < 0) break;
            fields.append(body.mid(f + 1, close - f - 1));
            f = close + 1;
        }
        while (fields.size() < 3)
            fields.append(QString());
        // The fields stand in the text in reverse: "<5><Tools><ROOT>" gives a = ROOT, b = Tools
        // and c read from "5".
        records.push_back({fields[2], fields[1], tv::LeadingInteger(fields[0])});
        at = e + end.size();
    }
    return records;
}

std::vector<Group> GroupNeighbours(const std::vector<CatalogueRecord>& records,
                                   const std::vector<PresentNeighbour>& neighbours) {
    std::vector<Group> groups;
    for (const CatalogueRecord& r : records)
        if (r.a == QLatin1String("ROOT")) groups.push_back({r.b, r.c, {}});
    for (const PresentNeighbour& n : neighbours) {
        if (n.progId.isEmpty()) continue;
        for (const CatalogueRecord& r : records) {
            if (r.a != n.progId) continue;
            // Several records may name one ProgID, so a neighbour can land in several groups, but
            // only once in each.
            for (Group& g : groups)
                if (g.id == r.c && !g.members.contains(n.lowered)) g.members.append(n.lowered);
        }
    }
    std::erase_if(groups, [](const Group& g) { return g.members.isEmpty(); });
    return groups;
}

}  // namespace jov::scripts
