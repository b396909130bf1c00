// The report-style list through which an operator sees a journal: grid lines, whole rows selected, the columns'
// widths as the table gives them, the newest row scrolled into view, and the selection handed back to the table.
#pragma once

#include "components/services/common/log_table.h"

class QWidget;

namespace jov::services {

QWidget* CreateLogListView(LogTable& table, QWidget* parent);
// Shows the last row of the view that `CreateLogListView` made, when it still lives.
void ScrollLogToEnd(QWidget* view);

}  // namespace jov::services
