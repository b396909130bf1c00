#include "suite/units/programs/result_file.h"

#include "platform/files/safe_write.h"
#include "platform/files/text_files.h"
#include "suite/clients/windowslog.h"
#include "suite/log/log_store.h"

namespace tv::units {

void WriteProgramResult(const QString& program, const QString& path, const QString& text) {
    QString error;
    if (WriteFileSafely(path, text.toUtf8(), &error)) return;
    LogStore(LogStore::DefaultPath())
        .Append(logrecord::kFailure, logrecord::kFailureFlags, QStringLiteral("JOV"),
                program + QStringLiteral(": ") + FileNotWrittenText(path, error));
}

}  // namespace tv::units
