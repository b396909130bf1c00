// Telling programs from documents, and splitting a command line without a shell.
#include "components/services/JOVCreateProcess/launch.h"

#include "platform/files/paths.h"

#include <QFileInfo>
#include <QProcess>

namespace jov::services {
namespace {

// A name as a full path, read against the current folder when it is relative.
QString InFolder(const QString& native) {
    if (native.isEmpty() || tv::IsAbsolutePath(native)) return native;
    return tv::JoinPath(tv::CurrentFolder(), native);
}

}  // namespace

Launch PlanLaunch(const QString& fileName, const QString& parameter) {
    Launch launch;
    const QString native = tv::NativePath(fileName);
    // The extension is searched exactly, case and all, as stored projects rely on it.
    const bool exe = fileName.contains(QStringLiteral(".exe"));
    if (const QFileInfo whole(InFolder(native)); whole.isFile() && (exe || whole.isExecutable())) {
        launch.way = Launch::Way::Program;
        launch.program = whole.absoluteFilePath();
        launch.arguments = QProcess::splitCommand(parameter);
        return launch;
    }
    if (!exe) {
        launch.document = InFolder(native);
        return launch;
    }
    launch.way = Launch::Way::Program;
    QStringList words = QProcess::splitCommand(native + u' ' + parameter);
    if (!words.isEmpty()) launch.program = InFolder(words.takeFirst());
    launch.arguments = words;
    return launch;
}

}  // namespace jov::services
