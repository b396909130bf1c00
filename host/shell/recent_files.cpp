// Reading and writing the recent projects' entries.
#include "host/shell/recent_files.h"

#include "platform/files/settings.h"

namespace tv::shell {
namespace {

// Keeps the paths newest first in memory, where Add changes them, and copies them to and from
// numbered settings entries; an addition lasts only after Write.
const QString kSection = QStringLiteral("Last Projects");

QString Entry(int number) {
    return QStringLiteral("File%1").arg(number);
}

}  // namespace

void RecentFiles::Read() {
    Settings settings(kSection);
    paths_.clear();
    for (int i = 1; i <= kEntries; ++i) {
        const QString path = settings.Text(Entry(i));
        // Empty entries are skipped, so gaps in the numbering close up.
        if (!path.isEmpty()) paths_.append(path);
    }
}

bool RecentFiles::Write() const {
    Settings settings(kSection);
    for (int i = 1; i <= kEntries; ++i) {
        if (i <= paths_.size()) {
            settings.SetValue(Entry(i), paths_[i - 1]);
        } else {
            // With three paths, File4 to File10 are removed, or Read would bring old ones back.
            settings.Remove(Entry(i));
        }
    }
    return settings.Sync();
}

void RecentFiles::Add(const QString& path) {
    if (path.isEmpty()) return;
    paths_.removeAll(path);
    paths_.prepend(path);
    while (paths_.size() > kEntries)
        paths_.removeLast();
}

QString RecentFiles::DisplayName(const QString& path) {
    if (path.size() <= kDisplayLength) return path;
    // The ellipsis counts too: 40 characters become it plus the last 29.
    return QStringLiteral("…") + path.right(kDisplayLength - 1);
}

}  // namespace tv::shell
