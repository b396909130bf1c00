// The workbook object model in-process, through its client and through the script engine: refused calls come back as
// automation errors, kept interfaces of closed workbooks fail as dead objects, the search walks cells as documented,
// and the application tells its site of changes and closing workbooks.
#include "suite/clients/excel.h"
#include "platform/files/paths.h"
#include "platform/script/engine.h"
#include "platform/window/post.h"
#include "suite/excel/printer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

namespace id = tv::excel::id;
namespace excel = tv::excel;
using tv::ExcelObject;
using tv::HResult;
using tv::Variant;

// Works the workbook objects through dispatch ids, from a fresh application that the fixture makes
// for each test. Calls go from the client to the application, its workbooks, a sheet and its
// cells, and come back as result codes, variants or further objects. Events travel the other way,
// into a site that records them and can refuse a close or run code in the middle of one. Sheet
// changes are posted and need a delivery step before the site sees them, while closing events
// arrive inside the call. Files live in a temporary folder, and a workbook must be closed before
// opening its path reads the file anew.
struct Event {
    tv::DispId id;
    std::vector<Variant> args;
};

// Records each event first and reacts afterwards, so an event is counted even when the reaction
// ends the application.
class Site final : public tv::ControlSite {
public:
    void OnControlEvent(tv::Control&, tv::DispId event, std::span<Variant> args) override {
        // Copied into a vector, because the span is only a view of the caller's arguments.
        events.push_back({event, {args.begin(), args.end()}});
        // The second argument is the cancel flag, passed by reference: writing through Deref
        // reaches the caller's variable, where replacing args[1] would not.
        if (event == excel::event::kWorkbookBeforeClose && cancelClose && args.size() == 2)
            args[1].Deref() = Variant(true);
        // Comes last since it may destroy the client that is sending this event.
        if (onEvent) onEvent();
    }
    std::vector<Event> events;
    bool cancelClose = false;
    std::function<void()> onEvent;
};

// Lets the unsigned codes of the excel namespace be compared with the HResult enumeration.
HResult Code(std::uint32_t code) {
    return static_cast<HResult>(code);
}

class Excel : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running on null objects.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(client.Create(nullptr, &site, 0));
        app = client.Application();
        books = app.Object(id::kWorkbooks);
        ASSERT_FALSE(books.IsNull());
    }

    QString Path(const QString& name) const { return dir.filePath(name); }

    // A new workbook with the given cells of its first sheet, saved under `name`.
    QString Saved(const QString& name, std::initializer_list<std::tuple<int, int, Variant>> cells) {
        const ExcelObject book = books.Object(id::kAdd);
        const ExcelObject sheet = book.Object(id::kWorksheets).Object(id::kItem, {Variant(1)});
        // EXPECT, not ASSERT: a fatal gtest assertion returns without a value and compiles only in
        // a void function.
        for (const auto& [r, c, v] : cells)
            EXPECT_EQ(sheet.Object(id::kCells).Put(id::kItem, v, {Variant(r), Variant(c)}), HResult::Ok);
        EXPECT_EQ(book.Call(id::kSaveAs, {Variant(Path(name))}), HResult::Ok);
        // Without this, a later Open of the same path would answer with this workbook instead of
        // reading the file.
        EXPECT_EQ(book.Call(id::kClose), HResult::Ok);
        return Path(name);
    }

    // Indexes count from 1, as do the rows and columns below.
    static ExcelObject Sheet(const ExcelObject& book, int index = 1) {
        return book.Object(id::kWorksheets).Object(id::kItem, {Variant(index)});
    }
    static ExcelObject CellOf(const ExcelObject& sheet, int r, int c) {
        return sheet.Object(id::kCells).Object(id::kItem, {Variant(r), Variant(c)});
    }
    // A value without text reads as "?", so a comparison fails with something to show rather than
    // on an empty optional.
    static QString Text(const ExcelObject& object, tv::DispId member = id::kValue) {
        Variant v;
        object.Get(member, v);
        return v.ToText().value_or(QStringLiteral("?"));
    }

    // Members are destroyed from the last to the first: the kept interfaces, then the client, then
    // the site it reports to, and the folder after them all.
    QTemporaryDir dir;
    Site site;
    tv::CDExcelApplication client;
    ExcelObject app, books;
};

