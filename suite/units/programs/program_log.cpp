// The unit programs' entries in the event log, appended to the log's store as the log control appends them.
#include "suite/units/programs/program_log.h"

#include "suite/clients/windowslog.h"
#include "suite/log/log_store.h"

namespace tv::units {
namespace {

void Log(std::int32_t type, const QString& program, const QString& text) {
    // One store for the process, whose appends are safe from any thread.
    static LogStore store(LogStore::DefaultPath());
    // The event log is where failures are told, so its own failure has nowhere to go: the record is lost.
    (void)store.Append(type, logrecord::kFailureFlags, QStringLiteral("JOV"), program + QStringLiteral(": ") + text);
}

}  // namespace

void LogProgramFailure(const QString& program, const QString& text) {
    Log(logrecord::kFailure, program, text);
}

void LogProgramWarning(const QString& program, const QString& text) {
    Log(logrecord::kWarning, program, text);
}

}  // namespace tv::units
