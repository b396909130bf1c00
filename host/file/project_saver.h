// Saving the project: the twins take the state of their pages' current views, and the writer puts the model into
// the file. A failed write leaves the previous file whole.
#pragma once

#include "host/file/project_pages.h"
#include "host/file/project_progress.h"
#include "host/project/project_writer.h"

namespace tv {

struct SaveSettings {
    CompileParams compile;  // its GUID is kept in a compiled program and drawn anew for each save otherwise
    bool compiled = false;
    bool checkConfiguration = false;
    std::function<void(CXmlDoc&, XmlNode)> fillConfiguration;
    // Hears that the save begins and ends; not owned, may be null.
    ProjectProgress* progress = nullptr;
};

// The values the writer asks of a live component: its standard properties 230 and 231 and its own properties.
ComponentValues ReadComponentValues(CCommon& model, int index);

// Writes the project to the path after the writer's extension rules; true when the file was written. `writtenPath`
// receives the path used, `failure` the reason of a failed save.
[[nodiscard]] bool SaveProject(CCommon& model, ProjectPageFrames& pages, const QString& path,
                               const SaveSettings& settings, ProjectMessages& messages, QString* writtenPath = nullptr,
                               QString* failure = nullptr);

}  // namespace tv
