// The scenario editor's member lists, help values and catalogue groups.
#include "components/scripts/common/scenario_members.h"

#include "components/scripts/common/var_type_name.h"

#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>

namespace jov::scripts {
namespace {

// Gathers what the scenario editor offers the user: an object's methods and properties, the values
// named in a help text, and the neighbours grouped by catalogue page. BuildMemberList reads an
// object's type information into a flat list, and FindMember checks a written call against such a
// list, so both must spell argument types alike. ReadCatalogue and BuildComponentGroups work in
// sequence: the first numbers the pages of the XML file, the second uses those numbers to keep the
// pages that have a neighbour on them. The remaining functions are small helpers for parameters
// and picture placement, and none keeps state.
QString TypeName(tv::VarType type) {
    return VarTypeName(static_cast<std::uint32_t>(type));
}

}  // namespace

std::vector<MemberInfo> BuildMemberList(const tv::DispatchRef& object, bool self, const QUuid& scenarioClassId) {
    std::vector<MemberInfo> members;
    if (self)
        members.push_back({QStringLiteral("Wait"), QStringLiteral("method"), QString(), QStringLiteral("long"),
                           QStringLiteral("Задержка")});
    tv::IDispatch* dispatch = object.Get();
    // A missing object still leaves "Wait" in the list when `self` is set.
    if (dispatch == nullptr) return members;
    // The null test keeps an unset scenario id from matching an object whose own class id is null.
    const bool scenario = !scenarioClassId.isNull() && dispatch->ClassId() == scenarioClassId;
    const tv::TypeInfo& info = dispatch->GetTypeInfo();
    for (const tv::FuncInfo& f : info.Functions()) {
        // "Execute" is hidden when the object is the scenario itself by `self`,
        // "FillNeighbourList" when its class id is the scenario's.
        if ((self && f.name == u"Execute") || (scenario && f.name == u"FillNeighbourList")) continue;
        QStringList types;
        for (tv::VarType p : f.params)
            types.append(TypeName(p));
        // A method without parameters gets "void" as its argument types, and that is the text
        // FindMember has to be given for it.
        MemberInfo entry{f.name, QStringLiteral("method"), TypeName(f.result),
                         types.isEmpty() ? QStringLiteral("void") : types.join(QStringLiteral(", ")), f.doc};
        // A later function replaces an earlier one of the same name whose result type differs,
        // unless the earlier result is "void". A "long" version followed by a "void" one leaves
        // the "void" one; in the opposite order both stay. The "Wait" entry has an empty result
        // type, so it gives way to a function of that name.
        std::erase_if(members, [&](const MemberInfo& earlier) {
            return earlier.name == entry.name && earlier.resultType != entry.resultType &&
                   earlier.resultType != u"void";
        });
        members.push_back(std::move(entry));
    }
    for (const tv::VarInfo& v : info.Variables())
        members.push_back({v.name, QStringLiteral("property"), QStringLiteral("void"), TypeName(v.type), v.doc});
    return members;
}

// Answers 0 for an unknown name, 1 for a match and 2 for a known name with other argument types;
// an empty name counts as a match. The first entry with the name decides, and later entries of
// that name are not looked at.
int FindMember(std::span<const MemberInfo> members, const QString& member, const QString& argTypes) {
    if (member.isEmpty()) return 1;
    for (const MemberInfo& m : members)
        if (m.name.compare(member, Qt::CaseInsensitive) == 0)
            return m.argTypes.compare(argTypes, Qt::CaseInsensitive) == 0 ? 1 : 2;
    return 0;
}

QString GetPropertyHelp(const tv::DispatchRef& object, const QString& member) {
    tv::IDispatch* dispatch = object.Get();
    if (dispatch == nullptr) return {};
    // The name must match in case here, unlike in FindMember.
    for (const tv::VarInfo& v : dispatch->GetTypeInfo().Variables())
        if (v.name == member) return v.doc;
    return {};
}

QStringList ValuesOfHelp(const QString& help) {
    const qsizetype colon = help.indexOf(u':');
    if (colon < 0) return {};
    // "Mode: on; off;" gives " on", " off" and an empty rest, which is removed, leaving "on" and
    // "off". The closing ";" matters: "Mode: on; off" yields just "on", and a help without any ";"
    // yields an empty list.
    QStringList pieces = help.mid(colon + 1).split(u';');
    pieces.removeLast();  // the text after the last ";" is no value
    // The helps are written "Name: a; b;", and the property takes "b", not " b".
    for (QString& piece : pieces)
        piece = piece.trimmed();
    return pieces;
}

int FindNeighbourByCaption(std::span<const Neighbour> neighbours, const QString& caption) {
    // Searches from the end, so among equal captions the last neighbour wins.
    for (int i = static_cast<int>(neighbours.size()) - 1; i >= 0; --i)
        if (neighbours[static_cast<std::size_t>(i)].caption == caption) return i;
    return -1;
}

Catalogue ReadCatalogue(const QString& path) {
    Catalogue catalogue;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return catalogue;
    QXmlStreamReader xml(&file);
    // Consumes the root element, so that depth 1 below means a page and depth 2 an entry directly
    // inside it.
    if (!xml.readNextStartElement()) return {};
    int depth = 0;
    int page = 0;  // the page being read; 0 outside a page or inside one without a name
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            // Back at depth 0 the page has ended, and components can no longer be assigned to it.
            if (--depth == 0) page = 0;
            continue;
        }
        if (token != QXmlStreamReader::StartElement) continue;
        ++depth;
        const QXmlStreamAttributes a = xml.attributes();
        if (depth == 1 && xml.name() == u"Page" && a.hasAttribute(QStringLiteral("root"))) {
            // Pages are numbered from 1 in file order, which leaves 0 free to mean no page.
            catalogue.pages.push_back(
                {a.value(QStringLiteral("root")).toString(), static_cast<int>(catalogue.pages.size()) + 1});
            page = catalogue.pages.back().number;
        } else if (depth == 2 && page > 0 && xml.name() == u"Component") {
            catalogue.components.push_back(
                {a.value(QStringLiteral("ProgID")).toString(), a.value(QStringLiteral("name")).toString(), page});
        }
    }
    // The reader also stops at an error, so the pages read up to then are dropped and a damaged
    // file gives an empty catalogue.
    if (xml.hasError()) return {};
    return catalogue;
}

