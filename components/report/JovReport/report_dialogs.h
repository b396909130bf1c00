// The report's two dialogs: what to do with a report file that exists already, and the values collected so far.
#pragma once

#include "components/report/common/template_fill.h"
#include "platform/window/handle.h"

#include <QString>

#include <vector>

namespace jov::report {

// The answers of the file-exists dialog.
enum class ExistingReport { Replace = 0, Keep = 1, KeepAndWriteNew = 2 };

// Both go through the questions service, as boxes of the owner's.
// Asks modally; closing the dialog without OK (Esc, the close box) keeps the file and makes no report.
ExistingReport AskExistingReport(tv::WindowHandle owner, const QString& path);

// Shows the store in a grid of two columns under a heading row, modally; nothing is written back.
void ShowCurrentValues(tv::WindowHandle owner, const std::vector<NamedValue>& values);

}  // namespace jov::report
