// A workbook's file as the object model sees it: sheets of cells in one of the two formats, .xlsx through the
// cell-by-cell workbook and .xls through the BIFF8 workbook document, told apart by their bytes.
#pragma once

#include "platform/office/xlsx_workbook.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tv::excel {

using office::CellValue;

class WorkbookFile {
public:
    virtual ~WorkbookFile() = default;

    // The file format of SaveAs: kXlsxFormat or kXlsFormat.
    virtual std::int32_t Format() const = 0;
    virtual int SheetCount() const = 0;
    // Sheets count from 0, rows and columns from 1.
    virtual QString SheetName(int sheet) const = 0;
    virtual std::optional<CellValue> Cell(int sheet, int row, int column) const = 0;
    // False when the cell lies beyond what the format (or its grid) can hold.
    virtual bool SetCell(int sheet, int row, int column, CellValue value) = 0;
    // The cells that hold something, by rows; stops when `visit` answers false.
    virtual void ForEachCell(int sheet, const std::function<bool(int, int, const CellValue&)>& visit) const = 0;
    // Writes the file in its own format, aside and renamed over `path`.
    [[nodiscard]] virtual bool Save(const QString& path, QString* error) = 0;
};

// Reads a workbook of either format; null, with the reason, when it is neither or damaged.
std::unique_ptr<WorkbookFile> OpenWorkbookFile(const QString& path, QString* error = nullptr);
// An empty .xlsx workbook with sheets of these names.
std::unique_ptr<WorkbookFile> NewWorkbookFile(const QStringList& sheetNames);
// The same sheets and cells in the other format; null when a cell lies beyond what that format holds.
std::unique_ptr<WorkbookFile> ConvertWorkbookFile(const WorkbookFile& file, std::int32_t format);

}  // namespace tv::excel
