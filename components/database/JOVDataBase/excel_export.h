// Sending the shown rows to a new workbook of the workbook application. A thread of its own per press of the button
// turns the rows into the sheet's cells, so that the panel stays responsive; the workbook's objects are driven on the
// GUI thread, where the application lives. Every export is joined before the component goes.
#pragma once
#include "components/database/JOVDataBase/table_view.h"
#include "platform/window/handle.h"
#include "platform/window/work_queue.h"
#include "suite/clients/excel.h"

#include <functional>
#include <memory>

namespace jov::database {

// What an export copies of the component when it starts.
struct ExportData {
    QStringList columns;
    std::vector<Row> rows;
    std::vector<int> shown;
    RowKeys keys;
};

// The sheet's content: the exported column names, the cells of each row in those columns, each row's colour.
struct ExportSheet {
    QStringList header;
    std::vector<QStringList> cells;
    std::vector<int32_t> colours;
};
ExportSheet MakeExportSheet(const ExportData& data);

class ExcelExport {
public:
    // Starts at once: the application is made as a child of `parent`, its events going to `site`. `status` shows
    // a text on the panel.
    ExcelExport(tv::Window* parent, tv::ControlSite* site, ExportData data, std::function<void(const QString&)> status);
    ~ExcelExport();
    // The sheet is filled (or the export failed); the application stays open for the user.
    bool Finished() const { return finished_; }

private:
    void Fill(const ExportSheet& sheet);
    bool FillSheet(const tv::ExcelObject& application, const tv::ExcelObject& worksheet, const ExportSheet& sheet);

    tv::Window* const parent_;
    tv::ControlSite* const site_;
    const std::function<void(const QString&)> status_;
    tv::CDExcelApplication application_;
    bool finished_ = false;
    tv::WorkQueue queue_;  // last: joined first
};

}  // namespace jov::database
