// Damaged workbooks, text report templates and journals, opened as the Excel stand-in, the report and the event log
// open them. A workbook may be refused with a reason; one that opens keeps its cells on the format's grid and saves
// to a file that opens again. A template is filled whatever it holds, and a journal gives no more rows than lines.
#include "tests/files/mutation.h"
#include "tests/files/office_layouts.h"

#include "components/report/common/template_fill.h"
#include "components/services/common/log_table.h"
#include "platform/files/text_files.h"
#include "suite/clients/excel_ids.h"
#include "suite/excel/workbook_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace files {
namespace {

// An empty array stands for a file that would not open as well as for one that is empty.
QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening for writing truncates, so a short case leaves no tail of a longer one written earlier to
// the same path. A partial write counts as failure.
bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Each test has a temporary folder of its own, removed with the fixture. Within a test the cases
// of a round overwrite one another at a single path.
class DocumentRounds : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

// ---- workbooks

struct Grid {
    // The greatest row and column, counted from 1, so both bounds are themselves valid positions.
    int rows, columns;
};

// Any format other than kXlsFormat gets the larger grid.
Grid GridOf(std::int32_t format) {
    return format == tv::excel::kXlsFormat ? Grid{65536, 256} : Grid{1048576, 16384};
}

// Deflate packs at most about a thousand bytes into one, so no cell list can be longer than this.
constexpr qsizetype kMostCellsPerByte = 1100;

// Gives nothing for a sound workbook, otherwise a description of what is wrong. fileSize must be
// the length of the file this book was read from, since the limits on sheets and cells scale with
// it.
std::optional<std::string> CheckWorkbook(const tv::excel::WorkbookFile& book, qsizetype fileSize) {
    const Grid grid = GridOf(book.Format());
    if (book.SheetCount() < 0 || book.SheetCount() > fileSize)
        return "a count of sheets of " + std::to_string(book.SheetCount());
    // Runs on across the sheets rather than starting again at each: a file of 5000 bytes may list
    // 5,500,000 cells in all.
    qsizetype cells = 0;
    std::optional<std::string> wrong;
    // Sixteen sheets bound the time spent on a damaged file that claims thousands.
    for (int sheet = 0; sheet < book.SheetCount() && sheet < 16 && !wrong; ++sheet) {
        // The name itself is not judged; the call just has to come back whatever the damage did to
        // it.
        book.SheetName(sheet);
        book.ForEachCell(sheet, [&](int row, int column, const tv::excel::CellValue& value) {
            // The range is tested first, so Cell is asked about positions on the grid alone.
            // Asking again by position also exposes a place listed twice with different kinds,
            // because a single read can match just one of them.
            if (row < 1 || row > grid.rows || column < 1 || column > grid.columns)
                wrong = "a cell at " + std::to_string(row) + ", " + std::to_string(column);
            else if (++cells > kMostCellsPerByte * fileSize)
                wrong = "more cells than the file can hold";
            else if (const auto again = book.Cell(sheet, row, column); !again || again->kind != value.kind)
                wrong = "a listed cell reads otherwise alone";
            // Turns false once something is wrong, which asks the walk to stop there.
            return !wrong;
        });
    }
    return wrong;
}

// Both samples come from one book, so the two formats carry the same content and differ in their
// layout. The numbers in the first column run from -2.75 through 0 at row 12 to 7 at row 40.
std::vector<Sample> WorkbookSamples(const QString& folder) {
    std::unique_ptr<tv::excel::WorkbookFile> book =
        tv::excel::NewWorkbookFile({QStringLiteral("Показания"), QStringLiteral("Итог")});
    for (int row = 1; row <= 40; ++row) {
        book->SetCell(0, row, 1, tv::excel::CellValue::Number(row * 0.25 - 3));
        book->SetCell(0, row, 2, tv::excel::CellValue::Text(QStringLiteral("шаг %1").arg(row)));
    }
    book->SetCell(1, 1, 1, tv::excel::CellValue::Text(QStringLiteral("&Итог/&")));
    // A far, lonely cell makes the sheet sparse; column 200 still fits the 256 columns of the xls
    // grid, so the conversion has room for it.
    book->SetCell(1, 300, 200, tv::excel::CellValue::Number(1e-300));
    const QString xlsx = folder + QStringLiteral("/book.xlsx"), xls = folder + QStringLiteral("/book.xls");
    EXPECT_TRUE(book->Save(xlsx, nullptr));
    const auto old = tv::excel::ConvertWorkbookFile(*book, tv::excel::kXlsFormat);
    EXPECT_TRUE(old && old->Save(xls, nullptr));
    return {{"xlsx workbook", ReadBytes(xlsx), ZipLayout}, {"xls workbook", ReadBytes(xls), XlsLayout}};
}

TEST_F(DocumentRounds, DamagedWorkbooks) {
    const std::vector<Sample> samples = WorkbookSamples(dir.path());
    // The xls sample is written under the xlsx name too, so opening it depends on the content and
    // not on the extension.
    const QString path = Path("case.xlsx"), saved = Path("saved.xlsx");
    // The undamaged samples must open first. Otherwise a reader that refused everything with a
    // reason would pass the whole round.
    for (const Sample& s : samples) {
        ASSERT_TRUE(WriteBytes(path, s.bytes));
        ASSERT_NE(tv::excel::OpenWorkbookFile(path), nullptr) << s.name;
    }

    // The case function returns nothing when the case passes and a description when it fails.
    ExpectNoFailures(
        RunRound("workbook", samples,
                 [&](const Sample&, const QByteArray& bytes, std::mt19937_64& rng) -> std::optional<std::string> {
                     if (!WriteBytes(path, bytes)) return "the case could not be written";
                     // Declared anew for each case, so a reason left by an earlier refusal cannot
                     // pass for this one's.
                     QString error;
                     const auto book = tv::excel::OpenWorkbookFile(path, &error);
                     if (!book) {
                         if (error.isEmpty()) return "refused without a reason";
                         return std::nullopt;
                     }
                     if (auto wrong = CheckWorkbook(*book, bytes.size())) return wrong;
                     // Now and then saved as the object model's SaveAs does, and opened again.
                     if (rng() % 4 != 0) return std::nullopt;
                     // About one case in four gets here. The draw comes from the round's own
                     // generator, so it follows that generator's sequence.
                     if (!book->Save(saved, &error)) {
                         if (error.isEmpty()) return "not saved, without a reason";
                         return std::nullopt;
                     }
                     const auto again = tv::excel::OpenWorkbookFile(saved, &error);
                     if (!again) return "what was saved does not open: " + error.toStdString();
                     if (again->SheetCount() != book->SheetCount()) return "the saved copy has other sheets";
                     // Measured against the saved file, whose length may differ from that of the
                     // damaged one.
                     return CheckWorkbook(*again, ReadBytes(saved).size());
                 }));
}

// ---- text templates

TEST_F(DocumentRounds, DamagedTextTemplates) {
    // Besides plain placeholders, the last paragraph has a name the store lacks, HTML entities
    // touching a placeholder, and a lone ampersand.
    const QString html = QStringLiteral(
        "<html><head><meta charset=\"utf-8\"><title>&Стенд/&</title></head>\n<body>\n"
        "<h1>Протокол испытаний &Номер/&</h1>\n<table>\n"
        "<tr><td>Напряжение</td><td>&U/&</td></tr>\n<tr><td>Ток</td><td>&I/&</td></tr>\n"
        "<tr><td>Время</td><td>&Время/&</td></tr>\n</table>\n<p>&нет такого/& &amp;&U/&/&amp; &</p>\n</body></html>\n");
    // One sample has a byte order mark and CRLF, the other neither, so the reader meets both
    // forms.
    const std::vector<Sample> samples{
        {"html template", tv::EncodeText(html, tv::TextEncoding::Utf8WithBom, tv::LineEnds::CrLf)},
        {"text template",
         tv::EncodeText(QStringLiteral("&U/& В, &I/& А\n&Номер/&/&\n"), tv::TextEncoding::Utf8, tv::LineEnds::Lf)}};
    // No value contains an ampersand, so filling one in brings no new placeholder mark with it.
    const std::vector<jov::report::NamedValue> store{{QStringLiteral("Стенд"), QStringLiteral("стенд 3")},
                                                     {QStringLiteral("Номер"), QStringLiteral("17")},
                                                     {QStringLiteral("U"), QStringLiteral("12,5")},
                                                     {QStringLiteral("I"), QStringLiteral("0,75")},
                                                     {QStringLiteral("Время"), QStringLiteral("08:05:09")}};
    const QString path = Path("case.html");

    ExpectNoFailures(
        RunRound("text template", samples,
                 [&](const Sample&, const QByteArray& bytes, std::mt19937_64&) -> std::optional<std::string> {
                     if (!WriteBytes(path, bytes)) return "the case could not be written";
                     std::optional<QString> text = tv::ReadTextFileUtf8(path);
                     if (!text) return "a written file was not read";
                     if (!jov::report::FillTemplate(*text, store)) return "a small template outgrew the fill's limit";
                     // Checks the stored names alone; unknown ones may remain until
                     // ReplaceLeftovers.
                     for (const jov::report::NamedValue& v : store)
                         if (text->contains(jov::report::Placeholder(v.name)))
                             return "the placeholder of " + v.name.toStdString() + " is left";
                     // Taken after the fill, which changes the length itself: the eight characters
                     // of &Номер/& become the two of 17. The comparison below thus concerns the
                     // leftovers alone.
                     const qsizetype filled = text->size();
                     jov::report::ReplaceLeftovers(*text);
                     if (text->size() > filled) return std::string("the leftovers made the text longer");
                     return std::nullopt;
                 }));
}

// ---- journals

TEST_F(DocumentRounds, DamagedJournals) {
    QString lines;
    for (int i = 1; i <= 60; ++i)
        lines += QStringLiteral("%1\tДатчик %2: порог превышен\t30.12.2026 08:%3:00\t\n").arg(i).arg(i % 7).arg(i % 60);
    // The first nine lines have 47 characters each, so cutting at 400 keeps eight whole lines and
    // 24 characters of the ninth, which stops inside its second field with no newline.
    const std::vector<Sample> samples{
        {"journal", tv::EncodeText(lines, tv::TextEncoding::Utf8WithBom, tv::LineEnds::CrLf)},
        {"journal without a mark", tv::EncodeText(lines.left(400), tv::TextEncoding::Utf8, tv::LineEnds::Lf)}};
    const QString path = Path("case.txt");

    ExpectNoFailures(
        RunRound("journal", samples,
                 [&](const Sample&, const QByteArray& bytes, std::mt19937_64& rng) -> std::optional<std::string> {
                     if (!WriteBytes(path, bytes)) return "the case could not be written";
                     const std::optional<QString> text = tv::ReadTextFileUtf8(path);
                     if (!text) return "a written file was not read";
                     const auto rows = jov::services::RowsOfText(*text);
                     // The extra one allows for a last line without a newline: eight newlines in
                     // the cut sample may give nine rows.
                     if (rows.size() > static_cast<std::size_t>(text->count(u'\n')) + 1) return "more rows than lines";
                     jov::services::LogTable table;
                     table.SetColumns(
                         {{QStringLiteral("#"), 20}, {QStringLiteral("Событие"), 100}, {QStringLiteral("Время"), 150}});
                     for (const auto& row : rows) {
                         // Empty cells are refused as well, so RowsOfText has to drop the field
                         // after a trailing tab instead of returning it.
                         for (const QString& cell : row)
                             if (cell.isEmpty() || cell.contains(u'\t') || cell.contains(u'\n'))
                                 return std::string("a cell that the line does not hold");
                         table.Append(row);
                     }
                     // Draws 0 to 3 while the columns are 0 to 2, so sorting is also tried one
                     // past the last column, and on rows that damage has left short.
                     table.SortBy(static_cast<int>(rng() % 4));
                     // Reads past the edges on purpose: one row beyond the last, and columns -1
                     // and 3. The values are dropped; the calls just have to return, also when
                     // there are no rows at all.
                     for (int r = 0; r < static_cast<int>(rows.size()) + 1; ++r)
                         for (int c = -1; c <= 3; ++c)
                             table.Cell(r, c);
                     return std::nullopt;
                 }));
}

}  // namespace
}  // namespace files
