// The project configuration: named parameters, grouped in tabs, each with a text value and a list of bindings to
// component properties. Starting the project writes every parameter's value into every property bound to it. The
// configuration is stored in the project file's Configuration element; the dialog that edits it only shows it.
#pragma once

#include "host/project/xml_doc.h"

#include <QString>

#include <vector>

namespace tv {

class CCommon;

// One binding: a component record and the name of one of its properties.
struct ConfigBinding {
    static inline const QString kNewComponent = QStringLiteral("новый компонент");
    static inline const QString kNoProperty = QStringLiteral("свойство");

    int component = -1;  // the bound record's index; -1 until one is chosen or loaded
    QString progId;      // as read from the file
    QString caption = kNewComponent;
    QString property = kNewComponent;  // the name of the bound property
};

struct ConfigParameter {
    static inline const QString kNewName = QStringLiteral("Название параметра");

    QString name = kNewName;
    QString value;
    std::vector<ConfigBinding> bindings;
};

struct ConfigTab {
    QString name;
    std::vector<ConfigParameter> parameters;
};

class ProjectConfiguration {
public:
    // A tab name is stored with at most this many characters.
    static constexpr int kMaxTabName = 255;

    std::vector<ConfigTab> tabs;

    // Binds to record `index`: its caption shows, and the property is still to be chosen.
    static void ChooseComponent(const CCommon& model, ConfigBinding& binding, int index);
    // Writes the value into the bound property, converted by the property's type. Nothing happens without a live
    // component or when it does not list a property of that name.
    static void ApplyParameterValue(CCommon& model, const ConfigBinding& binding, const QString& value);
    // Every binding of every parameter of every tab, in order.
    void ApplyAll(CCommon& model) const;

    // Fills the Configuration element. A binding is written only while its component lives.
    void SaveToXml(CXmlDoc& doc, XmlNode configuration, const CCommon& model) const;
    // Appends the tabs of a Configuration element to those already held. A binding whose GUID no component
    // carries stays unbound, showing its stored caption and property.
    void LoadFromXml(XmlNode configuration, const CCommon& model);
    // The project closed: its records are gone, so no binding may keep pointing into the table.
    void Unbind();
};

}  // namespace tv
