// File names as users type them and stored projects hold them, turned into paths of this system.
#include "platform/files/paths.h"

#include <QDir>
#include <QFileInfo>

#include <mutex>

namespace tv {
namespace {

// The folder that SetCurrentFolder gave, read by workers as well as the GUI thread.
struct NamedFolder {
    std::mutex lock;
    QString folder;
};

NamedFolder& Named() {
    static NamedFolder named;
    return named;
}

bool IsSeparator(QChar c) {
    return c == u'/' || c == u'\\';
}

bool IsDriveForm(const QString& name) {
    return name.size() >= 3 && name[0].isLetter() && name[0].unicode() < 128 && name[1] == u':' && IsSeparator(name[2]);
}

// Cuts the folder after its (levels)-th separator, counting the root as the first; the whole folder goes when it has
// fewer separators than that.
QString KeepLevels(const QString& folder, qsizetype levels) {
    qsizetype seen = 0;
    for (qsizetype i = 0; i < folder.size(); ++i) {
        if (folder[i] == u'/' && ++seen == levels) return folder.left(i + 1);
    }
    return {};
}

// A result file's path as MakeFullPath resolves it; then the extension is appended unless the path holds it anywhere,
// folders included (a case-sensitive search, not a test of the ending).
QString ResultPath(const QString& name, QStringView extension) {
    QString path = MakeFullPath(name);
    if (!path.isEmpty() && !path.contains(extension)) path += extension;
    return path;
}

}  // namespace

QString NativePath(const QString& name) {
    QString path;
    path.reserve(name.size());
    const qsizetype start = IsDriveForm(name) ? 2 : 0;
    for (qsizetype i = start; i < name.size(); ++i) {
        if (!IsSeparator(name[i])) {
            path += name[i];
        } else if (path.isEmpty() || path.back() != u'/') {
            path += u'/';
        }
    }
    return path;
}

bool IsAbsolutePath(const QString& name) {
    return IsDriveForm(name) || (!name.isEmpty() && IsSeparator(name[0]));
}

QString JoinPath(const QString& folder, const QString& name) {
    QString tail = NativePath(name);
    if (folder.isEmpty() || IsAbsolutePath(name)) return tail;
    QString path = NativePath(folder);
    if (!path.endsWith(u'/')) path += u'/';
    return path + tail;
}

QString CurrentFolder() {
    {
        NamedFolder& named = Named();
        const std::lock_guard hold(named.lock);
        if (!named.folder.isEmpty()) return named.folder;
    }
    return QDir::currentPath();
}

void SetCurrentFolder(const QString& folder) {
    QString clean = folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath());
    NamedFolder& named = Named();
    const std::lock_guard hold(named.lock);
    named.folder = std::move(clean);
}

bool FileExists(const QString& path) {
    if (path.isEmpty()) return false;
    const QFileInfo info(NativePath(path));
    return info.exists() && !info.isDir();
}

QString MakeFullPath(const QString& name) {
    QString path = NativePath(name);
    if (path.isEmpty() || IsDriveForm(name)) return path;
    // A network name keeps its two leading separators and stays absolute.
    if (name.size() >= 2 && IsSeparator(name[0]) && IsSeparator(name[1])) return u'/' + path;
    // A slash starts at the root, while one leading backslash means the current folder, as stored projects use it.
    if (name.front() == u'/') return path;
    const QString folder = CurrentFolder();
    if (folder.isEmpty()) return path;
    if (name.front() == u'\\') return JoinPath(folder, path.mid(1));
    if (!path.contains(u'/')) return JoinPath(folder, path);

    qsizetype climbs = 0;
    while (path.startsWith(u"../")) {
        path.remove(0, 3);
        ++climbs;
    }
    const qsizetype levels = folder.count(u'/');
    return KeepLevels(folder, climbs <= levels ? levels - climbs + 1 : 1) + path;
}

QString MakeResultFilePath(const QString& name) {
    return ResultPath(name, u".dtu");
}

QString MakeGrammaFilePath(const QString& name) {
    return ResultPath(name, u".gru");
}

QString MakeTextFilePath(const QString& name) {
    return ResultPath(name, u".txt");
}

}  // namespace tv
