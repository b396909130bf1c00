// How loading and saving tell the user: a message box is asked at once through the questions service, a log record
// is kept for the frame's log; both are also collected, so that a caller or a test sees all of them.
#pragma once

#include "host/project/project_file.h"

namespace tv {

void Report(ProjectMessages& messages, ProjectMessage message);
void ReportBox(ProjectMessages& messages, const QString& text);
void ReportLog(ProjectMessages& messages, const QString& text);

}  // namespace tv
