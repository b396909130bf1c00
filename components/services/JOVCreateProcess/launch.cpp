// Telling programs from documents, and splitting a command line without a shell.
#include "components/services/JOVCreateProcess/launch.h"

#include "platform/files/paths.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace jov::services {
namespace {

// A file that the system runs by itself: executable, and an ELF binary or a script that names its interpreter. A
// document that merely carries the executable bit (copied from a disk that gives it to every file) is opened instead.
bool IsRunnable(const QFileInfo& file) {
    if (!file.isExecutable()) return false;
    QFile f(file.absoluteFilePath());
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = f.read(4);
    return head == QByteArrayView(
                       "\x7F"
                       "ELF") ||
           head.startsWith("#!");
}

}  // namespace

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
    const bool program =
        fileName.contains(QStringLiteral(".exe")) || (existing && IsRunnable(file)) || (!existing && !onPath.isEmpty());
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
