// One stored component instance brought to life on a page: its control made in the right view with its stored
// GUID, joined to its twin, and given its fixed attributes and its own typed properties.
#pragma once

#include "host/file/project_pages.h"
#include "host/project/project_reader.h"
#include "host/project/property_attributes.h"

#include <QStringList>

namespace tv {

struct LoadContext {
    CCommon& model;
    ProjectMessages& messages;
    QStringList ignored;    // ProgIDs that are not loaded, one entry per line of the ignore list
    bool compiled = false;  // a compiled program: group elements have no class there
    QString projectPath;    // names the project in the messages
};

// The class an element is made as: the one registered for its ProgID, else the stored one.
QUuid ClassToCreate(const ComponentElement& element);
// Creates the instance of the element on the page (its run view for an operator instance) and hands it its values.
void LoadComponent(LoadContext& context, const ComponentElement& element, ProjectPageFrame& frame);
// What the element stores, given to the control just made for it as the last record, in the loader's order: the
// fixed attributes, the typed properties, then the stored exchange once more, unless the control refused it when it
// was made (`exchangeRefused`).
void LoadStoredValues(LoadContext& context, const ComponentElement& element, CBasic& view, int index,
                      bool exchangeRefused = false);
// The caption, run-time visibility, help text, rectangle, sort order and identifier of the last record.
void LoadCommonAttributes(LoadContext& context, const ComponentElement& element, CBasic& view);
// The component's own properties, by each property's variant type; a group element's colour.
void LoadTypedProperties(LoadContext& context, const ComponentElement& element, int index);

// The variant a property is written into a control as, by its variant type; null for the types that are not.
std::optional<Variant> PropertyVariant(const PropertyDescriptor& property);

}  // namespace tv