ComponentGroups BuildComponentGroups(std::span<const Neighbour> neighbours, const Catalogue& catalogue) {
    ComponentGroups groups;
    for (const Neighbour& n : neighbours) {
        tv::IDispatch* dispatch = n.dispatch.Get();
        if (dispatch == nullptr || dispatch->ClassId().isNull()) continue;
        const QString progId = dispatch->ProgId();
        // The test for an empty id keeps catalogue entries without a ProgID from matching an
        // object that has none either. A component listed on two pages appears once for each.
        for (const CatalogueComponent& c : catalogue.components)
            if (!c.progId.isEmpty() && c.progId == progId) groups.components.push_back({n.caption, c.page});
    }
    // Pages without a neighbour are left out; the rest keep their catalogue order and numbers, so
    // the numbers may have gaps.
    for (const CataloguePage& p : catalogue.pages)
        if (std::ranges::any_of(groups.components, [&](const MenuComponent& c) { return c.page == p.number; }))
            groups.pages.push_back(p);
    return groups;
}

QString QuotedParameter(const QString& text) {
    // Looks for a second quote in last place: abc and "abc both become "abc", and "abc" is
    // returned unchanged.
    const qsizetype first = text.indexOf(u'"');
    const qsizetype next = text.indexOf(u'"', first + 1);
    QString quoted = text.startsWith(u'"') ? text : u'"' + text;
    // The test looks at the text as it was: an empty one counts as closed already.
    if (next != text.size() - 1) quoted += u'"';
    return quoted;
}

bool IsQuotedType(const QString& argTypes) {
    // Compares the whole argument text, so a method with a string and a further parameter does not
    // count.
    return argTypes == u"LPCOLESTR" || argTypes == u"VT_LPSTR" || argTypes == u"VT_LPWSTR";
}

std::optional<std::array<int, 4>> PictureFrame(int boxWidth, int pictureWidth, int pictureHeight) {
    // A picture as wide as the box or wider gets no frame. Otherwise the result is left, top,
    // right and bottom: a box of 200 with a picture of 100 by 60 gives 50, 5, 150 and 65. The
    // height is not compared with anything.
    if (boxWidth <= pictureWidth) return std::nullopt;
    const int left = (boxWidth - pictureWidth) / 2;
    return std::array<int, 4>{left, 5, left + pictureWidth, pictureHeight + 5};
}

}  // namespace jov::scripts
