// What a unit program records in the event log, where nobody is there to see its failures: "<program>: <text>"
// under the source "JOV", the entry that the log control writes. Safe on any thread.
#pragma once

#include <QString>

namespace tv::units {

void LogProgramFailure(const QString& program, const QString& text);
// For what a program passes over and goes on without (a file it cannot play, a folder without records).
void LogProgramWarning(const QString& program, const QString& text);

}  // namespace tv::units
