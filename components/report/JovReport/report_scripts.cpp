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

struct ReportScripts::State {
    tv::script::Engine engine;
    bool alive = true;
    bool busy = false;
};

ReportScripts::ReportScripts(tv::WindowHandle owner) : owner_(owner), state_(std::make_shared<State>()) {}

ReportScripts::~ReportScripts() {
    state_->alive = false;
    if (state_->busy) state_->engine.Interrupt();
}

bool ReportScripts::PasteIntoWord(const QString& path, const QString& placeholder, bool show) {
    return Run(kWordPaste, QStringLiteral("PasteFromBufferWord"),
               {Text(path), Text(placeholder), tv::script::Value::Boolean(show)});
}

bool ReportScripts::PasteIntoExcel(const QString& path, const QString& placeholder, bool show) {
    return Run(kExcelPaste, QStringLiteral("PasteFromBufferExcel"),
               {Text(path), Text(placeholder), tv::script::Value::Boolean(show)});
}

bool ReportScripts::Run(const QString& code, const QString& function, std::vector<tv::script::Value> args) {
    // Only the state and copies are used from here on, as the scripts may go during the run.
    const std::shared_ptr<State> state = state_;
    const tv::WindowHandle owner = owner_;
    // A script's own question runs a modal loop, in which another paste may be asked for; it waits for none.
    if (state->busy) return false;
    struct BusyScope {
        State& state;
        explicit BusyScope(State& s) : state(s) { state.busy = true; }
        ~BusyScope() { state.busy = false; }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;
    } busy(*state);
    tv::script::ScriptError error;
    try {
        tv::script::Engine& engine = state->engine;
        engine.Reset();
        engine.SetLanguage(QStringLiteral("VBScript"));
        engine.SetOwnerWindow(owner);
        engine.AddCode(code);
        engine.Run(function, std::move(args));
        return true;
    } catch (const tv::script::ScriptError& e) {
        error = e;
    }
    if (!state->alive) return false;
    // The texts of the program's script runner, so that a failed paste reads as any failed script does.
    const QString message = tv::script::RunFailureText(error, function);
    tv::Questions::Current().Message(owner, message, QStringLiteral("Jov.Assistant"), tv::Buttons::Ok, tv::Icon::None);
    return false;
}

}  // namespace jov::report