TEST_F(Excel, RefusedCallsAnswerAutomationErrors) {
    const QString good = Saved(QStringLiteral("good.xlsx"), {{1, 1, Variant(1.0)}});
    QFile garbage(Path(QStringLiteral("garbage.xlsx")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // Starts with a zip entry's signature, so looking at the first bytes alone would take it for a
    // package.
    garbage.write("PK\x03\x04 this is no package at all");
    garbage.close();
    QFile cut(good);
    ASSERT_TRUE(cut.open(QIODevice::ReadOnly));
    const QByteArray whole = cut.readAll();
    cut.close();
    QFile half(Path(QStringLiteral("half.xlsx")));
    ASSERT_TRUE(half.open(QIODevice::WriteOnly));
    // A zip archive keeps its directory at the end, so the first half begins correctly but has no
    // directory.
    half.write(whole.left(whole.size() / 2));
    half.close();

    for (const QString& name :
         {QStringLiteral("missing.xlsx"), QStringLiteral("garbage.xlsx"), QStringLiteral("half.xlsx"), QString()}) {
        // Starts as Ok, so an Open that fails without setting the code is caught as well.
        HResult hr = HResult::Ok;
        // The empty name is passed as it is; through Path it would become the folder.
        EXPECT_TRUE(books.Object(id::kOpen, {Variant(name.isEmpty() ? QString() : Path(name))}, &hr).IsNull())
            << qPrintable(name);
        EXPECT_FALSE(Succeeded(hr)) << qPrintable(name);
    }
    HResult hr = HResult::Ok;
    const ExcelObject book = books.Object(id::kOpen, {Variant(good)}, &hr);
    ASSERT_EQ(hr, HResult::Ok);
    const ExcelObject sheets = book.Object(id::kWorksheets);

    // The calls run while the array is being built, in the order listed, and the results are
    // compared afterwards. One wrong answer therefore doesn't hide the others.
    struct Refusal {
        const char* what;
        HResult got;
        HResult expected;
    };
    Variant ignored;
    // A collection asked for a missing item answers kBadIndex, while cells and references off the
    // sheet answer kFailed. XFE is column 24*676 + 6*26 + 5 = 16385, one past the last column,
    // XFD. The largest 32-bit number catches arithmetic that would overflow by adding to the index
    // before checking it.
    const Refusal refusals[] = {
        {"sheet 0", sheets.Get(id::kItem, ignored, {Variant(0)}), Code(excel::kBadIndex)},
        {"sheet 2", sheets.Get(id::kItem, ignored, {Variant(2)}), Code(excel::kBadIndex)},
        {"sheet by a name it lacks", sheets.Get(id::kItem, ignored, {Variant("Нет")}), Code(excel::kBadIndex)},
        {"workbook 5", books.Get(id::kItem, ignored, {Variant(5)}), Code(excel::kBadIndex)},
        {"cell 0,1", Sheet(book).Object(id::kCells).Get(id::kItem, ignored, {Variant(0), Variant(1)}),
         Code(excel::kFailed)},
        {"the largest row number",
         Sheet(book).Object(id::kCells).Get(id::kItem, ignored, {Variant(2147483647), Variant(2147483647)}),
         Code(excel::kFailed)},
        {"the rows' member -5", Sheet(book).Object(id::kRows).Get(id::kItem, ignored, {Variant(-5)}),
         Code(excel::kFailed)},
        {"a reference beyond the sheet", Sheet(book).Get(id::kRange, ignored, {Variant("XFE1")}), Code(excel::kFailed)},
        {"a save with a password", book.Call(id::kSaveAs, {Variant(Path("p.xlsx")), Variant(51), Variant("тайна")}),
         Code(excel::kFailed)},
        {"a save recommended read-only",
         book.Call(id::kSaveAs, {Variant(Path("p.xlsx")), Variant(51), Variant(""), Variant(""), Variant(true)}),
         Code(excel::kFailed)},
        {"an unknown file format", book.Call(id::kSaveAs, {Variant(Path("f.xlsx")), Variant(99)}),
         Code(excel::kFailed)},
        {"a folder that does not exist", book.Call(id::kSaveAs, {Variant(Path("нет/r.xlsx"))}), Code(excel::kFailed)},
        {"no calculation mode", app.Put(id::kCalculation, Variant(7)), HResult::Exception},
        {"no search text", Sheet(book).Object(id::kCells).Call(id::kFind), HResult::BadParamCount},
        {"AutoFit of plain cells", CellOf(Sheet(book), 1, 1).Call(id::kAutoFit), Code(excel::kFailed)},
        {"a print of no copies", Sheet(book).Call(id::kPrintOut, {{}, {}, Variant(0)}), HResult::InvalidArg},
    };
    for (const Refusal& r : refusals)
        EXPECT_EQ(r.got, r.expected) << r.what;
    // The refused saves to this name must be turned down before anything is written.
    EXPECT_FALSE(QFile::exists(Path("p.xlsx")));
    // A new workbook has no file to save into until SaveAs gives it one.
    EXPECT_EQ(books.Object(id::kAdd).Call(id::kSave), Code(excel::kFailed));
}

TEST_F(Excel, KeptInterfacesFailOnceTheirWorkbookClosesOrTheApplicationQuits) {
    const QString path = Saved(QStringLiteral("kept.xlsx"), {{2, 3, Variant("текст")}});
    const ExcelObject book = books.Object(id::kOpen, {Variant(path)});
    // Opening the open file again gives the same workbook.
    EXPECT_EQ(books.Object(id::kOpen, {Variant(path)}).Ref(), book.Ref());
    // Both are taken while the workbook is open, to be tried again after it closes.
    const ExcelObject sheet = Sheet(book);
    const ExcelObject cell = CellOf(sheet, 2, 3);
    EXPECT_EQ(Text(cell), QStringLiteral("текст"));
    EXPECT_EQ(book.Call(id::kClose), HResult::Ok);
    // Nobody reset these wrappers; they turn null because the objects behind them are gone.
    EXPECT_TRUE(book.IsNull());
    EXPECT_TRUE(sheet.IsNull());
    EXPECT_TRUE(cell.IsNull());
    Variant count;
    // The collection belongs to the application, so it outlives the workbook and still answers.
    ASSERT_EQ(books.Get(id::kCount, count), HResult::Ok);
    EXPECT_EQ(count.ToInt32(), 0);

    // Closing has let go of the path: the same file opens again as a live workbook.
    const ExcelObject again = books.Object(id::kOpen, {Variant(path)});
    ASSERT_FALSE(again.IsNull());
    EXPECT_EQ(app.Call(id::kQuit), HResult::Ok);
    EXPECT_TRUE(again.IsNull());
    // After Quit the kept application answers kDisconnected, unlike a client that never had a
    // control, which answers Fail.
    EXPECT_EQ(app.Get(id::kVisible, count), Code(excel::kDisconnected));
}

TEST_F(Excel, ScriptsGetTheErrorsAndDeadObjectsAsTheLanguagesErrors) {
    const QString path = Saved(QStringLiteral("s.xlsx"), {{1, 1, Variant(5.0)}});
    tv::script::Engine engine;
    // Missing stops at Open. Kept reads the cell once while the workbook is open, so its error can
    // only come from a read after that or from the close. BadSheet turns on Resume Next after
    // Open, so a failed Open still raises while the bad index is left in Err for the function to
    // return.
    engine.AddCode(
        QStringLiteral("Function Missing(p)\nSet xl = CreateObject(\"Excel.Application\")\n"
                       "Set b = xl.Workbooks.Open(p)\nEnd Function\n"
                       "Function Kept(p)\nSet xl = CreateObject(\"Excel.Application\")\n"
                       "Set b = xl.Workbooks.Open(p)\nSet s = b.Worksheets(1)\nKept = s.Cells(1, 1).Value\n"
                       "b.Close\nKept = s.Cells(1, 1).Value\nEnd Function\n"
                       "Function BadSheet(p)\nSet xl = CreateObject(\"Excel.Application\")\n"
                       "Set b = xl.Workbooks.Open(p)\nOn Error Resume Next\nSet s = b.Worksheets(3)\n"
                       "BadSheet = Hex(Err.Number)\nxl.Quit\nEnd Function\n"));
    try {
        engine.Run(QStringLiteral("Missing"), {tv::script::Value::String(Path("нет.xlsx"))});
        // Reached only if Run returns normally; an exception of another type is not caught here
        // and fails the test through gtest.
        ADD_FAILURE() << "a missing file opened";
    } catch (const tv::script::ScriptError& e) {
        // The automation code travels with the script error, so the script's caller can tell a
        // refused call from a fault of the language.
        EXPECT_EQ(e.hresult, excel::kFailed);
    }
    try {
        engine.Run(QStringLiteral("Kept"), {tv::script::Value::String(path)});
        ADD_FAILURE() << "a closed workbook's sheet answered";
    } catch (const tv::script::ScriptError& e) {
        // A dead object is reported under the language's own error number, not as an automation
        // code.
        EXPECT_EQ(e.number, 424);  // object required
    }
    // The workbook was saved with one sheet, so index 3 fails; the hexadecimal text is the
    // standard automation code for a bad index.
    EXPECT_EQ(engine.Run(QStringLiteral("BadSheet"), {tv::script::Value::String(path)}).ToString(),
              QStringLiteral("8002000B"));
}

TEST_F(Excel, FindWalksTheCellsAfterTheGivenOneAndComesRoundToIt) {
    const ExcelObject book = books.Object(id::kAdd);
    const ExcelObject sheet = Sheet(book);
    const ExcelObject cells = sheet.Object(id::kCells);
    // The four cells differ in case, in whole or partial match and in position, so each search
    // option changes which one comes first.
    for (const auto& [r, c, text] : {std::tuple{1, 3, "ключ"}, {2, 1, "Ключ и ещё"}, {2, 2, "нет"}, {5, 1, "ключ"}})
        cells.Put(id::kItem, Variant(QString::fromUtf8(text)), {Variant(r), Variant(c)});
    // Gives the cell as "row,column", or "Nothing" when the search found none.
    auto where = [](const ExcelObject& found) {
        if (found.IsNull()) return QStringLiteral("Nothing");
        Variant r, c;
        found.Get(id::kRow, r);
        found.Get(id::kColumn, c);
        return QStringLiteral("%1,%2").arg(*r.ToInt32()).arg(*c.ToInt32());
    };
    struct Search {
        std::vector<Variant> args;
        const char* expected;
    };
    const Variant after = CellOf(sheet, 2, 1).Ref();
    // Empty variants stand for omitted arguments. By rows from the start the first match is 1,3;
    // by columns it is 2,1, since column 1 is walked first and case is ignored by default. After
    // 2,1 the walk passes 2,2 and reaches 5,1, or 1,3 when it goes backwards. Matching case leaves
    // just the capitalised text at 2,1.
    const Search searches[] = {
        {{Variant("ключ")}, "1,3"},
        {{Variant("ключ"), after}, "5,1"},
        {{Variant("ключ"), CellOf(sheet, 5, 1).Ref()}, "1,3"},  // round to the start
        {{Variant("ключ"), {}, {}, Variant(excel::kWhole)}, "1,3"},
        {{Variant("ключ"), after, {}, Variant(excel::kWhole)}, "5,1"},
        {{Variant("ключ"), {}, {}, {}, Variant(excel::kByColumns)}, "2,1"},
        {{Variant("ключ"), after, {}, {}, {}, Variant(excel::kPrevious)}, "1,3"},
        {{Variant("Ключ"), {}, {}, {}, {}, {}, Variant(true)}, "2,1"},
        {{Variant("замок")}, "Nothing"},
    };
    for (const Search& s : searches)
        EXPECT_EQ(where(cells.Object(id::kFind, s.args)), QString::fromUtf8(s.expected))
            << s.args.size() << " " << s.expected;
    // Within a range, only its cells are searched.
    const ExcelObject left = sheet.Object(id::kRange, {Variant("A1:A4")});
    EXPECT_EQ(where(left.Object(id::kFind, {Variant("ключ")})), QStringLiteral("2,1"));
}

TEST_F(Excel, RangesTakeArraysByRowsAndKeepTheirFormatting) {
    const ExcelObject book = books.Object(id::kAdd);
    const ExcelObject sheet = Sheet(book);
    // Two corner cells span rows 3 to 4 and columns 1 to 3: six cells for the five values below.
    const ExcelObject range = sheet.Object(id::kRange, {CellOf(sheet, 3, 1).Ref(), CellOf(sheet, 4, 3).Ref()});
    auto values = std::make_shared<tv::DoubleStorage>(5);
    for (int i = 0; i < 5; ++i)
        values->Span()[std::size_t(i)] = i + 0.5;
    // The array fills row by row: 0.5, 1.5 and 2.5 in row 3, then 3.5 and 4.5 in row 4. The sixth
    // cell has no value left and becomes #N/A.
    ASSERT_EQ(range.Put(id::kValue2, Variant(tv::ArrayView(values))), HResult::Ok);
    Variant read;
    ASSERT_EQ(range.Get(id::kValue, read), HResult::Ok);
    // A range of several cells reads as an array of texts in the same row order, numbers included.
    const tv::ArrayView* texts = read.Get<tv::ArrayView>();
    ASSERT_NE(texts, nullptr);
    std::vector<QString> got;
    for (std::size_t i = 0; i < texts->Count(); ++i)
        got.push_back(texts->StringAt(i));
    EXPECT_EQ(got, (std::vector<QString>{"0.5", "1.5", "2.5", "3.5", "4.5", "#N/A"}));
    // The error cell alone reads as the error value of "#N/A" (2042), which has no text; put into another cell, it
    // makes an error cell there too.
    Variant error;
    ASSERT_EQ(CellOf(sheet, 4, 3).Get(id::kValue, error), HResult::Ok);
    // Checked fatally because the next line dereferences the error code, which is there only for
    // this type.
    ASSERT_EQ(error.Type(), tv::VarType::Error);
    EXPECT_EQ(*error.Get<std::uint32_t>(), 0x800A0000u + 2042);
    EXPECT_FALSE(error.ToText());
    ASSERT_EQ(CellOf(sheet, 6, 1).Put(id::kValue, error), HResult::Ok);
    Variant copied;
    CellOf(sheet, 6, 1).Get(id::kValue, copied);
    EXPECT_EQ(copied, error);
    Variant number;
    CellOf(sheet, 4, 2).Get(id::kValue2, number);
    // Read alone, the fifth value is still a number; the texts above come from reading the range
    // as an array.
    EXPECT_EQ(number.Type(), tv::VarType::R8);
    EXPECT_EQ(number.ToDouble(), 4.5);

    // Row 2 of the range is row 4 of the sheet.
    const ExcelObject row = range.Object(id::kRows, {Variant(2)});
    EXPECT_EQ(row.Object(id::kInterior).Put(id::kColor, Variant(255)), HResult::Ok);
    Variant colour;
    // Read back through newly fetched objects, to show that the colour is kept by the workbook and
    // not by the wrapper that set it. The page header below is checked the same way.
    range.Object(id::kRows).Object(id::kItem, {Variant(2)}).Object(id::kInterior).Get(id::kColor, colour);
    EXPECT_EQ(colour.ToInt32(), 255);
    const ExcelObject setup = sheet.Object(id::kPageSetup);
    EXPECT_EQ(setup.Put(id::kRightHeader, Variant("&P")), HResult::Ok);
    EXPECT_EQ(Text(sheet.Object(id::kPageSetup), id::kRightHeader), QStringLiteral("&P"));
    EXPECT_EQ(sheet.Object(id::kColumns).Call(id::kAutoFit), HResult::Ok);

    // Emptying the whole sheet empties its cells without walking a billion of them.
    ASSERT_EQ(sheet.Object(id::kCells).Put(id::kValue, Variant()), HResult::Ok);
    // Texts such as "0.5" contain a 5 and would match in part, so finding nothing shows that the
    // cells are empty.
    EXPECT_TRUE(sheet.Object(id::kCells).Object(id::kFind, {Variant("5")}).IsNull());
}

TEST_F(Excel, TheSiteHearsOfChangedSheetsAfterTheCallAndOfClosingWorkbooksBeforeThey) {
    const ExcelObject book = books.Object(id::kAdd);
    const ExcelObject sheet = Sheet(book);
    sheet.Object(id::kCells).Put(id::kItem, Variant(3), {Variant(1), Variant(2)});
    // The put has returned, but its change is only posted so far; the site hears nothing from
    // within the call.
    EXPECT_TRUE(site.events.empty());
    tv::DeliverPostedMessages();
    ASSERT_EQ(site.events.size(), 1u);
    EXPECT_EQ(site.events[0].id, excel::event::kSheetChange);
    ASSERT_EQ(site.events[0].args.size(), 2u);
    // The event carries the sheet and the changed cell. Comparing references works because asking
    // again for the same sheet or cell gives an equal one.
    EXPECT_EQ(*site.events[0].args[0].Get<tv::DispatchRef>(), sheet.Ref());
    EXPECT_EQ(*site.events[0].args[1].Get<tv::DispatchRef>(), CellOf(sheet, 1, 2).Ref());

    // Forgets the sheet change, so that the count below covers closing events alone.
    site.events.clear();
    site.cancelClose = true;
    // A close the site refuses still answers Ok; only the workbook staying alive shows the
    // refusal.
    EXPECT_EQ(book.Call(id::kClose), HResult::Ok);
    EXPECT_FALSE(book.IsNull());
    site.cancelClose = false;
    EXPECT_EQ(book.Call(id::kClose), HResult::Ok);
    EXPECT_TRUE(book.IsNull());
    // One event for the refused close and one for the close that went through.
    ASSERT_EQ(site.events.size(), 2u);
    for (const Event& e : site.events) {
        EXPECT_EQ(e.id, excel::event::kWorkbookBeforeClose);
        EXPECT_EQ(e.args.size(), 2u);
    }
    Variant active;
    ASSERT_EQ(app.Get(id::kActiveWorkbook, active), HResult::Ok);
    // With no workbook open the property still succeeds and holds an empty reference, rather than
    // failing.
    EXPECT_FALSE(*active.Get<tv::DispatchRef>());
}

TEST_F(Excel, ASiteThatEndsTheApplicationInsideAnEventEndsNoCallWithIt) {
    const ExcelObject book = books.Object(id::kAdd);
    const ExcelObject sheet = Sheet(book);
    // Leaves a posted change waiting on purpose: it must be dropped with the application, not
    // delivered after it.
    sheet.Object(id::kCells).Put(id::kItem, Variant(1), {Variant(1), Variant(1)});
    // Runs inside the closing event, so the workbook, its application and the client's window go
    // away while Close is still on the stack.
    site.onEvent = [this] { client.Destroy(); };
    // Close must notice on its way back that its objects are gone, and still report success.
    EXPECT_EQ(book.Call(id::kClose), HResult::Ok);
    EXPECT_FALSE(client.HasWindow());
    EXPECT_TRUE(book.IsNull());
    EXPECT_TRUE(sheet.IsNull());
    // The change posted before has no application left to come from.
    EXPECT_EQ(tv::DeliverPostedMessages(), 0);
    // The closing event alone: destroying the client asks no second time, and the waiting change
    // never arrives.
    EXPECT_EQ(site.events.size(), 1u);
}

TEST_F(Excel, AnXlsWorkbookHoldsWhatItsFormatHolds) {
    const ExcelObject made = books.Object(id::kAdd);
    EXPECT_EQ(CellOf(Sheet(made), 2, 2).Put(id::kValue, Variant(true)), HResult::Ok);
    // Stored as text, not calculated; the check after reopening expects the same characters.
    EXPECT_EQ(CellOf(Sheet(made), 1, 1).Put(id::kValue, Variant("=B2+1")), HResult::Ok);
    ASSERT_EQ(made.Call(id::kSaveAs, {Variant(Path("made.xls")), Variant(excel::kXlsFormat)}), HResult::Ok);
    // From now on the workbook is an .xls one, and so is the file it saves by default.
    EXPECT_EQ(CellOf(Sheet(made), 65537, 1).Put(id::kValue, Variant(1)), Code(excel::kFailed));
    ASSERT_EQ(made.Call(id::kClose), HResult::Ok);

    const ExcelObject book = books.Object(id::kOpen, {Variant(Path("made.xls"))});
    ASSERT_FALSE(book.IsNull());
    Variant v;
    // The boolean was put at row 2, column 2 and has been through the file; only its numeric value
    // 1 returns.
    ASSERT_EQ(CellOf(Sheet(book), 2, 2).Get(id::kValue, v), HResult::Ok);
    EXPECT_EQ(v.Type(), tv::VarType::R8);  // no booleans in the format
    EXPECT_EQ(v.ToDouble(), 1.0);
    EXPECT_EQ(Text(CellOf(Sheet(book), 1, 1)), QStringLiteral("=B2+1"));
    // Row and column are each the last the format allows, but a grid reaching there would hold
    // 65536 * 256 = 16777216 cells. The cell at 300, 200 below needs 60000 and is accepted.
    EXPECT_EQ(CellOf(Sheet(book), 65536, 256).Put(id::kValue, Variant(1)), Code(excel::kFailed));  // too large a grid
    EXPECT_EQ(CellOf(Sheet(book), 1, 257).Put(id::kValue, Variant(1)), Code(excel::kFailed));
    EXPECT_EQ(CellOf(Sheet(book), 300, 200).Put(id::kValue, Variant(QStringLiteral("угол"))), HResult::Ok);
    // Saves with no name or format given, so it must go to the opened path; the reopened file is
    // checked for the corner cell.
    EXPECT_EQ(book.Call(id::kSave), HResult::Ok);
    EXPECT_EQ(book.Call(id::kClose), HResult::Ok);
    const ExcelObject again = books.Object(id::kOpen, {Variant(Path("made.xls"))});
    EXPECT_EQ(Text(CellOf(Sheet(again), 300, 200)), QStringLiteral("угол"));
}

TEST(ExcelClient, WithoutItsControlEveryCallFailsAndNoneIsMade) {
    // Asked of the class before any client exists, so it depends on no control.
    EXPECT_TRUE(tv::CDExcelApplication::IsRegistered());
    tv::CDExcelApplication client;
    EXPECT_TRUE(client.Application().IsNull());
    Variant v;
    // A null object answers its calls with Fail instead of crashing, so callers may chain calls
    // and look at the code at the end.
    EXPECT_EQ(client.Application().Get(id::kVisible, v), HResult::Fail);
    HResult hr = HResult::Ok;
    // The failure passes on through a chain: a null object asked for another gives null and sets
    // the code.
    EXPECT_TRUE(client.Application().Object(id::kWorkbooks, {}, &hr).IsNull());
    EXPECT_EQ(hr, HResult::Fail);
    // Created without a site; the application has to manage with nobody to send events to.
    ASSERT_TRUE(client.Create(nullptr, nullptr, 0));
    EXPECT_NE(client.Application().Get(id::kHwnd, v), HResult::Fail);
    // The application's window number and the client's handle name the same window.
    EXPECT_EQ(v.ToInt32(), std::int32_t(client.Handle()));
    client.Destroy();
    EXPECT_TRUE(client.Application().IsNull());
}

TEST_F(Excel, PrintOutReachesTheSimulatedPrinter) {
    // The list of jobs is shared by the whole process, so jobs from earlier tests have to go
    // first.
    excel::ClearPrintedJobs();
    const ExcelObject book = books.Object(id::kAdd);
    // The two empty arguments are the omitted first and last page; the third is the number of
    // copies.
    EXPECT_EQ(Sheet(book).Call(id::kPrintOut, {{}, {}, Variant(3)}), HResult::Ok);
    EXPECT_EQ(Sheet(book).Call(id::kPrintOut), HResult::Ok);
    const std::vector<excel::PrintJob> jobs = excel::PrintedJobs();
    ASSERT_EQ(jobs.size(), 2u);
    // The default names of a new workbook and its first sheet; the book was never saved, so the
    // job can't carry a file name.
    EXPECT_EQ(jobs[0].sheet, QStringLiteral("Лист1"));
    EXPECT_EQ(jobs[0].workbook, QStringLiteral("Книга1"));
    EXPECT_EQ(jobs[0].copies, 3);
    // With the argument left out, one copy is printed.
    EXPECT_EQ(jobs[1].copies, 1);
}

}  // namespace

// Stands outside the unnamed namespace, yet can use its fixture because both are in one
// translation unit.
TEST_F(Excel, TheActiveCellFollowsWhatIsActivatedAndWorkbooksCloseTogether) {
    const ExcelObject book = books.Object(id::kAdd);
    const ExcelObject sheet = Sheet(book);
    // Asks the application anew each time, so it shows the current active cell and not one kept
    // from before.
    auto active = [&] {
        const ExcelObject cell = app.Object(id::kActiveCell);
        if (cell.IsNull()) return QStringLiteral("Nothing");
        Variant r, c;
        cell.Get(id::kRow, r);
        cell.Get(id::kColumn, c);
        return QStringLiteral("%1,%2").arg(*r.ToInt32()).arg(*c.ToInt32());
    };
    // A new workbook becomes active with its first cell, with nothing selected yet.
    EXPECT_EQ(active(), u"1,1"_qs);
    EXPECT_EQ(CellOf(sheet, 3, 2).Call(id::kActivate), HResult::Ok);
    EXPECT_EQ(active(), u"3,2"_qs);
    // The application resolves the reference on its active sheet: D5 is row 5, column 4. Select
    // moves the active cell just as Activate does.
    EXPECT_EQ(app.Object(id::kRange, {Variant("D5")}).Call(id::kSelect), HResult::Ok);
    EXPECT_EQ(active(), u"5,4"_qs);
    EXPECT_FALSE(app.Object(id::kActiveSheet).Object(id::kCells).IsNull());

    // A formula is kept as its text; an empty one empties the cell.
    const ExcelObject cell = app.Object(id::kActiveCell);
    EXPECT_EQ(cell.Put(id::kFormulaR1C1, Variant("=R1C1+1")), HResult::Ok);
    EXPECT_EQ(Text(CellOf(sheet, 5, 4), id::kFormulaR1C1), u"=R1C1+1"_qs);
    EXPECT_EQ(cell.Put(id::kFormulaR1C1, Variant("")), HResult::Ok);
    Variant emptied;
    CellOf(sheet, 5, 4).Get(id::kValue, emptied);
    EXPECT_TRUE(emptied.IsEmpty());

    // Without a desktop session there is no clipboard, and nothing to paste.
    EXPECT_EQ(sheet.Call(id::kPaste), Code(excel::kFailed));

    // A second workbook, so that Close on the collection has to close more than the active one.
    books.Object(id::kAdd);
    EXPECT_EQ(books.Call(id::kClose), HResult::Ok);
    Variant count;
    books.Get(id::kCount, count);
    EXPECT_EQ(count.ToInt32(), 0);
    EXPECT_EQ(active(), u"Nothing"_qs);
    HResult range = HResult::Ok;
    // A reference given to the application needs an active sheet; with none left it fails, while
    // the active cell is merely Nothing.
    EXPECT_TRUE(app.Object(id::kRange, {Variant("A1")}, &range).IsNull());
    EXPECT_EQ(range, Code(excel::kFailed));
}
