// The host's generic view of one component's properties, read from the type information the component hands out,
// and written back by variant type. The same list describes a group element and a page.
#pragma once

#include "base/contract.h"
#include "host/project/property_attributes.h"
#include "platform/window/handle.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace tv {

class CCommon;

// Which properties a reading lists. The base properties (dispatch id 200 and up: caption, help text, geometry and
// the like) are shown in the property pane while exactly one component is selected; the project file, the loader
// and the twin transfer always work on the component's own properties, whatever the selection.
enum class PropertyScope { Own, BySelection };

class ComponentPropertySet {
public:
    // The base property that hands out the component's dispatch interface with its type information.
    static constexpr DispId kMeDispatch = jov::dispid::kMeDispatch;
    // The first dispatch id of the base properties.
    static constexpr DispId kFirstBaseId = 200;

    explicit ComponentPropertySet(CCommon& model, WindowHandle owner = 0) : model_(model), owner_(owner) {}

    WindowHandle Owner() const { return owner_; }
    WindowHandle ComponentWindow() const { return componentWindow_; }
    void SetComponentWindow(WindowHandle window) { componentWindow_ = window; }
    const QString& ProgId() const { return progId_; }

    std::vector<PropertyDescriptor>& Properties() { return properties_; }
    const std::vector<PropertyDescriptor>& Properties() const { return properties_; }
    // The property pane's copy of the list as it last built its grid; the readers never touch it.
    std::vector<PropertyDescriptor> snapshot;

    // Fills the list from the component's type information. A null window changes nothing; a dead window, a
    // component without dispatch interface or without type information leaves the list empty.
    void ReadFromComponent(int index, WindowHandle window, const QString& progId,
                           PropertyScope scope = PropertyScope::Own);
    // Fetches the value of every listed property again, from `window` as the instance of record `index`: after an
    // edit, what the component holds. A property whose read fails reads as zero, as in a first reading.
    void ReadValues(int index, WindowHandle window);
    // The two properties of a group element; answers the number of component records. An index outside the table
    // changes nothing.
    int ReadGroupBox(int index);
    // The five properties of a page; an index outside the page table changes nothing.
    void ReadPageProperties(int page);
    // Converts the value by the descriptor's variant type, stores it in the descriptor and writes it into the
    // component window. A conversion or write that fails tells the user (not for booleans); answers success.
    bool ApplyValue(PropertyDescriptor& property, Variant value);
    // The display text of the value of one descriptor of the list.
    QString ValueText(int index) const;
    static QString ValueText(const PropertyDescriptor& property);

    // The type name a property is shown and stored by: "OLE_COLOR" for an I4 whose name speaks of a colour.
    static QString TypeNameOf(VarType type, const QString& name);
    // Texts that a grid item cannot hold; they are neither shown nor written back.
    static bool IsUneditableText(const QString& name);
    // The values a text property offers in its description, "what it is: first; second; ...": the items after the
    // colon, each ended by ";", a blank after the ";" left out. None without a colon.
    static QStringList ChoicesOf(const QString& description);

    // Empties the ProgID, the list and the snapshot; the windows stay.
    void Clear();

private:
    void ReadValue(PropertyDescriptor& property, IDispatch& object, bool schemeInstance);
    bool ApplyToComponent(PropertyDescriptor& property, const Variant& value);
    void ReportFailure(const PropertyDescriptor& property) const;

    CCommon& model_;
    WindowHandle owner_ = 0;
    WindowHandle componentWindow_ = 0;
    QString progId_;
    std::vector<PropertyDescriptor> properties_;
};

}  // namespace tv
