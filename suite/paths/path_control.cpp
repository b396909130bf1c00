// The path control: answers the suite's folders by key and proposes file paths. Keys arrive by reference, as the
// callers pass them; the control only reads them.
#include "suite/paths/suite_folders.h"

#include "platform/automation/library.h"

namespace {

class PathControl final : public tv::Control {
public:
    static void Describe(tv::Members<PathControl>& members) {
        members.Method(3, "GetFolder", "Папка по ключу", &PathControl::GetPath);
        members.Method(5, "ComposePath", "Предлагаемый путь файла: папка, имя, расширение", &PathControl::ComposePath);
        members.Method(6, "GetPath", "Папка по ключу", &PathControl::GetPath);
        members.Method(9, "MakeFolders", "Создать папки пользователя; первая, которую создать не удалось",
                       &PathControl::MakeFolders);
    }

private:
    QString GetPath(const QString& key) { return tv::suite::FolderFor(key); }
    QString ComposePath(const QString& folder, const QString& name, const QString& extension) {
        return tv::suite::ComposeFilePath(folder, name, extension);
    }
    QString MakeFolders() { return tv::suite::MakeUserFolders(); }
};

}  // namespace

TV_CONTROL_LIBRARY(PathControl, {.progId = "Suite.Paths.1", .classId = "{81A7C169-2312-4D88-A87A-82C2FBA700E8}"})
