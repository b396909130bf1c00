// The result file that an analysis program writes when its record input asks for one. It is written on the program's
// worker, where nobody sees an answer, so a file that could not be written is recorded in the event log.
#pragma once

#include <QString>

namespace tv::units {

// Writes `text` as UTF-8 to `path`, aside and renamed over the old file. When that fails the old file stays as it was
// and "<program>: Файл не записан: <path> (<reason>)" goes to the event log. Safe on any thread.
void WriteProgramResult(const QString& program, const QString& path, const QString& text);

}  // namespace tv::units
