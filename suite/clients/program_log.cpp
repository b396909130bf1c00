// Dropping a notice without the log control is deliberate: the program must start and run without the suite.
#include "suite/clients/program_log.h"

namespace tv {

void WriteLog(CDWindowslog& log, std::int32_t type, std::uint32_t flags, const QString& text) {
    if (log.HasWindow()) log.Write(type, flags, text);
}

}  // namespace tv
