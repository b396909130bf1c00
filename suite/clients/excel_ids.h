// The dispatch ids, events and named values of the workbook object model ("Excel.Application"), for its stand-in and
// for everyone who calls it.
#pragma once

#include <cstdint>

namespace tv::excel {

namespace id {
// Application
inline constexpr std::int32_t kWorkbooks = 0x23C;
inline constexpr std::int32_t kVisible = 0x22E;
inline constexpr std::int32_t kDisplayAlerts = 0x157;
inline constexpr std::int32_t kScreenUpdating = 0x17E;
inline constexpr std::int32_t kCalculation = 0x13C;
inline constexpr std::int32_t kHwnd = 0x7C5;
inline constexpr std::int32_t kQuit = 0x12E;
inline constexpr std::int32_t kActiveWorkbook = 0x134;
inline constexpr std::int32_t kActiveSheet = 0x133;
inline constexpr std::int32_t kActiveCell = 0x131;
// Workbooks and Worksheets
inline constexpr std::int32_t kAdd = 0xB5;
inline constexpr std::int32_t kOpen = 0x783;
inline constexpr std::int32_t kCount = 0x76;
inline constexpr std::int32_t kItem = 0xAA;
// Workbook
inline constexpr std::int32_t kWorksheets = 0x1EE;
inline constexpr std::int32_t kSave = 0x11B;
inline constexpr std::int32_t kSaveAs = 0x785;
inline constexpr std::int32_t kClose = 0x115;
// Worksheet
inline constexpr std::int32_t kCells = 0xEE;
inline constexpr std::int32_t kRange = 0xC5;
inline constexpr std::int32_t kColumns = 0xF1;
inline constexpr std::int32_t kRows = 0x102;
inline constexpr std::int32_t kPageSetup = 0x3E6;
inline constexpr std::int32_t kPrintOut = 0x939;
inline constexpr std::int32_t kPaste = 0xD3;
// Range
inline constexpr std::int32_t kValue = 0x6;
inline constexpr std::int32_t kValue2 = 0x56C;
inline constexpr std::int32_t kRow = 0x101;
inline constexpr std::int32_t kColumn = 0xF0;
inline constexpr std::int32_t kFind = 0x18E;
inline constexpr std::int32_t kBorders = 0x1B3;
inline constexpr std::int32_t kInterior = 0x81;
inline constexpr std::int32_t kAutoFit = 0xED;
inline constexpr std::int32_t kFormulaR1C1 = 0x108;
// Range and Worksheet
inline constexpr std::int32_t kActivate = 0x130;
inline constexpr std::int32_t kSelect = 0xEB;
// Borders and Interior
inline constexpr std::int32_t kBordersValue = 0x6;
inline constexpr std::int32_t kLineStyle = 0x77;
inline constexpr std::int32_t kWeight = 0x78;
inline constexpr std::int32_t kColor = 0x63;
// PageSetup
inline constexpr std::int32_t kZoom = 0x297;
inline constexpr std::int32_t kFitToPagesWide = 0x3F6;
inline constexpr std::int32_t kFitToPagesTall = 0x3F5;
inline constexpr std::int32_t kLeftHeader = 0x3FA;
inline constexpr std::int32_t kRightHeader = 0x402;
}  // namespace id

// Events of the application, fired to its site.
namespace event {
inline constexpr std::int32_t kSheetCalculate = 1563;       // (sheet)
inline constexpr std::int32_t kSheetChange = 1564;          // (sheet, range)
inline constexpr std::int32_t kWorkbookBeforeClose = 1570;  // (workbook, cancel by reference)
}  // namespace event

// File formats of SaveAs.
inline constexpr std::int32_t kXlsxFormat = 51;
inline constexpr std::int32_t kXlsFormat = 56;
// Calculation modes.
inline constexpr std::int32_t kCalculationAutomatic = -4105;
inline constexpr std::int32_t kCalculationManual = -4135;
inline constexpr std::int32_t kCalculationSemiautomatic = 2;
// Find: where to look, what matches, in which order and direction.
inline constexpr std::int32_t kLookInFormulas = -4123;
inline constexpr std::int32_t kLookInValues = -4163;
inline constexpr std::int32_t kLookInComments = -4144;
inline constexpr std::int32_t kWhole = 1;
inline constexpr std::int32_t kPart = 2;
inline constexpr std::int32_t kByRows = 1;
inline constexpr std::int32_t kByColumns = 2;
inline constexpr std::int32_t kNext = 1;
inline constexpr std::int32_t kPrevious = 2;

// The result of every call that the object model refuses: a missing or damaged file, an argument out of range.
inline constexpr std::uint32_t kFailed = 0x800A03EC;
// A call on an application that has quit, or on one of its objects.
inline constexpr std::uint32_t kDisconnected = 0x80010108;
// A collection asked for a member it does not have.
inline constexpr std::uint32_t kBadIndex = 0x8002000B;

}  // namespace tv::excel
