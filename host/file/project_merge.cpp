// The merge: rewrite, load, delete.
#include "host/file/project_merge.h"

#include "host/file/guid_remap.h"

#include <QFile>

namespace tv {

LoadOutcome MergeProject(CCommon& model, ProjectPageFrames& pages, const QString& path, const QString& comparison,
                         const LoadOptions& options) {
    // A comparison file left over from an earlier run must never be loaded in place of this one.
    QFile::remove(comparison);
    bool rewritten = false;
    {
        const LoadFlags flags(model);
        rewritten = RemapProjectGuids(path, comparison, options.progress);
    }
    // Unrewritten, there is no comparison file: the reader finds none and tells its own failure, the open project
    // untouched.
    if (!rewritten) QFile::remove(comparison);
    LoadOutcome outcome = LoadProject(model, pages, comparison, options);
    QFile::remove(comparison);
    return outcome;
}

}  // namespace tv
