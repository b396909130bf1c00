// The docx and xlsx writers over the Office Open XML layer.
#include "components/report/common/office_reports.h"

#include "platform/files/folders.h"
#include "platform/files/text_files.h"
#include "platform/office/office_document.h"

namespace jov::report {
namespace {

// Only values are escaped; names pass as they are and must match the template's XML text. The
// order is kept, since entries take their turns in it. A value "a<b" becomes "a&lt;b", and a value
// "&T/&" becomes "&amp;T/&amp;", which is a placeholder that an entry T can still fill.
std::vector<NamedValue> Escaped(const std::vector<NamedValue>& values) {
    std::vector<NamedValue> escaped;
    escaped.reserve(values.size());
    for (const NamedValue& entry : values)
        escaped.push_back({entry.name, EscapeXml(entry.value)});
    return escaped;
}

// Returns an empty text on success. The folder comes first, so a target without one is refused
// before SaveAs is tried.
QString Save(COfficeBase& package, const QString& target) {
    if (!tv::EnsureFileFolder(target)) return tv::FileNotWrittenText(target, QStringLiteral("нет папки"));
    if (package.SaveAs(target) != 0) return tv::FileNotWrittenText(target, package.LastError());
    return {};
}

// Why a package template did not open, by the answer of its opening.
QString TemplateRefusedText(const QString& path, int opened, const QByteArray& twin) {
    if (opened == CZipFile::kTooLarge)
        return QStringLiteral("Шаблон отчета слишком велик: %1 (больше 256 МиБ в распакованном виде)").arg(path);
    if (opened == CZipFile::kDuplicatePart)
        return QStringLiteral("%1 (часть %2 есть в пакете дважды)")
            .arg(TemplateUnreadableText(path), QString::fromUtf8(twin));
    // Every other nonzero answer gets the general text, without its code.
    return TemplateUnreadableText(path);
}

}  // namespace

QString TemplateUnreadableText(const QString& path) {
    return QStringLiteral("Шаблон отчета не читается: %1").arg(path);
}

QString WriteDocxReport(const OfficeReportJob& job) {
    CWordDocx document;
    if (const int opened = document.Open(job.templatePath); opened != 0)
        return TemplateRefusedText(job.templatePath, opened, document.TwinPart());
    QString body = QString::fromUtf8(document.Part());
    // A fill past the size limit returns here, before SetData and Save, so the output path is not
    // touched.
    if (!FillFirstOfEach(body, Escaped(job.values), XmlForm())) return FilledTooLargeText(job.templatePath);
    // Must follow the fill: run earlier, it would replace placeholders that still have values
    // waiting.
    if (job.fillLeftovers) ReplaceLeftovers(body, XmlForm());
    document.SetData("word/document.xml", body.toUtf8());
    return Save(document, job.outputPath);
}

QString WriteXlsxReport(const OfficeReportJob& job) {
    CExcelXlsx workbook;
    if (const int opened = workbook.Open(job.templatePath); opened != 0)
        return TemplateRefusedText(job.templatePath, opened, workbook.TwinPart());
    QString strings = QString::fromUtf8(workbook.Part());
    if (!FillTemplate(strings, Escaped(job.values), XmlForm())) return FilledTooLargeText(job.templatePath);
    if (job.fillLeftovers) ReplaceLeftovers(strings, XmlForm());
    workbook.SetData("xl/sharedStrings.xml", strings.toUtf8());
    // A picture that cannot be put in leaves the template's own; the report is made all the same.
    if (!job.picturePath.isEmpty()) (void)workbook.ReplaceImage(job.picturePath);
    // Comes after SetData, when the shared strings already hold the values instead of
    // placeholders.
    workbook.ConvertNumericStrings();
    return Save(workbook, job.outputPath);
}

}  // namespace jov::report
