// The configuration's bindings, its application and its element in the project file.
#include "host/project/configuration.h"

#include "host/project/common.h"
#include "host/project/property_set.h"
#include "host/project/text_forms.h"

namespace tv {
namespace {

// Turns saved bindings into indexes of the component table and back, and pushes parameter values
// through them. LoadFromXml looks up each stored GUID to get a record index, ApplyAll hands each
// binding's index and property name to ApplyParameterValue, and SaveToXml goes from the index back
// to the record's GUID. An index means something only for the table it was looked up in, so Unbind
// drops the indexes when that table goes, and components must be in the model before LoadFromXml
// can find them.
QString Attr(XmlNode element, const char* name) {
    return QString::fromUtf8(element.attribute(name).value());
}

void Set(XmlNode element, const char* name, const QString& value) {
    CXmlDoc::SetAttribute(element, QString::fromLatin1(name), value);
}

}  // namespace

// An index outside the table leaves the binding as it was. Otherwise the property goes back to its
// placeholder, because the name chosen for the previous component need not exist on the new one.
void ProjectConfiguration::ChooseComponent(const CCommon& model, ConfigBinding& binding, int index) {
    if (!model.IsComponentIndex(index)) return;
    binding.component = index;
    binding.progId = model.Component(index).progId;
    binding.caption = model.Component(index).caption;
    binding.property = ConfigBinding::kNoProperty;
}

void ProjectConfiguration::ApplyParameterValue(CCommon& model, const ConfigBinding& binding, const QString& value) {
    if (!model.HasWindow(binding.component)) return;
    const CompRecord& record = model.Component(binding.component);
    ComponentPropertySet set(model);
    // The property list is read from the live component on each call, so the name is matched
    // against what the component lists now.
    set.ReadFromComponent(binding.component, record.Instance().window, record.progId);
    for (PropertyDescriptor& property : set.Properties()) {
        // The match is exact and case-sensitive, and the first property of that name takes the
        // value.
        if (property.name != binding.property) continue;
        // Values are converted in the C locale whatever the user's is, so "." is the separator of a real number.
        set.SetComponentWindow(record.Instance().window);
        set.ApplyValue(property, Variant(value));
        return;
    }
}

// Order decides when two parameters are bound to the same property: if the first tab writes 5 and
// a later tab writes 7, the component ends with 7.
void ProjectConfiguration::ApplyAll(CCommon& model) const {
    for (const ConfigTab& tab : tabs)
        for (const ConfigParameter& parameter : tab.parameters)
            for (const ConfigBinding& binding : parameter.bindings)
                ApplyParameterValue(model, binding, parameter.value);
}

void ProjectConfiguration::SaveToXml(CXmlDoc& doc, XmlNode configuration, const CCommon& model) const {
    for (const ConfigTab& tab : tabs) {
        XmlNode tabElement = doc.AddElement(configuration, QStringLiteral("Tab"));
        // Only the stored copy is cut: a name of 300 characters is saved as its first 255, while
        // the tab in memory keeps all of it.
        Set(tabElement, "Name", tab.name.left(kMaxTabName));
        for (const ConfigParameter& parameter : tab.parameters) {
            XmlNode parameterElement = doc.AddElement(tabElement, QStringLiteral("Property"));
            Set(parameterElement, "Name", parameter.name);
            Set(parameterElement, "Value", parameter.value);
            for (const ConfigBinding& binding : parameter.bindings) {
                if (!model.HasWindow(binding.component)) continue;
                const CompRecord& record = model.Component(binding.component);
                XmlNode e = doc.AddElement(parameterElement, QStringLiteral("Component"));
                // The identity, ProgID and caption come from the record and not from the binding,
                // so a caption changed since the binding was made is saved in its present form.
                Set(e, "GUID", GuidText(record.Guid()));
                Set(e, "ProgID", record.progId);
                Set(e, "Caption", record.caption);
                Set(e, "Property", binding.property);
            }
        }
    }
}

void ProjectConfiguration::LoadFromXml(XmlNode configuration, const CCommon& model) {
    for (XmlNode tabElement = configuration.first_child(); tabElement; tabElement = tabElement.next_sibling()) {
        // Skips comments and stray text between elements. Element names are not compared, so any
        // child element is taken as a tab, and the two loops below treat their levels alike.
        if (tabElement.type() != pugi::node_element) continue;
        ConfigTab& tab = tabs.emplace_back();
        tab.name = Attr(tabElement, "Name");
        for (XmlNode p = tabElement.first_child(); p; p = p.next_sibling()) {
            if (p.type() != pugi::node_element) continue;
            ConfigParameter& parameter = tab.parameters.emplace_back();
            // A missing attribute reads as empty text, and that replaces the default name the new
            // parameter started with.
            parameter.name = Attr(p, "Name");
            parameter.value = Attr(p, "Value");
            for (XmlNode b = p.first_child(); b; b = b.next_sibling()) {
                if (b.type() != pugi::node_element) continue;
                ConfigBinding& binding = parameter.bindings.emplace_back();
                const QUuid guid = ReadGuid(Attr(b, "GUID"));
                // A null GUID is not looked up at all, which leaves the binding at -1.
                const std::span<const int> records =
                    guid.isNull() ? std::span<const int>{} : model.FindComponentsByGuid(guid);
                // The first record of that GUID in table order; a deleted one no longer carries it.
                binding.component = records.empty() ? -1 : records.front();
                binding.progId = Attr(b, "ProgID");
                binding.caption = Attr(b, "Caption");
                binding.property = Attr(b, "Property");
            }
        }
    }
}

// Only the indexes are reset. Tabs, values, captions and property names stay.
void ProjectConfiguration::Unbind() {
    for (ConfigTab& tab : tabs)
        for (ConfigParameter& parameter : tab.parameters)
            for (ConfigBinding& binding : parameter.bindings)
                binding.component = -1;
}

}  // namespace tv
