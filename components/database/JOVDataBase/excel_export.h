// Sending the shown rows to a new workbook of the workbook application, on a thread of its own per press of the
// button, so that the panel stays responsive; every export is joined before the component goes.
#pragma once
#include "components/database/JOVDataBase/table_view.h"
#include "platform/window/handle.h"
#include "platform/window/worker.h"

#include <atomic>
#include <functional>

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
    // Starts at once; `status` runs on the GUI thread, through `window`, while it lives.
    ExcelExport(tv::WindowHandle window, ExportData data, std::function<void(const QString&)> status);
    ~ExcelExport();
    bool Finished() const { return finished_; }

private:
    void Run();
    void Status(const QString& text) const;

    const tv::WindowHandle window_;
    const ExportData data_;
    const std::function<void(const QString&)> status_;
    std::atomic<bool> finished_{false};
    tv::Worker worker_;  // last: joined first
};

}  // namespace jov::database
