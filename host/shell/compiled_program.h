// A compiled program: a copy of the program file that carries one project after its last byte, so that it can be
// handed to an operator as one file that opens and runs that project at start. The project travels in a trailer:
// the bytes of the saved project file, then a marker and the length of those bytes.
#pragma once

#include "platform/window/window.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace tv::shell {

// The project that a program file carries.
struct CarriedProject {
    enum class State { None, Damaged, Present };
    State state = State::None;
    QByteArray bytes;
};

// What the program file carries: nothing, a damaged trailer or the project's bytes.
CarriedProject ReadCarriedProject(const QString& programPath);

// How writing a compiled program went: its path once the project is in it, else empty; and the failure in the words
// to tell the user, empty when there is nothing to tell. Nothing is told here: the caller tells it once the build
// is over.
struct CompileOutcome {
    QString program;
    QString failure;
};

// Writes a saved project file into a program file, replacing a project it carried before.
CompileOutcome EmbedProjectResource(const QString& programPath, const QString& projectPath);

// The compiled program of a project file: its folder and its name without the project extension.
QString CompiledProgramPath(const QString& projectPath);

// Makes the compiled program of a saved project from a program file: an earlier one is replaced completely. Any
// other file of that name (the program that runs, the one that the copy is made from, a file of the user's) is left
// as it is, and the outcome's failure names it.
CompileOutcome CompileProgram(const QString& programFile, const QString& projectPath);

// The state of a compiled program, filled once at start before any window exists.
struct CompiledProgramState {
    bool isCompiled = false;
    bool asDialog = false;
    bool asFullWindowMax = false;
    std::int32_t cx = 0;
    std::int32_t cy = 0;
    bool saveConfigOnClose = false;
    QString projectGuid;
    QString programPath;      // the running program file
    QString programBaseName;  // its file name in lower case: the names of its lock, extracted project and snapshots
    QString startProjectPath;
    // The project file that this run extracted from itself; only this one is deleted at exit.
    QString extractedPath;
    bool refused = false;
};

// Reads the running program file: a compiled program extracts its project into the user's private runtime folder
// and reads its compile parameters. Failures are told in message boxes and leave the start path empty. `mayRun`,
// asked once the program is known to be compiled and before anything is extracted, may refuse the start: the
// answer is then `refused`, with nothing written.
CompiledProgramState ReadCompiledProgram(const QString& programPath,
                                         const std::function<bool(const CompiledProgramState&)>& mayRun = {});

// The name of the program file that may run in several copies even when it carries a project.
inline constexpr const char* kDesignProgramName = "talvane";

// One running copy per compiled program name: a lock held until the process ends. False when another copy holds it.
bool LockSingleCopy(const QString& programBaseName);

// The snapshot file of a compiled program: the configuration folder, the program's name, the configuration number.
QString SnapshotPath(const QString& configFolder, const QString& programBaseName, std::int32_t configNumber);

// The "ProjectGUID" of the first "CompileParams" element of a project or snapshot file; nullopt when the file is not
// well-formed XML, an empty text when it has none.
std::optional<QString> ReadProjectGuid(const QString& path);

}  // namespace tv::shell
