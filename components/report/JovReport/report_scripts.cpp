// The paste scripts and their run.
#include "components/report/JovReport/report_scripts.h"

#include "platform/script/engine.h"
#include "platform/window/questions.h"

namespace jov::report {
namespace {

const QString kWordPaste = QStringLiteral(
    "Function PasteFromBufferWord(path, placeholder, show)\n"
    "  Dim app\n"
    "  Set app = CreateObject(\"Word.Application\")\n"
    "  app.Documents.Open path\n"
    "  app.Selection.WholeStory\n"
    "  app.Selection.Find.ClearFormatting\n"
    "  app.Selection.Find.Text = placeholder\n"
    "  If app.Selection.Find.Execute Then\n"
    "    app.Selection.Delete\n"
    "    app.Selection.EndOf\n"
    "    app.Selection.Paste\n"
    "  End If\n"
    "  app.Selection.EndOf\n"
    "  app.ActiveDocument.SaveAs path\n"
    "  If show Then\n"
    "    app.Visible = True\n"
    "  Else\n"
    "    app.ActiveDocument.Close True\n"
    "    app.Quit True\n"
    "  End If\n"
    "  Set app = Nothing\n"
    "End Function\n");

const QString kExcelPaste = QStringLiteral(
    "Function PasteFromBufferExcel(path, placeholder, show)\n"
    "  Dim app, cell\n"
    "  Set app = CreateObject(\"Excel.Application\")\n"
    "  app.Workbooks.Open path\n"
    "  Set cell = app.ActiveSheet.Cells.Find(placeholder)\n"
    "  If Not cell Is Nothing Then\n"
    "    cell.Activate\n"
    "    app.ActiveCell.FormulaR1C1 = \"\"\n"
    "    app.ActiveSheet.Paste\n"
    "    app.Range(\"A1\").Select\n"
    "  End If\n"
    "  app.ActiveWorkbook.Save\n"
    "  If show Then\n"
    "    app.Visible = True\n"
    "  Else\n"
    "    app.Workbooks.Close\n"
    "    app.Quit\n"
    "  End If\n"
    "  Set app = Nothing\n"
    "End Function\n");

tv::script::Value Text(const QString& text) {
    return tv::script::Value::String(text);
}

}  // namespace

ReportScripts::ReportScripts(tv::WindowHandle owner) : owner_(owner), engine_(std::make_unique<tv::script::Engine>()) {}

ReportScripts::~ReportScripts() = default;

bool ReportScripts::PasteIntoWord(const QString& path, const QString& placeholder, bool show) {
    return Run(kWordPaste, QStringLiteral("PasteFromBufferWord"),
               {Text(path), Text(placeholder), tv::script::Value::Boolean(show)});
}

bool ReportScripts::PasteIntoExcel(const QString& path, const QString& placeholder, bool show) {
    return Run(kExcelPaste, QStringLiteral("PasteFromBufferExcel"),
               {Text(path), Text(placeholder), tv::script::Value::Boolean(show)});
}

bool ReportScripts::Run(const QString& code, const QString& function, std::vector<tv::script::Value> args) {
    // A script's own question runs a modal loop, in which another paste may be asked for; it waits for none.
    if (busy_) return false;
    busy_ = true;
    bool ran = false;
    try {
        engine_->Reset();
        engine_->SetLanguage(QStringLiteral("VBScript"));
        engine_->SetOwnerWindow(owner_);
        engine_->AddCode(code);
        engine_->Run(function, std::move(args));
        ran = true;
    } catch (const tv::script::ScriptError& e) {
        const QString message = e.source.isEmpty() ? QStringLiteral("Ошибка выполнения сценария: ") + function
                                                   : QStringLiteral("Error (%1)\t%2\t Строка %3")
                                                         .arg(QStringLiteral("%1").arg(e.hresult, 8, 16, QChar(u'0')),
                                                              e.description, QString::number(e.line));
        tv::Questions::Current().Message(owner_, message, QStringLiteral("Jov.Assistant"), tv::Buttons::Ok,
                                         tv::Icon::None);
    }
    busy_ = false;
    return ran;
}

}  // namespace jov::report
