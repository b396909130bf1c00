// What the scenario editor reads of the neighbours: their members from the type information, the help texts of their
// properties and the values these list, and the palette pages of the catalogue that group them in its menu.
#pragma once

#include "components/scripts/common/scenario_steps.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace jov::scripts {

// The members of an object as the editor offers them. The scenario itself (`self`) begins with its run's "Wait" and
// lacks its own "Execute"; every scenario lacks "FillNeighbourList". A put accessor replaces a get accessor of the
// same name seen before it.
std::vector<MemberInfo> BuildMemberList(const tv::DispatchRef& object, bool self, const QUuid& scenarioClassId);

// 0 when no member has the name (compared without regard to case), 1 when the first that has it takes these argument
// types or the name is empty, 2 when it takes others.
int FindMember(std::span<const MemberInfo> members, const QString& member, const QString& argTypes);

// The help text of the object's property of that name; empty when it has none.
QString GetPropertyHelp(const tv::DispatchRef& object, const QString& member);
// The values a help text lists after its first ":", each ended by ";", without the blanks around them.
QStringList ValuesOfHelp(const QString& help);

// The index of the last neighbour whose caption is exactly this one, or -1.
int FindNeighbourByCaption(std::span<const Neighbour> neighbours, const QString& caption);

// The palette pages of the catalogue and the components on them.
struct CataloguePage {
    QString name;
    int number = 0;  // from 1, in reading order
};
struct CatalogueComponent {
    QString progId;
    QString name;
    int page = 0;
};
struct Catalogue {
    std::vector<CataloguePage> pages;
    std::vector<CatalogueComponent> components;
};
// The catalogue file's pages and components; empty when it cannot be read.
Catalogue ReadCatalogue(const QString& path);

// A neighbour as the "Компоненты" menu shows it: under every page that lists its ProgID.
struct MenuComponent {
    QString caption;
    int page = 0;
};
struct ComponentGroups {
    std::vector<MenuComponent> components;
    std::vector<CataloguePage> pages;  // only the pages that hold a neighbour
};
ComponentGroups BuildComponentGroups(std::span<const Neighbour> neighbours, const Catalogue& catalogue);

// A parameter cell of a text argument as a click leaves it: quoted in front unless it begins with a quote, and at the
// end unless the quote after its first one is its last character.
QString QuotedParameter(const QString& text);
// Whether an argument type text names a text argument, whose parameters the editor quotes.
bool IsQuotedType(const QString& argTypes);

// Where the frame of a step's picture of that size goes in a box of that width: (left, 5) to (left + width,
// height + 5), centred; nothing when the picture is as wide as the box or wider.
std::optional<std::array<int, 4>> PictureFrame(int boxWidth, int pictureWidth, int pictureHeight);

}  // namespace jov::scripts
