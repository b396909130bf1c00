// The xls writer over the workbook document.
#include "components/report/common/xls_reports.h"

#include "platform/files/folders.h"
#include "platform/files/text_files.h"
#include "platform/office/xls_document.h"

namespace jov::report {

void ReplaceCellLeftovers(QString& text) {
    // Two ampersands in a row are no placeholder's start; such a cell keeps its text, as it always has.
    if (text.contains(QStringLiteral("&&"))) return;
    ReplaceLeftovers(text);
}

bool FillXlsDocument(XlsDocument& document, const std::vector<NamedValue>& values, bool fillLeftovers) {
    PreparedFill fill(values);
    // The cells share one limit, as they go into one shared string table.
    qsizetype room = kFilledTextLimit;
    // Each cell is filled on its own, so the order of the cells changes nothing but which one finds the limit.
    bool fits = true;
    for (int s = 0; s < document.SheetCount() && fits; ++s) {
        document.Sheet(s)->ForEachCell([&](int, int, XlsCell& cell) {
            if (!fits || (cell.type != XlsCell::kText8 && cell.type != XlsCell::kTextW)) return;
            const QString before = cell.Text().value_or(QString());
            QString text = before;
            if (!fill.Fill(text, room)) {
                fits = false;
                return;
            }
            room -= text.toUtf8().size();
            if (fillLeftovers) ReplaceCellLeftovers(text);
            // A cell left as it was keeps its 8-bit text.
            if (text != before) cell.SetTextW(text);
        });
    }
    return fits;
}

QString TemplateTooManyCellsText(const QString& path) {
    return QStringLiteral("Шаблон отчета слишком велик: %1 (больше %2 ячеек)").arg(path).arg(XlsDocument::kMaxCells);
}

XlsOutcome WriteXlsReport(const OfficeReportJob& job, QString* error) {
    XlsDocument document;
    if (!document.Load(job.templatePath)) {
        if (!document.TooLarge()) return XlsOutcome::NoWorkbook;
        if (error != nullptr) *error = TemplateTooManyCellsText(job.templatePath);
        return XlsOutcome::Failed;
    }
    if (!FillXlsDocument(document, job.values, job.fillLeftovers)) {
        document.Close();
        if (error != nullptr) *error = FilledTooLargeText(job.templatePath);
        return XlsOutcome::Failed;
    }
    QString reason;
    if (!tv::EnsureFileFolder(job.outputPath)) reason = QStringLiteral("нет папки");
    const bool saved = reason.isEmpty() && document.SaveAs(job.outputPath, &reason);
    document.Close();
    if (saved) return XlsOutcome::Written;
    if (error != nullptr) *error = tv::FileNotWrittenText(job.outputPath, reason);
    return XlsOutcome::Failed;
}

}  // namespace jov::report
