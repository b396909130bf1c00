// The .xls workbook as sheets of cells: a template's "Workbook" stream read into the XlsCell values of each
// sheet, and the workbook saved under another name with every sheet's cell records and the shared string table
// rebuilt from the grid. Workbook records (window, fonts, formats, XFs, styles, sheet names) and the records that
// the containers do not hold come through from the template.
#pragma once

#include "platform/office/biff_workbook.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace jov::report {

// A formula cell's record parts, carried through as read: the parsed formula, the cached result and text, and
// the record attached to it (the range of an array, a table or a shared formula).
struct XlsFormula {
    biff::FormulaAttachment attachment;
    QByteArray formula;
    std::array<uint8_t, 8> result{};
    uint16_t options = 0;
    std::optional<biff::String> text;
};

struct XlsCell {
    enum Type : int { kUndefined = 0, kInteger = 1, kDouble = 2, kText8 = 3, kTextW = 4, kFormula = 5 };

    int type = kUndefined;
    int integer = 0;
    double number = 0;
    QByteArray text8;  // 8-bit characters: code points 0 to 255
    QString textW;
    uint16_t mergedRows = 1;  // the span of a merged range that starts here
    uint16_t mergedColumns = 1;
    int xfIndex = 0;
    std::shared_ptr<XlsFormula> formula;

    // A wide text (type 4) with the 8-bit text cleared; an empty text leaves the cell undefined.
    void SetTextW(const QString& text);
    // An 8-bit text (type 3) with the wide text cleared; an empty text leaves the cell undefined.
    void SetText8(const QByteArray& text);
    void SetInteger(int value);
    void SetDouble(double value);
    // The value of an RK number: a double, or an integer where it is whole.
    void SetFromRK(uint32_t rk);

    // The 8-bit text of a type 3 cell, or a formula's cached 8-bit text; nothing otherwise.
    std::optional<QByteArray> Text8() const;
    // The wide text of a type 4 cell, or a formula's cached wide text; nothing otherwise.
    std::optional<QString> TextW() const;
    // Either text as a string; nothing for a cell without text.
    std::optional<QString> Text() const;
};

// A sheet's cells within its extent of rows and columns. Only the cells that the template or a caller put there are
// held, so that one far cell costs one cell: a full grid out to row 65535 and column 255 is 16.7 million of them.
class XlsSheet {
public:
    static constexpr int kMaxRows = 65536;
    static constexpr int kMaxColumns = 256;

    explicit XlsSheet(int index) : index_(index) {}

    int Index() const { return index_; }
    int RowCount() const { return rows_; }
    int ColumnCount() const { return columns_; }

    // The cell, widening the extent to reach it; nullptr beyond row 65535 or column 255.
    XlsCell* CellAt(int row, int column);
    // The cell held there, or nullptr: a cell that nothing put there is empty.
    const XlsCell* CellAt(int row, int column) const;

    // Calls visit(row, column, cell) for every cell held, row by row and within a row column by column.
    template <class Visit>
    void ForEachCell(Visit&& visit) {
        for (auto& [key, cell] : cells_)
            visit(RowOf(key), ColumnOf(key), cell);
    }
    template <class Visit>
    void ForEachCell(Visit&& visit) const {
        for (const auto& [key, cell] : cells_)
            visit(RowOf(key), ColumnOf(key), cell);
    }
    std::size_t CellCount() const { return cells_.size(); }

    std::vector<biff::ColInfo>& ColInfos() { return colInfos_; }
    const std::vector<biff::ColInfo>& ColInfos() const { return colInfos_; }

    // Fills the sheet from a worksheet's cell records and merged ranges, taking texts from the table. False when
    // the cells would come to more than `room`, the sheet then partly filled.
    bool FillCells(const biff::Worksheet& sheet, const biff::SharedStringTable& sst,
                   std::size_t room = std::size_t(kMaxRows) * kMaxColumns);

private:
    static uint32_t KeyOf(int row, int column) { return uint32_t(row) << 8 | uint32_t(column); }
    static int RowOf(uint32_t key) { return int(key >> 8); }
    static int ColumnOf(uint32_t key) { return int(key & 0xFF); }

    int index_ = 0;
    int rows_ = 0;
    int columns_ = 0;
    std::map<uint32_t, XlsCell> cells_;  // by row, then column; a MULBLANK may reach beyond the extent's columns
    std::vector<biff::ColInfo> colInfos_;
};

class XlsDocument {
public:
    // The most cells that a document reads, on all its sheets: a template of more is refused, since each cell
    // costs about two hundred bytes as it is read and saved.
    static constexpr std::size_t kMaxCells = std::size_t(1) << 20;

    // Reads the template's "Workbook" stream; false, with the reason in *error, when the file is no compound
    // file, has no readable "Workbook" stream, or the stream is malformed or holds a chart or macro sheet (so
    // that the caller can take another way), or holds more than kMaxCells cells (TooLarge() then tells). The
    // file stays the document's storage.
    bool Load(const QString& path, QString* error = nullptr);
    // Makes path the storage and saves there, replacing an existing file.
    [[nodiscard]] bool SaveAs(const QString& path, QString* error = nullptr);
    // Rebuilds and writes the whole stream to the storage, written aside and renamed so that an older file stays
    // when it fails; false without a storage.
    [[nodiscard]] bool Save(QString* error = nullptr);
    // Releases the storage and frees the sheets and records.
    void Close();

    // The stream itself, for a caller that holds it: Read as Load does after opening the file (the document is
    // replaced; false when malformed), Write the stream that Save puts into the file.
    bool Read(const QByteArray& stream, QString* error = nullptr);
    QByteArray Write();
    // Whether the last Load or Read refused the stream for its count of cells.
    bool TooLarge() const { return tooLarge_; }

    int SheetCount() const { return int(sheets_.size()); }
    XlsSheet* Sheet(int index);
    const std::vector<std::shared_ptr<XlsSheet>>& Sheets() const { return sheets_; }
    QString SheetName(int index) const;
    void SetSheetName(int index, const QString& name);
    // Appends an empty sheet of that name.
    XlsSheet& AddSheet(const QString& name);

    const biff::Workbook& Workbook() const { return workbook_; }
    // The records as the last Read or Write left them.
    const std::vector<biff::Worksheet>& Worksheets() const { return worksheets_; }

private:
    bool BuildSheets();
    void BuildRecords();
    void SetSheetPositions(qsizetype globals, const std::vector<qsizetype>& lengths);
    void SetIndexPositions(qsizetype globals, const std::vector<qsizetype>& lengths);

    QString storage_;
    biff::Workbook workbook_;
    std::vector<biff::Worksheet> worksheets_;
    std::vector<std::shared_ptr<XlsSheet>> sheets_;
    bool tooLarge_ = false;
};

// True when v goes into an RK number and comes back exactly, in the format's 32-bit integer test.
bool FitsRK(double v);
// The RK form of a double that fits.
uint32_t DoubleToRK(double v);

}  // namespace jov::report
