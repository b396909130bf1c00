// Merging another project file into the open one: its GUIDs are made fresh in a comparison file, which the ordinary
// loader then adds on top of the project, and which is deleted afterwards.
#pragma once

#include "host/file/project_loader.h"

namespace tv {

// Adds the pages, components, links and configuration of `path` to the project. `comparison` is the file that
// holds the rewritten copy while the merge runs. A source that cannot be read shows the message box and leaves
// the project as it was (`loaded` false).
LoadOutcome MergeProject(CCommon& model, ProjectPageFrames& pages, const QString& path, const QString& comparison,
                         const LoadOptions& options);

}  // namespace tv
