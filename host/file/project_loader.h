// Loading a project file into the model and its pages: pages with their views, component instances (each page's
// operator instances first), and links wired on every pairing of their ends' instances. It adds to what the
// project holds; a caller that replaces the project empties it first.
#pragma once

#include "host/file/project_pages.h"
#include "host/file/project_progress.h"
#include "host/project/project_reader.h"

#include <QStringList>

#include <functional>

namespace tv {

struct LoadOptions {
    QStringList ignored;    // ProgIDs that are not loaded
    bool compiled = false;  // a compiled program: only the operator instance of a component that has one
    // Reads the Configuration element.
    std::function<void(XmlNode)> loadConfiguration;
    // Hears of the components and links as they come; not owned, may be null.
    ProjectProgress* progress = nullptr;
};

struct LoadOutcome {
    // False when the file was not read at all (not XML, too new): the project is then unchanged.
    bool loaded = false;
    ReadStatus status = ReadStatus::Ok;
    // The compile parameters and check flag that the file gives, for the frame's settings.
    ProjectContent content;
    ProjectMessages messages;
};

// Loads the file. `path` also names the project in the messages; the model's project path is not touched, so that
// a caller takes a path only once its load has succeeded.
LoadOutcome LoadProject(CCommon& model, ProjectPageFrames& pages, const QString& path, const LoadOptions& options);
LoadOutcome LoadProjectContent(CCommon& model, ProjectPageFrames& pages, ReadResult read, const QString& path,
                               const LoadOptions& options);

}  // namespace tv
