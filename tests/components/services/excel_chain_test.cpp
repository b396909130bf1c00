// The Excel chain on the rig: a document component opens, edits and saves .xlsx and .xls workbooks in the simulated
// application, a sheet component picks a worksheet of it and cell components read and write one cell each. What
// they write is read back by openpyxl and xlrd, and the fixtures' workbooks are made by openpyxl and xlwt.
#include "tests/support/rig.h"

#include "base/contract.h"
#include "platform/secret/secret.h"
#include "suite/clients/excel.h"
#include "suite/excel/printer.h"
#include "suite/log/log_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

namespace {

namespace id = tv::excel::id;
using jov::PinSide;
using jov::PinType;

const QString kDocument = QStringLiteral("JOV.ExcelDocumentCtrl.1");
const QString kSheet = QStringLiteral("JOV.ExcelWorkSheeCtrl.1");
const QString kCell = QStringLiteral("JOV.JOVExcelWorkCell.1");

// Pins of the document, the sheet and the cell.
constexpr std::int32_t kConnect = 1, kName = 2, kShow = 3, kSave = 4, kBookOut = 5;
constexpr std::int32_t kBookIn = 1, kPrint = 2, kSheetOut = 3;
constexpr std::int32_t kSheetIn = 1, kData = 2, kText = 3, kInteger = 4, kFloat = 5;

// Runs a python program with the system's interpreter; its output, or the error text when it failed.
QString Python(const QString& program, const QStringList& args = {}) {
    QProcess python;
    python.start(TALVANE_SYSTEM_PYTHON, QStringList{"-c", program} + args);
    if (!python.waitForFinished(60000)) return QStringLiteral("python did not finish");
    const QString out = QString::fromUtf8(python.readAllStandardOutput()).trimmed();
    if (python.exitCode() != 0) {
        const QByteArray error = python.readAllStandardError();
        std::fprintf(stderr, "%s\n", error.constData());
        return QStringLiteral("python failed: ") + QString::fromUtf8(error);
    }
    return out;
}

// Two sheets: "Первый" with A1 = 42.5 and B2 = "слово", "Второй" with C2 = "3,5" and A1 = 7.
const QString kMakeXlsx = QStringLiteral(
    "import openpyxl, sys\n"
    "b = openpyxl.Workbook(); s = b.active; s.title = 'Первый'; s['A1'] = 42.5; s['B2'] = 'слово'\n"
    "t = b.create_sheet('Второй'); t['C2'] = '3,5'; t['A1'] = 7\n"
    "b.save(sys.argv[1])\n");
const QString kMakeXls = QStringLiteral(
    "import xlwt, sys\n"
    "b = xlwt.Workbook(encoding='utf-8'); s = b.add_sheet('Первый'); s.write(0, 0, 42.5); s.write(1, 1, 'слово')\n"
    "t = b.add_sheet('Второй'); t.write(1, 2, '3,5'); t.write(0, 0, 7)\n"
    "b.save(sys.argv[1])\n");
// Prints each asked cell (sheet index, row, column from 1) as repr.
const QString kReadXlsx = QStringLiteral(
    "import openpyxl, sys\n"
    "b = openpyxl.load_workbook(sys.argv[1])\n"
    "print(' | '.join(repr(b.worksheets[int(a)].cell(int(r), int(c)).value) for a, r, c in "
    "(x.split(',') for x in sys.argv[2:])))\n");
const QString kReadXls = QStringLiteral(
    "import xlrd, sys\n"
    "b = xlrd.open_workbook(sys.argv[1])\n"
    "print(' | '.join(repr(b.sheet_by_index(int(a)).cell_value(int(r) - 1, int(c) - 1)) for a, r, c in "
    "(x.split(',') for x in sys.argv[2:])))\n");

// A number as a cell that has received a value shows it: with the user's decimal separator.
QString Decimal(const char* number) {
    return QString::fromLatin1(number).replace(u'.', QLocale::system().decimalPoint());
}

class ExcelChain : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        previous_ = QDir::currentPath();
        QDir::setCurrent(folder_.path());
        tv::excel::ClearPrintedJobs();
    }
    void TearDown() override { QDir::setCurrent(previous_); }

    QString Path(const QString& name) const { return folder_.filePath(name); }

    // A document linked to a sheet, linked to a cell.
    void MakeChain(const QString& name, std::int32_t sheetNumber = 1) {
        document = &rig.Make(kDocument);
        sheet = &rig.Make(kSheet);
        cell = &rig.Make(kCell);
        document->Set(u"ExcelDocName", name);
        sheet->Set(u"SheetNumber", sheetNumber);
        rig.Connect(*document, kBookOut, *sheet, kBookIn);
        rig.Connect(*sheet, kSheetOut, *cell, kSheetIn);
    }
    void Open() {
        rig.Run(true);
        document->SendInt(kConnect, 1);
        Settle();
    }
    // Delivers the posted writes, the changes they caused and the reads that follow.
    void Settle() {
        for (int i = 0; i < 4; ++i)
            rig.Wait(1);
    }
    rig::Instance& Cell(std::int32_t line, std::int32_t column) {
        rig::Instance& made = rig.Make(kCell);
        made.Set(u"Line", line);
        made.Set(u"Row", column);
        rig.Connect(*sheet, kSheetOut, made, kSheetIn);
        return made;
    }
    // What the cell sent last: its text, integer and float.
    static std::tuple<QString, std::int32_t, float> Shown(rig::Instance& from) {
        const rig::Sent* text = from.Last(kText);
        const rig::Sent* integer = from.Last(kInteger);
        const rig::Sent* number = from.Last(kFloat);
        if (!text || !integer || !number || !text->typed || !text->typed->Text()) return {"<nothing>", -999, -999};
        return {*text->typed->Text(), integer->AsInt(), number->AsFloat()};
    }
    // The applications that documents of the rig started.
    static std::vector<tv::ExcelObject> Applications(rig::Instance& document) {
        std::vector<tv::ExcelObject> found;
        for (tv::Window* child : document.Scheme().Children())
            if (auto* control = dynamic_cast<tv::Control*>(child); control && control->ProgId() == "Excel.Application")
                found.emplace_back(control->Self());
        return found;
    }

    QTemporaryDir folder_;
    QString previous_;
    rig::Rig rig;
    rig::Instance* document = nullptr;
    rig::Instance* sheet = nullptr;
    rig::Instance* cell = nullptr;
};

