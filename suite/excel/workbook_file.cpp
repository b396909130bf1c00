// The two formats of a workbook behind one view of sheets and cells. An .xls sheet knows no booleans, errors or
// formula texts: a boolean goes in as 1 or 0, an error code and a formula as their texts, and a formula read from a
// file shows the value the file kept for it.
#include "suite/excel/workbook_file.h"

#include "platform/office/biff_workbook.h"
#include "platform/office/xls_document.h"
#include "suite/clients/excel_ids.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <bit>

namespace tv::excel {

namespace {

using jov::report::XlsCell;

class XlsxFile final : public WorkbookFile {
public:
    office::XlsxWorkbook book;

    std::int32_t Format() const override { return kXlsxFormat; }
    int SheetCount() const override { return book.SheetCount(); }
    QString SheetName(int sheet) const override { return book.SheetName(sheet); }
    std::optional<CellValue> Cell(int sheet, int row, int column) const override {
        const CellValue* cell = book.Cell(sheet, row, column);
        return cell != nullptr ? std::optional(*cell) : std::nullopt;
    }
    bool SetCell(int sheet, int row, int column, CellValue value) override {
        return book.SetCell(sheet, row, column, std::move(value));
    }
    void ForEachCell(int sheet, const std::function<bool(int, int, const CellValue&)>& visit) const override {
        book.ForEachCell(sheet, visit);
    }
    bool Save(const QString& path, QString* error) override {
        if (book.Save(path) == office::XlsxWorkbook::kOk) return true;
        if (error != nullptr) *error = book.LastError();
        return false;
    }
};

// A dense grid grows to reach the cell written; beyond this many cells a sheet is refused its growth.
constexpr long long kMaxGridCells = 1 << 20;

QString ErrorText(std::uint8_t code) {
    switch (code) {
        case 0x00:
            return QStringLiteral("#NULL!");
        case 0x07:
            return QStringLiteral("#DIV/0!");
        case 0x0F:
            return QStringLiteral("#VALUE!");
        case 0x17:
            return QStringLiteral("#REF!");
        case 0x1D:
            return QStringLiteral("#NAME?");
        case 0x24:
            return QStringLiteral("#NUM!");
        default:
            return QStringLiteral("#N/A");
    }
}

class XlsFile final : public WorkbookFile {
public:
    jov::report::XlsDocument doc;
    // The format given to cells that had none; a workbook made here has its first cell format at 15.
    int newCellXf = 0;

    std::int32_t Format() const override { return kXlsFormat; }
    int SheetCount() const override { return doc.SheetCount(); }
    QString SheetName(int sheet) const override { return doc.SheetName(sheet); }

    std::optional<CellValue> Cell(int sheet, int row, int column) const override {
        const XlsCell* cell = At(sheet, row, column);
        return cell != nullptr ? ValueOf(*cell) : std::nullopt;
    }

    bool SetCell(int sheet, int row, int column, CellValue value) override {
        if (sheet < 0 || sheet >= doc.SheetCount()) return false;
        jov::report::XlsSheet& s = *doc.Sheets()[std::size_t(sheet)];
        const long long rows = std::max(s.RowCount(), row), columns = std::max(s.ColumnCount(), column);
        if (rows * columns > kMaxGridCells) return false;
        XlsCell* cell = s.CellAt(row - 1, column - 1);
        if (cell == nullptr) return false;
        if (cell->type == XlsCell::kUndefined && cell->xfIndex == 0) cell->xfIndex = newCellXf;
        cell->formula.reset();
        if (!value.formula.isEmpty()) {
            cell->SetTextW(QLatin1Char('=') + value.formula);
            return true;
        }
        switch (value.kind) {
            case CellValue::Kind::Empty:
                cell->type = XlsCell::kUndefined;
                cell->text8.clear();
                cell->textW.clear();
                break;
            case CellValue::Kind::Number:
            case CellValue::Kind::Boolean:
                cell->SetDouble(value.number);
                break;
            case CellValue::Kind::Text:
            case CellValue::Kind::Error:
                cell->SetTextW(value.text);
                break;
        }
        return true;
    }

    void ForEachCell(int sheet, const std::function<bool(int, int, const CellValue&)>& visit) const override {
        if (sheet < 0 || sheet >= doc.SheetCount()) return;
        const jov::report::XlsSheet& s = *doc.Sheets()[std::size_t(sheet)];
        bool going = true;
        s.ForEachCell([&](int r, int c, const XlsCell& cell) {
            if (!going || r >= s.RowCount() || c >= s.ColumnCount()) return;
            if (const std::optional<CellValue> value = ValueOf(cell)) going = visit(r + 1, c + 1, *value);
        });
    }

