// The key table of the suite's folders. The keys are those that stored projects and components ask for.
#include "suite/paths/suite_folders.h"

#include "platform/automation/registry.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/files/settings.h"

#include <array>

namespace tv::suite {
namespace {

enum class Root { Install, UserConfig, UserData };

struct FolderEntry {
    const char16_t* key;
    Root root;
    const char16_t* below;  // below the root, without separators at either end; empty for the root itself
};

constexpr std::array kFolders{
    FolderEntry{u"InstallLocation", Root::Install, u""},
    FolderEntry{u"Dirscada", Root::Install, u"scada"},
    FolderEntry{u"Dirscadahelp", Root::Install, u"scada/help"},
    FolderEntry{u"DirHelp", Root::Install, u"help"},
    FolderEntry{u"DirConfig", Root::UserConfig, u"Config"},
    FolderEntry{u"DirSignal", Root::UserData, u"Signals"},
    FolderEntry{u"DirResult", Root::UserData, u"Results"},
    FolderEntry{u"DirCorrect", Root::UserData, u"Corrections"},
};

QString WithSeparator(QString folder) {
    if (!folder.endsWith(u'/')) folder += u'/';
    return folder;
}

QString PathOf(const FolderEntry& entry) {
    QString root;
    switch (entry.root) {
        case Root::Install:
            root = ProgramRoot();
            break;
        case Root::UserConfig:
            root = UserConfigFolder();
            break;
        case Root::UserData:
            root = UserDataFolder();
            break;
    }
    const QString below = QString::fromUtf16(entry.below);
    return WithSeparator(below.isEmpty() ? root : JoinPath(root, below));
}

}  // namespace

QString FolderFor(QStringView key) {
    for (const FolderEntry& entry : kFolders) {
        if (key.compare(QStringView(entry.key), Qt::CaseInsensitive) != 0) continue;
        QString folder = PathOf(entry);
        // A folder that cannot be made is still answered: the caller's own file operation then reports the fault
        // with the path in hand.
        if (entry.root != Root::Install) CreateFolderTree(folder);
        return folder;
    }
    return {};
}

QString MakeUserFolders() {
    for (const FolderEntry& entry : kFolders) {
        if (entry.root == Root::Install) continue;
        QString folder = PathOf(entry);
        if (!CreateFolderTree(folder)) return folder;
    }
    return {};
}

QString ComposeFilePath(const QString& folder, const QString& name, const QString& extension) {
    QString where = NativePath(folder);
    if (where.isEmpty()) {
        where = JoinPath(UserDataFolder(), QStringLiteral("Projects"));
        CreateFolderTree(where);
    }
    QString file = name.isEmpty() ? QStringLiteral("Проект") : name;
    if (!extension.isEmpty()) {
        const QString suffix = extension.startsWith(u'.') ? extension : u'.' + extension;
        if (!file.endsWith(suffix)) file += suffix;
    }
    return JoinPath(where, file);
}

}  // namespace tv::suite
