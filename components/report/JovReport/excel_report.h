// The xls report of a template that is no BIFF8 workbook: filled and saved by the workbook object model.
#pragma once

#include "components/report/common/office_reports.h"

#include <QString>

namespace tv {
class ExcelObject;
}

namespace jov::report {

// Opens the template in the application, fills every sheet's placeholders in store order, turns leftovers into
// "-" when asked, and saves the workbook under the output path in the format its extension names (".xls" the
// BIFF8 format, anything else the Open XML one). An empty text when the report was written, else what failed.
QString WriteThroughApplication(const tv::ExcelObject& application, const OfficeReportJob& job);

}  // namespace jov::report