TEST_F(ExcelChain, PinsAndIdentitiesAreTheChainsOwn) {
    struct Expected {
        QString progId;
        QString classId;
        std::vector<std::tuple<std::int32_t, PinSide, PinType, std::int32_t>> pins;
    };
    const std::vector<Expected> table = {
        {kDocument,
         QStringLiteral("{A1198FD5-A183-4EDD-B070-188C4CC47001}"),
         {{1, PinSide::Left, PinType::IN_BOOL, 0},
          {2, PinSide::Left, PinType::IN_STRING, 4},
          {3, PinSide::Left, PinType::IN_BOOL, 0},
          {4, PinSide::Left, PinType::IN_BOOL, 0},
          {5, PinSide::Right, PinType::OUT_EXCEL_INTERFACE, 13},
          {6, PinSide::Bottom, PinType::IN_MANAGE, 3}}},
        {kSheet,
         QStringLiteral("{BD187335-BE3D-4AC7-AACB-8E9240A630AA}"),
         {{1, PinSide::Left, PinType::IN_EXCEL_INTERFACE, 13},
          {2, PinSide::Left, PinType::IN_BOOL, 0},
          {3, PinSide::Right, PinType::OUT_EXCEL_INTERFACE, 13},
          {4, PinSide::Bottom, PinType::IN_MANAGE, 3}}},
        {kCell,
         QStringLiteral("{C33BB64B-12FB-4E23-AEB5-2E120DD22C2D}"),
         {{1, PinSide::Left, PinType::IN_EXCEL_INTERFACE, 13},
          {2, PinSide::Left, PinType::IN_ALL, 0},
          {3, PinSide::Right, PinType::OUT_STRING, 4},
          {4, PinSide::Right, PinType::OUT_BOOL, 0},
          {5, PinSide::Right, PinType::OUT_SIGNAL, 1},
          {6, PinSide::Bottom, PinType::IN_MANAGE, 3}}},
    };
    for (const Expected& e : table) {
        rig::Instance& made = rig.Make(e.progId);
        ASSERT_EQ(made.Pins().size(), e.pins.size()) << e.progId.toStdString();
        for (std::size_t i = 0; i < e.pins.size(); ++i) {
            const rig::PublishedPin& pin = made.Pins()[i];
            EXPECT_EQ(std::tuple(pin.number, pin.side, pin.type, pin.kind), e.pins[i]) << e.progId.toStdString();
        }
        // Stored projects name the classes by these ids.
        rig::Instance& byId = rig.Make(e.classId);
        EXPECT_EQ(byId.Scheme().ClassId(), QUuid::fromString(e.classId));
        EXPECT_EQ(byId.Scheme().ProgId(), e.progId);
    }
    EXPECT_EQ(rig.Make(kDocument).Pins()[0].shortName, QStringLiteral("Вкл\\Выкл"));
    // The cell's values travel without a label.
    EXPECT_EQ(rig.Make(kCell).Get(u"sHelpString")->ToText(), QString());
    EXPECT_EQ(rig.Make(kSheet).Get(u"Caption")->ToText()->section(u'_', 0, 0), QStringLiteral("Страница Excel"));
}

