// The workbook read and written cell by cell, on what the format fixes: cell references, and a written workbook
// read back with the cells it was given and nothing else. Workbooks of other writers are read in
// tests/suite/excel/, where openpyxl makes and reads them.
#include "platform/office/xlsx_workbook.h"

#include <gtest/gtest.h>

namespace {

using tv::office::CellValue;
using tv::office::XlsxWorkbook;

// Column letters count in base 26 without a zero digit: AZ is 1 * 26 + 26 = 52, BA is 2 * 26 + 1 =
// 53, and XFD is 24 * 676 + 6 * 26 + 4 = 16384, the last column.
TEST(CellReference, NamesRowsAndColumnsAsTheFormatDoes) {
    struct Case {
        const char* text;
        int row, column;
    };
    // The first element names its type so that the compiler can deduce the list; the others follow
    // from it.
    for (const Case& c : {Case{"A1", 1, 1},
                          {"Z9", 9, 26},
                          {"AA10", 10, 27},
                          {"AZ1", 1, 52},
                          {"BA1", 1, 53},
                          {"XFD1048576", 1048576, 16384},
                          {"b2", 2, 2}}) {
        int row = 0, column = 0;
        ASSERT_TRUE(tv::office::ParseCellReference(QString::fromLatin1(c.text), row, column)) << c.text;
        EXPECT_EQ(row, c.row) << c.text;
        EXPECT_EQ(column, c.column) << c.text;
        // The way back gives capitals, so b2 is accepted as input but returns as B2.
        EXPECT_EQ(tv::office::CellReference(row, column), QString::fromLatin1(c.text).toUpper());
    }
    // XFE is column 16385 and A1048577 is one row too far. Row 0, a part left out, a wrong order
    // and the $ of absolute references are refused as well.
    for (const char* bad : {"", "A", "1", "A0", "XFE1", "A1048577", "1A", "A1B", "$A$1", "A-1"}) {
        int row = 0, column = 0;
        EXPECT_FALSE(tv::office::ParseCellReference(QString::fromLatin1(bad), row, column)) << bad;
    }
    // Numbers outside the sheet give an empty string instead of a reference that cannot be parsed.
    EXPECT_EQ(tv::office::CellReference(0, 1), QString());
    EXPECT_EQ(tv::office::CellReference(1, 16385), QString());
}

TEST(XlsxWorkbook, AWrittenWorkbookReadsBackWithItsCellsInOrder) {
    XlsxWorkbook book;
    // The name holds characters that XML reserves, so it survives only if it is escaped on writing
    // and restored on reading.
    book.New({QStringLiteral("Лист <1> & Co"), QStringLiteral("Второй")});
    // The values are picked for what a text format loses easily: a small exponent, spaces at both
    // ends, and quotes and angle brackets within a formula.
    const CellValue values[] = {CellValue::Number(-2.5e-7), CellValue::Text(QStringLiteral("  края  ")),
                                CellValue::Boolean(true), CellValue::Error(QStringLiteral("#N/A")),
                                CellValue::Formula(QStringLiteral("A1&\"<x>\""))};
    // The cells are set out of order on purpose, to show that reading sorts them.
    ASSERT_TRUE(book.SetCell(0, 3, 2, values[0]));
    ASSERT_TRUE(book.SetCell(0, 1, 5, values[1]));
    ASSERT_TRUE(book.SetCell(0, 1, 1, values[2]));
    ASSERT_TRUE(book.SetCell(0, 2, 1, values[3]));
    ASSERT_TRUE(book.SetCell(0, 1, 3, values[4]));
    ASSERT_TRUE(book.SetCell(0, 7, 7, CellValue::Text(QStringLiteral("стёрто"))));
    // Setting a default CellValue clears the cell, so row 7 must be missing from what is read
    // back.
    ASSERT_TRUE(book.SetCell(0, 7, 7, {}));
    ASSERT_TRUE(book.SetCell(1, 1, 1, values[0]));
    // Sheets count from 0 while rows and columns count from 1: with two sheets, index 2 does not
    // exist, and neither does row 0.
    EXPECT_FALSE(book.SetCell(2, 1, 1, values[0]));
    EXPECT_FALSE(book.SetCell(0, 0, 1, values[0]));
    int result = -1;
    const QByteArray bytes = book.SaveBytes(&result);
    ASSERT_EQ(result, XlsxWorkbook::kOk);

    XlsxWorkbook read;
    ASSERT_EQ(read.LoadBytes(bytes), XlsxWorkbook::kOk) << qPrintable(read.LastError());
    ASSERT_EQ(read.SheetCount(), 2);
    EXPECT_EQ(read.SheetName(0), QStringLiteral("Лист <1> & Co"));
    EXPECT_EQ(read.SheetName(1), QStringLiteral("Второй"));
    EXPECT_EQ(*read.Cell(1, 1, 1), values[0]);
    std::vector<std::tuple<int, int, CellValue>> cells;
    read.ForEachCell(0, [&](int r, int c, const CellValue& v) {
        cells.emplace_back(r, c, v);
        // Returning true lets the walk go on to the next cell.
        return true;
    });
    // Cells come row by row and by column within a row, whatever the order in which they were set.
    const std::vector<std::tuple<int, int, CellValue>> expected = {
        {1, 1, values[2]}, {1, 3, values[4]}, {1, 5, values[1]}, {2, 1, values[3]}, {3, 2, values[0]}};
    EXPECT_EQ(cells, expected);
}

TEST(XlsxWorkbook, WhatIsNoWorkbookDoesNotLoad) {
    XlsxWorkbook book;
    EXPECT_EQ(book.LoadBytes(QByteArray("not a package")), XlsxWorkbook::kNotAPackage);
    // After a failed load the book has no sheets, so the saving below gives no bytes and reports
    // kNoWorkbook.
    EXPECT_EQ(book.SheetCount(), 0);
    EXPECT_EQ(book.Load(QStringLiteral("/nonexistent/book.xlsx")), XlsxWorkbook::kUnreadable);
    int result = 0;
    EXPECT_TRUE(book.SaveBytes(&result).isEmpty());
    EXPECT_EQ(result, XlsxWorkbook::kNoWorkbook);
}

}  // namespace
