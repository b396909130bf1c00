// The simulated spreadsheet application: the root of the workbook object model, created by its ProgID by scripts and
// components alike. It shows no window; its workbooks are files of our own workbook model, and it tells its site of
// changed sheets and closing workbooks by its events.
#include "platform/automation/library.h"
#include "platform/window/post.h"
#include "suite/excel/objects.h"

namespace tv::excel {

namespace {

class Application final : public Control {
public:
    static void Describe(Members<Application>& members) {
        members.Property(id::kWorkbooks, "Workbooks", "Открытые книги", &Application::GetWorkbooks, nullptr);
        members.Property(id::kVisible, "Visible", "Окно приложения показано", &Application::visible_);
        members.Property(id::kDisplayAlerts, "DisplayAlerts", "Приложение задаёт вопросы",
                         &Application::GetDisplayAlerts, &Application::SetDisplayAlerts);
        members.Property(id::kScreenUpdating, "ScreenUpdating", "Экран обновляется", &Application::screenUpdating_);
        members.Property(id::kCalculation, "Calculation", "Режим пересчёта", &Application::GetCalculation,
                         &Application::SetCalculation);
        members.Property(id::kHwnd, "Hwnd", "Окно приложения", &Application::GetHwnd, nullptr);
        members.Method(id::kQuit, "Quit", "Закрыть книги без сохранения и завершить приложение", &Application::Quit);
        members.Property(id::kActiveWorkbook, "ActiveWorkbook", "Текущая книга", &Application::GetActiveWorkbook,
                         nullptr);
        members.Property(id::kActiveSheet, "ActiveSheet", "Текущий лист текущей книги", &Application::GetActiveSheet,
                         nullptr);
        members.Property(id::kActiveCell, "ActiveCell", "Текущая ячейка текущего листа", &Application::GetActiveCell,
                         nullptr);
        members.Property(id::kRange, "Range", "Ячейки текущего листа", &Application::GetCells, nullptr);
    }

    ~Application() override { session_->Detach(); }

    HResult Invoke(DispId id, InvokeKind kind, std::span<Variant> args, Variant* result) override {
        const std::shared_ptr<Session> keep = session_;
        if (session_->HasQuit()) return Failed(kDisconnected);
        // Workbooks(i) is the collection's member i, as a late-bound caller writes it.
        if (id == id::kWorkbooks && !args.empty() && kind != InvokeKind::PropertyPut)
            return session_->Books().Invoke(id::kItem, InvokeKind::PropertyGet, args, result);
        // Range(...) is the active sheet's.
        if (id == id::kRange && !args.empty() && kind != InvokeKind::PropertyPut) {
            Worksheet* sheet = ActiveSheet();
            if (sheet == nullptr) return Failed();
            return sheet->Invoke(id::kRange, InvokeKind::PropertyGet, args, result);
        }
        return Control::Invoke(id, kind, args, result);
    }

protected:
    LResult WindowProc(Message message, WParam wParam, LParam lParam) override {
        // Closing the application's window ends it as Quit does.
        if (message == msg::kClose) {
            const std::shared_ptr<Session> keep = session_;
            session_->Quit();
            return 0;
        }
        return Control::WindowProc(message, wParam, lParam);
    }

private:
    DispatchRef GetWorkbooks() { return session_->Books().Ref(); }
    VBool GetDisplayAlerts() const { return VBool(session_->displayAlerts); }
    void SetDisplayAlerts(VBool on) { session_->displayAlerts = static_cast<bool>(on); }
    std::int32_t GetCalculation() const { return calculation_; }
    void SetCalculation(std::int32_t mode) {
        if (mode != kCalculationAutomatic && mode != kCalculationManual && mode != kCalculationSemiautomatic)
            throw DispatchError("no such calculation mode");
        calculation_ = mode;
    }
    std::int32_t GetHwnd() const { return static_cast<std::int32_t>(Handle()); }
    void Quit() { session_->Quit(); }
    DispatchRef GetActiveWorkbook() {
        Workbook* book = session_->Active();
        return book != nullptr ? book->Ref() : DispatchRef{};
    }

    Worksheet* ActiveSheet() const {
        Workbook* book = session_->Active();
        return book != nullptr ? book->ActiveSheet() : nullptr;
    }
    DispatchRef GetActiveSheet() {
        Worksheet* sheet = ActiveSheet();
        return sheet != nullptr ? sheet->Ref() : DispatchRef{};
    }
    DispatchRef GetActiveCell() {
        Worksheet* sheet = ActiveSheet();
        Range* cell = sheet != nullptr ? sheet->ActiveCell() : nullptr;
        return cell != nullptr ? cell->Ref() : DispatchRef{};
    }
    // Range without arguments, as a bare name reads it: every cell of the active sheet.
    DispatchRef GetCells() {
        Worksheet* sheet = ActiveSheet();
        Range* all = sheet != nullptr ? sheet->RangeOf(1, 1, office::kMaxRows, office::kMaxColumns) : nullptr;
        return all != nullptr ? all->Ref() : DispatchRef{};
    }

    VBool visible_{false};
    VBool screenUpdating_{true};
    std::int32_t calculation_ = kCalculationAutomatic;
    // Events are fired only to a site, and changes are posted only when one is there to hear of them.
    std::shared_ptr<Session> session_ =
        std::make_shared<Session>([this](DispId event, std::span<Variant> args) { FireEvent(event, args); },
                                  [this](std::function<void()> task) {
                                      return HasWindow() && Site() != nullptr && PostTask(Handle(), std::move(task));
                                  });
};

}  // namespace

}  // namespace tv::excel

TV_CONTROL_LIBRARY(tv::excel::Application, {.progId = "Excel.Application"})
