// Filling an .xls template cell by cell, as the workbook document reads it, and the leftover rule of a cell.
#pragma once

#include "components/report/common/office_reports.h"

#include <QString>

namespace jov::report {

class XlsDocument;

// Fills every text cell of every sheet, then, when asked, turns what is left of its placeholders into "-". False when
// the filled cells would come to more than the filled text's limit, the document then partly filled.
[[nodiscard]] bool FillXlsDocument(XlsDocument& document, const std::vector<NamedValue>& values, bool fillLeftovers);

// The leftover rule of one cell: a cell holding "&&" is left alone; otherwise each placeholder left becomes "-".
void ReplaceCellLeftovers(QString& text);

// What a workbook template of more cells than the document reads tells the user.
QString TemplateTooManyCellsText(const QString& path);

enum class XlsOutcome { Written, NoWorkbook, Failed };

// Loads the template as a BIFF8 workbook, fills it and saves it under the output path, creating its folder.
// NoWorkbook when the template is no workbook this document reads (the caller may take another way), Failed with
// the reason in *error when the report could not be written; an older report then stays whole.
[[nodiscard]] XlsOutcome WriteXlsReport(const OfficeReportJob& job, QString* error);

}  // namespace jov::report
