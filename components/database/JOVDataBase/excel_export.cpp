// The export's sheet and its thread.
#include "components/database/JOVDataBase/excel_export.h"

#include "platform/window/post.h"

namespace jov::database {

ExportSheet MakeExportSheet(const ExportData& data) {
    ExportSheet sheet;
    for (int column : data.shown)
        sheet.header << data.columns.value(column);
    for (const Row& row : data.rows) {
        QStringList cells;
        for (int column : data.shown)
            cells << row.value(column);
        sheet.cells.push_back(cells);
        sheet.colours.push_back(RowColour(row, data.keys));
    }
    return sheet;
}

ExcelExport::ExcelExport(tv::WindowHandle window, ExportData data, std::function<void(const QString&)> status)
    : window_(window), data_(std::move(data)), status_(std::move(status)) {
    worker_.Start([this](std::stop_token) {
        Run();
        finished_ = true;
    });
}

ExcelExport::~ExcelExport() {
    worker_.Stop();
}

void ExcelExport::Status(const QString& text) const {
    tv::PostTask(window_, [status = status_, text] { status(text); });
}

void ExcelExport::Run() {
    Status(QStringLiteral("Не удалось запустить Excel"));
}

}  // namespace jov::database
