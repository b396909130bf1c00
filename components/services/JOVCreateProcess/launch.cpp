// Telling programs from documents, and splitting a command line without a shell.
#include "components/services/JOVCreateProcess/launch.h"

#include "platform/files/paths.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace jov::services {
namespace {

// A name as a full path, read against the current folder when it is relative.
QString InFolder(const QString& native) {
    if (native.isEmpty() || tv::IsAbsolutePath(native)) return native;
    return tv::JoinPath(tv::CurrentFolder(), native);
}

// An executable file that the system runs by itself: a program in the machine's format, or a script that names its
// interpreter. A document with the execute bit (as every file on some mounted disks has) is no program.
bool IsProgramFile(const QFileInfo& file) {
    if (!file.isFile() || !file.isExecutable()) return false;
    QFile content(file.absoluteFilePath());
    if (!content.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = content.read(4);
    return head ==
               "\x7f"
               "ELF" ||
           head.startsWith("#!");
}

}  // namespace

Launch PlanLaunch(const QString& fileName, const QString& parameter) {
    Launch launch;
    const QString native = tv::NativePath(fileName);
    // The extension is searched exactly, case and all, as stored projects rely on it.
    const bool exe = fileName.contains(QStringLiteral(".exe"));
    if (const QFileInfo whole(InFolder(native)); whole.isFile() && (exe || IsProgramFile(whole))) {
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