TEST_F(ExcelChain, AnXlsxWorkbookIsReadEditedAndSavedAsItsOwnFile) {
    ASSERT_EQ(Python(kMakeXlsx, {Path("book.xlsx")}), QString());
    MakeChain(QStringLiteral("book.xlsx"));
    rig::Instance& word = Cell(2, 2);
    rig::Instance& far = Cell(5, 4);
    Open();
    EXPECT_EQ(Shown(*cell), std::tuple(QStringLiteral("42.5"), 42, 42.5f));
    EXPECT_EQ(Shown(word), std::tuple(QStringLiteral("слово"), 0, 0.0f));

    // Writes go in on the component's own turn; the change comes back down the chain and the cells read again.
    cell->Send(kData, 2.5f);
    word.SendText(kData, QStringLiteral("=текст"));
    far.SendDouble(kData, 1e10);
    far.SendInt(kData, -17);  // the later write to the same cell wins
    Settle();
    EXPECT_EQ(Shown(*cell), std::tuple(Decimal("2.5"), 2, 2.5f));
    EXPECT_EQ(Shown(far), std::tuple(QStringLiteral("-17"), -17, -17.0f));

    // A cell changed in the application itself, as by its user: the chain is told, and the cell reads again.
    const tv::ExcelObject book = Applications(*document).at(0).Object(id::kActiveWorkbook);
    ASSERT_TRUE(
        tv::Succeeded(book.Object(id::kWorksheets)
                          .Object(id::kItem, {std::int32_t(1)})
                          .Object(id::kCells)
                          .Put(id::kItem, tv::Variant(QStringLiteral("сам")), {std::int32_t(2), std::int32_t(2)})));
    Settle();
    EXPECT_EQ(Shown(word), std::tuple(QStringLiteral("сам"), 0, 0.0f));
    word.SendText(kData, QStringLiteral("=текст"));
    Settle();

    document->SendInt(kSave, 1);
    EXPECT_EQ(Python(kReadXlsx, {Path("book.xlsx"), "0,1,1", "0,2,2", "0,5,4", "1,2,3"}),
              QStringLiteral("2.5 | '=текст' | -17 | '3,5'"));
}

TEST_F(ExcelChain, AnXlsWorkbookIsSavedInItsOwnFormat) {
    ASSERT_EQ(Python(kMakeXls, {Path("book.xls")}), QString());
    MakeChain(QStringLiteral("book.xls"), 2);
    rig::Instance& quarter = Cell(3, 1);
    Open();
    EXPECT_EQ(Shown(*cell), std::tuple(QStringLiteral("7"), 7, 7.0f));
    cell->SendText(kData, QStringLiteral("семь"));
    quarter.Send(kData, 0.25f);
    Settle();
    document->SendInt(kSave, 1);
    EXPECT_EQ(Python(kReadXls, {Path("book.xls"), "1,1,1", "1,3,1", "1,2,3", "0,2,2"}),
              QStringLiteral("'семь' | 0.25 | '3,5' | 'слово'"));
}

