// Filling a workbook through the object model, as a user's Excel would be driven.
#include "components/report/JovReport/excel_report.h"

#include "components/report/common/xls_reports.h"
#include "platform/files/folders.h"
#include "platform/files/text_files.h"
#include "suite/clients/excel.h"

#include <QSet>

#include <utility>

namespace jov::report {
namespace {

namespace xl = tv::excel;

using tv::ExcelObject;
using tv::Variant;

// The next cell holding the text after `after` (from the start without one), searching forwards.
ExcelObject FindNext(const ExcelObject& cells, const QString& what, const ExcelObject& after = {}) {
    std::vector<Variant> args = {
        what, after.IsNull() ? Variant() : Variant(after.Ref()), {}, {}, {}, std::int32_t{xl::kNext}};
    return cells.Object(xl::id::kFind, std::move(args));
}

std::pair<std::int32_t, std::int32_t> Address(const ExcelObject& cell) {
    Variant row, column;
    cell.Get(xl::id::kRow, row);
    cell.Get(xl::id::kColumn, column);
    return {row.ToInt32().value_or(0), column.ToInt32().value_or(0)};
}

QString TextOf(const ExcelObject& cell) {
    Variant value;
    cell.Get(xl::id::kValue, value);
    return value.ToText().value_or(QString());
}

// Every cell of the sheet that holds the text, each once, in the order the search meets them.
std::vector<ExcelObject> CellsHolding(const ExcelObject& cells, const QString& what) {
    std::vector<ExcelObject> found;
    QSet<std::pair<std::int32_t, std::int32_t>> seen;
    for (ExcelObject cell = FindNext(cells, what); !cell.IsNull(); cell = FindNext(cells, what, cell)) {
        if (seen.contains(Address(cell))) break;  // the search came round to a cell it met before
        seen.insert(Address(cell));
        found.push_back(cell);
    }
    return found;
}

}  // namespace

QString WriteThroughApplication(const ExcelObject& application, const OfficeReportJob& job) {
    QString failed = QStringLiteral("Книга не заполнена: %1").arg(job.templatePath);
    if (application.IsNull()) return failed;
    application.Put(xl::id::kVisible, false);
    const ExcelObject workbooks = application.Object(xl::id::kWorkbooks);
    const ExcelObject book = workbooks.Object(xl::id::kOpen, {job.templatePath});
    const ExcelObject sheets = book.Object(xl::id::kWorksheets);
    Variant count;
    if (book.IsNull() || sheets.IsNull() || !tv::Succeeded(sheets.Get(xl::id::kCount, count))) {
        application.Call(xl::id::kQuit);
        return failed;
    }
    // What the fill has added to the cells in UTF-8, held to the filled text's limit so that values doubling a
    // placeholder do not run away; the cells that the application holds cannot all be read at this cost.
    qsizetype grown = 0;
    for (std::int32_t s = 1; s <= count.ToInt32().value_or(0); ++s) {
        const ExcelObject cells = sheets.Object(xl::id::kItem, {s}).Object(xl::id::kCells);
        if (cells.IsNull()) continue;
        for (const NamedValue& entry : job.values) {
            const QString placeholder = Placeholder(entry.name);
            // Each cell is filled once for each entry, so that a value holding its own placeholder ends.
            for (const ExcelObject& cell : CellsHolding(cells, placeholder)) {
                QString text = TextOf(cell);
                const qsizetype before = Utf8Size(text);
                const bool fits = FillAll(text, placeholder, entry.value, before + kFilledTextLimit - grown) >= 0;
                grown += Utf8Size(text) - before;
                if (!fits || grown > kFilledTextLimit) {
                    book.Call(xl::id::kClose);
                    application.Call(xl::id::kQuit);
                    return FilledTooLargeText(job.templatePath);
                }
                cell.Put(xl::id::kValue, text);
            }
        }
        if (!job.fillLeftovers) continue;
        for (const ExcelObject& cell : CellsHolding(cells, QStringLiteral("&"))) {
            QString text = TextOf(cell);
            ReplaceCellLeftovers(text);
            cell.Put(xl::id::kValue, text);
        }
    }
    QString error;
    if (!tv::EnsureFileFolder(job.outputPath))
        error = tv::FileNotWrittenText(job.outputPath, QStringLiteral("нет папки"));
    const std::int32_t format =
        job.outputPath.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive) ? xl::kXlsFormat : xl::kXlsxFormat;
    if (error.isEmpty() &&
        !tv::Succeeded(book.Call(xl::id::kSaveAs, {job.outputPath, format, QString(), QString(), false, false,
                                                   std::int32_t{1}, std::int32_t{2}, false})))
        error = tv::FileNotWrittenText(job.outputPath, QStringLiteral("книга не сохранена"));
    book.Call(xl::id::kClose);
    application.Call(xl::id::kQuit);
    return error;
}

}  // namespace jov::report
