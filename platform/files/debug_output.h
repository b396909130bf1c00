// The program's debug output: the trace lines that components write for whoever looks into a run afterwards. They go
// to a file in the user's data folder and never to the standard streams, which belong to whatever started the
// program and read its output (a terminal, a tool that takes one answer a line).
#pragma once

#include <QString>

namespace tv {

// The file that takes the lines: log/debug.log in the user's data folder.
QString DebugOutputPath();

// Appends one line, after the local wall-clock time to the millisecond; safe from any thread. A file grown past
// kDebugOutputBytes is moved aside to debug.log.1, in place of the one before, and begun anew, so that a trace left
// on for days keeps to twice that. A line that cannot be written is dropped: tracing never fails its caller.
void DebugOutput(const QString& line);

inline constexpr qint64 kDebugOutputBytes = 8 * 1024 * 1024;

}  // namespace tv
