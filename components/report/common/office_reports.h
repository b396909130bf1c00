// Filling Office Open XML templates: the Word body of a .docx, the shared strings of a .xlsx. Both run anywhere;
// the report control runs the workbook on its work queue.
#pragma once

#include "components/report/common/template_fill.h"

#include <QString>

#include <vector>

namespace jov::report {

// What one Office report needs, copied from the control when it is asked for, so that it can run on its own.
struct OfficeReportJob {
    QString templatePath;
    QString outputPath;
    QString picturePath;  // a workbook's first picture is replaced by this file, when set
    bool fillLeftovers = false;
    std::vector<NamedValue> values;
};

// Each fills the template and writes the report, creating its folder; an empty text when the report was written,
// else what went wrong, for the user. Nothing is written when the template does not open, and an older report
// stays whole when the new one cannot be written.
//
// A document gets the first occurrence of each placeholder filled, a workbook every occurrence.
[[nodiscard]] QString WriteDocxReport(const OfficeReportJob& job);
[[nodiscard]] QString WriteXlsxReport(const OfficeReportJob& job);

// The texts of the failures, shared with the other writers.
QString TemplateUnreadableText(const QString& path);

}  // namespace jov::report
