// Drives the workbook object model for checks by an independent reader:
//   excel_tool script PROGRAM.vbs ARG...   runs the program's Main(ARG...) in the script engine
//   excel_tool dispatch IN OUT             fills IN through the client's dispatch calls and saves it as OUT
//   excel_tool new OUT                     a new workbook with a few cells, saved as OUT
//   excel_tool open IN                     opens IN, reads every used cell of the first sheet, closes it
// Exits 0 on success, 3 when the object model answered an error (printed), 2 on bad usage.
#include "platform/script/engine.h"
#include "suite/clients/excel.h"

#include <QFile>

#include <cstdio>

namespace {

namespace id = tv::excel::id;
using tv::ExcelObject;
using tv::HResult;
using tv::Variant;

int Failed(const char* what, HResult hr) {
    std::printf("%s failed: 0x%08X\n", what, static_cast<unsigned>(hr));
    return 3;
}

int RunScript(int argc, char** argv) {
    QFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::ReadOnly)) return 2;
    tv::script::Engine engine;
    std::vector<tv::script::Value> args;
    for (int i = 3; i < argc; ++i)
        args.push_back(tv::script::Value::String(QString::fromLocal8Bit(argv[i])));
    try {
        engine.AddCode(QString::fromUtf8(file.readAll()));
        engine.Run(QStringLiteral("Main"), std::move(args));
    } catch (const tv::script::ScriptError& e) {
        std::printf("script error %d (0x%08X) line %d: %s\n", e.number, e.hresult, e.line, qPrintable(e.description));
        return 3;
    }
    return 0;
}

// The same steps as the script's, through the client.
int Dispatch(const QString& in, const QString& out) {
    tv::CDExcelApplication excel;
    if (!excel.Create(nullptr, nullptr, 0)) return Failed("create", HResult::ClassNotRegistered);
    const ExcelObject app = excel.Application();
    app.Put(id::kDisplayAlerts, false);
    HResult hr = HResult::Ok;
    const ExcelObject book = app.Object(id::kWorkbooks).Object(id::kOpen, {Variant(in)}, &hr);
    if (book.IsNull()) return Failed("open", hr);
    const ExcelObject sheet = book.Object(id::kWorksheets).Object(id::kItem, {Variant(1)}, &hr);
    if (sheet.IsNull()) return Failed("sheet", hr);
    const ExcelObject cells = sheet.Object(id::kCells);
    cells.Put(id::kItem, Variant(QStringLiteral("Привет")), {Variant(1), Variant(1)});
    cells.Put(id::kItem, Variant(42.5), {Variant(2), Variant(1)});
    sheet.Object(id::kRange, {Variant("C3")}).Put(id::kValue, Variant("=SUM(A2:B2)"));
    Variant read;
    cells.Object(id::kItem, {Variant(1), Variant(2)}).Get(id::kValue, read);
    cells.Put(id::kItem, Variant(read.ToText().value_or(QString()) + QStringLiteral("!")), {Variant(4), Variant(2)});
    // Every placeholder found is filled, as a report fills a template.
    for (ExcelObject found; !(found = cells.Object(id::kFind, {Variant("&Name/&")})).IsNull();) {
        Variant text;
        found.Get(id::kValue, text);
        found.Put(id::kValue, Variant(text.ToText()->replace(QStringLiteral("&Name/&"), QStringLiteral("Иванов"))));
    }
    const ExcelObject data = book.Object(id::kWorksheets).Object(id::kItem, {Variant("Данные")}, &hr);
    if (data.IsNull()) return Failed("second sheet", hr);
    data.Object(id::kCells).Put(id::kItem, Variant(true), {Variant(1), Variant(1)});
    hr = book.Call(id::kSaveAs, {Variant(out), Variant(tv::excel::kXlsxFormat)});
    if (!Succeeded(hr)) return Failed("save", hr);
    book.Call(id::kClose);
    app.Call(id::kQuit);
    return 0;
}

int New(const QString& out) {
    tv::CDExcelApplication excel;
    if (!excel.Create(nullptr, nullptr, 0)) return Failed("create", HResult::ClassNotRegistered);
    const ExcelObject book = excel.Application().Object(id::kWorkbooks).Object(id::kAdd);
    const ExcelObject sheet = book.Object(id::kWorksheets).Object(id::kItem, {Variant(1)});
    const ExcelObject range = sheet.Object(id::kRange, {Variant("A1"), Variant("B2")});
    // Four texts fill the two rows by rows; a number and a text go to single cells.
    auto texts = std::make_shared<tv::StringStorage>(4);
    for (int i = 0; i < 4; ++i)
        texts->Set(std::size_t(i), QStringLiteral("т%1").arg(i + 1));
    HResult hr = range.Put(id::kValue2, Variant(tv::ArrayView(texts)));
    if (!Succeeded(hr)) return Failed("array", hr);
    sheet.Object(id::kCells).Put(id::kItem, Variant(-0.125), {Variant(3), Variant(3)});
    sheet.Object(id::kCells).Put(id::kItem, Variant(QStringLiteral(" пробелы ")), {Variant(1048576), Variant(16384)});
    hr = book.Call(id::kSaveAs, {Variant(out)});
    return Succeeded(hr) ? 0 : Failed("save", hr);
}

int Open(const QString& in) {
    tv::CDExcelApplication excel;
    if (!excel.Create(nullptr, nullptr, 0)) return Failed("create", HResult::ClassNotRegistered);
    HResult hr = HResult::Ok;
    const ExcelObject book = excel.Application().Object(id::kWorkbooks).Object(id::kOpen, {Variant(in)}, &hr);
    if (book.IsNull()) return Failed("open", hr);
    const ExcelObject sheet = book.Object(id::kWorksheets).Object(id::kItem, {Variant(1)}, &hr);
    if (sheet.IsNull()) return Failed("sheet", hr);
    Variant values;
    hr = sheet.Object(id::kRange, {Variant("A1"), Variant("J10")}).Get(id::kValue, values);
    if (!Succeeded(hr)) return Failed("read", hr);
    hr = book.Call(id::kClose);
    return Succeeded(hr) ? 0 : Failed("close", hr);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    if (mode == u"script") return RunScript(argc, argv);
    if (mode == u"dispatch" && argc == 4)
        return Dispatch(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (mode == u"new") return New(QString::fromLocal8Bit(argv[2]));
    if (mode == u"open") return Open(QString::fromLocal8Bit(argv[2]));
    return 2;
}
