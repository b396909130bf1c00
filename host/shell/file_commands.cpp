// The file commands of the main frame.
#include "host/shell/file_commands.h"

#include "host/shell/commands.h"
#include "platform/files/paths.h"
#include "platform/files/settings.h"
#include "platform/window/questions.h"

#include <QDir>
#include <QFileInfo>

namespace tv::shell {

namespace {

const QString kLastPath = QStringLiteral("LastPath");
constexpr const char* kProjectExtension = ".tpx";

const QString kNotProjectFile = QStringLiteral("это не файл проекта");

bool IsProjectFile(const QString& path) {
    // Plain case-sensitive substring tests, as stored command lines and snapshots rely on.
    return path.contains(u".tpx") || path.contains(u".tmp") || path.contains(u".tcfg");
}

bool StoreLastPath(const QString& path) {
    Settings settings;
    settings.SetValue(kLastPath, path);
    return settings.Sync();
}

// Why a project file was not read, for the status line.
QString ReadFailure(const QString& path, ReadStatus status) {
    if (status == ReadStatus::TooNew) return QStringLiteral("проект более новой версии");
    if (status == ReadStatus::NotProject) return kNotProjectFile;
    const QFileInfo file(path);
    if (!file.exists()) return QStringLiteral("файл не найден");
    if (!file.isFile()) return QStringLiteral("это не файл");
    if (!file.isReadable()) return QStringLiteral("файл не читается");
    return QStringLiteral("ошибка открытия XML");
}

}  // namespace

QString NotOpenedText(const QString& path, const QString& failure) {
    const QString where = QDir::toNativeSeparators(path);
    return failure.isEmpty() ? QStringLiteral("Проект «%1» не открыт.").arg(where)
                             : QStringLiteral("Проект «%1» не открыт: %2.").arg(where, failure);
}

void FileCommands::Deliver(const ProjectMessages& messages) const {
    // Message boxes were shown while they arose; log records go to the frame's log.
    for (const ProjectMessage& m : messages)
        if (m.kind == ProjectMessage::Kind::Log && frame_.writeLog) frame_.writeLog(m.text);
}

bool FileCommands::OpenProject(const QString& path, QString* failure) {
    const bool blank = model_.Pages().size() == 1 && model_.ComponentCount() == 0;
    if (!IsProjectFile(path)) {
        if (failure != nullptr) *failure = kNotProjectFile;
        return false;
    }
    // A file that cannot be read leaves the project as it was, the blank one included.
    ReadResult read = ReadProjectFile(path);
    if (failure != nullptr && read.status != ReadStatus::Ok) *failure = ReadFailure(path, read.status);
    if (read.status == ReadStatus::Ok && blank && frame_.closeProject) {
        // Closing the blank project forgets the folder that the caller set for this one's relative names.
        const QString folder = tv::CurrentFolder();
        frame_.closeProject();
        tv::SetCurrentFolder(folder);
    }
    LoadOutcome outcome = LoadProjectContent(model_, pages_, std::move(read), path, frame_.load);
    Deliver(outcome.messages);
    if (!outcome.loaded) return false;
    if (frame_.applyLoaded) frame_.applyLoaded(outcome.content);
    return true;
}

void FileCommands::OnFileOpen() {
    Settings settings;
    QString folder = settings.Text(kLastPath);
    if (folder.isEmpty()) folder = frame_.dataFolder + QStringLiteral("Projects/");
    const std::optional<QString> chosen =
        Questions::Current().OpenFile(frame_.owner, {.title = QStringLiteral("Открытие файла"),
                                                     .folder = folder,
                                                     .fileName = {},
                                                     .filter = QStringLiteral("TALVANE 3.2(*.tpx)")});
    if (!chosen || chosen->isEmpty()) return;
    if (!StoreLastPath(*chosen) && frame_.writeLog) frame_.writeLog(SettingsNotWrittenText());
    // A project of a single record is replaced without a prompt, as it always was.
    if (model_.ComponentCount() == 1 && frame_.closeProject) frame_.closeProject();
    // Components that stay are added to; the file then holds only part of the project.
    const bool addedTo = model_.ComponentCount() > 0;
    if (frame_.autosave) frame_.autosave(false);
    // Relative names are read against the project's folder from its first component on.
    const QString previousFolder = tv::CurrentFolder();
    tv::SetCurrentFolder(QFileInfo(*chosen).absolutePath());
    QString failure;
    const bool loaded = OpenProject(*chosen, &failure);
    if (frame_.autosave) frame_.autosave(true);
    if (!loaded) {
        tv::SetCurrentFolder(addedTo ? previousFolder : QString());
        if (frame_.showStatus) frame_.showStatus(NotOpenedText(*chosen, failure));
        return;
    }
    model_.projectPath = *chosen;
    if (frame_.updateTitle) frame_.updateTitle(model_.projectPath);
    model_.SetModified(addedTo);
}

bool FileCommands::SaveProjectTo(const QString& path) {
    return Save(path, false);
}

bool FileCommands::Save(const QString& path, bool tellFailure) {
    ProjectMessages messages;
    const SaveSettings settings = frame_.saveSettings ? frame_.saveSettings() : SaveSettings{};
    QString writtenPath, failure;
    const bool saved = SaveProject(model_, pages_, path, settings, messages, &writtenPath, &failure);
    Deliver(messages);
    // The log alone would let a save that the user asked for look done.
    if (!saved && tellFailure) {
        QString text = QStringLiteral("Невозможно сохранить файл проекта!\n") + writtenPath;
        if (!failure.isEmpty()) text += QStringLiteral("\nПричина: ") + failure;
        Questions::Current().Message(frame_.owner, text, QStringLiteral("TALVANE"), Buttons::Ok, Icon::Warning);
    }
    return saved;
}

bool FileCommands::OnFileSave() {
    if (model_.projectPath.isEmpty()) return OnFileSaveAs();
    if (!Save(model_.projectPath, true)) return false;
    model_.SetModified(false);
    return true;
}

bool FileCommands::OnFileSaveAs() {
    // The proposal: the project path without its extension, split into folder and name.
    const QString path = model_.projectPath;
    const QString stem = path.left(std::max<qsizetype>(0, path.size() - 4));
    const qsizetype cut = std::max(stem.lastIndexOf(u'/'), stem.lastIndexOf(u'\\'));
    const QString given = cut >= 0 ? stem.left(cut) : QString();
    const QString name = cut >= 0 ? stem.mid(cut + 1) : stem;
    QString proposed = frame_.composePath ? frame_.composePath(given, name) : QString();
    // Without the path control's answer a new project starts in the program's project folder, as Open does.
    const QString folder =
        !given.isEmpty() ? given
                         : (frame_.dataFolder.isEmpty() ? QString() : frame_.dataFolder + QStringLiteral("Projects"));
    if (proposed.isEmpty()) proposed = folder.isEmpty() ? name : folder + u'/' + name;
    const std::optional<QString> chosen =
        Questions::Current().SaveFile(frame_.owner, {.title = QStringLiteral("Сохранение файла"),
                                                     .folder = folder,
                                                     .fileName = proposed,
                                                     .filter = QStringLiteral("Файл проекта TALVANE 3.2 (*.tpx)"),
                                                     .defaultSuffix = QStringLiteral("tpx")});
    if (!chosen || chosen->isEmpty()) return false;
    if (!StoreLastPath(*chosen) && frame_.writeLog) frame_.writeLog(SettingsNotWrittenText());
    QString target = *chosen;
    if (!target.contains(QLatin1String(kProjectExtension))) target += QLatin1String(kProjectExtension);
    if (!Save(target, true)) return false;
    model_.projectPath = target;
    tv::SetCurrentFolder(QFileInfo(target).absolutePath());
    if (frame_.updateTitle) frame_.updateTitle(target);
    if (frame_.projectNamed) frame_.projectNamed(target);
    model_.SetModified(false);
    return true;
}

void FileCommands::Bind(CommandTable& table) {
    table.OnCommand(kFileOpen, [this] { OnFileOpen(); });
    table.OnCommand(kFileSave, [this] { OnFileSave(); });
    table.OnCommand(kFileSaveAs, [this] { OnFileSaveAs(); });
}

}  // namespace tv::shell