    bool Save(const QString& path, QString* error) override { return doc.SaveAs(path, error); }

private:
    const XlsCell* At(int sheet, int row, int column) const {
        if (sheet < 0 || sheet >= doc.SheetCount()) return nullptr;
        return std::as_const(*doc.Sheets()[std::size_t(sheet)]).CellAt(row - 1, column - 1);
    }

    static std::optional<CellValue> ValueOf(const XlsCell& cell) {
        switch (cell.type) {
            case XlsCell::kInteger:
                return CellValue::Number(cell.integer);
            case XlsCell::kDouble:
                return CellValue::Number(cell.number);
            case XlsCell::kText8:
            case XlsCell::kTextW:
                return CellValue::Text(*cell.Text());
            case XlsCell::kFormula:
                break;
            default:
                return std::nullopt;
        }
        if (cell.formula == nullptr) return std::nullopt;
        // The result the file kept: a number, or a marked kind with its text, boolean or error code.
        const std::array<std::uint8_t, 8>& result = cell.formula->result;
        if (result[6] != 0xFF || result[7] != 0xFF) {
            std::uint64_t bits = 0;
            for (int i = 7; i >= 0; --i)
                bits = (bits << 8) | result[std::size_t(i)];
            return CellValue::Number(std::bit_cast<double>(bits));
        }
        switch (result[0]) {
            case 0:
                return CellValue::Text(cell.Text().value_or(QString()));
            case 1:
                return CellValue::Boolean(result[2] != 0);
            case 2:
                return CellValue::Error(ErrorText(result[2]));
            default:
                return CellValue::Text(QString());
        }
    }
};

bool IsCompoundFile(const QString& path) {
    QFile file(path);
    static const QByteArray kSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    return file.open(QIODevice::ReadOnly) && file.read(8) == kSignature;
}

}  // namespace

std::unique_ptr<WorkbookFile> OpenWorkbookFile(const QString& path, QString* error) {
    if (IsCompoundFile(path)) {
        auto file = std::make_unique<XlsFile>();
        if (file->doc.Load(path, error)) return file;
        return nullptr;
    }
    auto file = std::make_unique<XlsxFile>();
    if (file->book.Load(path) == office::XlsxWorkbook::kOk) return file;
    if (error != nullptr) *error = file->book.LastError();
    return nullptr;
}

std::unique_ptr<WorkbookFile> NewWorkbookFile(const QStringList& sheetNames) {
    auto file = std::make_unique<XlsxFile>();
    file->book.New(sheetNames);
    return file;
}

namespace {

// An empty .xls workbook: the globals of the default font, the fifteen style formats and the one cell format that
// every reader expects, the built-in normal style, and one sheet for each name.
std::unique_ptr<WorkbookFile> NewXlsFile(const QStringList& sheetNames) {
    namespace biff = jov::report::biff;
    biff::Workbook globals;
    globals.fonts.assign(4, biff::Font{});
    globals.xfs.assign(15, biff::XF{});
    biff::XF cell;
    cell.typeProtectionParent = 0x0001;  // locked, a cell format, its parent the normal style
    cell.usedAttributes = 0xF8;
    globals.xfs.push_back(cell);
    globals.styles.push_back(biff::Style{});
    QByteArray stream;
    globals.Write(stream);
    auto file = std::make_unique<XlsFile>();
    if (!file->doc.Read(stream)) return nullptr;
    for (const QString& name : sheetNames)
        file->doc.AddSheet(name);
    file->newCellXf = 15;
    return file;
}

}  // namespace

std::unique_ptr<WorkbookFile> ConvertWorkbookFile(const WorkbookFile& from, std::int32_t format) {
    QStringList names;
    for (int i = 0; i < from.SheetCount(); ++i)
        names.push_back(from.SheetName(i));
    std::unique_ptr<WorkbookFile> to = format == kXlsFormat ? NewXlsFile(names) : NewWorkbookFile(names);
    if (to == nullptr) return nullptr;
    bool whole = true;
    // A cell that the other format cannot hold (beyond an .xls sheet) fails the conversion.
    for (int i = 0; i < from.SheetCount() && whole; ++i)
        from.ForEachCell(i, [&](int r, int c, const CellValue& v) { return whole = to->SetCell(i, r, c, v); });
    return whole ? std::move(to) : nullptr;
}

}  // namespace tv::excel