TEST_F(ExcelChain, ANameWithoutAFileGivesANewWorkbookThatTheSaveWritesIntoItsNewFolder) {
    const QString path = Path("made/below/new.xlsx");
    MakeChain(path);
    Open();
    EXPECT_EQ(Shown(*cell), std::tuple(QString(), 0, 0.0f));  // an empty cell
    EXPECT_FALSE(QFile::exists(path));                        // nothing is written before a save
    cell->SendInt(kData, 12);
    Settle();
    document->SendInt(kSave, 1);
    EXPECT_EQ(Python(kReadXlsx, {path, "0,1,1"}), QStringLiteral("12"));
}

TEST_F(ExcelChain, TheSaveWritesTheDocumentsOwnWorkbookWhicheverIsInFront) {
    ASSERT_EQ(Python(kMakeXlsx, {Path("book.xlsx")}), QString());
    MakeChain(QStringLiteral("book.xlsx"));
    Open();
    cell->SendInt(kData, 5);
    Settle();
    const std::vector<tv::ExcelObject> applications = Applications(*document);
    ASSERT_EQ(applications.size(), 1u);
    const tv::ExcelObject other = applications[0].Object(id::kWorkbooks).Object(id::kAdd);
    ASSERT_FALSE(other.IsNull());
    other.Object(id::kWorksheets)
        .Object(id::kItem, {std::int32_t(1)})
        .Object(id::kCells)
        .Put(id::kItem, tv::Variant(QStringLiteral("чужая")), {std::int32_t(1), std::int32_t(1)});
    document->SendInt(kSave, 1);
    EXPECT_EQ(Python(kReadXlsx, {Path("book.xlsx"), "0,1,1", "1,1,1"}), QStringLiteral("5 | 7"));
}

