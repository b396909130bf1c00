// An Excel workbook (.xlsx) read and written cell by cell: the worksheets in order, and the values of their cells.
// Everything the model does not change (styles, pictures, other sheet kinds, untouched cells) is written back as it
// was read; a formula is kept as its text and never computed.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

namespace tv::office {

// The largest sheet the format allows.
inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;

// What one cell holds. A formula cell carries its text (without "=") and the value that the file last kept for it,
// which is empty when the formula was written here.
struct CellValue {
    enum class Kind : std::uint8_t { Empty, Number, Text, Boolean, Error };

    Kind kind = Kind::Empty;
    double number = 0;  // Number; Boolean as 0 or 1
    QString text;       // Text; Error as its code ("#N/A")
    QString formula;

    static CellValue Number(double v) { return {Kind::Number, v, {}, {}}; }
    static CellValue Text(QString v) { return {Kind::Text, 0, std::move(v), {}}; }
    static CellValue Boolean(bool v) { return {Kind::Boolean, v ? 1.0 : 0.0, {}, {}}; }
    static CellValue Error(QString code) { return {Kind::Error, 0, std::move(code), {}}; }
    static CellValue Formula(QString text) { return {Kind::Empty, 0, {}, std::move(text)}; }

    bool IsBlank() const { return kind == Kind::Empty && formula.isEmpty(); }
    bool operator==(const CellValue&) const = default;
};

// "A1" for row 1, column 1; empty outside the sheet.
QString CellReference(int row, int column);
// Row and column of a reference such as "B12" (no "$" signs); false when it names no cell of a sheet.
bool ParseCellReference(QStringView reference, int& row, int& column);

class XlsxWorkbook {
public:
    // Answers of Load and Save besides 0.
    enum Result : int {
        kOk = 0,
        kUnreadable = -201,    // the file cannot be read
        kNotAPackage = -202,   // not a ZIP package, or one whose parts do not inflate
        kNoWorkbook = -203,    // no workbook part, or one that is not well-formed
        kBadWorksheet = -204,  // a worksheet that is not well-formed, or a cell that does not parse
        kWriteFailed = -205,   // the package could not be laid out or written; an older file stays
    };

    XlsxWorkbook();
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

    // Reads a workbook; on failure the model is empty and LastError says why.
    int Load(const QString& path);
    int LoadBytes(const QByteArray& bytes);
    // An empty workbook with worksheets of these names (one, "Лист1", when none are given).
    void New(const QStringList& sheetNames);
    // Writes the workbook aside and renames it over `path`.
    [[nodiscard]] int Save(const QString& path);
    QByteArray SaveBytes(int* result = nullptr);

    int SheetCount() const;
    // Sheets count from 0; an index outside gives an empty name and no cells.
    QString SheetName(int sheet) const;
    // Rows and columns count from 1. Null for a cell that holds nothing.
    const CellValue* Cell(int sheet, int row, int column) const;
    // False outside the sheets or the sheet's bounds. A blank value empties the cell.
    bool SetCell(int sheet, int row, int column, CellValue value);
    // The cells that hold something, by rows and within a row by columns; stops when `visit` answers false.
    void ForEachCell(int sheet, const std::function<bool(int row, int column, const CellValue&)>& visit) const;

    const QString& LastError() const { return lastError_; }

private:
    struct Impl;
    int Fail(int result, QString text);

    std::unique_ptr<Impl> impl_;
    QString lastError_;
};

}  // namespace tv::office
