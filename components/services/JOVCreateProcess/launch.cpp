// Telling programs from documents, and splitting a command line without a shell.
#include "components/services/JOVCreateProcess/launch.h"

#include "platform/files/paths.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace jov::services {

Launch PlanLaunch(const QString& fileName, const QString& parameter) {
    Launch launch;
    const QString native = tv::NativePath(fileName);
    const QString full =
        native.isEmpty() || tv::IsAbsolutePath(fileName) ? native : tv::JoinPath(tv::CurrentFolder(), native);
    const QFileInfo file(full);
    const bool existing = !native.isEmpty() && file.isFile();
    const QString onPath =
        native.isEmpty() || native.contains(u'/') ? QString() : QStandardPaths::findExecutable(native);
    // The extension is searched exactly, case and all, as stored projects rely on it.
    const bool program = fileName.contains(QStringLiteral(".exe")) || (existing && file.isExecutable()) ||
                         (!existing && !onPath.isEmpty());
    if (!program) {
        launch.document = full;
        return launch;
    }
    launch.way = Launch::Way::Program;
    if (existing || !onPath.isEmpty()) {
        launch.program = existing ? file.absoluteFilePath() : onPath;
        launch.arguments = QProcess::splitCommand(parameter);
        return launch;
    }
    QStringList words = QProcess::splitCommand(native + u' ' + parameter);
    if (!words.isEmpty()) launch.program = words.takeFirst();
    launch.arguments = words;
    return launch;
}

}  // namespace jov::services
