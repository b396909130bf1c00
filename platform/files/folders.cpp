// Making the folders that a file is to be written into.
#include "platform/files/folders.h"

#include "platform/files/paths.h"

#include <QDir>
#include <QFileInfo>

namespace tv {

bool CreateFolderTree(const QString& folder) {
    const QString native = NativePath(folder);
    if (native.isEmpty()) return false;
    // The result of mkpath is not used: the check below decides, so a folder that already exists
    // counts as success too.
    QDir().mkpath(native);
    return QFileInfo(native).isDir();
}

bool EnsureFileFolder(const QString& filePath) {
    const QString native = NativePath(filePath);
    if (native.isEmpty()) return false;
    if (FileExists(native)) return true;
    const qsizetype cut = native.lastIndexOf(u'/');
    if (cut < 0) return true;
    // For "/a.txt" the cut is 0 and left(0) would be empty, which CreateFolderTree refuses, so the
    // root is named outright.
    return CreateFolderTree(cut == 0 ? QStringLiteral("/") : native.left(cut));
}

}  // namespace tv
