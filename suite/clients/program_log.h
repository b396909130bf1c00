// The program's logging operation: the main frame writes its notices through the one log control of the program.
#pragma once

#include "suite/clients/windowslog.h"

namespace tv {

// Writes the record only while the log control has a window; otherwise the text is dropped and nothing is reported.
void WriteLog(CDWindowslog& log, std::int32_t type, std::uint32_t flags, const QString& text);

}  // namespace tv
