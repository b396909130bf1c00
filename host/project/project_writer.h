// Writes the project model into a project document and file: pages with their component instances, links, the
// compile parameters and the configuration.
#pragma once

#include "host/project/common.h"
#include "host/project/project_file.h"
#include "host/project/property_attributes.h"
#include "host/project/xml_doc.h"
#include "platform/automation/prop_exchange.h"

#include <functional>

namespace tv {

// What the writer asks of a component's control.
struct ComponentValues {
    bool visibleAtRunTime = true;
    QString helpString;
    // A control that refuses one of the two standard reads: its element ends before the refused attribute.
    enum class Refused { None, VisibleAtRunTime, HelpString };
    Refused refused = Refused::None;
    std::vector<PropertyDescriptor> properties;
    // The component's property exchange, for the settings that no dispatch property carries; written when not empty.
    PropertyStream exchange;
    // The component failed to save its exchange: the element goes without it, and the user is told.
    bool exchangeFailed = false;
};

struct ProjectSaveInput {
    CompileParams compile;
    bool checkConfiguration = false;
    // The values of the record at an index that has a window object.
    std::function<ComponentValues(int index)> valuesOf;
    // The class registered for a ProgID; a null answer writes the class the record was created from.
    std::function<QUuid(const QString& progId)> classIdOf;
    // Fills the Configuration element.
    std::function<void(CXmlDoc&, XmlNode)> fillConfiguration;
};

// Builds the whole document. Messages about components that refused a standard property or failed to save their
// exchange go to `messages`.
bool BuildProjectDocument(CXmlDoc& doc, const CCommon& model, const ProjectSaveInput& input, ProjectMessages& messages);

// Fills one Component element for the record at the index, with the given GUID text.
void SaveComponent(XmlNode element, const CCommon& model, int index, const QString& guidText,
                   const ProjectSaveInput& input, ProjectMessages& messages);

// The path a project is written to: ".tpi" becomes ".tpx" unless ".tpx" is there already, and ".tpx" is appended
// when neither ".tcfg" nor ".tpx" is in it (plain, case-sensitive substring tests).
QString ProjectSavePath(QString path);

// Builds and writes the file. On failure the previous file is left whole, the log message is added, `failure`
// receives the reason (the file system's, when writing failed) and false is returned, so that the caller keeps its
// modified flag.
[[nodiscard]] bool SaveProjectFile(const QString& path, const CCommon& model, const ProjectSaveInput& input,
                                   ProjectMessages& messages, QString* writtenPath = nullptr,
                                   QString* failure = nullptr);

}  // namespace tv
