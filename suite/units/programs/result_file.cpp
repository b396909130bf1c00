// Writing an analysis program's result file from its worker, with a failure recorded in the event log.
#include "suite/units/programs/result_file.h"

#include "platform/files/safe_write.h"
#include "platform/files/text_files.h"
#include "suite/units/programs/program_log.h"

namespace tv::units {

void WriteProgramResult(const QString& program, const QString& path, const QString& text) {
    QString error;
    if (WriteFileSafely(path, text.toUtf8(), &error)) return;
    LogProgramFailure(program, FileNotWrittenText(path, error));
}

}  // namespace tv::units