TEST_F(ExcelChain, DamagedOrMissingWorkbooksAndFailedSavesLeaveTheChainWithoutASheet) {
    QFile damaged(Path("damaged.xlsx"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("PK\x03\x04 this is no workbook at all");
    damaged.close();
    MakeChain(QStringLiteral("damaged.xlsx"));
    Open();
    EXPECT_EQ(cell->SentOn(kText).size(), 0u);
    cell->SendInt(kData, 1);  // no sheet: ignored
    Settle();
    EXPECT_EQ(cell->SentOn(kText).size(), 0u);

    // The same chain on a good file, then a save that cannot be written: the chain is told there is no workbook,
    // and the event log hears of the workbook left unsaved.
    ASSERT_EQ(Python(kMakeXlsx, {Path("good.xlsx")}), QString());
    document->SendText(kName, QStringLiteral("good.xlsx"));
    document->SendInt(kConnect, 1);
    Settle();
    EXPECT_EQ(Shown(*cell), std::tuple(Decimal("42.5"), 42, 42.5f));
    const std::size_t logged = tv::LogStore(tv::LogStore::DefaultPath()).Records().size();
    document->SendText(kName, QStringLiteral("no folder here/x.xlsx"));
    document->SendInt(kSave, 1);
    const std::size_t shown = cell->SentOn(kText).size();
    cell->Set(u"Line", 2);  // a sheet would be read again at once
    Settle();
    EXPECT_EQ(cell->SentOn(kText).size(), shown);
    EXPECT_FALSE(QFile::exists(Path("no folder here/x.xlsx")));
    const std::vector<tv::LogRecord> records = tv::LogStore(tv::LogStore::DefaultPath()).Records();
    ASSERT_EQ(records.size(), logged + 1);
    EXPECT_TRUE(records.back().text.contains(QStringLiteral("книга не сохранена в \"")) &&
                records.back().text.contains(QStringLiteral("x.xlsx\"")))
        << records.back().text.toStdString();
}

TEST_F(ExcelChain, ASheetNumberBeyondTheWorkbookGivesNoSheetUntilItIsSetBack) {
    ASSERT_EQ(Python(kMakeXlsx, {Path("book.xlsx")}), QString());
    MakeChain(QStringLiteral("book.xlsx"), 3);
    Open();
    EXPECT_EQ(cell->SentOn(kText).size(), 0u);
    sheet->Set(u"SheetNumber", 2);
    Settle();
    EXPECT_EQ(Shown(*cell), std::tuple(QStringLiteral("7"), 7, 7.0f));
    sheet->Set(u"SheetNumber", 0);  // becomes 1
    EXPECT_EQ(sheet->Get(u"SheetNumber")->ToInt32(), 1);
    EXPECT_EQ(Shown(*cell), std::tuple(QStringLiteral("42.5"), 42, 42.5f));
    sheet->Set(u"SheetNumber", 9);
    const std::size_t shown = cell->SentOn(kText).size();
    cell->Set(u"Line", 3);
    Settle();
    EXPECT_EQ(cell->SentOn(kText).size(), shown);
}

TEST_F(ExcelChain, InputsWaitForTheRunButANameIsTakenAtAnyTime) {
    ASSERT_EQ(Python(kMakeXlsx, {Path("book.xlsx")}), QString());
    MakeChain(QString());
    document->SendText(kName, QStringLiteral("book.xlsx"));
    EXPECT_EQ(document->Get(u"ExcelDocFileName")->ToText(), QStringLiteral("book.xlsx"));
    document->SendInt(kConnect, 1);
    Settle();
    EXPECT_EQ(cell->SentOn(kText).size(), 0u);
    EXPECT_TRUE(Applications(*document).empty());
    rig.Run(true);
    document->SendBits(kConnect, 1, jov::kind::kFloat);  // not a value of kind 0
    EXPECT_TRUE(Applications(*document).empty());
    document->SendInt(kConnect, 1);
    Settle();
    EXPECT_EQ(Shown(*cell), std::tuple(QStringLiteral("42.5"), 42, 42.5f));
    document->SendInt(kShow, 1);
    tv::Variant visible;
    ASSERT_EQ(Applications(*document).size(), 1u);
    ASSERT_TRUE(tv::Succeeded(Applications(*document)[0].Get(id::kVisible, visible)));
    EXPECT_EQ(visible.ToBool(), true);
}

TEST_F(ExcelChain, ConnectingAgainQuitsTheFirstApplicationAndDisconnectingTellsTheChain) {
    ASSERT_EQ(Python(kMakeXlsx, {Path("book.xlsx")}), QString());
    MakeChain(QStringLiteral("book.xlsx"));
    Open();
    const tv::ExcelObject first = Applications(*document).at(0);
    cell->SendInt(kData, 99);  // never saved: the first application drops it as it quits
    Settle();
    document->SendInt(kConnect, 1);
    Settle();
    EXPECT_TRUE(first.IsNull());
    EXPECT_EQ(Applications(*document).size(), 1u);
    EXPECT_EQ(Shown(*cell), std::tuple(Decimal("42.5"), 42, 42.5f));

    // A link made while attached gets the workbook at once.
    rig::Instance& late = rig.Make(kSheet);
    late.Set(u"SheetNumber", 2);
    rig::Instance& lateCell = rig.Make(kCell);
    rig.Connect(late, kSheetOut, lateCell, kSheetIn);
    rig.Connect(*document, kBookOut, late, kBookIn);
    EXPECT_EQ(Shown(lateCell), std::tuple(QStringLiteral("7"), 7, 7.0f));

    document->SendInt(kConnect, 0);
    Settle();
    EXPECT_TRUE(Applications(*document).empty());
    const std::size_t shown = cell->SentOn(kText).size();
    cell->Set(u"Line", 2);
    Settle();
    EXPECT_EQ(cell->SentOn(kText).size(), shown);
}

TEST_F(ExcelChain, AWorkbookClosedInTheApplicationLeavesTheChainEmptyAndASaveDoesNothing) {
    ASSERT_EQ(Python(kMakeXlsx, {Path("book.xlsx")}), QString());
    MakeChain(QStringLiteral("book.xlsx"));
    Open();
    const QByteArray before = [&] {
        QFile f(Path("book.xlsx"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const tv::ExcelObject application = Applications(*document).at(0);
    ASSERT_TRUE(tv::Succeeded(application.Object(id::kActiveWorkbook).Call(id::kClose)));
    Settle();
    EXPECT_TRUE(application.IsNull());  // let go of once the workbook closed
    const std::size_t shown = cell->SentOn(kText).size();
    cell->Set(u"Line", 2);
    document->SendInt(kSave, 1);
    Settle();
    EXPECT_EQ(cell->SentOn(kText).size(), shown);
    QFile after(Path("book.xlsx"));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
}

TEST_F(ExcelChain, APrintPulseOfOnePrintsTheSheetWhileRunning) {
    ASSERT_EQ(Python(kMakeXlsx, {Path("book.xlsx")}), QString());
    MakeChain(QStringLiteral("book.xlsx"), 2);
    sheet->Set(u"Print_Copies", 3);
    sheet->SendInt(kPrint, 1);  // stopped
    Open();
    sheet->SendInt(kPrint, 2);
    sheet->SendBits(kPrint, 1, jov::kind::kFloat);
    EXPECT_TRUE(tv::excel::PrintedJobs().empty());
    sheet->SendInt(kPrint, 1);
    const auto jobs = tv::excel::PrintedJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].sheet, QStringLiteral("Второй"));
    EXPECT_EQ(jobs[0].copies, 3);
}

TEST_F(ExcelChain, OnlyTheTagsAndPinsOfTheChainAreTaken) {
    ASSERT_EQ(Python(kMakeXlsx, {Path("book.xlsx")}), QString());
    MakeChain(QStringLiteral("book.xlsx"));
    // A second sheet lends its worksheet to the first sheet's workbook input: the tag is not "WorkBook".
    rig::Instance& stray = rig.Make(kSheet);
    rig.Connect(*document, kBookOut, stray, kBookIn);
    rig::Instance& other = rig.Make(kSheet);
    rig::Instance& otherCell = rig.Make(kCell);
    rig.Connect(other, kSheetOut, otherCell, kSheetIn);
    rig.Connect(stray, kSheetOut, other, kBookIn);
    Open();
    EXPECT_EQ(Shown(*cell), std::tuple(QStringLiteral("42.5"), 42, 42.5f));
    EXPECT_EQ(otherCell.SentOn(kText).size(), 0u);
}

// A cell holding an error value gives the empty text, 0 and 0.0 and leaves the component without a sheet, so that
// its values are not written; the next sheet the chain sends is read again.
TEST_F(ExcelChain, AnErrorCellGivesEmptiesAndNoWritesUntilTheSheetComesAgain) {
    ASSERT_EQ(Python(QStringLiteral("import openpyxl, sys\n"
                                    "b = openpyxl.Workbook(); s = b.active; s['A1'] = 42.5; s['C3'] = '#N/A'\n"
                                    "assert s['C3'].data_type == 'e'\n"
                                    "b.save(sys.argv[1])\n"),
                     {Path("errors.xlsx")}),
              QString());
    MakeChain(QStringLiteral("errors.xlsx"));
    cell->Set(u"Line", 3);
    cell->Set(u"Row", 3);
    rig::Instance& good = Cell(1, 1);
    Open();
    EXPECT_EQ(Shown(*cell), std::tuple(QString(), 0, 0.0f));
    EXPECT_EQ(Shown(good), std::tuple(QStringLiteral("42.5"), 42, 42.5f));
    const std::size_t reads = cell->SentOn(kText).size();
    cell->SendInt(kData, 5);
    Settle();
    EXPECT_EQ(cell->SentOn(kText).size(), reads);  // nothing written, so nothing changed and came back

    // Another cell's write sends the sheet again: the error cell is read again, and fails again.
    good.SendInt(kData, 6);
    Settle();
    EXPECT_EQ(cell->SentOn(kText).size(), reads + 1);
    EXPECT_EQ(Shown(*cell), std::tuple(QString(), 0, 0.0f));
    document->SendInt(kSave, 1);
    EXPECT_EQ(Python(kReadXlsx, {Path("errors.xlsx"), "0,3,3", "0,1,1"}), QStringLiteral("'#N/A' | 6"));
}

// What the cell sends of a cell holding "3,5" and of one holding the number 3.5, before and after a value came in.
// In the user's own numbers (the tests' second run) the comma is the decimal separator, and this component alone
// reads with it: the process's C numbers stay as they were.
TEST_F(ExcelChain, ReceivedValuesBringTheUsersDecimalSeparatorToThisComponentAlone) {
    const bool comma = QLocale::system().decimalPoint() == QStringLiteral(",");
    const std::string numbers = std::localeconv()->decimal_point;
    if (qEnvironmentVariable("LC_ALL").startsWith(u"ru")) {
        ASSERT_TRUE(comma);
    }
    ASSERT_EQ(Python(kMakeXlsx, {Path("book.xlsx")}), QString());
    MakeChain(QStringLiteral("book.xlsx"), 2);
    cell->Set(u"Line", 2);
    cell->Set(u"Row", 3);
    rig::Instance& number = Cell(3, 3);
    Open();
    number.Send(kData, 3.5f);  // only this one has received a value yet
    Settle();
    EXPECT_EQ(Shown(*cell), std::tuple(QStringLiteral("3,5"), 3, 3.0f));
    EXPECT_EQ(Shown(number),
              comma ? std::tuple(QStringLiteral("3,5"), 3, 3.5f) : std::tuple(QStringLiteral("3.5"), 3, 3.5f));
    cell->SendInt(kData + 100, 0);  // any receive call, whatever the pin
    cell->Set(u"Line", 2);
    Settle();
    EXPECT_EQ(Shown(*cell), std::tuple(QStringLiteral("3,5"), 3, comma ? 3.5f : 3.0f));
    EXPECT_EQ(std::localeconv()->decimal_point, numbers);
    EXPECT_EQ(QLocale().decimalPoint(), QLocale::system().decimalPoint());
    EXPECT_EQ(QString::asprintf("%.1f", 0.5), QStringLiteral("0.5"));
}

TEST_F(ExcelChain, OnlyValuesWithACellTypeAreWrittenAndATextOfTheIntegerRoadIsEmpty) {
    ASSERT_EQ(Python(kMakeXlsx, {Path("book.xlsx")}), QString());
    MakeChain(QStringLiteral("book.xlsx"));
    cell->Set(u"Line", 2);
    cell->Set(u"Row", 2);
    Open();
    cell->SendBits(kData, 7, jov::kind::kManager);
    cell->SendDouble(kData, 2.0, 2);  // a double of no double kind
    Settle();
    EXPECT_EQ(Shown(*cell), std::tuple(QStringLiteral("слово"), 0, 0.0f));
    cell->SendBits(kData, 5, jov::kind::kText);  // a text through the 32-bit road carries none: the empty text
    Settle();
    EXPECT_EQ(Shown(*cell), std::tuple(QString(), 0, 0.0f));
    cell->SendBits(kData, 9, 11);
    Settle();
    EXPECT_EQ(Shown(*cell), std::tuple(QStringLiteral("9"), 9, 9.0f));
    cell->SendDouble(kData, 0.125, 16);
    Settle();
    EXPECT_EQ(Shown(*cell), std::tuple(Decimal("0.125"), 0, 0.125f));
}

TEST_F(ExcelChain, PasswordsAreKeptProtectedAndAWorkbookCannotBeSavedWithThem) {
    ASSERT_EQ(Python(kMakeXlsx, {Path("book.xlsx")}), QString());
    MakeChain(QStringLiteral("book.xlsx"));
    document->Set(u"Password_read", QStringLiteral("открыть"));
    document->Set(u"Password_write", QStringLiteral("менять"));
    for (const char16_t* name : {u"Password_read", u"Password_write"}) {
        const QString kept = document->Get(name)->ToText().value_or("");
        EXPECT_TRUE(tv::secret::IsProtected(kept));
        EXPECT_FALSE(kept.contains(QStringLiteral("открыть")) || kept.contains(QStringLiteral("менять")));
    }
    const QString read = document->Get(u"Password_read")->ToText().value_or("");
    EXPECT_EQ(tv::secret::Reveal(read), QStringLiteral("открыть"));
    document->Set(u"Password_read", read);  // the protected form is taken as it is
    EXPECT_EQ(document->Get(u"Password_read")->ToText(), read);
    int masked = 0;
    for (const tv::VarInfo& v : document->Scheme().GetTypeInfo().Variables())
        masked += v.masked && (v.id == 3 || v.id == 4);
    EXPECT_EQ(masked, 2);

    // The unencrypted workbook opens with them; the save cannot protect the file, so it writes nothing and says so
    // in the event log.
    Open();
    EXPECT_EQ(Shown(*cell), std::tuple(QStringLiteral("42.5"), 42, 42.5f));
    const std::size_t before = tv::LogStore(tv::LogStore::DefaultPath()).Records().size();
    document->SendText(kName, QStringLiteral("copy.xlsx"));
    document->SendInt(kSave, 1);
    Settle();
    EXPECT_FALSE(QFile::exists(Path("copy.xlsx")));
    const std::vector<tv::LogRecord> records = tv::LogStore(tv::LogStore::DefaultPath()).Records();
    ASSERT_EQ(records.size(), before + 1);
    EXPECT_TRUE(records.back().text.contains(
        QStringLiteral("книга не сохранена в \"%1\": файл с паролем записать нельзя").arg(Path("copy.xlsx"))))
        << records.back().text.toStdString();
}

// Only a name from the root has its folder made at the connect; one leading backslash means the current folder,
// whose missing subfolder is left to the save, which then fails.
TEST_F(ExcelChain, ANameWithOneLeadingBackslashMakesNoFolder) {
    MakeChain(QStringLiteral("\\нет\\x.xlsx"));
    Open();
    EXPECT_FALSE(QFileInfo::exists(Path("нет")));
    EXPECT_EQ(Shown(*cell), std::tuple(QString(), 0, 0.0f));  // a new, empty workbook
    document->SendInt(kSave, 1);
    EXPECT_FALSE(QFileInfo::exists(Path("нет")));

    rig::Instance& rooted = rig.Make(kDocument);
    rooted.Set(u"ExcelDocName", Path("есть/y.xlsx"));
    rig.Run(true);
    rooted.SendInt(kConnect, 1);
    Settle();
    EXPECT_TRUE(QFileInfo(Path("есть")).isDir());
}

TEST_F(ExcelChain, SettingsAreHeldInRangeAndSurviveASavedProject) {
    rig::Instance& d = rig.Make(kDocument);
    d.Set(u"ExcelDocName", QStringLiteral("отчёт.xlsx"));
    d.Set(u"ExcelDocVisible", 1);
    d.Set(u"Password_write", QStringLiteral("w"));
    rig::Instance& s = rig.Make(kSheet);
    s.Set(u"SheetNumber", -5);
    EXPECT_EQ(s.Get(u"SheetNumber")->ToInt32(), 1);
    for (auto [given, kept] : {std::pair(0, 1), std::pair(250, 99), std::pair(42, 42)}) {
        s.Set(u"Print_Copies", given);
        EXPECT_EQ(s.Get(u"Print_Copies")->ToInt32(), kept);
    }
    s.Set(u"SheetNumber", 4);
    rig::Instance& c = rig.Make(kCell);
    c.Set(u"Line", 0);
    c.Set(u"Row", -3);
    EXPECT_EQ(c.Get(u"Line")->ToInt32(), 1);
    EXPECT_EQ(c.Get(u"Col")->ToInt32(), 1);
    c.Set(u"Line", 12);
    c.Set(u"Col", 7);

    rig::Instance& d2 = rig.SaveAndOpen(d);
    EXPECT_EQ(d2.Get(u"ExcelDocName")->ToText(), QStringLiteral("отчёт.xlsx"));
    EXPECT_EQ(d2.Get(u"ExcelDocVisible")->ToInt32(), 1);
    EXPECT_EQ(d2.Get(u"Password_write")->ToText(), d.Get(u"Password_write")->ToText());
    EXPECT_EQ(tv::secret::Reveal(d2.Get(u"Password_write")->ToText().value_or("")), QStringLiteral("w"));
    EXPECT_EQ(d2.Get(u"Password_read")->ToText(), QString());
    rig::Instance& s2 = rig.SaveAndOpen(s);
    EXPECT_EQ(s2.Get(u"SheetNumber")->ToInt32(), 4);
    EXPECT_EQ(s2.Get(u"Print_Copies")->ToInt32(), 42);
    rig::Instance& c2 = rig.SaveAndOpen(c);
    EXPECT_EQ(c2.Get(u"Line")->ToInt32(), 12);
    EXPECT_EQ(c2.Get(u"Row")->ToInt32(), 7);
}

}  // namespace
